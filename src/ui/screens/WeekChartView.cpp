#include "ui/screens/WeekChartView.h"

#include "core/base/Formatters.h"
#include "core/theme/SpokenTexts.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/Blur.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QFont& axisFont()
{
    static const QFont font = monoDigitFont(10);
    return font;
}

const QFont& pillFont()
{
    static const QFont font = monoDigitFont(10, QFont::DemiBold);
    return font;
}

const QFont& weekdayFont()
{
    static const QFont font = trackedFont(Theme::labelFont(), 0.66);
    return font;
}

const QFont& totalFont()
{
    static const QFont font = monoDigitFont(12, QFont::Medium);
    return font;
}

// A 1 pt dashed outline kept inside a rounded rectangle's edge.
void strokeDashed(QPainter& p, const QRectF& rect, qreal radius, const QColor& colour, qreal on, qreal off)
{
    if (rect.width() < 1 || rect.height() < 1)
        return;
    QPen pen(colour, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({ on, off });
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), std::max(radius - 0.5, 0.0)));
    p.setPen(Qt::NoPen);
}

// A point of the widget in the layout's coordinates, whose plot starts
// below the room left for the top label.
QPointF plotPoint(QPointF point)
{
    return point - QPointF(0, WeekChart::topRoom);
}

} // namespace

WeekChartView::WeekChartView(AnimationDriver& driver, QWidget* parent)
    : QWidget(parent)
    , driver_(driver)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintWhileMoving(
        driver_, this, [this] { return grown_.isAnimating() || shade_.isAnimating(); },
        [this] {
            // The pointed day's card rides on the top of its rising bar.
            if (tipView_)
                publishTip();
            update();
        });
}

QSize WeekChartView::sizeHint() const
{
    return { 640, static_cast<int>(std::ceil(WeekChart::topRoom + WeekChart::layout({}, 0, 640, 1).height)) };
}

QSize WeekChartView::minimumSizeHint() const
{
    return { 7 * 56 + 36, sizeHint().height() };
}

void WeekChartView::setDays(const QList<WeekDay>& days, double average)
{
    days_ = days;
    average_ = average;
    // A day still to come shows a dash, not a time, and is read so.
    const auto spokenTotal
        = [](const WeekDay& day) { return day.isFuture ? spokenToCome() : formatDuration(day.summary.total); };
    QList<std::pair<QString, std::optional<double>>> columns;
    for (const WeekDay& day : days_)
        columns.append({ formatWeekday(day.calendarDate),
            day.isFuture ? std::nullopt : std::optional<double>(day.summary.total) });
    Accessible::describe(this, QAccessible::Chart, QStringLiteral("Week: ") + spokenColumns(columns));
    while (dayButtons_.size() < days_.size()) {
        auto* button = new PaintedButton(this);
        // The pointer stays the chart's: its hover and clicks work as ever.
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        KeyboardFocus::joinGroup(button, KeyboardFocus::GroupStops::one);
        const int index = int(dayButtons_.size());
        connect(button, &QAbstractButton::clicked, this, [this, index] {
            if (index < days_.size())
                Q_EMIT open(days_[index].date);
        });
        button->show();
        dayButtons_.append(button);
    }
    for (int i = 0; i < dayButtons_.size(); ++i) {
        dayButtons_[i]->setVisible(i < days_.size());
        if (i < days_.size())
            dayButtons_[i]->setAccessibleName(
                formatLongDay(days_[i].calendarDate) + QStringLiteral(", ") + spokenTotal(days_[i]));
    }
    placeDayButtons();
    // Another week: the pointed index names another day; its card follows.
    publishTip();
    update();
}

void WeekChartView::placeDayButtons()
{
    const WeekChart::Layout l = currentLayout();
    for (const WeekChart::Column& c : l.columns) {
        if (c.index < dayButtons_.size())
            dayButtons_[c.index]->setFace(continuousRoundedRect(c.highlight.translated(0, WeekChart::topRoom), 8));
    }
}

void WeekChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeDayButtons();
}

void WeekChartView::growIn()
{
    driver_.animate(grown_, 1, Animation::springy(0.8, 0.82).delayed(0.1));
    update();
}

WeekChart::Layout WeekChartView::currentLayout() const
{
    const QFontMetricsF metrics(pillFont());
    WeekChart::Metrics measured;
    measured.pillTextWidth = metrics.horizontalAdvance(dailyBarsAverageText(average_));
    measured.pillTextHeight = metrics.height();
    return WeekChart::layout(days_, average_, width(), grown_.value(), measured);
}

std::optional<ChartTooltip> WeekChartView::tooltip() const
{
    if (!hovered_ || *hovered_ < 0 || *hovered_ >= days_.size())
        return std::nullopt;
    return WeekChart::dayTip(days_[*hovered_]);
}

void WeekChartView::setHover(int index, bool inside)
{
    pointAt(dailyBarsHover(hovered_, index, inside));
}

