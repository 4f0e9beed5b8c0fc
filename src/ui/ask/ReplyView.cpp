#include "ui/ask/ReplyView.h"

#include "core/ask/AskText.h"
#include "core/seams/WebLink.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

ReplyView::ReplyView(QWidget* parent)
    : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    setFont(systemFont(13));
    document()->setDefaultFont(systemFont(13));
    document()->setDocumentMargin(0);
    document()->setUndoRedoEnabled(false);
    viewport()->setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::color(ThemeColor::ink));
    setPalette(palette);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        // The text only ever links web addresses; this holds the line should
        // that change.
        if (opensInBrowser(url))
            QDesktopServices::openUrl(url);
    });
    connect(
        document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, &ReplyView::fitHeight);
    frame_.setSingleShot(true);
    frame_.setInterval(frameMs);
    connect(&frame_, &QTimer::timeout, this, &ReplyView::apply);
    fitHeight();
}

void ReplyView::setReply(const QString& text, bool now)
{
    pending_ = text;
    if (now)
        apply();
    else if (!frame_.isActive())
        frame_.start();
}

QString ReplyView::shownMarkup() const
{
    return shownHtml_.join(QStringLiteral("<br>"));
}

void ReplyView::apply()
{
    frame_.stop();
    const QStringList lines = pending_.split(QLatin1Char('\n'));
    qsizetype same = 0;
    while (same < lines.size() && same < shown_.size() && lines.at(same) == shown_.at(same))
        ++same;
    if (same == lines.size() && same == shown_.size())
        return;

    // Lines before the first that changed keep their blocks and layouts.
    QTextCursor cursor(document());
    const bool replacing = same < shown_.size();
    if (replacing) {
        cursor.setPosition(document()->findBlockByNumber(int(same)).position());
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else {
        cursor.movePosition(QTextCursor::End);
    }
    shown_.resize(same);
    shownHtml_.resize(same);
    QTextBlockFormat block;
    block.setLineHeight(2, QTextBlockFormat::LineDistanceHeight);
    cursor.beginEditBlock();
    for (qsizetype i = same; i < lines.size(); ++i) {
        if (i > 0 && (i > same || !replacing))
            cursor.insertBlock(block, QTextCharFormat());
        else
            cursor.setBlockFormat(block);
        cursor.setCharFormat(QTextCharFormat());
        const QString html = AskText::inlineMarkdownHtml(lines.at(i));
        cursor.insertHtml(html);
        shown_.append(lines.at(i));
        shownHtml_.append(html);
        laidOutChars_ += lines.at(i).size();
    }
    cursor.endEditBlock();
    ++layouts_;
    Q_EMIT laidOut();
}

void ReplyView::fitHeight()
{
    const int height = int(std::ceil(document()->documentLayout()->documentSize().height()));
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(std::max(height, fontMetrics().height()));
}

void ReplyView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    fitHeight();
    verticalScrollBar()->setValue(0);
}
