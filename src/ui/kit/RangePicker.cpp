#include "ui/kit/RangePicker.h"

#include "core/app/AppModel.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/seams/Clock.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/HoverTip.h"
#include "ui/kit/Popover.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

struct PickerFonts {
    QFont heading = monoDigitFont(9, QFont::DemiBold);
    QFont quickPick = systemFont(12.5);
    QFont title = systemFont(13, QFont::DemiBold);
    QFont weekday = systemFont(10, QFont::DemiBold);
    QFont day = monoDigitFont(12);
    QFont edgeDay = monoDigitFont(12, QFont::Bold);
    QFont firstLine = systemFont(12, QFont::DemiBold);
    QFont secondLine = systemFont(11);

    PickerFonts() { heading.setLetterSpacing(QFont::AbsoluteSpacing, 1.2); }
};

const PickerFonts& fonts()
{
    static const PickerFonts shared;
    return shared;
}

} // namespace

RangePickerSource rangePickerSource(const AppModel& model)
{
    const AppModel* m = &model;
    return {
        [m] { return m->clock().now(); },
        [m] { return m->dayEndsAt(); },
        [m](double start, int count) { return m->dayTotals(start, count); },
        [m] { return m->db().firstStart(); },
    };
}

RangePicker::RangePicker(const Period& initial, RangePickerSource source, QWidget* parent)
    : QWidget(parent)
    , initial_(initial)
    , source_(std::move(source))
    , firstWeekday_(QLocale().firstDayOfWeek())
    , month_(localDateTime(source_.now()).date())
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    new AreaHoverTip(this, [this](const QPointF& point) -> std::optional<AreaHoverTip::Area> {
        const RangePickerGeometry g = geometry();
        const RangePickerHit hit = rangePickerHitAt(g, point);
        if (hit.kind != RangePickerHit::Kind::day || hit.index < 1 || hit.index > g.dayCells.size())
            return std::nullopt;
        const QDate date = shownMonth().first.addDays(hit.index - 1);
        return AreaHoverTip::Area { g.dayCells[hit.index - 1], rangeDayHelp(date, totals_.value(date)) };
    });
    applyButton_ = new AdaptiveButton(QStringLiteral("Apply"), true, this);
    applyButton_->setFocusPolicy(Qt::NoFocus);
    connect(applyButton_, &QAbstractButton::clicked, this, &RangePicker::applySelection);
    changed();
}

void RangePicker::setFirstWeekday(Qt::DayOfWeek day)
{
    firstWeekday_ = day;
    changed();
}

QList<QuickPick> RangePicker::quickPicks() const
{
    return rangeQuickPicks(source_.now(), source_.dayEndsAt(), source_.firstStart(), firstWeekday_);
}

double RangePicker::today() const
{
    return LogicalDay::startOf(source_.now(), source_.dayEndsAt());
}

RangeMonth RangePicker::shownMonth() const
{
    return rangeMonth(month_, firstWeekday_);
}

double RangePicker::dayAt(int n) const
{
    return rangeDayStart(shownMonth(), n, source_.dayEndsAt());
}

void RangePicker::seedFromInitial()
{
    selection_.seed(initial_, source_.dayEndsAt());
    month_ = LogicalDay::dateOf(initial_.start, source_.dayEndsAt());
    loadTotals();
    changed();
}

void RangePicker::loadTotals()
{
    const RangeMonth month = shownMonth();
    totals_ = foldDayTotals(
        source_.dayTotals(rangeDayStart(month, 1, source_.dayEndsAt()), month.days), source_.dayEndsAt());
}

void RangePicker::click(double day)
{
    if (day > today())
        return;
    selection_.click(day);
    changed();
}

void RangePicker::hoverDay(bool inside, double day)
{
    selection_.hover(inside, day);
    update();
}

bool RangePicker::canStepForward() const
{
    return rangeCanStepForward(month_, source_.now());
}

