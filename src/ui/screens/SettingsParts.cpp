#include "ui/screens/SettingsParts.h"

#include "ui/kit/Accessible.h"

#include "core/aiusage/PlanValue.h"
#include "core/seams/Settings.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"
#include "ui/screens/SettingsFigures.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPen>

#include <cmath>

namespace {

QSize textSize(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    return QSize(int(std::ceil(metrics.horizontalAdvance(text))), int(std::ceil(metrics.height())));
}

int wrappedHeight(const QFont& font, const QString& text, int width)
{
    const QRectF box = QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max(width, 1), 1e6), Qt::TextWordWrap, text);
    return int(std::ceil(box.height()));
}

} // namespace

// --- ThemedText

ThemedText::ThemedText(const QString& text, const QFont& font, ThemeColor color, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , font_(font)
    , color_(color)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Painted words are read out as the words they are: an outcome said
    // here (an erase the store refused) reaches a screen reader too.
    Accessible::describe(this, QAccessible::StaticText, text_);
}

void ThemedText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    Accessible::describe(this, QAccessible::StaticText, text_);
    updateGeometry();
    update();
}

void ThemedText::setColor(ThemeColor color)
{
    color_ = color;
    update();
}

void ThemedText::setWrapping(bool wrap)
{
    wrap_ = wrap;
    // Wrapped, its height follows its width: a fixed height would hold it
    // to its unwrapped lines.
    QSizePolicy policy(QSizePolicy::Preferred, wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
}

void ThemedText::setOpacity(qreal opacity)
{
    opacity_ = opacity;
    update();
}

QSize ThemedText::sizeHint() const
{
    QSize size(0, 0);
    for (const QString& line : text_.split(QLatin1Char('\n'))) {
        const QSize one = textSize(font_, line);
        size = QSize(std::max(size.width(), one.width()), size.height() + one.height());
    }
    return size;
}

QSize ThemedText::minimumSizeHint() const
{
    return wrap_ ? QSize(40, textSize(font_, text_).height()) : sizeHint();
}

int ThemedText::heightForWidth(int width) const
{
    return wrap_ ? wrappedHeight(font_, text_, width) : sizeHint().height();
}

void ThemedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    painter.setPen(Theme::color(color_, opacity_));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | (wrap_ ? Qt::TextWordWrap : 0), text_);
}

ThemedText* smallLabel(const QString& text, QWidget* parent)
{
    QFont font = Theme::labelFont();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.66);
    return new ThemedText(text.toUpper(), font, ThemeColor::muted, parent);
}

// --- Divider

Divider::Divider(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(ThemeColor::hairline, 0.5));
}

// --- TextButton

namespace {

constexpr qreal textButtonGap = 5;

} // namespace

TextButton::TextButton(
    const QString& title, const QString& symbol, const QFont& font, ThemeColor color, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , font_(font)
    , color_(color)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    KeyboardFocus::install(this, KeyboardFocus::Arrows::passOn, KeyboardFocus::Ring::rectangle, 4);
}

void TextButton::setSymbolAfter(qreal symbolSize, qreal gap)
{
    after_ = After { symbolSize, gap };
    updateGeometry();
    update();
}

qreal TextButton::symbolSize() const
{
    return after_ ? after_->size : font_.pixelSize();
}

qreal TextButton::symbolGap() const
{
    return after_ ? after_->gap : textButtonGap;
}

