#include "ui/screens/SidebarList.h"

#include "core/app/AppModel.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/PaintedListAccessible.h"
#include "ui/kit/Surfaces.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr qreal rowRadius = 7;

// One row of the list for assistive technology; rows are painted, so they
// have no object of their own.
class SidebarRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SidebarRowAccessible(SidebarList* list, int index)
        : list_(list)
        , index_(index)
    {
    }

    bool isValid() const override { return list_ && index_ < list_->rows().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return list_->rows().at(index_).title;
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = list_->rowRect(index_);
        return QRect(list_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = index_ == list_->currentIndex();
        s.focused = s.selected && list_->hasFocus();
        s.invisible = !list_->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& name) override
    {
        if (isValid() && name == pressAction())
            list_->model().setScreen(list_->rows().at(index_).screen);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<SidebarList> list_;
    int index_;
};

class SidebarListAccessible : public PaintedListAccessible {
public:
    explicit SidebarListAccessible(SidebarList* list)
        : PaintedListAccessible(list, QStringLiteral("Screens"))
    {
    }

    SidebarList* list() const { return static_cast<SidebarList*>(widget()); }

protected:
    int itemCount() const override { return int(list()->rows().size()); }
    QAccessibleInterface* makeItem(int index) const override { return new SidebarRowAccessible(list(), index); }
    QRect itemRect(int index) const override { return list()->rowRect(index); }
    int focusedItem() const override { return list()->currentIndex(); }
};

QAccessibleInterface* sidebarAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("SidebarList") && object && object->isWidgetType())
        return new SidebarListAccessible(static_cast<SidebarList*>(object));
    return nullptr;
}

} // namespace

SidebarList::SidebarList(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    static const bool installed = [] {
        QAccessible::installFactory(sidebarAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Screens"));
    KeyboardFocus::install(this, KeyboardFocus::Arrows::keep);
    connect(&model_, &AppModel::screenChanged, this, [this] {
        update();
        announce();
    });
}

void SidebarList::setRows(const QList<RootLayout::Row>& rows)
{
    rows_ = rows;
    if (rows_.isEmpty()) {
        setGeometry(QRect());
        return;
    }
    QRectF all = rows_.first().rect;
    for (const RootLayout::Row& row : rows_)
        all = all.united(row.rect);
    setGeometry(all.toAlignedRect());
    update();
}

QRect SidebarList::rowRect(int index) const
{
    if (index < 0 || index >= rows_.size())
        return {};
    return rows_.at(index).rect.translated(-QPointF(pos())).toAlignedRect();
}

int SidebarList::currentIndex() const
{
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_.at(i).screen == model_.screen())
            return i;
    }
    return -1;
}

void SidebarList::keyPressEvent(QKeyEvent* event)
{
    const int current = currentIndex();
    int next = current;
    switch (event->key()) {
    case Qt::Key_Up:
        next = current - 1;
        break;
    case Qt::Key_Down:
        next = current + 1;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = int(rows_.size()) - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The selected row's screen is already the one shown.
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Marked first: the screen that comes in leaves the focus here.
    KeyboardFocus::keyUsed(this);
    if (next >= 0 && next < rows_.size() && next != current)
        model_.setScreen(rows_.at(next).screen);
}

void SidebarList::paintEvent(QPaintEvent*)
{
    const int current = currentIndex();
    if (!KeyboardFocus::shows(this) || current < 0)
        return;
    QPainter painter(this);
    const QRectF row = rows_.at(current).rect.translated(-QPointF(pos()));
    paintFocusRing(painter, continuousRoundedRect(row, rowRadius));
}

void SidebarList::announce()
{
    if (!QAccessible::isActive())
        return;
    const int current = currentIndex();
    if (current < 0)
        return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface* row = list ? list->child(current) : nullptr;
    if (!row)
        return;
    QAccessibleEvent selection(row, QAccessible::SelectionAdd);
    QAccessible::updateAccessibility(&selection);
    if (hasFocus()) {
        QAccessibleEvent focus(row, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}