void RangePicker::stepMonth(int direction)
{
    if (direction > 0 && !canStepForward())
        return;
    month_ = month_.addMonths(direction < 0 ? -1 : 1);
    loadTotals();
    changed();
}

void RangePicker::applySelection()
{
    if (const std::optional<Period> period = selection_.applied())
        Q_EMIT apply(*period);
}

RangePickerGeometry RangePicker::geometry() const
{
    const PickerFonts& f = fonts();
    RangePickerTextMetrics metrics;
    metrics.headingHeight = QFontMetricsF(f.heading).height();
    metrics.titleHeight = QFontMetricsF(f.title).height();
    metrics.firstLineHeight = QFontMetricsF(f.firstLine).height();
    metrics.secondLineHeight = QFontMetricsF(f.secondLine).height();
    metrics.apply = applyButton_->sizeHint();
    return layoutRangePicker(7, shownMonth(), metrics);
}

void RangePicker::changed()
{
    const RangePickerGeometry g = geometry();
    applyButton_->setGeometry(g.apply.toAlignedRect());
    applyButton_->setEnabled(canApply());
    updateGeometry();
    update();
}

QSize RangePicker::sizeHint() const
{
    return geometry().size.toSize();
}

QSize RangePicker::minimumSizeHint() const
{
    return sizeHint();
}

void RangePicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    seedFromInitial();
}

void RangePicker::pointAt(const RangePickerHit& hit)
{
    if (hit == pointed_)
        return;
    if (pointed_.kind == RangePickerHit::Kind::day)
        selection_.hover(false, dayAt(pointed_.index));
    if (hit.kind == RangePickerHit::Kind::day)
        selection_.hover(true, dayAt(hit.index));
    pointed_ = hit;
    update();
}

void RangePicker::mouseMoveEvent(QMouseEvent* event)
{
    pointAt(rangePickerHitAt(geometry(), event->position()));
    QWidget::mouseMoveEvent(event);
}

void RangePicker::leaveEvent(QEvent* event)
{
    pointAt({});
    QWidget::leaveEvent(event);
}

void RangePicker::mousePressEvent(QMouseEvent* event)
{
    const RangePickerHit hit = rangePickerHitAt(geometry(), event->position());
    if (event->button() == Qt::LeftButton && hit.kind == RangePickerHit::Kind::quickPick) {
        pressedQuickPick_ = hit.index;
        update();
    }
    QWidget::mousePressEvent(event);
}

void RangePicker::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<int> pressed = pressedQuickPick_;
    pressedQuickPick_.reset();
    update();
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const RangePickerHit hit = rangePickerHitAt(geometry(), event->position());
    switch (hit.kind) {
    case RangePickerHit::Kind::quickPick: {
        const QList<QuickPick> picks = quickPicks();
        if (hit.index < picks.size() && (!pressed || *pressed == hit.index))
            Q_EMIT apply(picks[hit.index].period);
        break;
    }
    case RangePickerHit::Kind::day:
        click(dayAt(hit.index));
        break;
    case RangePickerHit::Kind::previousMonth:
        stepMonth(-1);
        break;
    case RangePickerHit::Kind::nextMonth:
        stepMonth(1);
        break;
    case RangePickerHit::Kind::none:
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
}

