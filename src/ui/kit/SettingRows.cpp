#include "ui/kit/SettingRows.h"

#include "ui/kit/FlowLayout.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qreal stackSpacing = 11;

constexpr qreal tileSide = 32;
constexpr qreal tileRadius = 9;
constexpr qreal titleSymbolSize = 13;
constexpr qreal titleLines = 2;

constexpr qreal rowSymbolColumn = 20;
constexpr qreal rowSymbolSize = 11;
constexpr qreal rowLines = 1;
constexpr qreal minimumRoom = 8;

const QFont& cardTitleFont()
{
    static const QFont font = systemFont(14, QFont::DemiBold);
    return font;
}

const QFont& cardSubtitleFont()
{
    static const QFont font = systemFont(11.5);
    return font;
}

const QFont& rowTitleFont()
{
    static const QFont font = systemFont(12.5, QFont::Medium);
    return font;
}

const QFont& rowSubtitleFont()
{
    static const QFont font = systemFont(11);
    return font;
}

QSizeF textSize(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    return { std::ceil(metrics.horizontalAdvance(text)), std::ceil(metrics.height()) };
}

void drawLine(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color, const QString& text)
{
    if (rect.width() <= 0)
        return;
    painter.setFont(font);
    painter.setPen(color);
    const QString shown = elidedAtWord(font, text, rect.width() + 0.5);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace

CardTitleGeometry cardTitleLayout(const QSizeF& title, const std::optional<QSizeF>& subtitle)
{
    CardTitleGeometry g;
    const qreal textWidth = std::max(title.width(), subtitle ? subtitle->width() : 0);
    const qreal textHeight = title.height() + (subtitle ? titleLines + subtitle->height() : 0);
    const qreal height = std::max(tileSide, textHeight);
    g.size = QSizeF(tileSide + stackSpacing + textWidth, height);
    g.tile = QRectF(0, (height - tileSide) / 2, tileSide, tileSide);
    g.symbol = g.tile;
    const qreal x = tileSide + stackSpacing;
    const qreal top = (height - textHeight) / 2;
    g.title = QRectF(x, top, title.width(), title.height());
    if (subtitle)
        g.subtitle = QRectF(x, top + title.height() + titleLines, subtitle->width(), subtitle->height());
    return g;
}

SettingRowGeometry settingRowLayout(std::optional<qreal> width, const QSizeF& symbol, const QSizeF& title,
    const QSizeF& subtitle, const QSizeF& trailing)
{
    SettingRowGeometry g;
    const bool hasTrailing = trailing.width() > 0 && trailing.height() > 0;
    const qreal textX = rowSymbolColumn + stackSpacing;
    // The spacer keeps its minimum, with the stack's spacing on either side
    // of it (only before it when there is no control after it).
    const qreal room = stackSpacing + minimumRoom + (hasTrailing ? stackSpacing : 0);
    const qreal trailingWidth = hasTrailing ? trailing.width() : 0;
    const qreal naturalText = std::max(title.width(), subtitle.width());
    const qreal natural = textX + naturalText + room + trailingWidth;
    const qreal rowWidth = width ? *width : natural;
    const qreal textWidth = std::clamp(rowWidth - textX - room - trailingWidth, qreal(0), naturalText);
    const qreal textHeight = title.height() + rowLines + subtitle.height();
    const qreal height = std::max({ symbol.height(), textHeight, hasTrailing ? trailing.height() : qreal(0) });
    g.size = QSizeF(rowWidth, height);
    g.symbol = QRectF(0, (height - symbol.height()) / 2, rowSymbolColumn, symbol.height());
    const qreal top = (height - textHeight) / 2;
    g.title = QRectF(textX, top, std::min(title.width(), textWidth), title.height());
    g.subtitle
        = QRectF(textX, top + title.height() + rowLines, std::min(subtitle.width(), textWidth), subtitle.height());
    if (hasTrailing)
        g.trailing
            = QRectF(rowWidth - trailingWidth, (height - trailing.height()) / 2, trailingWidth, trailing.height());
    return g;
}

CardTitle::CardTitle(
    const QString& symbol, const QString& title, const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , title_(title)
    , subtitle_(subtitle)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardTitle::setSubtitle(const std::optional<QString>& subtitle)
{
    subtitle_ = subtitle;
    subtitleSize_.reset();
    wrapped_.clear();
    updateGeometry();
    update();
}

CardTitleGeometry CardTitle::geometryNow() const
{
    return geometryFor(width());
}

QSizeF CardTitle::titleSize() const
{
    if (!titleSize_)
        titleSize_ = textSize(cardTitleFont(), title_);
    return *titleSize_;
}

QSizeF CardTitle::subtitleSize() const
{
    if (!subtitleSize_)
        subtitleSize_ = subtitle_ ? textSize(cardSubtitleFont(), *subtitle_) : QSizeF();
    return *subtitleSize_;
}

CardTitleGeometry CardTitle::geometryFor(qreal width) const
{
    const QSizeF title = titleSize();
    if (!subtitle_)
        return cardTitleLayout(title, std::nullopt);
    QSizeF subtitle = subtitleSize();
    const qreal room = std::max(title.width(), width - tileSide - stackSpacing);
    if (subtitle.width() > room) {
        auto found = wrapped_.constFind(room);
        if (found == wrapped_.cend()) {
            // A window resized by hand asks at every width it passes.
            constexpr qsizetype widthsKept = 64;
            if (wrapped_.size() >= widthsKept)
                wrapped_.clear();
            const QRectF wrapped
                = QFontMetricsF(cardSubtitleFont())
                      .boundingRect(QRectF(0, 0, room, 10000), Qt::AlignLeft | Qt::TextWordWrap, *subtitle_);
            found = wrapped_.insert(room, QSizeF(std::ceil(wrapped.width()), std::ceil(wrapped.height())));
        }
        subtitle = *found;
    }
    return cardTitleLayout(title, subtitle);
}

QSize CardTitle::sizeHint() const
{
    const QSizeF size = geometryFor(std::numeric_limits<qreal>::max()).size;
    return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

QSize CardTitle::minimumSizeHint() const
{
    // The title stays on one line; the subtitle may wrap down to this.
    constexpr qreal narrowestSubtitle = 160;
    const qreal text
        = std::max(titleSize().width(), subtitle_ ? std::min(narrowestSubtitle, subtitleSize().width()) : 0);
    const int width = static_cast<int>(std::ceil(tileSide + stackSpacing + text));
    return QSize(width, heightForWidth(width));
}

int CardTitle::heightForWidth(int width) const
{
    return static_cast<int>(std::ceil(geometryFor(width).size.height()));
}

void CardTitle::paintEvent(QPaintEvent*)
{
    const CardTitleGeometry g = geometryNow();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(ThemeColor::accentSoft));
    painter.drawPath(continuousRoundedRect(g.tile, tileRadius));
    drawSymbol(painter, g.symbol, symbol_, titleSymbolSize, Theme::color(ThemeColor::accentText), QFont::DemiBold);
    drawLine(painter, g.title, cardTitleFont(), Theme::color(ThemeColor::ink), title_);
    if (subtitle_ && g.subtitle.height() > QFontMetricsF(cardSubtitleFont()).height() + 1) {
        painter.setFont(cardSubtitleFont());
        painter.setPen(Theme::color(ThemeColor::muted));
        painter.drawText(g.subtitle, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, *subtitle_);
    } else if (subtitle_) {
        drawLine(painter, g.subtitle, cardSubtitleFont(), Theme::color(ThemeColor::muted), *subtitle_);
    }
}

SettingRow::SettingRow(
    const QString& symbol, const QString& title, const QString& subtitle, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , title_(title)
    , subtitle_(subtitle)
    , trailing_(trailing)
{
    if (trailing_) {
        trailing_->setParent(this);
        // A switch or menu at the row's end is read by the row's title.
        if (trailing_->accessibleName().isEmpty())
            trailing_->setAccessibleName(title_);
        if (trailing_->accessibleDescription().isEmpty() && !subtitle_.isEmpty())
            trailing_->setAccessibleDescription(subtitle_);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SettingRow::setSubtitle(const QString& subtitle)
{
    subtitle_ = subtitle;
    subtitleSize_.reset();
    updateGeometry();
    update();
    showWholeTextWhenCut();
}

void SettingRow::showWholeTextWhenCut()
{
    // A narrow window cuts the title or note at a word; the tip then holds
    // the whole of both.
    const SettingRowGeometry g = geometryFor(qreal(width()));
    const bool cut = QFontMetricsF(rowTitleFont()).horizontalAdvance(title_) > g.title.width() + 0.5
        || QFontMetricsF(rowSubtitleFont()).horizontalAdvance(subtitle_) > g.subtitle.width() + 0.5;
    const QString whole = subtitle_.isEmpty() ? title_ : title_ + QLatin1Char('\n') + subtitle_;
    setToolTip(cut ? whole : QString());
}

SettingRowGeometry SettingRow::geometryFor(std::optional<qreal> width) const
{
    const qreal symbolHeight = std::ceil(symbolBoxSide(rowSymbolSize));
    const QSizeF trailing = trailing_ && !trailing_->isHidden() ? QSizeF(trailing_->sizeHint()) : QSizeF();
    if (!titleSize_)
        titleSize_ = textSize(rowTitleFont(), title_);
    if (!subtitleSize_)
        subtitleSize_ = textSize(rowSubtitleFont(), subtitle_);
    return settingRowLayout(width, QSizeF(rowSymbolColumn, symbolHeight), *titleSize_, *subtitleSize_, trailing);
}

QSize SettingRow::sizeHint() const
{
    const QSizeF size = geometryFor(std::nullopt).size;
    return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

QSize SettingRow::minimumSizeHint() const
{
    const QSizeF size = geometryFor(0).size;
    const qreal trailing = trailing_ && !trailing_->isHidden() ? trailing_->sizeHint().width() : 0;
    return QSize(static_cast<int>(rowSymbolColumn + 2 * stackSpacing + minimumRoom + trailing),
        static_cast<int>(std::ceil(size.height())));
}

void SettingRow::placeTrailing()
{
    if (!trailing_)
        return;
    const SettingRowGeometry g = geometryFor(qreal(width()));
    const qreal dy = (height() - g.size.height()) / 2;
    trailing_->setGeometry(g.trailing.translated(0, dy).toAlignedRect());
}

void SettingRow::resizeEvent(QResizeEvent*)
{
    placeTrailing();
    showWholeTextWhenCut();
}

void SettingRow::paintEvent(QPaintEvent*)
{
    const SettingRowGeometry g = geometryFor(qreal(width()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, (height() - g.size.height()) / 2);
    drawSymbol(painter, g.symbol, symbol_, rowSymbolSize, Theme::color(ThemeColor::muted));
    drawLine(painter, g.title, rowTitleFont(), Theme::color(ThemeColor::ink), title_);
    drawLine(painter, g.subtitle, rowSubtitleFont(), Theme::color(ThemeColor::muted), subtitle_);
}

FlowChips::FlowChips(const QList<QWidget*>& chips, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new FlowLayout(this, 6);
    for (QWidget* chip : chips)
        layout->addWidget(chip);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FlowChips::setChips(const QList<QWidget*>& chips)
{
    QLayout* flow = layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (QWidget* chip : chips)
        flow->addWidget(chip);
}
