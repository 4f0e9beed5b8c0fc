#include "ui/screens/AppsTreemapView.h"

#include "core/base/Formatters.h"
#include "core/theme/SpokenTexts.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/Blur.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <utility>

namespace {

constexpr double radius = TreemapMetrics::cornerRadius;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

void drawLine(QPainter& p, const QRectF& rect, const QFont& font, ThemeColor color, const QString& text,
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    p.setFont(font);
    p.setPen(Theme::color(color));
    p.drawText(rect, align, QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width()));
}

void paintIconWithShadow(QPainter& p, const AppsRow& row, QPointF topLeft, double size, double blur, double dy)
{
    paintShadow(p, continuousRoundedRect(QRectF(topLeft, QSizeF(size, size)), size * 0.22), QColor(0, 0, 0, 77), blur,
        QPointF(0, dy));
    ItemIcon(row.key, row.name, size).paint(p, topLeft);
}

} // namespace

AppsTreemapView::AppsTreemapView(AnimationDriver* driver, QWidget* parent)
    : QWidget(parent)
    , driver_(driver)
{
    if (driver_)
        connect(driver_, &AnimationDriver::frame, this, [this] {
            bool lifting = false;
            for (auto lift = lift_.begin(); lift != lift_.end();) {
                if (lift->isAnimating()) {
                    lifting = true;
                    ++lift;
                } else if (lift->value() == 0) {
                    lift = lift_.erase(lift);
                } else {
                    ++lift;
                }
            }
            // One more frame after the lifts stop: their end state.
            const bool wasLifting = std::exchange(lifting_, lifting);
            if (lifting || wasLifting || morph_.isAnimating() || !from_.isEmpty())
                update();
            if (!morph_.isAnimating())
                from_.clear();
        });
    setMouseTracking(true);
    setFixedHeight(int(TreemapMetrics::height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize AppsTreemapView::sizeHint() const
{
    return QSize(600, int(TreemapMetrics::height));
}

void AppsTreemapView::setRows(
    const QList<AppsRow>& visible, AppsRange range, const std::optional<QString>& selection, bool animate)
{
    const QString hovered = hoveredKey();
    QHash<QString, QRectF> from;
    if (animate && driver_ && isVisible()) {
        for (const TreemapCell& cell : cells_)
            from.insert(cellKey(cell), drawnFrame(cell));
    }
    section_ = treemapSection(visible, range);
    range_ = range;
    QList<std::pair<QString, double>> tiles;
    for (const AppsRow& row : section_.tiles)
        tiles.append({ row.name, row.seconds(range) });
    if (!section_.rest.isEmpty())
        tiles.append({ QStringLiteral("More"), section_.restSeconds });
    Accessible::describe(this, QAccessible::Chart,
        QStringLiteral("Treemap: ")
            + (tiles.isEmpty() ? QStringLiteral("nothing recorded") : spokenColumns(tiles, false)));
    selection_ = selection;
    // The tile under the pointer stays hovered through a refresh; its lift
    // follows its item.
    relayout();
    hover_ = pointer_ ? cellAt(*pointer_) : std::nullopt;
    moveLift(hovered, hoveredKey());
    publishTip();
    from_ = from;
    if (!from_.isEmpty()) {
        morph_.set(0);
        driver_->animate(morph_, 1, Animation::springy(0.5, 0.85));
    } else {
        morph_.set(1);
    }
}

QString AppsTreemapView::cellKey(const TreemapCell& cell) const
{
    // No item key holds a line break.
    return cell.more ? QStringLiteral("\nmore") : section_.tiles[cell.index].key;
}

QRectF AppsTreemapView::drawnFrame(const TreemapCell& cell) const
{
    const double t = morph_.value();
    if (t >= 1 && !morph_.isAnimating())
        return cell.frame;
    const auto from = from_.constFind(cellKey(cell));
    if (from == from_.cend())
        return cell.frame;
    const QRectF& a = *from;
    const QRectF& b = cell.frame;
    const auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QRectF(mix(a.x(), b.x()), mix(a.y(), b.y()), std::max(mix(a.width(), b.width()), 0.0),
        std::max(mix(a.height(), b.height()), 0.0));
}

void AppsTreemapView::relayout()
{
    cells_ = layoutTreemapCells(section_, QSizeF(width(), height()));
    placeTileButtons();
    update();
}

QList<PaintedButton*> AppsTreemapView::tileButtons() const
{
    return shownButtons(tileButtons_);
}

void AppsTreemapView::placeTileButtons()
{
    // The band paints the tiles and takes the pointer; a button over each
    // item's tile is its stop for the keyboard (Tab, then the arrows from
    // tile to tile; Return or Space selects it) and its name for a screen
    // reader.
    int used = 0;
    for (const TreemapCell& cell : std::as_const(cells_)) {
        if (cell.more)
            continue;
        if (used == tileButtons_.size()) {
            auto* button = new PaintedButton(this);
            button->setAttribute(Qt::WA_TransparentForMouseEvents);
            KeyboardFocus::joinGroup(button);
            connect(button, &QAbstractButton::clicked, this, [this, button] {
                const QString key = button->property("itemKey").toString();
                if (!key.isEmpty())
                    Q_EMIT tileClicked(key);
            });
            tileButtons_.append(button);
        }
        PaintedButton* button = tileButtons_[used++];
        const AppsRow& row = section_.tiles[cell.index];
        button->setFace(continuousRoundedRect(cell.frame, radius));
        button->setProperty("itemKey", row.key);
        button->setAccessibleName(row.name + QStringLiteral(", ") + formatDuration(row.seconds(range_)));
        button->show();
    }
    for (qsizetype i = used; i < tileButtons_.size(); ++i)
        tileButtons_[i]->hide();
}

void AppsTreemapView::resizeEvent(QResizeEvent*)
{
    relayout();
}

std::optional<int> AppsTreemapView::cellAt(QPointF point) const
{
    for (const TreemapCell& cell : cells_)
        if (continuousRoundedRect(cell.frame, radius).contains(point))
            return cell.index;
    return std::nullopt;
}

double AppsTreemapView::lift(const QString& key) const
{
    const auto found = lift_.constFind(key);
    return found == lift_.cend() ? 0 : std::max(found->value(), 0.0);
}

QString AppsTreemapView::hoveredKey() const
{
    if (!hover_ || *hover_ >= cells_.size() || cells_[*hover_].more)
        return {};
    return section_.tiles[cells_[*hover_].index].key;
}

void AppsTreemapView::moveLift(const QString& from, const QString& to)
{
    if (from == to)
        return;
    const Animation spring = Animation::springy(0.3, 0.75);
    for (const auto& [key, target] : { std::pair { from, 0.0 }, std::pair { to, 1.0 } }) {
        if (key.isEmpty())
            continue;
        AnimatedValue& value = lift_[key];
        if (driver_)
            driver_->animate(value, target, spring);
        else
            value.set(target);
    }
}

void AppsTreemapView::setHover(std::optional<int> hover)
{
    if (hover == hover_)
        return;
    const QString before = hoveredKey();
    hover_ = hover;
    moveLift(before, hoveredKey());
    update();
    publishTip();
}

void AppsTreemapView::publishTip()
{
    std::optional<ChartTooltip> tip;
    QPointF offset;
    bool below = false;
    if (hover_ && *hover_ < cells_.size()) {
        const TreemapCell& cell = cells_[*hover_];
        const double dx = cell.frame.center().x() - width() / 2.0;
        if (cell.more) {
            tip = treemapMoreTip(section_.rest, section_.restSeconds, range_);
            below = true;
            offset = QPointF(dx, cell.frame.bottom() - height());
        } else if (cell.sizeClass != TreemapTileClass::large) {
            const AppsRow& row = section_.tiles[cell.index];
            tip = treemapTileTip(row, row.seconds(range_), section_.denominator, ItemIcon::tint(row.key).current());
            offset = QPointF(dx, cell.frame.top());
        }
    }
    publishFloatingTip(this, below, offset, tip ? makeTipView(*tip) : nullptr);
}

void AppsTreemapView::mouseMoveEvent(QMouseEvent* event)
{
    pointer_ = event->position();
    setHover(cellAt(event->position()));
}

void AppsTreemapView::leaveEvent(QEvent*)
{
    pointer_.reset();
    setHover(std::nullopt);
}

void AppsTreemapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<int> index = cellAt(event->position());
    if (index && !cells_[*index].more)
        Q_EMIT tileClicked(section_.tiles[*index].key);
}

void AppsTreemapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (TreemapCell cell : cells_) {
        cell.frame = drawnFrame(cell);
        if (cell.frame.isEmpty())
            continue;
        if (cell.more)
            paintMore(p, cell);
        else
            paintTile(p, cell);
    }
}

void AppsTreemapView::paintTile(QPainter& p, const TreemapCell& cell) const
{
    const AppsRow& row = section_.tiles[cell.index];
    const QRectF frame = cell.frame;
    const double w = frame.width();
    const double h = frame.height();
    // 0 at rest, 1 hovered; a little past 1 as the spring overshoots.
    const double lift = this->lift(row.key);
    const bool selected = selection_ == row.key;
    const double seconds = row.seconds(range_);
    const double share = seconds / section_.denominator;
    const QColor tint = ItemIcon::tint(row.key).current();
    const QPainterPath shape = continuousRoundedRect(frame, radius);

    if (lift > 0.001)
        paintShadow(p, shape, withAlpha(tint, std::min(0.3 * lift, 1.0)), 16, QPointF(0, 6));

    p.save();
    p.setClipPath(shape);
    p.fillPath(shape, Theme::color(ThemeColor::treemapFill));
    QRadialGradient glow(frame.topLeft(), 1.1 * std::max(w, h));
    glow.setColorAt(0, withAlpha(tint, std::min(0.38 + 0.12 * lift, 1.0)));
    glow.setColorAt(0.5, withAlpha(tint, 0.06));
    glow.setColorAt(1, Qt::transparent);
    p.fillPath(shape, glow);
    if (cell.sizeClass == TreemapTileClass::large) {
        const double size = 0.9 * h;
        const QPointF at(frame.left() + w - 0.55 * h, frame.top() + 0.35 * h);
        p.setOpacity(Theme::appearance() == Appearance::dark ? 0.35 : 0.12);
        paintBlurred(p, QRectF(at, QSizeF(size, size)).adjusted(-30, -30, 30, 30), 18,
            [&](QPainter& g) { ItemIcon(row.key, row.name, size).paint(g, at); });
        p.setOpacity(1);
    }

    const QString duration = formatDuration(seconds);
    switch (cell.sizeClass) {
    case TreemapTileClass::large: {
        const QRectF in = frame.adjusted(16, 16, -16, -16);
        paintIconWithShadow(p, row, in.topLeft(), 40, 6, 3);
        const QFont chipFont = monoDigitFont(10, QFont::DemiBold);
        const QString rank = QStringLiteral("#") + QString::number(cell.index + 1);
        const double chipWidth = QFontMetricsF(chipFont).horizontalAdvance(rank) + 14;
        const QRectF chip(in.right() - chipWidth, in.top(), chipWidth, 20);
        paintGlassBackground(p, capsulePath(chip));
        drawLine(p, chip, chipFont, ThemeColor::muted, rank, Qt::AlignCenter);
        // From the bottom up: the bar, the figures, the name.
        const QRectF bar(in.left(), in.bottom() - 3, in.width(), 3);
        const QFont figureFont = trackedFont(monoDigitFont(26, QFont::DemiBold), -1);
        const QFontMetricsF figure(figureFont);
        const QRectF figures(in.left(), bar.top() - 10 - figure.height(), in.width(), figure.height());
        p.setFont(figureFont);
        p.setPen(Theme::color(ThemeColor::ink));
        p.drawText(figures, Qt::AlignLeft | Qt::AlignVCenter, duration);
        const double durationWidth = figure.horizontalAdvance(duration);
        const QFont percentFont = monoDigitFont(12, QFont::Medium);
        p.setFont(percentFont);
        p.setPen(Theme::color(ThemeColor::muted));
        p.drawText(QPointF(figures.left() + durationWidth + 8, figures.top() + figure.ascent()),
            QString::number(treemapPercent(seconds, section_.denominator)) + QLatin1Char('%'));
        const QFont nameFont = systemFont(14, QFont::DemiBold);
        const double nameHeight = QFontMetricsF(nameFont).height();
        drawLine(p, QRectF(in.left(), figures.top() - nameHeight, in.width(), nameHeight), nameFont, ThemeColor::ink,
            row.name);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::color(ThemeColor::ink, 0.08));
        p.drawPath(capsulePath(bar));
        p.setBrush(tint);
        p.drawPath(capsulePath(QRectF(bar.left(), bar.top(), std::max(bar.width() * share, 4.0), 3)));
        break;
    }
    case TreemapTileClass::medium: {
        const QRectF in = frame.adjusted(12, 12, -12, -12);
        paintIconWithShadow(p, row, in.topLeft(), 28, 4, 2);
        const QFont durationFont = trackedFont(monoDigitFont(15, QFont::DemiBold), -0.4);
        const double durationHeight = QFontMetricsF(durationFont).height();
        const QRectF durationRect(in.left(), in.bottom() - durationHeight, in.width(), durationHeight);
        const QFont nameFont = systemFont(12, QFont::DemiBold);
        const double nameHeight = QFontMetricsF(nameFont).height();
        drawLine(p, QRectF(in.left(), durationRect.top() - nameHeight, in.width(), nameHeight), nameFont,
            ThemeColor::ink, row.name);
        drawLine(p, durationRect, durationFont, ThemeColor::ink, duration);
        break;
    }
    case TreemapTileClass::wide: {
        const QRectF in = frame.adjusted(12, 0, -12, 0);
        const double icon = std::min(h - 14, 26.0);
        ItemIcon(row.key, row.name, icon).paint(p, QPointF(in.left(), frame.center().y() - icon / 2));
        const QFont durationFont = monoDigitFont(12, QFont::DemiBold);
        const double durationWidth = QFontMetricsF(durationFont).horizontalAdvance(duration) + 1;
        drawLine(p, QRectF(in.right() - durationWidth, frame.top(), durationWidth, h), durationFont, ThemeColor::ink,
            duration);
        const double nameLeft = in.left() + icon + 10;
        drawLine(p, QRectF(nameLeft, frame.top(), std::max(in.right() - durationWidth - 4 - nameLeft, 0.0), h),
            systemFont(12, QFont::DemiBold), ThemeColor::ink, row.name);
        break;
    }
    case TreemapTileClass::small: {
        const double icon = std::min(0.42 * h, 26.0);
        const bool withDuration = h >= 56 && w >= 52;
        QFont durationFont = monoDigitFont(10, QFont::DemiBold);
        const double durationHeight = withDuration ? QFontMetricsF(durationFont).height() : 0;
        const double stack = icon + (withDuration ? 4 + durationHeight : 0);
        const double top = frame.center().y() - stack / 2;
        ItemIcon(row.key, row.name, icon).paint(p, QPointF(frame.center().x() - icon / 2, top));
        if (withDuration) {
            // Shrinks to 70 % of its size before it would be cut.
            const double fits = (w - 8) / std::max(QFontMetricsF(durationFont).horizontalAdvance(duration), 1.0);
            if (fits < 1)
                setLogicalPixelSize(durationFont, 10 * std::max(fits, 0.7));
            drawLine(p, QRectF(frame.left() + 4, top + icon + 4, w - 8, durationHeight), durationFont, ThemeColor::ink,
                duration, Qt::AlignCenter);
        }
        break;
    }
    }
    p.restore();

    // The border inside the edge: the accent when selected, else a sheen.
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::color(ThemeColor::accentText));
        fillInsideEdgeBand(p, frame, radius, 2);
    } else {
        QLinearGradient edge(frame.topLeft(), frame.bottomRight());
        edge.setColorAt(0, QColor(255, 255, 255, int(std::lround(255 * std::min(0.16 + 0.12 * lift, 1.0)))));
        edge.setColorAt(0.5, withAlpha(tint, 0.12));
        edge.setColorAt(1, QColor(255, 255, 255, int(255 * 0.03)));
        p.setPen(Qt::NoPen);
        p.setBrush(edge);
        fillInsideEdgeBand(p, frame, radius, 1);
    }
}