void RangePicker::keyPressEvent(QKeyEvent* event)
{
    // Return is the picker's default action.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        applySelection();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RangePicker::paintEvent(QPaintEvent*)
{
    const PickerFonts& f = fonts();
    const RangePickerGeometry g = geometry();
    const RangeMonth month = shownMonth();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // The quick picks. The tint follows the rounded corners of the panel
    // the picker sits in.
    p.save();
    p.setClipPath(continuousRoundedRect(QRectF(rect()), Popover::radius));
    p.setBrush(Theme::color(ThemeColor::surface, 0.6));
    p.drawRect(g.quickColumn);
    p.restore();
    p.setBrush(Theme::color(ThemeColor::hairline));
    p.drawRect(g.divider);
    p.setFont(f.heading);
    p.setPen(Theme::color(ThemeColor::muted));
    p.drawText(g.heading, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QUICK PICKS"));
    const QList<QuickPick> picks = quickPicks();
    p.setFont(f.quickPick);
    for (qsizetype i = 0; i < picks.size() && i < g.quickRows.size(); ++i) {
        const QRectF row = g.quickRows[i];
        const bool lit
            = (pointed_.kind == RangePickerHit::Kind::quickPick && pointed_.index == i) || pressedQuickPick_ == i;
        if (lit) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::color(ThemeColor::track));
            p.drawPath(continuousRoundedRect(row, 6));
        }
        p.setPen(Theme::color(ThemeColor::ink));
        p.drawText(row.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, picks[i].title);
    }

    // The month header.
    p.setFont(f.title);
    p.setPen(Theme::color(ThemeColor::ink));
    p.drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter, formatMonthYear(month.first));
    const QColor ink = Theme::color(ThemeColor::ink);
    drawSymbol(p, g.previousMonth, u"chevron.left", 10, ink, QFont::Bold);
    drawSymbol(
        p, g.nextMonth, u"chevron.right", 10, canStepForward() ? ink : Theme::color(ThemeColor::ink, 0.3), QFont::Bold);

    // The weekday header.
    p.setFont(f.weekday);
    p.setPen(Theme::color(ThemeColor::muted));
    for (int i = 0; i < 7 && i < g.weekdayCells.size(); ++i)
        p.drawText(g.weekdayCells[i], Qt::AlignCenter, month.weekdays.value(i));

    // The days.
    const int dayEndsAt = source_.dayEndsAt();
    const double today = this->today();
    const double scale = rangeHeatScale(totals_);
    const QFontMetricsF dayMetrics(f.day);
    const double stackHeight = dayMetrics.height() + 2 + 4;
    for (int n = 1; n <= month.days && n <= g.dayCells.size(); ++n) {
        const QRectF cell = g.dayCells[n - 1];
        const double day = rangeDayStart(month, n, dayEndsAt);
        const RangeDayCell state = rangeDayCell(selection_, day, today);
        p.setPen(Qt::NoPen);
        if (state.inRange && !state.isEdge) {
            p.setBrush(Theme::color(ThemeColor::accentSoft));
            p.drawRect(cell);
        }
        if (state.isEdge) {
            const double side = std::min(cell.width(), cell.height()) - 2;
            const QRectF circle(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
            p.setBrush(colourGradient(Theme::color(ThemeColor::accent), circle.topLeft(), circle.bottomLeft()));
            p.drawEllipse(circle);
        }
        const QRectF number(cell.left(), cell.center().y() - stackHeight / 2, cell.width(), dayMetrics.height());
        p.setFont(state.isEdge ? f.edgeDay : f.day);
        p.setPen(state.isEdge    ? Theme::color(ThemeColor::white)
                : state.isFuture ? Theme::color(ThemeColor::muted, 0.4)
                                 : ink);
        p.drawText(number, Qt::AlignCenter, QString::number(n));
        const double heat = rangeHeat(totals_.value(month.first.addDays(n - 1)), scale);
        if (heat > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(
                state.isEdge ? Theme::color(ThemeColor::white, 0.8) : Theme::color(ThemeColor::accentText, heat));
            p.drawEllipse(QRectF(cell.center().x() - 2, number.bottom() + 2, 4, 4));
        }
    }

    // The footer.
    p.setFont(f.firstLine);
    p.setPen(ink);
    p.drawText(g.firstLine, Qt::AlignLeft | Qt::AlignVCenter, selection_.firstLine(source_.dayEndsAt()));
    p.setFont(f.secondLine);
    p.setPen(Theme::color(ThemeColor::muted));
    p.drawText(g.secondLine, Qt::AlignLeft | Qt::AlignVCenter, selection_.secondLine());
}