QSize TextButton::sizeHint() const
{
    const QSize text = textSize(font_, this->text());
    const int symbol = symbol_.isEmpty() ? 0 : int(std::ceil(symbolBoxSide(symbolSize()) + symbolGap()));
    return QSize(text.width() + symbol + 2, std::max(text.height(), 24));
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor color = Theme::color(color_);
    if (!isEnabled())
        color = Theme::color(ThemeColor::faint);
    else if (isDown())
        color.setAlphaF(0.6);
    qreal x = 0;
    if (!symbol_.isEmpty()) {
        const qreal side = symbolBoxSide(symbolSize());
        // A symbol after the text (a chevron) follows its words; one before
        // it leads them.
        const qreal left = after_ ? QFontMetricsF(font_).horizontalAdvance(text()) + symbolGap() : 0;
        drawSymbol(painter, QRectF(left, (height() - side) / 2, side, side), symbol_, symbolSize(), color,
            after_                                ? QFont::Bold
                : font_.weight() >= QFont::Medium ? QFont::DemiBold
                                                  : QFont::Normal);
        if (!after_)
            x = side + symbolGap();
    }
    QFont font = font_;
    font.setUnderline(hovered_ && isEnabled() && symbol_.isEmpty());
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void TextButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TextButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// --- PlanPriceField

namespace {

constexpr qreal priceHeight = 26;
constexpr qreal pricePadding = 8;
constexpr qreal priceSpacing = 4;
constexpr qreal priceFieldWidth = 46;

QFont dollarFont()
{
    return monoDigitFont(12);
}

QFont perMonthFont()
{
    return systemFont(11);
}

} // namespace

PlanPriceField::PlanPriceField(AITool tool, const QString& placeholder, Settings& settings, QWidget* parent)
    : QWidget(parent)
    , tool_(tool)
    , settings_(settings)
    , edit_(new QLineEdit(this))
{
    edit_->setFrame(false);
    edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit_->setFont(monoDigitFont(12.5, QFont::Medium));
    edit_->setPlaceholderText(placeholder);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setStyleSheet(QStringLiteral("background: transparent;"));
    KeyboardFocus::installField(edit_, this);
    load();
    connect(edit_, &QLineEdit::textEdited, this, &PlanPriceField::save);
    connect(edit_, &QLineEdit::editingFinished, this, &PlanPriceField::save);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlanPriceField::load()
{
    const double stored = settings_.doubleValue(PlanValue::priceSettingKey(tool_)).value_or(0);
    edit_->setText(SettingsFigures::priceFieldText(stored));
    // What the field shows is what counts from now on: a long stored
    // number is kept as its six shown digits.
    save();
}

void PlanPriceField::save()
{
    settings_.setValue(PlanValue::priceSettingKey(tool_), PlanValue::parsePrice(edit_->text()));
}

QSize PlanPriceField::sizeHint() const
{
    const qreal width = pricePadding + textSize(dollarFont(), QStringLiteral("$")).width() + priceSpacing
        + priceFieldWidth + priceSpacing + textSize(perMonthFont(), QStringLiteral("/ mo")).width() + pricePadding;
    return QSize(int(std::ceil(width)), int(priceHeight));
}

void PlanPriceField::resizeEvent(QResizeEvent*)
{
    const qreal x = pricePadding + textSize(dollarFont(), QStringLiteral("$")).width() + priceSpacing;
    edit_->setGeometry(QRectF(x, 2, priceFieldWidth, priceHeight - 4).toRect());
}

void PlanPriceField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(ThemeColor::track));
    painter.drawPath(continuousRoundedRect(QRectF(rect()), 7));
    painter.setPen(Theme::color(ThemeColor::muted));
    painter.setFont(dollarFont());
    painter.drawText(QRectF(pricePadding, 0, 20, height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("$"));
    painter.setFont(perMonthFont());
    painter.drawText(
        QRectF(0, 0, width() - pricePadding, height()), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("/ mo"));
}

// --- SettingField

SettingField::SettingField(const QString& placeholder, int width, QWidget* parent)
    : QLineEdit(parent)
    , width_(width)
{
    setPlaceholderText(placeholder);
    setFrame(false);
    KeyboardFocus::installField(this);
    setFont(monoDigitFont(12));
    setTextMargins(8, 0, 8, 0);
    // The track painted below shows through.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    setFixedSize(sizeHint());
    // An address or a model name longer than the field reads from its start
    // ("http://…"), not from wherever the cursor was left: on every text set
    // from outside, and again when the user leaves the field.
    // Typing marks the text modified; a text set from outside does not.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!hasFocus() && !isModified())
            setCursorPosition(0);
    });
}

void SettingField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A completer's list takes the focus for a moment; the user is still
    // in the field then.
    if (event->reason() != Qt::PopupFocusReason)
        setCursorPosition(0);
}

QSize SettingField::sizeHint() const
{
    return QSize(width_, int(priceHeight));
}

void SettingField::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(ThemeColor::track));
        painter.drawPath(continuousRoundedRect(QRectF(rect()), 7));
    }
    QLineEdit::paintEvent(event);
}

// --- SnippetView

namespace {

ThemeColor roleColor(SnippetRole role)
{
    switch (role) {
    case SnippetRole::key:
        return ThemeColor::accentText;
    case SnippetRole::value:
        return ThemeColor::codeString;
    case SnippetRole::punctuation:
        return ThemeColor::muted;
    case SnippetRole::plain:
        break;
    }
    return ThemeColor::ink;
}

constexpr int snippetPadding = 12;
constexpr qreal snippetRadius = 10;

} // namespace

SnippetView::SnippetView(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setContentsMargins(snippetPadding, snippetPadding, snippetPadding, snippetPadding);
    setFont(monoDigitFont(11.5));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    connect(&Theme::notifier(), &AppearanceNotifier::appearanceChanged, this, &SnippetView::render);
}

void SnippetView::setSource(const QString& source)
{
    source_ = source;
    tokens_ = highlightSnippet(source);
    // The drawn text breaks long paths after each slash (a zero-width space
    // there); a screen reader reads the snippet as it is copied.
    setAccessibleName(source);
    render();
}

void SnippetView::render()
{
    // Every piece of the snippet (a path holds whatever the home folder's
    // name holds) is escaped: it shows as text, never as markup.
    QString html = QStringLiteral("<div style=\"white-space: pre-wrap; line-height: 130%;\">");
    for (const SnippetToken& token : tokens_) {
        html += QStringLiteral("<span style=\"color: %1;\">%2</span>")
                    .arg(Theme::color(roleColor(token.role)).name(), token.text.toHtmlEscaped());
    }
    html += QStringLiteral("</div>");
    setText(html);
}