void AppsTreemapView::paintMore(QPainter& p, const TreemapCell& cell) const
{
    const QRectF frame = cell.frame;
    const QPainterPath shape = continuousRoundedRect(frame, radius);
    p.fillPath(shape, Theme::color(ThemeColor::moreFill));
    QPen dashed(Theme::color(ThemeColor::hairline), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashed.setDashPattern({ 3, 4 });
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawPath(continuousRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));

    const int icons = treemapMoreIcons(frame.width(), section_.rest.size());
    const bool lines = frame.height() > 70;
    const QFont countFont = systemFont(12, QFont::DemiBold);
    const QFont durationFont = monoDigitFont(11);
    const double countHeight = QFontMetricsF(countFont).height();
    const double durationHeight = QFontMetricsF(durationFont).height();
    const double stack = 30 + (lines ? 8 + countHeight + 1 + durationHeight : 0);
    double top = frame.center().y() - stack / 2;
    const double rowWidth = icons * 30 - std::max(icons - 1, 0) * 8;
    double x = frame.center().x() - rowWidth / 2;
    for (int i = 0; i < icons; ++i) {
        const AppsRow& row = section_.rest[i];
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::color(ThemeColor::moreChip));
        p.drawEllipse(QRectF(x, top, 30, 30));
        ItemIcon(row.key, row.name, 24).paint(p, QPointF(x + 3, top + 3));
        x += 22;
    }
    if (!lines)
        return;
    top += 30 + 8;
    drawLine(p, QRectF(frame.left(), top, frame.width(), countHeight), countFont, ThemeColor::ink,
        QStringLiteral("+") + QString::number(section_.rest.size()) + QStringLiteral(" more"), Qt::AlignCenter);
    drawLine(p, QRectF(frame.left(), top + countHeight + 1, frame.width(), durationHeight), durationFont,
        ThemeColor::muted, formatDuration(section_.restSeconds), Qt::AlignCenter);
}
