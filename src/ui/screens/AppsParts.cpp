#include "ui/screens/AppsParts.h"

#include "ui/kit/FocusRing.h"
#include "ui/kit/Theme.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

AppsPainted::AppsPainted(QSize size, Paint paint, QWidget* parent)
    : QWidget(parent)
    , size_(size)
    , paint_(std::move(paint))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(size.height());
}

void AppsPainted::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint_(p, QRectF(rect()));
}

AppsButton::AppsButton(QSize size, Paint paint, QWidget* parent)
    : QAbstractButton(parent)
    , size_(size)
    , paint_(std::move(paint))
{
    setCursor(Qt::PointingHandCursor);
    KeyboardFocus::install(this, KeyboardFocus::Arrows::passOn, KeyboardFocus::Ring::rectangle, 7);
    setFixedSize(size);
}

void AppsButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint_(p, QRectF(rect()), hover_);
}

void AppsButton::enterEvent(QEnterEvent* event)
{
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AppsButton::leaveEvent(QEvent* event)
{
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

int textWidth(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

QString elidedSelectionSource(const QString& full, const QString& elided, qsizetype start, qsizetype length)
{
    start = std::clamp<qsizetype>(start, 0, elided.size());
    length = std::clamp<qsizetype>(length, 0, elided.size() - start);
    // The ellipsis that stands for the middle of the full text: the text
    // before it begins the full text and the text after it ends it.
    qsizetype cut = -1;
    if (elided != full) {
        for (qsizetype at = elided.indexOf(QChar(0x2026)); at >= 0; at = elided.indexOf(QChar(0x2026), at + 1)) {
            const qsizetype tail = elided.size() - at - 1;
            if (at + tail < full.size() && full.startsWith(QStringView(elided).left(at))
                && full.endsWith(QStringView(elided).right(tail))) {
                cut = at;
                break;
            }
        }
    }
    if (cut < 0)
        return elided.mid(start, length);
    // Places up to the ellipsis are the same in both texts; places after it
    // count from the end.
    const auto place = [&](qsizetype at) { return at <= cut ? at : full.size() - (elided.size() - at); };
    const qsizetype from = place(start);
    return full.mid(from, place(start + length) - from);
}

ElidedSelectableText::ElidedSelectableText(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::ClickFocus);
}

void ElidedSelectableText::setFullText(const QString& text, int width)
{
    full_ = text;
    setText(QFontMetricsF(font()).elidedText(text, Qt::ElideMiddle, width));
}

QString ElidedSelectableText::selectionForCopy() const
{
    if (!hasSelectedText())
        return {};
    return elidedSelectionSource(full_, text(), selectionStart(), selectedText().size());
}

void ElidedSelectableText::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy && hasSelectedText()) {
        QGuiApplication::clipboard()->setText(selectionForCopy());
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ElidedSelectableText::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && hasSelectedText())
        clipboard->setText(selectionForCopy(), QClipboard::Selection);
}

void ElidedSelectableText::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu;
    menu.setPalette(Theme::palette(Theme::appearance()));
    QAction* copy = menu.addAction(
        QStringLiteral("Copy"), this, [this] { QGuiApplication::clipboard()->setText(selectionForCopy()); });
    copy->setEnabled(hasSelectedText());
    menu.addAction(QStringLiteral("Select All"), this, [this] { setSelection(0, int(text().size())); });
    menu.exec(event->globalPos());
}
