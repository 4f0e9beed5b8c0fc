#include "ui/screens/TodayParts.h"

#include "core/base/Formatters.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/Blur.h"
#include "ui/kit/DayStripLayout.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/RollingFigure.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/screens/TodayFigures.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace {

QFont tracked(QFont font, qreal tracking)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

void fillCapsule(QPainter& painter, const QRectF& rect, const QBrush& brush)
{
    QPainterPath path;
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.fillPath(path, brush);
}

QString elided(const QFont& font, const QString& text, qreal width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

constexpr double barHeight = 5;
constexpr double barStub = 4;

} // namespace

ChartTooltip stampProgressTip(const DayTiles& tiles)
{
    ChartTooltip tip;
    tip.title = QStringLiteral("Toward the 3h stamp");
    tip.value = tiles.stampValue;
    tip.caption = tiles.stampCaption;
    tip.accent = Theme::color(ThemeColor::accentText);
    tip.caretUp = false;
    return tip;
}

SwatchPainter colourSwatch(ThemeColor color)
{
    return [color](QPainter& painter, const QRectF& rect) {
        QPainterPath path;
        path.addRoundedRect(rect, 3, 3);
        painter.fillPath(path, Theme::color(color));
    };
}

SwatchPainter hatchSwatch()
{
    return [](QPainter& painter, const QRectF& rect) {
        QPainterPath path;
        path.addRoundedRect(rect, 3, 3);
        painter.save();
        painter.setClipPath(path);
        paintHatch(painter, rect);
        painter.restore();
    };
}

BreakdownRow::BreakdownRow(const QString& title, const std::optional<QString>& subtitle, double seconds, double of,
    bool muted, SwatchPainter swatch, AnimationDriver* driver, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , subtitle_(subtitle)
    , seconds_(seconds)
    , of_(of)
    , muted_(muted)
    , swatch_(std::move(swatch))
    , driver_(driver ? *driver : AnimationDriver::shared())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintWhileMoving(
        driver_, this, [this] { return grown_.isAnimating(); }, [this] { update(); });
}

void BreakdownRow::setFigures(double seconds, double of)
{
    if (seconds == seconds_ && of == of_)
        return;
    seconds_ = seconds;
    of_ = of;
    update();
}

double BreakdownRow::share() const
{
    return breakdownShare(seconds_, of_);
}

QString BreakdownRow::percent() const
{
    return percentText(share());
}

double BreakdownRow::barWidth(double width) const
{
    return std::max(barStub, share() * width * grown_.value());
}

QSize BreakdownRow::sizeHint() const
{
    const double header = subtitle_ ? 32 : 17;
    return QSize(320, int(header + 7 + barHeight));
}

void BreakdownRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The bar grows in once, the first time the row is seen.
    if (appeared_)
        return;
    appeared_ = true;
    driver_.animate(grown_, 1, Animation::springy(0.8, 0.85).delayed(0.2));
}

void BreakdownRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double header = height() - 7 - barHeight;

    swatch_(painter, QRectF(0, (header - 10) / 2, 10, 10));

    const QFont percentFont = monoDigitFont(11);
    const QFont timeFont = monoDigitFont(13, QFont::Medium);
    const QString time = formatDuration(seconds_);
    const double percentLeft = w - 36;
    const double timeWidth = QFontMetricsF(timeFont).horizontalAdvance(time);
    const double textLeft = 19;
    const double textWidth = std::max(0.0, percentLeft - timeWidth - 8 - textLeft);

    const QFont titleFont = systemFont(13, QFont::Medium);
    painter.setFont(titleFont);
    painter.setPen(Theme::color(muted_ ? ThemeColor::muted : ThemeColor::ink));
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double subtitleHeight = subtitle_ ? QFontMetricsF(systemFont(11)).height() : 0;
    double y = (header - titleHeight - (subtitle_ ? 1 + subtitleHeight : 0)) / 2;
    painter.drawText(QRectF(textLeft, y, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
        elided(titleFont, title_, textWidth));
    if (subtitle_) {
        painter.setFont(systemFont(11));
        painter.setPen(Theme::color(ThemeColor::muted));
        painter.drawText(QRectF(textLeft, y + titleHeight + 1, textWidth, subtitleHeight),
            Qt::AlignLeft | Qt::AlignVCenter, elided(systemFont(11), *subtitle_, textWidth));
    }
    painter.setFont(timeFont);
    painter.setPen(Theme::color(ThemeColor::ink));
    painter.drawText(
        QRectF(percentLeft - timeWidth - 4, 0, timeWidth + 4, header), Qt::AlignRight | Qt::AlignVCenter, time);
    painter.setFont(percentFont);
    painter.setPen(Theme::color(ThemeColor::muted));
    painter.drawText(QRectF(percentLeft, 0, 36, header), Qt::AlignRight | Qt::AlignVCenter, percent());

    const QRectF track(0, height() - barHeight, w, barHeight);
    fillCapsule(painter, track, Theme::color(ThemeColor::track));
    QRectF fill = track;
    fill.setWidth(std::min(w, barWidth(w)));
    QPainterPath capsule;
    capsule.addRoundedRect(fill, barHeight / 2, barHeight / 2);
    painter.save();
    painter.setClipPath(capsule);
    swatch_(painter, fill.adjusted(-3, -3, 3, 3));
    painter.restore();
}

StatTile::StatTile(const QString& label, const QString& value, const QString& note, QWidget* accessory,
    AnimationDriver* driver, QWidget* parent)
    : QWidget(parent)
    , label_(label)
    , value_(new RollingFigure(driver ? *driver : AnimationDriver::shared(),
          tracked(monoDigitFont(24, QFont::Medium), -0.6), ThemeColor::ink, this))
    , note_(note)
    , accessory_(accessory)
{
    value_->setText(value);
    // A figure shrinks before it is cut.
    value_->setSmallestPixelSize(16);
    if (accessory_)
        accessory_->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    describe();
}

const QString& StatTile::value() const
{
    return value_->text();
}

void StatTile::setFigures(const QString& value, const QString& note)
{
    value_->setText(value);
    if (note != note_) {
        note_ = note;
        update();
    }
    describe();
}

void StatTile::describe()
{
    // Read as one figure: "Deep work 1h 30m", then its note.
    Accessible::describe(this, QAccessible::StaticText, label_ + QStringLiteral(" ") + value_->text(), note_);
}

QSize StatTile::sizeHint() const
{
    return QSize(190, 16 + 36 + 10 + 30 + 10 + 16 + 16);
}

QSize StatTile::minimumSizeHint() const
{
    return QSize(120, sizeHint().height());
}

QSize StatTile::accessorySize() const
{
    // Accessories come at a fixed size; a size hint only for those without.
    const QSize fixed = accessory_->minimumSize();
    return fixed.isEmpty() ? accessory_->sizeHint() : fixed;
}

void StatTile::resizeEvent(QResizeEvent*)
{
    value_->setGeometry(16, 16 + 36 + 10, std::max(0, width() - 32), 30);
    // A note cut to the tile's width keeps its whole text in the tip.
    const bool cut = elidedAtWord(systemFont(11.5), note_, width() - 32) != note_;
    setToolTip(cut ? note_.toHtmlEscaped() : QString());
    if (!accessory_)
        return;
    const QSize size = accessorySize();
    accessory_->setGeometry(width() - 16 - size.width(), 16, size.width(), size.height());
}

void StatTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPaperPanel(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16);
    const double inner = width() - 32;
    const double accessoryWidth = accessory_ ? accessorySize().width() + 8 : 0;

    const QFont labelFont = tracked(Theme::labelFont(), 0.66);
    painter.setFont(labelFont);
    painter.setPen(Theme::color(ThemeColor::muted));
    painter.drawText(QRectF(16, 16, inner - accessoryWidth, 16), Qt::AlignLeft | Qt::AlignTop,
        elided(labelFont, label_.toUpper(), inner - accessoryWidth));

    const QFont noteFont = systemFont(11.5);
    painter.setFont(noteFont);
    painter.setPen(Theme::color(ThemeColor::muted));
    painter.drawText(QRectF(16, 16 + 36 + 10 + 30 + 10, inner, 16), Qt::AlignLeft | Qt::AlignVCenter,
        elidedAtWord(noteFont, note_, inner));
}

AppHeroTile::AppHeroTile(const Line& line, int rank, double total, AnimationDriver* driver, QWidget* parent)
    : QWidget(parent)
    , line_(line)
    , rank_(rank)
    , total_(total)
    , driver_(driver ? *driver : AnimationDriver::shared())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // Lit while the pointer is over the tile itself, not its shadow's room.
    setMouseTracking(true);
    // That room reaches into the gaps beside it, under its neighbours.
    setProperty("liesOverNeighbours", true);
    repaintWhileMoving(
        driver_, this, [this] { return hover_.isAnimating(); }, [this] { update(); });
}

void AppHeroTile::setLine(const Line& line, double total)
{
    if (line.key != line_.key)
        shadows_ = {};
    line_ = line;
    total_ = total;
    update();
}

QMargins AppHeroTile::shadowRoom()
{
    // The hover shadow falls 8 pt down and spreads 18 pt: room for it in
    // the gaps beside the tile (a neighbour stands over the rest) and below
    // it down to what follows the row; the row above is left alone.
    return { 14, 0, 14, 14 };
}

QRectF AppHeroTile::tileRect() const
{
    return QRectF(rect().marginsRemoved(shadowRoom()));
}

void AppHeroTile::setHover(bool hover)
{
    if (hover_.target() == (hover ? 1 : 0))
        return;
    driver_.animate(hover_, hover ? 1 : 0, Animation::springy(0.35, 0.75));
    update();
}

QSize AppHeroTile::sizeHint() const
{
    const QMargins room = shadowRoom();
    return QSize(
        220 + room.left() + room.right(), 18 + 54 + 14 + 36 + 14 + 28 + 14 + 5 + 18 + room.top() + room.bottom());
}

QSize AppHeroTile::minimumSizeHint() const
{
    // Three stand side by side in the narrowest Today column (417 inside
    // its margins); the shadow's room lies in the gaps between them.
    const QMargins room = shadowRoom();
    return QSize(120 + room.left() + room.right(), sizeHint().height());
}

void AppHeroTile::enterEvent(QEnterEvent* event)
{
    setHover(tileRect().contains(event->position()));
}

void AppHeroTile::mouseMoveEvent(QMouseEvent* event)
{
    setHover(tileRect().contains(event->position()));
}

void AppHeroTile::leaveEvent(QEvent*)
{
    setHover(false);
}

QRectF AppHeroTile::shadedTile() const
{
    return tileRect().adjusted(0.5, 0.5, -0.5, -0.5);
}

void AppHeroTile::paintHoverShadow(QPainter& painter, QPointF at)
{
    if (hover_.value() <= 0.001)
        return;
    makeTileShadow(shadedTile(), ItemIcon::tint(line_.key).current());
    painter.save();
    painter.setOpacity(std::clamp(hover_.value(), 0.0, 1.0));
    painter.drawImage(at, shadows_.tile);
    painter.restore();
}

