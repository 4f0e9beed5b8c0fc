#include "ui/kit/DailyBarsChart.h"

#include "core/base/Counts.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/theme/SpokenTexts.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QFont& labelFont()
{
    static const QFont font = monoDigitFont(9.5);
    return font;
}

const QFont& badgeFont()
{
    static const QFont font = monoDigitFont(9.5, QFont::DemiBold);
    return font;
}

} // namespace

DailyBarsChart::DailyBarsChart(QWidget* parent, AnimationDriver* driver)
    : QWidget(parent)
    , driver_(driver ? *driver : AnimationDriver::shared())
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One stop for Tab; the arrows stay with the chart to move between days.
    KeyboardFocus::install(this, KeyboardFocus::Arrows::keep);
    repaintWhileMoving(
        driver_, this, [this] { return grown_.isAnimating(); },
        [this] {
            // The pointed day's card rides on the top of its rising bar.
            if (tipView_)
                placeTip();
            update();
        });
}

QSize DailyBarsChart::sizeHint() const
{
    return { 560, static_cast<int>(std::ceil(height_ + dailyBarsLabelGap + dailyBarsLabelHeight)) };
}

QSize DailyBarsChart::minimumSizeHint() const
{
    return { 120, sizeHint().height() };
}

void DailyBarsChart::describe()
{
    // A week reads day by day; a longer range by its busiest day alone.
    QList<std::pair<QString, double>> columns;
    const bool byWeekday = days_.size() <= 7;
    for (const DailyBarsDay& day : days_) {
        const QDate date = LogicalDay::dateOf(day.first, dayEndsAt_);
        columns.append({ byWeekday ? formatWeekday(date) : formatShortDay(date), day.second.total });
    }
    QString spoken;
    if (byWeekday) {
        spoken = spokenColumns(columns);
    } else {
        const auto busiest = std::max_element(
            columns.begin(), columns.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        spoken = formatCount(columns.size(), QStringLiteral("day"));
        if (busiest != columns.end() && busiest->second >= 60)
            spoken
                += QStringLiteral("; busiest ") + busiest->first + QLatin1Char(' ') + formatDuration(busiest->second);
    }
    Accessible::describe(this, QAccessible::Chart, QStringLiteral("Daily time on screen: ") + spoken);
}

void DailyBarsChart::setDays(const QList<DailyBarsDay>& days, int dayEndsAt)
{
    const auto dates = [](const QList<DailyBarsDay>& list) {
        QList<double> out;
        for (const DailyBarsDay& day : list)
            out << day.first;
        return out;
    };
    // A new range: the pointed index may name another day, or none. Fresh
    // figures of the same days keep the pointed day and its card, and the
    // keyboard's day.
    if (dates(days) != dates(days_)) {
        hover_.reset();
        keyDay_ = days.isEmpty() ? -1 : 0;
    }
    days_ = days;
    dayEndsAt_ = dayEndsAt;
    describe();
    publishTip();
    update();
}

std::optional<int> DailyBarsChart::keyDay() const
{
    if (keyDay_ < 0 || keyDay_ >= days_.size())
        return std::nullopt;
    return keyDay_;
}

QList<PaintedPart> DailyBarsChart::accessibleParts() const
{
    QList<PaintedPart> parts;
    const DailyBarsLayout layout = currentLayout();
    for (const DailyBarsColumn& column : layout.columns) {
        if (column.index >= days_.size())
            continue;
        const DaySummary& summary = days_[column.index].second;
        parts.append({ dailyBarsDayName(LogicalDay::dateOf(column.dayStart, dayEndsAt_), summary), QAccessible::Button,
            column.frame.toAlignedRect(), true, std::nullopt });
    }
    return parts;
}

int DailyBarsChart::focusedPart() const
{
    return keyDay().value_or(-1);
}

void DailyBarsChart::pressPart(int index)
{
    if (index >= 0 && index < days_.size())
        Q_EMIT open(days_[index].first);
}

void DailyBarsChart::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The ring shows on the day the arrows last reached, the first at first.
    if (!keyDay() && !days_.isEmpty())
        keyDay_ = 0;
    update();
    Accessible::announcePart(this, focusedPart());
}

void DailyBarsChart::keyPressEvent(QKeyEvent* event)
{
    if (days_.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int last = int(days_.size()) - 1;
    const int at = std::clamp(keyDay_, 0, last);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // From day to day, stopping at either end.
        keyDay_ = std::clamp(at + (event->key() == Qt::Key_Right ? 1 : -1), 0, last);
        Accessible::announcePart(this, keyDay_);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        keyDay_ = at;
        event->accept();
        KeyboardFocus::keyUsed(this);
        // Last: the screen may build its page anew, this chart gone with it.
        pressPart(at);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    KeyboardFocus::keyUsed(this);
    update();
}

void DailyBarsChart::setAverage(double average)
{
    average_ = average;
    update();
}

void DailyBarsChart::setPlotHeight(double height)
{
    height_ = clampedFinite(height, 0, 4096);
    updateGeometry();
    update();
}

DailyBarsLayout DailyBarsChart::currentLayout() const
{
    const QFontMetricsF metrics(badgeFont());
    DailyBarsMetrics measured;
    measured.badgeTextWidth = metrics.horizontalAdvance(dailyBarsAverageText(average_));
    measured.badgeTextHeight = metrics.height();
    const QFontMetricsF labelMetrics(labelFont());
    measured.labelWidth = [labelMetrics](const QString& text) { return labelMetrics.horizontalAdvance(text) + 1; };
    return layoutDailyBars(days_, dayEndsAt_, average_, width(), height_, grown_.value(), measured);
}

void DailyBarsChart::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // The bars rise once, a moment after the chart appears.
    driver_.animate(grown_, 1, Animation::springy(0.7, 0.82).delayed(0.1));
}

