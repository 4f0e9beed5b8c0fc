#include "ui/ask/BriefCard.h"

#include "core/ask/AskChat.h"
#include "core/ask/Briefs.h"
#include "ui/ask/AskMark.h"
#include "ui/ask/SymbolButton.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"
#include "ui/kit/WidgetFade.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Draws a widget moved up by a distance and faded: the card's entrance and
// exit.
class ArrivalEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void set(double opacity, double rise)
    {
        opacity_ = opacity;
        rise_ = rise;
        update();
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        // It comes down from its own top edge: nothing is drawn over what
        // lies above it.
        painter->setClipRect(QRectF(offset, pixmap.deviceIndependentSize()), Qt::IntersectClip);
        painter->setOpacity(opacity_);
        painter->drawPixmap(QPointF(offset) - QPointF(0, rise_), pixmap);
        painter->restore();
    }

private:
    double opacity_ = 1;
    double rise_ = 0;
};

// The text before the current one, fading out over it.
class FadingText : public QWidget {
public:
    FadingText(const QPixmap& picture, QWidget* parent)
        : QWidget(parent)
        , picture_(picture)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setOpacity(double opacity)
    {
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(opacity_);
        painter.drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
    double opacity_ = 1;
};

} // namespace

BriefCard::BriefCard(Briefs& briefs, AskChat& chat, AnimationDriver& driver, QWidget* parent)
    : QWidget(parent)
    , briefs_(briefs)
    , chat_(chat)
    , driver_(driver)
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
    repaintWhileMoving(
        driver_, this, [this] { return presence_.isAnimating() || textIn_.isAnimating(); }, [this] { applyMotion(); });
    QWidget::setVisible(false);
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
    setPresent(shown.has_value());
    if (!shown)
        return;
    const auto entry = briefs_.entries().constFind(inputs_.base);
    const bool hasText = entry != briefs_.entries().constEnd() && !entry->text.isEmpty();
    setText(*shown);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, Theme::color(hasText ? ThemeColor::ink : ThemeColor::muted));
    text_->setPalette(palette);
    mark_->setThinking(thinking());
    again_->setEnabled(canWriteAgain());
    QWidget::update();
}

void BriefCard::setPresent(bool present)
{
    const double wanted = present ? 1 : 0;
    if (presence_.target() == wanted) {
        // Absent and at rest: hidden, whoever showed it.
        if (!present && !presence_.isAnimating())
            QWidget::setVisible(false);
        return;
    }
    if (present)
        QWidget::setVisible(true);
    driver_.animate(presence_, wanted, Animation::easeInOut(transitionSeconds));
    applyMotion();
}

void BriefCard::setText(const QString& text)
{
    const QString before = text_->text();
    if (text == before)
        return;
    // A brief that grows as it streams in keeps what it has; a text that
    // replaces another (the placeholder, a brief written again, another
    // day's) fades in over it. The writer closes each sentence with a full
    // stop as it streams, so growth keeps the text before less its last one.
    QStringView kept(before);
    if (kept.endsWith(QLatin1Char('.')))
        kept.chop(1);
    const bool replaces = !before.isEmpty() && !text.startsWith(kept) && presence_.target() == 1 && isVisible();
    if (replaces) {
        // The picture of the text as it was, where it was.
        previousText_ = text_->grab();
        delete fadingOut_;
        fadingOut_ = new FadingText(previousText_, this);
        fadingOut_->setGeometry(text_->geometry());
        fadingOut_->show();
        textIn_.set(0);
        driver_.animate(textIn_, 1, Animation::easeInOut(transitionSeconds));
    }
    text_->setText(text);
    applyMotion();
}

void BriefCard::applyMotion()
{
    const double shown = std::clamp(presence_.value(), 0.0, 1.0);
    if (shown >= 1) {
        setGraphicsEffect(nullptr);
    } else {
        auto* effect = dynamic_cast<ArrivalEffect*>(graphicsEffect());
        if (!effect) {
            effect = new ArrivalEffect(this);
            setGraphicsEffect(effect);
        }
        effect->set(shown, (1 - shown) * height());
    }
    if (shown <= 0 && presence_.target() == 0)
        QWidget::setVisible(false);

    const double in = std::clamp(textIn_.value(), 0.0, 1.0);
    fadeWidget(text_, in);
    if (fadingOut_) {
        if (in >= 1) {
            fadingOut_->deleteLater();
            fadingOut_ = nullptr;
            previousText_ = QPixmap();
        } else {
            static_cast<FadingText*>(fadingOut_)->setOpacity(1 - in);
        }
    }
}

void BriefCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paintGlassPanel(painter, box, 18);
    paintGlassRim(painter, box, 18);
}