void AppHeroTile::makeTileShadow(const QRectF& tile, const QColor& tint)
{
    const qreal ratio = devicePixelRatioF();
    const QString key = QString::number(tint.rgba()) + QLatin1Char(' ') + QString::number(tile.width())
        + QLatin1Char(' ') + QString::number(tile.height()) + QLatin1Char(' ') + QString::number(ratio);
    if (shadows_.tileKey == key)
        return;
    // Blurred once per size and tint, not every frame of the hover spring.
    shadows_.tileKey = key;
    shadows_.tile = QImage((size() * ratio), QImage::Format_ARGB32_Premultiplied);
    shadows_.tile.setDevicePixelRatio(ratio);
    shadows_.tile.fill(Qt::transparent);
    QPainter p(&shadows_.tile);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(tile, 18, 18);
    QColor shade = tint;
    shade.setAlphaF(0.25);
    paintShadow(p, shape, shade, 18, QPointF(0, 8));
}

void AppHeroTile::makeIconShadow(const QRectF& tile, const QColor& tint)
{
    // The tint follows the icon: a new tint is an icon found or changed.
    const qreal ratio = devicePixelRatioF();
    const QString key = line_.key + QLatin1Char(' ') + QString::number(tint.rgba()) + QLatin1Char(' ')
        + QString::number(tile.left()) + QLatin1Char(' ') + QString::number(tile.top()) + QLatin1Char(' ')
        + QString::number(ratio);
    if (shadows_.iconKey == key)
        return;
    shadows_.iconKey = key;
    const QRectF icon(tile.left() + 18, tile.top() + 18, 44, 44);
    const QRectF reach = icon.adjusted(-12, -12, 12, 16);
    shadows_.icon = QImage((reach.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    shadows_.icon.setDevicePixelRatio(ratio);
    shadows_.icon.fill(Qt::transparent);
    shadows_.iconAt = reach.topLeft();
    QPainter p(&shadows_.icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-reach.topLeft());
    // The icon's own outline in black, 3 pt down, softened.
    paintBlurred(p, reach, 6, [&](QPainter& q) {
        QImage mark((QSizeF(44, 44) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        mark.setDevicePixelRatio(ratio);
        mark.fill(Qt::transparent);
        {
            QPainter m(&mark);
            m.setRenderHint(QPainter::Antialiasing);
            ItemIcon(line_.key, line_.name, 44).paint(m, QPointF(0, 0));
            m.setCompositionMode(QPainter::CompositionMode_SourceIn);
            m.fillRect(QRectF(0, 0, 44, 44), QColor(0, 0, 0, 64));
        }
        q.drawImage(icon.topLeft() + QPointF(0, 3), mark);
    });
}

void AppHeroTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = ItemIcon::tint(line_.key).current();
    const QRectF tile = shadedTile();
    makeIconShadow(tile, tint);
    paintHoverShadow(painter, QPointF(0, 0));
    paintPaperPanel(painter, tile, 18);

    // The tint's glow in from the top-left corner.
    QPainterPath shape;
    shape.addRoundedRect(tile, 18, 18);
    QRadialGradient wash(tile.topLeft(), 220);
    QColor washTint = tint;
    washTint.setAlphaF(0.14);
    wash.setColorAt(0, washTint);
    wash.setColorAt(1, Qt::transparent);
    painter.fillPath(shape, wash);

    painter.translate(tileRect().topLeft());
    const double left = 18;
    const double inner = tileRect().width() - 36;
    QRadialGradient glow(QPointF(left + 22, 18 + 22), 27 + 22);
    QColor glowTint = tint;
    glowTint.setAlphaF(std::clamp(0.55 + 0.3 * hover_.value(), 0.0, 1.0));
    glow.setColorAt(0, glowTint);
    glowTint.setAlphaF(0);
    glow.setColorAt(1, glowTint);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(left + 22, 18 + 22), 49, 49);
    painter.drawImage(shadows_.iconAt - tileRect().topLeft(), shadows_.icon);
    ItemIcon(line_.key, line_.name, 44).paint(painter, QPointF(left, 18));

    painter.setFont(monoDigitFont(11, QFont::DemiBold));
    painter.setPen(Theme::color(ThemeColor::muted));
    painter.drawText(QRectF(left, 18, inner, 16), Qt::AlignRight | Qt::AlignTop, formatPattern("#%d", rank_));

    double y = 18 + 54 + 14;
    const QFont nameFont = systemFont(14, QFont::DemiBold);
    painter.setFont(nameFont);
    painter.setPen(Theme::color(ThemeColor::ink));
    painter.drawText(QRectF(left, y, inner, 20), Qt::AlignLeft | Qt::AlignVCenter, elided(nameFont, line_.name, inner));
    painter.setFont(systemFont(11));
    painter.setPen(Theme::color(ThemeColor::muted));
    painter.drawText(QRectF(left, y + 22, inner, 14), Qt::AlignLeft | Qt::AlignVCenter,
        elidedAtWord(systemFont(11), heroSubtitle(line_), inner));

    y += 36 + 14;
    painter.setFont(tracked(monoDigitFont(22, QFont::Medium), -0.6));
    painter.setPen(Theme::color(ThemeColor::ink));
    painter.drawText(QRectF(left, y, inner, 28), Qt::AlignLeft | Qt::AlignBottom, formatDuration(line_.seconds));
    painter.setFont(monoDigitFont(12, QFont::Medium));
    painter.setPen(Theme::color(ThemeColor::muted));
    painter.drawText(QRectF(left, y, inner, 26), Qt::AlignRight | Qt::AlignBottom, percentText(share()));

    y += 28 + 14;
    const QRectF track(left, y, inner, barHeight);
    fillCapsule(painter, track, Theme::color(ThemeColor::track));
    QRectF fill = track;
    fill.setWidth(std::clamp(share() * inner, barStub, inner));
    QLinearGradient bar(fill.topLeft(), fill.topRight());
    QColor start = tint;
    start.setAlphaF(0.7);
    bar.setColorAt(0, start);
    bar.setColorAt(1, tint);
    fillCapsule(painter, fill, bar);
}

ComparisonChipView::ComparisonChipView(const QString& text, bool up, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , up_(up)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ComparisonChipView::setComparison(const QString& text, bool up)
{
    if (text == text_ && up == up_)
        return;
    text_ = text;
    up_ = up;
    updateGeometry();
    update();
}

QSize ComparisonChipView::sizeHint() const
{
    const double textWidth = QFontMetricsF(systemFont(12, QFont::Medium)).horizontalAdvance(text_);
    return QSize(int(std::ceil(10 + symbolBoxSide(10) + 6 + textWidth + 10)), 26);
}

void ComparisonChipView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillCapsule(painter, rect(), Theme::color(ThemeColor::accentSoft));
    const QColor ink = Theme::color(ThemeColor::accentText);
    const double side = symbolBoxSide(10);
    drawSymbol(painter, QRectF(10, (height() - side) / 2, side, side),
        up_ ? QStringLiteral("arrow.up.right") : QStringLiteral("arrow.down.right"), 10, ink, QFont::Bold);
    painter.setFont(systemFont(12, QFont::Medium));
    painter.setPen(ink);
    painter.drawText(QRectF(10 + side + 6, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

SwatchView::SwatchView(SwatchPainter swatch, QWidget* parent)
    : QWidget(parent)
    , swatch_(std::move(swatch))
{
}

void SwatchView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    swatch_(painter, rect());
}

SymbolBadge::SymbolBadge(const QString& symbol, QWidget* parent)
    : SymbolBadge(symbol, 34, 9, 13, parent)
{
}

SymbolBadge::SymbolBadge(const QString& symbol, qreal side, qreal radius, qreal textSize, QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , radius_(radius)
    , textSize_(textSize)
{
    setFixedSize(int(side), int(side));
}

void SymbolBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    if (symbol_.isEmpty()) {
        painter.setClipPath(shape);
        paintHatch(painter, rect());
        return;
    }
    painter.fillPath(shape, Theme::color(ThemeColor::accentSoft));
    drawSymbol(painter, rect(), symbol_, textSize_, Theme::color(ThemeColor::accentText), QFont::DemiBold);
}