std::optional<ChartTooltip> DailyBarsChart::tooltip() const
{
    if (!hover_ || *hover_ < 0 || *hover_ >= days_.size())
        return std::nullopt;
    const DailyBarsDay& day = days_[*hover_];
    return dailyBarsTooltip(LogicalDay::dateOf(day.first, dayEndsAt_), day.second);
}

void DailyBarsChart::setHover(int index, bool inside)
{
    const std::optional<int> next = dailyBarsHover(hover_, index, inside);
    if (next == hover_)
        return;
    hover_ = next;
    publishTip();
    update();
}

void DailyBarsChart::pointAt(std::optional<int> column)
{
    if (column == hover_)
        return;
    if (hover_)
        setHover(*hover_, false);
    if (column)
        setHover(*column, true);
}

void DailyBarsChart::publishTip()
{
    const std::optional<ChartTooltip> tip = tooltip();
    tipView_ = tip ? makeTipView(*tip) : nullptr;
    placeTip();
}

void DailyBarsChart::placeTip()
{
    std::optional<QPointF> point;
    if (tipView_ && hover_) {
        const DailyBarsLayout layout = currentLayout();
        if (*hover_ < layout.columns.size())
            point = layout.columns[*hover_].tipPoint;
    }
    publishColumnTip(this, point, tipView_);
}

void DailyBarsChart::mouseMoveEvent(QMouseEvent* event)
{
    pointAt(dailyBarsColumnAt(currentLayout(), event->position()));
    QWidget::mouseMoveEvent(event);
}

void DailyBarsChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const std::optional<int> column = dailyBarsColumnAt(currentLayout(), event->position());
        if (column && *column < days_.size()) {
            Q_EMIT open(days_[*column].first);
            event->accept();
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void DailyBarsChart::leaveEvent(QEvent* event)
{
    pointAt(std::nullopt);
    QWidget::leaveEvent(event);
}

void DailyBarsChart::paintEvent(QPaintEvent*)
{
    const DailyBarsLayout layout = currentLayout();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    p.setBrush(Theme::color(ThemeColor::hairline));
    p.drawRect(layout.baseline);

    if (hover_ && *hover_ < layout.columns.size()) {
        p.setBrush(Theme::color(ThemeColor::track));
        p.drawPath(continuousRoundedRect(layout.columns[*hover_].frame, 4));
    }
    QColor colours[4];
    for (const ItemCategory category : ItemCategory::allCases)
        colours[category] = Theme::color(categoryThemeColor(category));
    const QColor dot = Theme::color(ThemeColor::faint, 0.3);
    for (const DailyBarsColumn& column : layout.columns) {
        if (column.showsDot) {
            p.setBrush(dot);
            p.drawPath(capsulePath(column.dot));
            continue;
        }
        if (column.pieces.isEmpty() || column.bar.width() <= 0)
            continue;
        p.setOpacity(!hover_ || *hover_ == column.index ? 1.0 : 0.55);
        for (qsizetype k = 0; k < column.pieces.size(); ++k) {
            const DailyBarPiece& piece = column.pieces[k];
            p.setBrush(colourGradient(colours[piece.category], piece.rect.topLeft(), piece.rect.bottomLeft()));
            // Only the top piece meets the bar's rounded cap.
            if (k == column.pieces.size() - 1)
                p.drawPath(topRoundedRect(piece.rect, std::min({ 3.0, piece.rect.width() / 2, piece.rect.height() })));
            else
                p.drawRect(piece.rect);
        }
        p.setOpacity(1);
    }

    if (layout.average) {
        const DailyBarsAverage& average = *layout.average;
        if (average.ruleRight > 0) {
            QPen dash(Theme::color(ThemeColor::accentText, 0.7), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
            dash.setDashPattern({ 4, 4 });
            dash.setMiterLimit(10);
            p.setPen(dash);
            p.drawLine(QPointF(0, average.ruleY), QPointF(average.ruleRight, average.ruleY));
            p.setPen(Qt::NoPen);
        }
        p.setBrush(Theme::color(ThemeColor::accent));
        p.drawPath(capsulePath(average.badge));
        p.setPen(Theme::color(ThemeColor::white));
        p.setFont(badgeFont());
        p.drawText(average.badge, Qt::AlignCenter, average.text);
    }

    p.setFont(labelFont());
    const QColor muted = Theme::color(ThemeColor::muted);
    const QColor ink = Theme::color(ThemeColor::ink);
    for (const DailyBarsLabel& label : layout.labels) {
        p.setPen(hover_ == label.index ? ink : muted);
        p.drawText(label.box, Qt::AlignCenter, label.text);
    }

    if (KeyboardFocus::shows(this) && keyDay() && keyDay_ < layout.columns.size()) {
        // Round the day's whole column, widened where a long range leaves
        // each day too narrow for a ring to show.
        QRectF column = layout.columns[keyDay_].frame;
        constexpr double narrowest = 10;
        if (column.width() < narrowest)
            column.adjust(-(narrowest - column.width()) / 2, 0, (narrowest - column.width()) / 2, 0);
        paintFocusRing(p, continuousRoundedRect(column, 4));
    }
}
