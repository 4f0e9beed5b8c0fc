#include "ui/screens/SidebarList.h"

#include "core/app/AppModelTestSupport.h"
#include "core/recording/ActivityTracker.h"
#include "core/theme/Animation.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Theme.h"
#include "ui/screens/CardsScreen.h"
#include "ui/screens/RootView.h"
#include "ui/screens/ScreenServices.h"
#include "ui/screens/SidebarFooter.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

class SidebarKeysTest : public AppModelFixture {
protected:
    SidebarKeysTest()
    {
        view.resize(1220, 800);
        view.show();
        QApplication::setActiveWindow(&view);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    AnimationDriver animation { desk.clock };
    ScreenServices services { *model, desk.clock, animation };
    bool onboarded = (model->setOnboarded(true), true);
    RootView view { services };
};

} // namespace

TEST_F(SidebarKeysTest, TabReachesTheRowsThenThePauseButtonAndArrowsChooseTheScreen)
{
    SidebarList* list = view.sidebarList();
    view.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&view, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_TRUE(KeyboardFocus::shows(list));

    const struct {
        Qt::Key key;
        Screen screen;
    } steps[] = {
        { Qt::Key_Down, Screen::week },
        { Qt::Key_Down, Screen::apps },
        { Qt::Key_End, Screen::settings },
        { Qt::Key_Down, Screen::settings }, // the last row stays
        { Qt::Key_Up, Screen::cards },
        { Qt::Key_Home, Screen::today },
        { Qt::Key_Up, Screen::today },
    };
    for (const auto& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(model->screen(), step.screen) << QTest::toString(step.key);
        // The screen that comes in leaves the focus on the rows, so the
        // next arrow still moves among them.
        EXPECT_EQ(QApplication::focusWidget(), list);
    }

    // The footer's pause button is next, and Space or Return presses it.
    QTest::keyClick(list, Qt::Key_Tab);
    PaintedButton* pause = view.footer()->pauseButton();
    ASSERT_TRUE(pause->hasFocus());
    EXPECT_EQ(pause->accessibleName(), QStringLiteral("Pause tracking"));
    QTest::keyClick(pause, Qt::Key_Space);
    EXPECT_TRUE(model->tracker().paused());
    EXPECT_EQ(pause->accessibleName(), QStringLiteral("Resume tracking"));
    QTest::keyClick(pause, Qt::Key_Return);
    EXPECT_FALSE(model->tracker().paused());
}

TEST_F(SidebarKeysTest, AScreenReaderSeesAListOfSixWithTheCurrentScreenSelected)
{
    model->setScreen(Screen::week);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.sidebarList());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Screens"));
    ASSERT_EQ(list->childCount(), 6);
    QStringList names;
    for (int i = 0; i < 6; ++i) {
        QAccessibleInterface* row = list->child(i);
        names << row->text(QAccessible::Name);
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(row->state().selected, i == 1) << i;
        EXPECT_EQ(list->indexOfChild(row), i);
        EXPECT_EQ(row->parent(), list);
        // Where the row is painted.
        EXPECT_TRUE(view.rect().contains(view.mapFromGlobal(row->rect().center())));
    }
    EXPECT_EQ(names, (QStringList { "Today", "Week", "Apps & Sites", "AI", "Quorlanes", "Settings" }));
    EXPECT_EQ(list->childAt(list->child(4)->rect().center().x(), list->child(4)->rect().center().y()), list->child(4));

    // Pressing a row through its action chooses its screen.
    auto* action = list->child(4)->actionInterface();
    ASSERT_TRUE(action);
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(model->screen(), Screen::cards);
    EXPECT_TRUE(list->child(4)->state().selected);
}

TEST_F(SidebarKeysTest, TheCardsScreenTakesTheArrowsWhenOpenedByShortcutOrClick)
{
    // Opened from elsewhere (a shortcut), the keyboard goes to the
    // archive's first control, which hands the arrows to the archive;
    // walked to by the sidebar's keys, the focus stays on the rows.
    view.setFocus(Qt::OtherFocusReason);
    model->setScreen(Screen::cards);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(qobject_cast<CardsScreen*>(view.detailView())->isAncestorOf(focus));

    model->setScreen(Screen::today);
    KeyboardFocus::focusByKey(view.sidebarList());
    QTest::keyClick(view.sidebarList(), Qt::Key_End);
    QTest::keyClick(view.sidebarList(), Qt::Key_Up);
    EXPECT_EQ(model->screen(), Screen::cards);
    EXPECT_EQ(QApplication::focusWidget(), view.sidebarList());
}

TEST_F(SidebarKeysTest, TheRingFollowsTheSelectedRowInBothAppearances)
{
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        ScopedAppearance scoped(appearance);
        // The window opens with the focus on the rows; the first arrow
        // shows the ring and keeps the focus there as the screen comes in.
        model->setScreen(Screen::today);
        view.setFocus(Qt::OtherFocusReason);
        view.sidebarList()->setFocus(Qt::ActiveWindowFocusReason);
        ASSERT_FALSE(KeyboardFocus::shows(view.sidebarList()));
        QTest::keyClick(view.sidebarList(), Qt::Key_Down);
        ASSERT_TRUE(KeyboardFocus::shows(view.sidebarList()));
        const QImage image = view.grab().toImage();
        const RootLayout::Row& week = view.rootLayout().rows.at(1);
        const QRgb accent = Theme::color(ThemeColor::accent).rgb();
        // The ring's top edge runs along the row's top, inside it.
        EXPECT_EQ(QColor(image.pixel(int(week.rect.center().x()), int(week.rect.top()))).rgb(), accent);
        const RootLayout::Row& today = view.rootLayout().rows.at(0);
        EXPECT_NE(QColor(image.pixel(int(today.rect.center().x()), int(today.rect.top()))).rgb(), accent);
    }
}
