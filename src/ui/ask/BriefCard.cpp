#include "ui/ask/BriefCard.h"

#include "core/ask/AskChat.h"
#include "core/ask/Briefs.h"
#include "ui/ask/AskMark.h"
#include "ui/ask/SymbolButton.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

BriefCard::BriefCard(Briefs& briefs, AskChat& chat, AnimationDriver& driver, QWidget* parent)
    : QWidget(parent)
    , briefs_(briefs)
    , chat_(chat)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->setAlignment(Qt::AlignTop);
    mark_ = new AskMark(22, driver, this);
    mark_->setBrush(QBrush(colourGradient(Theme::color(ThemeColor::accent), QPointF(0, 0), QPointF(22, 22))));
    mark_->setContentsMargins(0, 1, 0, 0);
    row->addWidget(mark_, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* labels = new QHBoxLayout;
    labels->setSpacing(6);
    auto* label = new QLabel(QStringLiteral("BRIEF"), this);
    QFont labelFont = Theme::labelFont();
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.66);
    label->setFont(labelFont);
    auto* onDevice = new QLabel(QStringLiteral("\u00B7 On-device"), this);
    onDevice->setFont(systemFont(10.5));
    for (QLabel* muted : { label, onDevice }) {
        QPalette palette = muted->palette();
        palette.setColor(QPalette::WindowText, Theme::color(ThemeColor::muted));
        muted->setPalette(palette);
        labels->addWidget(muted);
    }
    labels->addStretch();
    column->addLayout(labels);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setFont(systemFont(13.5));
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text_);
    row->addLayout(column, 1);
    row->addSpacing(8);

    followUp_ = new SymbolButton(QStringLiteral("bubble.left.and.text.bubble.right"), 26, 11.5, this);
    followUp_->setToolTip(QStringLiteral("Ask a follow-up"));
    connect(followUp_, &QAbstractButton::clicked, this, [this] { chat_.setAskOpen(true); });
    again_ = new SymbolButton(QStringLiteral("arrow.clockwise"), 26, 11.5, this);
    again_->setToolTip(QStringLiteral("Write it again"));
    connect(again_, &QAbstractButton::clicked, this, &BriefCard::writeAgain);
    for (SymbolButton* button : { followUp_, again_ }) {
        button->setColors(Theme::color(ThemeColor::muted));
        row->addWidget(button, 0, Qt::AlignTop);
    }
    connect(&briefs_, &Briefs::changed, this, &BriefCard::showEntry);
    // A model that becomes available writes the brief; one that goes away
    // hides the card.
    connect(&chat_, &AskChat::availabilityChanged, this, &BriefCard::refresh);
    showEntry(QString());
}

QString BriefCard::identity(const QString& base, const QString& stamp)
{
    return base + QLatin1Char('|') + stamp;
}

QString BriefCard::stampFor(double totalSeconds)
{
    return QString::number(qint64(std::floor(totalSeconds / 1800)));
}

void BriefCard::setInputs(Inputs inputs)
{
    inputs_ = std::move(inputs);
    const QString wanted = identity(inputs_.base, inputs_.stamp);
    if (wanted != identity_) {
        identity_ = wanted;
        startWriting();
    }
    showEntry(inputs_.base);
}

void BriefCard::refresh()
{
    startWriting();
    showEntry(inputs_.base);
}

void BriefCard::startWriting()
{
    // The facts read the store: built only here, never while painting.
    if (chat_.unavailableReason() || !inputs_.facts)
        return;
    if (const std::optional<QString> facts = inputs_.facts())
        briefs_.write(inputs_.base, inputs_.stamp, *facts, false);
}

void BriefCard::writeAgain()
{
    if (!canWriteAgain() || !inputs_.facts)
        return;
    if (const std::optional<QString> facts = inputs_.facts())
        briefs_.write(inputs_.base, inputs_.stamp, *facts, true);
}

std::optional<QString> BriefCard::shownText() const
{
    if (chat_.unavailableReason())
        return std::nullopt;
    const bool busy = briefs_.isWriting(inputs_.base);
    const auto entry = briefs_.entries().constFind(inputs_.base);
    const bool has = entry != briefs_.entries().constEnd();
    if (!has && !busy)
        return std::nullopt;
    if (has && !entry->text.isEmpty())
        return entry->text;
    return QString::fromUtf8(placeholder);
}

bool BriefCard::thinking() const
{
    return briefs_.isWriting(inputs_.base);
}

bool BriefCard::canWriteAgain() const
{
    return shownText().has_value() && !thinking();
}

void BriefCard::showEntry(const QString& key)
{
    if (!key.isEmpty() && key != inputs_.base)
        return;
    const std::optional<QString> shown = shownText();
    setVisible(shown.has_value());
    if (!shown)
        return;
    const auto entry = briefs_.entries().constFind(inputs_.base);
    const bool hasText = entry != briefs_.entries().constEnd() && !entry->text.isEmpty();
    text_->setText(*shown);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, Theme::color(hasText ? ThemeColor::ink : ThemeColor::muted));
    text_->setPalette(palette);
    mark_->setThinking(thinking());
    again_->setEnabled(canWriteAgain());
    QWidget::update();
}

void BriefCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paintGlassPanel(painter, box, 18);
    paintGlassRim(painter, box, 18);
}