void SnippetView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        render();
    QLabel::changeEvent(event);
}

void SnippetView::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(ThemeColor::track, 0.7));
        painter.drawPath(continuousRoundedRect(box, snippetRadius));
        painter.setBrush(Theme::color(ThemeColor::hairline));
        fillInsideEdgeBand(painter, box, snippetRadius, 1);
    }
    QLabel::paintEvent(event);
}

// --- DataTile

namespace {

QFont tileLabelFont()
{
    QFont font = monoDigitFont(8.5, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return font;
}

QFont tileValueFont()
{
    return monoDigitFont(13, QFont::Medium);
}

constexpr int tileSpacing = 3;

} // namespace

DataTile::DataTile(const QString& label, QWidget* parent)
    : QWidget(parent)
    , label_(label)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DataTile::setValue(const QString& value)
{
    if (value == value_)
        return;
    value_ = value;
    updateGeometry();
    update();
}

QSize DataTile::sizeHint() const
{
    const QSize label = textSize(tileLabelFont(), label_);
    const QSize value = textSize(tileValueFont(), value_);
    return QSize(std::max(label.width(), value.width()) + 2, label.height() + tileSpacing + value.height());
}

void DataTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int labelHeight = textSize(tileLabelFont(), label_).height();
    painter.setFont(tileLabelFont());
    painter.setPen(Theme::color(ThemeColor::muted));
    painter.drawText(QRect(0, 0, width(), labelHeight), Qt::AlignLeft | Qt::AlignVCenter, label_);
    painter.setFont(tileValueFont());
    painter.setPen(Theme::color(ThemeColor::ink));
    painter.drawText(QRect(0, labelHeight + tileSpacing, width(), height() - labelHeight - tileSpacing),
        Qt::AlignLeft | Qt::AlignVCenter, value_);
}

// --- HiddenItemChip

namespace {

constexpr qreal chipHeight = 28;
constexpr qreal chipIcon = 18;
constexpr qreal chipSpacing = 6;
constexpr qreal chipCross = 16;

QFont chipFont()
{
    return systemFont(12, QFont::Medium);
}

// The cross of a chip: a small symbol on a track-coloured circle.
class ChipCross : public QAbstractButton {
public:
    explicit ChipCross(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Show on cards again"));
        KeyboardFocus::install(this, KeyboardFocus::Arrows::passOn, KeyboardFocus::Ring::circle);
        setFixedSize(int(chipCross), int(chipCross));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(ThemeColor::track));
        painter.drawEllipse(QRectF(rect()));
        drawSymbol(painter, QRectF(rect()), u"xmark", 8, Theme::color(ThemeColor::muted), QFont::Bold);
    }
};

} // namespace

HiddenItemChip::HiddenItemChip(const QString& key, const QString& name, QWidget* parent)
    : QWidget(parent)
    , key_(key)
    , name_(name)
    , cross_(new ChipCross(this))
{
    connect(cross_, &QAbstractButton::clicked, this, [this] { Q_EMIT unhide(key_); });
    // Each cross says which item it brings back.
    cross_->setAccessibleName(QStringLiteral("Show ") + name_ + QStringLiteral(" on cards again"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize HiddenItemChip::sizeHint() const
{
    const qreal width = 6 + chipIcon + chipSpacing + textSize(chipFont(), name_).width() + chipSpacing + chipCross + 5;
    return QSize(int(std::ceil(width)), int(chipHeight));
}

void HiddenItemChip::resizeEvent(QResizeEvent*)
{
    cross_->move(int(width() - 5 - chipCross), int((height() - chipCross) / 2));
}

void HiddenItemChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(ThemeColor::track, 0.6));
    painter.drawPath(capsulePath(QRectF(rect())));
    ItemIcon(key_, name_, chipIcon).paint(painter, QPointF(6, (height() - chipIcon) / 2));
    const qreal x = 6 + chipIcon + chipSpacing;
    painter.setFont(chipFont());
    painter.setPen(Theme::color(ThemeColor::ink));
    painter.drawText(QRectF(x, 0, width() - x - chipSpacing - chipCross - 5, height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name_);
}

// --- HiddenPlaceholder

namespace {

constexpr qreal placeholderSide = 34;
constexpr qreal placeholderGap = 10;
constexpr int placeholderTiles = 4;

} // namespace

HiddenPlaceholder::HiddenPlaceholder(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize HiddenPlaceholder::sizeHint() const
{
    return QSize(
        int(placeholderTiles * placeholderSide + (placeholderTiles - 1) * placeholderGap), int(placeholderSide));
}

void HiddenPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Theme::color(ThemeColor::faint, 0.35), 1);
    pen.setDashPattern({ 3, 3 });
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < placeholderTiles; ++i) {
        const QRectF tile(i * (placeholderSide + placeholderGap), 0, placeholderSide, placeholderSide);
        painter.drawPath(continuousRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 7));
    }
}
