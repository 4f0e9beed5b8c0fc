#include "ui/screens/CardsCalendarDays.h"

#include "ui/kit/FocusRing.h"
#include "ui/kit/PaintedListAccessible.h"
#include "ui/kit/Surfaces.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace {

constexpr qreal cellRadius = 6;

// The words a screen reader says for a day: "Tuesday, 10 March 2026, 2h 15m,
// Card #0042 · printed".
QString dayName(const CardsDayCell& cell)
{
    QStringList parts { cell.helpTitle, cell.helpValue };
    if (cell.card)
        parts.append(cell.helpCaption);
    else if (cell.seconds >= 60)
        parts.append(QStringLiteral("No card yet"));
    if (cell.today)
        parts.append(QStringLiteral("Today"));
    return parts.join(QStringLiteral(", "));
}

// One day of the month for assistive technology; days are painted, so they
// have no object of their own.
class CalendarDayAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CalendarDayAccessible(CardsCalendarDays* days, int number)
        : days_(days)
        , number_(number)
    {
    }

    std::optional<CardsDayCell> cell() const
    {
        if (!days_)
            return std::nullopt;
        const CardsMonthGrid grid = days_->grid();
        if (number_ < 1 || number_ > grid.cells.size())
            return std::nullopt;
        return grid.cells.at(number_ - 1);
    }

    bool isValid() const override { return cell().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return days_ ? days_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(days_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        const std::optional<CardsDayCell> day = cell();
        if (!day || t != QAccessible::Name)
            return {};
        return dayName(*day);
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!days_)
            return {};
        const QRect local = days_->dayRect(number_);
        return QRect(days_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const std::optional<CardsDayCell> day = cell();
        if (!day) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = day->selected;
        s.focused = days_->hasFocus() && days_->focusedDate() == day->date;
        // A day still to come has nothing to show.
        s.disabled = day->future;
        s.invisible = !days_->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& name) override
    {
        const std::optional<CardsDayCell> day = cell();
        if (day && !day->future && name == pressAction())
            days_->archiveShow(day->day);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<CardsCalendarDays> days_;
    int number_;
};

class CalendarDaysAccessible : public PaintedListAccessible {
public:
    explicit CalendarDaysAccessible(CardsCalendarDays* days)
        : PaintedListAccessible(days)
    {
    }

    CardsCalendarDays* calendar() const { return static_cast<CardsCalendarDays*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return calendar()->grid().title;
        return PaintedListAccessible::text(t);
    }

protected:
    int itemCount() const override { return int(calendar()->grid().cells.size()); }
    // Day n of any month is the same item: its words come from the month
    // shown.
    QAccessibleInterface* makeItem(int index) const override
    {
        return new CalendarDayAccessible(calendar(), index + 1);
    }
    QRect itemRect(int index) const override { return calendar()->dayRect(index + 1); }
    int focusedItem() const override { return calendar()->focusedDate().day() - 1; }
};

QAccessibleInterface* calendarAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("CardsCalendarDays") && object && object->isWidgetType())
        return new CalendarDaysAccessible(static_cast<CardsCalendarDays*>(object));
    return nullptr;
}

} // namespace

CardsCalendarDays::CardsCalendarDays(CardsArchive& archive, std::function<CardsMonthGrid()> grid, QWidget* parent)
    : QWidget(parent)
    , archive_(archive)
    , grid_(std::move(grid))
{
    static const bool installed = [] {
        QAccessible::installFactory(calendarAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    KeyboardFocus::install(this, KeyboardFocus::Arrows::keep);
}

void CardsCalendarDays::setCells(const QList<QRectF>& cells)
{
    cells_ = cells;
    if (cells_.isEmpty()) {
        setGeometry(QRect());
        return;
    }
    QRectF all = cells_.first();
    for (const QRectF& cell : cells_)
        all = all.united(cell);
    // Room for the ring, which stands a little outside a cell.
    setGeometry(all.adjusted(-3, -3, 3, 3).toAlignedRect());
    update();
}

QRect CardsCalendarDays::dayRect(int number) const
{
    if (number < 1 || number > cells_.size())
        return {};
    return cells_.at(number - 1).translated(-QPointF(pos())).toAlignedRect();
}

QDate CardsCalendarDays::focusedDate() const
{
    const CardsMonthGrid grid = grid_();
    for (const CardsDayCell& cell : grid.cells) {
        if (cell.date == focused_)
            return focused_;
    }
    // Not in the month shown: the day in view, else today, else the first.
    for (const CardsDayCell& cell : grid.cells) {
        if (cell.selected)
            return cell.date;
    }
    for (const CardsDayCell& cell : grid.cells) {
        if (cell.today)
            return cell.date;
    }
    return grid.cells.isEmpty() ? QDate() : grid.cells.first().date;
}

void CardsCalendarDays::refresh()
{
    update();
}

void CardsCalendarDays::archiveShow(double day)
{
    archive_.show(day);
}

void CardsCalendarDays::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    focused_ = focusedDate();
    announce();
}

void CardsCalendarDays::keyPressEvent(QKeyEvent* event)
{
    const QDate from = focusedDate();
    if (!from.isValid()) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        moveTo(from.addDays(-1));
        break;
    case Qt::Key_Right:
        moveTo(from.addDays(1));
        break;
    case Qt::Key_Up:
        moveTo(from.addDays(-7));
        break;
    case Qt::Key_Down:
        moveTo(from.addDays(7));
        break;
    case Qt::Key_Home:
        moveTo(QDate(from.year(), from.month(), 1));
        break;
    case Qt::Key_End:
        moveTo(QDate(from.year(), from.month(), from.daysInMonth()));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        for (const CardsDayCell& cell : grid_().cells) {
            if (cell.date == from && !cell.future)
                archive_.show(cell.day);
        }
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    KeyboardFocus::keyUsed(this);
}

void CardsCalendarDays::moveTo(const QDate& date)
{
    const QDate shown = focusedDate();
    const int months = (date.year() - shown.year()) * 12 + date.month() - shown.month();
    if (months > 0 && !archive_.canGoForward())
        return;
    focused_ = date;
    // The calendar turns with the focus; the screen's own calendar buttons
    // do the same.
    if (months != 0)
        archive_.changeMonth(months);
    update();
    announce();
}

void CardsCalendarDays::announce()
{
    if (!QAccessible::isActive() || !hasFocus())
        return;
    QAccessibleInterface* days = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface* day = days ? days->child(focusedDate().day() - 1) : nullptr;
    if (!day)
        return;
    QAccessibleEvent focus(day, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void CardsCalendarDays::paintEvent(QPaintEvent*)
{
    const QDate date = focusedDate();
    if (!KeyboardFocus::shows(this) || !date.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF cell = QRectF(dayRect(date.day())).adjusted(-2, -2, 2, 2);
    paintFocusRing(painter, continuousRoundedRect(cell, cellRadius + 2));
}
