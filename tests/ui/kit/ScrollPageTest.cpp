#include "ui/kit/ScrollPage.h"
#include "ui/kit/FocusRing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace {

constexpr int rowHeight = 50;

// A page of fixed rows in a scroll area 200 points high, in a window of its
// own; the rows go in a list of their own, which a test builds anew as a
// screen does.
class Page {
public:
    Page()
    {
        window.resize(300, 200);
        area = new ScrollPage(&window);
        area->setGeometry(window.rect());
        area->setWidgetResizable(true);
        auto* page = new QWidget;
        column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        above = new QWidget(page);
        above->setFixedHeight(30);
        column->addWidget(above);
        list = newList(40);
        column->addWidget(list);
        column->addStretch(1);
        area->setWidget(page);
        window.show();
        // The focus moves only in an active window.
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        settle();
    }

    QWidget* newList(int rows)
    {
        auto* made = new QWidget(area->widget());
        auto* box = new QVBoxLayout(made);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        for (int i = 0; i < rows; ++i)
            addRow(made);
        return made;
    }

    static void addRow(QWidget* to)
    {
        auto* row = new QWidget(to);
        row->setFixedHeight(rowHeight);
        KeyboardFocus::install(row);
        to->layout()->addWidget(row);
        row->show();
    }

    // The list replaced by one of `rows` rows, the rest of `total` coming
    // on later turns of the event loop, as the screens build long lists.
    void rebuild(int rows, int total)
    {
        QWidget* fresh = newList(rows);
        column->insertWidget(1, fresh);
        fresh->show();
        delete std::exchange(list, fresh);
        settle();
        for (int i = rows; i < total; ++i) {
            addRow(list);
            settle();
        }
    }

    static void settle()
    {
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
    }

    QScrollBar* bar() const { return area->verticalScrollBar(); }
    int inView(const QWidget* w) const { return w->mapTo(area->viewport(), QPoint(0, 0)).y(); }

    QWidget window;
    ScrollPage* area = nullptr;
    QVBoxLayout* column = nullptr;
    QWidget* above = nullptr;
    QWidget* list = nullptr;
};

void wheel(QWidget* over, int notches)
{
    const QPointF at(over->rect().center());
    QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &event);
}

} // namespace

// A list built anew comes back in slices: the page goes back to where the
// user had it as the rows come, and stays within its range when the new
// list is shorter.
TEST(PagePlace, APageBuiltAnewTakesItsPlaceBackAsItsRowsCome)
{
    struct Case {
        const char* name;
        int scrolled;
        int first; // rows built at once
        int total;
    };
    const Case cases[] = {
        { "far down, the first slice shorter than the place", 1500, 10, 40 },
        { "at the end", 100000, 10, 40 },
        { "at the top", 0, 10, 40 },
        { "a shorter list", 1500, 10, 20 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        page.bar()->setValue(c.scrolled);
        const int value = page.bar()->value();
        PagePlace::keep(page.list);
        page.rebuild(c.first, c.total);
        EXPECT_EQ(page.bar()->value(), std::min(value, page.bar()->maximum()));
    }
}

// The hold ends as soon as anything else moves the page: a list that grows
// again afterwards leaves the page where that move put it.
TEST(PagePlace, TheWheelTheKeysOrTheKeyboardsFocusEndTheHold)
{
    struct Case {
        const char* name;
        std::function<void(Page&)> move;
    };
    const Case cases[] = {
        { "the wheel", [](Page& page) { wheel(page.area->viewport(), -3); } },
        { "Page Up", [](Page& page) { QTest::keyClick(page.area, Qt::Key_PageUp); } },
        { "the keyboard bringing a row into view",
            [](Page& page) { KeyboardFocus::focusByKey(page.list->findChildren<QWidget*>().at(2)); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        page.bar()->setValue(1500);
        PagePlace::keep(page.list);
        page.rebuild(10, 10);
        ASSERT_LT(page.bar()->value(), 1500) << "clamped to the short list";
        c.move(page);
        Page::settle();
        const int moved = page.bar()->value();
        for (int i = 0; i < 30; ++i)
            Page::addRow(page.list);
        Page::settle();
        EXPECT_EQ(page.bar()->value(), moved);
    }
}

// What stands above a row grows or shrinks (chips wrapping beside a panel
// that opens): the row keeps its place in the view, the page moving by as
// much within its range.
TEST(PagePlace, AnAnchorKeepsItsPlaceInTheViewAsTheLayoutAboveItChanges)
{
    struct Case {
        const char* name;
        int scrolled;
        int row;
        int above; // the new height of what stands above the list
        bool whole; // the page has the room to follow
    };
    const Case cases[] = {
        { "grows, the row mid-view", 600, 14, 68, true },
        { "grows, the page at its top", 0, 1, 68, true },
        { "shrinks", 600, 14, 0, true },
        { "shrinks, the page at its top", 0, 1, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        page.bar()->setValue(c.scrolled);
        QWidget* row = page.list->findChildren<QWidget*>().at(c.row);
        const int at = page.inView(row);
        PagePlace::keepInView(row);
        page.above->setFixedHeight(c.above);
        Page::settle();
        if (c.whole)
            EXPECT_EQ(page.inView(row), at);
        else
            EXPECT_EQ(page.bar()->value(), 0) << "within the range";
    }
}