void WeekChartView::pointAt(std::optional<int> column)
{
    if (column == hovered_)
        return;
    hovered_ = column;
    // A new column is shaded at once from nothing; a column left fades out
    // where it was.
    if (column) {
        shaded_ = column;
        shade_.set(0);
    }
    driver_.animate(shade_, column ? 1 : 0, Animation::easeOut(0.12));
    publishTip();
    update();
}

double WeekChartView::shade(int index) const
{
    return shaded_ == index ? shade_.value() : 0;
}

void WeekChartView::publishTip()
{
    const std::optional<ChartTooltip> tip = tooltip();
    tipView_ = tip ? makeTipView(*tip) : nullptr;
    // From the middle of the top edge over to the pointed column and down
    // to the top of its bar.
    QPointF offset(0, WeekChart::topRoom);
    if (tipView_ && hovered_) {
        const WeekChart::Layout layout = currentLayout();
        if (*hovered_ < layout.columns.size())
            offset += layout.columns[*hovered_].tipPoint - QPointF(width() / 2.0, 0);
    }
    publishFloatingTip(this, false, offset, tipView_);
}

void WeekChartView::mouseMoveEvent(QMouseEvent* event)
{
    pointAt(WeekChart::columnAt(currentLayout(), plotPoint(event->position())));
    QWidget::mouseMoveEvent(event);
}

void WeekChartView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const std::optional<int> column = WeekChart::columnAt(currentLayout(), plotPoint(event->position()));
        if (column && *column < days_.size()) {
            Q_EMIT open(days_[*column].date);
            event->accept();
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void WeekChartView::leaveEvent(QEvent* event)
{
    pointAt(std::nullopt);
    QWidget::leaveEvent(event);
}

void WeekChartView::paintEvent(QPaintEvent*)
{
    const WeekChart::Layout l = currentLayout();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.translate(0, WeekChart::topRoom);

    // The hours axis, right-aligned in its column, each label on its line.
    p.setFont(axisFont());
    p.setPen(Theme::color(ThemeColor::muted));
    for (const WeekChart::AxisLabel& label : l.axis)
        p.drawText(QRectF(0, label.y - 6, WeekChart::axisWidth, 12), Qt::AlignRight | Qt::AlignVCenter, label.text);
    p.setPen(Qt::NoPen);

    p.setBrush(Theme::color(ThemeColor::hairline, 0.7));
    for (const double y : l.gridLines)
        p.drawRect(QRectF(l.plot.left(), y, l.plot.width(), 1));
    p.setBrush(Theme::color(ThemeColor::faint, 0.5));
    p.drawRect(l.baseline);

    QColor colours[4];
    for (const ItemCategory category : ItemCategory::allCases)
        colours[category] = Theme::color(categoryThemeColor(category));
    for (const WeekChart::Column& c : l.columns) {
        if (const double shade = this->shade(c.index); shade > 0) {
            p.setBrush(Theme::color(ThemeColor::track, 0.8 * shade));
            p.drawPath(continuousRoundedRect(c.highlight, 8));
        }
        if (c.ghostShown)
            strokeDashed(p, c.ghost, 4, Theme::color(ThemeColor::faint, 0.7), 3, 3);
        if (c.placeholder) {
            strokeDashed(p, *c.placeholder, 8, Theme::color(ThemeColor::hairline), 3, 4);
            continue;
        }
        if (c.pieces.isEmpty())
            continue;
        const QPainterPath cap = topRoundedRect(c.bar, std::min({ 7.0, c.bar.width() / 2, c.bar.height() }));
        if (c.glows)
            paintShadow(p, cap, Theme::color(ThemeColor::accent, 0.55), 14, QPointF());
        p.save();
        p.setClipPath(cap);
        for (const WeekChart::Piece& piece : c.pieces) {
            p.setBrush(colourGradient(colours[piece.category], piece.rect.topLeft(), piece.rect.bottomLeft()));
            p.drawRect(piece.rect);
        }
        p.restore();
    }

    if (l.average) {
        const WeekChart::Average& a = *l.average;
        QPen dash(Theme::color(ThemeColor::accentText, 0.8), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        dash.setDashPattern({ 4, 4 });
        p.setPen(dash);
        p.drawLine(QPointF(a.ruleLeft, a.ruleY), QPointF(a.ruleRight, a.ruleY));
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::color(ThemeColor::accent));
        p.drawPath(capsulePath(a.pill));
        p.setFont(pillFont());
        p.setPen(Theme::color(ThemeColor::white));
        p.drawText(a.pill, Qt::AlignCenter, a.text);
        p.setPen(Qt::NoPen);
    }

    for (const WeekChart::Column& c : l.columns) {
        const bool today = c.glows;
        p.setFont(weekdayFont());
        p.setPen(Theme::color(today ? ThemeColor::accentText : ThemeColor::muted));
        p.drawText(c.weekdayRect, Qt::AlignCenter, c.weekday);
        p.setFont(totalFont());
        p.setPen(Theme::color(today || hovered_ == c.index ? ThemeColor::ink : ThemeColor::muted));
        p.drawText(c.totalRect, Qt::AlignCenter, c.total);
    }
}
