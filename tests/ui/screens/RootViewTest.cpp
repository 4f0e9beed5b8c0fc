#include "ui/screens/RootView.h"

#include "core/app/AppModelTestSupport.h"
#include "core/ask/AskChat.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "platform/fake/FakeLanguageModel.h"
#include "ui/ask/AskPanel.h"
#include "ui/ask/AskToolbarButton.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Popover.h"
#include "ui/kit/Theme.h"
#include "ui/screens/AIScreen.h"
#include "ui/screens/AppsScreen.h"
#include "ui/screens/CardsScreen.h"
#include "ui/screens/OnboardingView.h"
#include "ui/screens/PlaceholderScreen.h"
#include "ui/screens/ScreenServices.h"
#include "ui/screens/SettingsScreen.h"
#include "ui/screens/SidebarFooter.h"
#include "ui/screens/SidebarList.h"
#include "ui/screens/TodayScreen.h"
#include "ui/screens/WeekScreen.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace {

class RootViewTest : public AppModelFixture {
protected:
    RootViewTest()
    {
        view.resize(1220, 800);
        view.show();
    }
    ~RootViewTest() override { Theme::setAppearance(Appearance::light); }

    void click(Screen screen)
    {
        // The click lays the view out anew, which replaces its rows: find
        // the point first, click after.
        std::optional<QPoint> at;
        for (const RootLayout::Row& row : view.rootLayout().rows) {
            if (row.screen == screen)
                at = row.rect.center().toPoint();
        }
        ASSERT_TRUE(at);
        QTest::mouseClick(&view, Qt::LeftButton, {}, *at);
    }
    Screen shown() const
    {
        if (qobject_cast<SettingsScreen*>(view.detailView()))
            return Screen::settings;
        if (qobject_cast<TodayScreen*>(view.detailView()))
            return Screen::today;
        if (qobject_cast<CardsScreen*>(view.detailView()))
            return Screen::cards;
        if (qobject_cast<AIScreen*>(view.detailView()))
            return Screen::ai;
        if (qobject_cast<WeekScreen*>(view.detailView()))
            return Screen::week;
        if (qobject_cast<AppsScreen*>(view.detailView()))
            return Screen::apps;
        return static_cast<PlaceholderScreen*>(view.detailView())->screen();
    }

    AnimationDriver animation { desk.clock };
    ScreenServices services { *model, desk.clock, animation };
    // The screens' tests start past the first run.
    bool onboarded = (model->setOnboarded(true), true);
    RootView view { services };
};

TEST_F(RootViewTest, TheSidebarChoosesTheScreenAndTheTitleAndAskPlaceFollow)
{
    QSignalSpy titles(&view, &RootView::titleChanged);
    const struct {
        Screen screen;
        const char* title;
        bool ask;
    } steps[] = {
        { Screen::apps, "Apps & Sites", true },
        { Screen::ai, "AI", false },
        { Screen::cards, "Quorlanes", true },
        { Screen::settings, "Settings", false },
        { Screen::week, "Week", true },
        { Screen::today, "Today", true },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.title);
        click(s.screen);
        EXPECT_EQ(model->screen(), s.screen);
        EXPECT_EQ(shown(), s.screen);
        ASSERT_FALSE(titles.isEmpty());
        EXPECT_EQ(titles.last().at(0).toString(), QString::fromUtf8(s.title));
        EXPECT_EQ(view.askButtonSlot()->isVisible(), s.ask);
        EXPECT_EQ(view.detailView()->geometry(), view.rootLayout().content.toAlignedRect());
    }
}

// Screens are built anew on every switch; their tips still go to the one
// host over the window, which stays above them and lets the pointer through.
TEST_F(RootViewTest, AScreenSwitchPutsTheKeyboardOnTheNewScreenUnlessTheSidebarHoldsIt)
{
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    for (const Screen next : { Screen::week, Screen::settings, Screen::apps, Screen::today }) {
        SCOPED_TRACE(int(next));
        model->setScreen(next); // as Ctrl+1…6 do
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(view.detailView()->isAncestorOf(focus)) << focus->metaObject()->className();
        EXPECT_EQ(focus, KeyboardFocus::firstStop(view.detailView()))
            << focus->metaObject()->className() << " "
            << KeyboardFocus::firstStop(view.detailView())->metaObject()->className();
        EXPECT_TRUE(KeyboardFocus::shows(focus)) << "with its ring";
    }
    // The sidebar's arrows bring each screen and keep the focus.
    KeyboardFocus::focusByKey(view.sidebarList());
    QTest::keyClick(view.sidebarList(), Qt::Key_Down);
    EXPECT_EQ(model->screen(), Screen::week);
    EXPECT_TRUE(view.sidebarList()->hasFocus());
}

TEST_F(RootViewTest, KeysNoControlUsedPageThroughTheScreen)
{
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    model->setScreen(Screen::settings);
    QCoreApplication::processEvents(); // its layout settles
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    auto* scroll = qobject_cast<QScrollArea*>(view.detailView());
    ASSERT_NE(scroll, nullptr) << "the settings are a scroll area";
    // A page far longer than the window, whatever the store holds.
    scroll->widget()->setMinimumHeight(3000);
    QCoreApplication::processEvents();
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    QTest::keyClick(focus, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->pageStep());
    QTest::keyClick(focus, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(focus, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(RootViewTest, ScreensPublishToTheWindowsTipHostAboveThem)
{
    click(Screen::week);
    QWidget* detail = view.detailView();
    FloatingTipHost* host = FloatingTipHost::hostFor(detail);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->parentWidget(), &view);
    EXPECT_EQ(view.children().last(), host);
    EXPECT_EQ(host->geometry(), view.rect());
    EXPECT_NE(view.childAt(detail->geometry().center()), host);
}

TEST_F(RootViewTest, ClickingTheShownRowOrEmptySpaceChangesNothing)
{
    model->setScreen(Screen::week);
    QPointer<QWidget> detail = view.detailView();
    QSignalSpy screen(model.get(), &AppModel::screenChanged);
    click(Screen::week);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(110, int(view.rootLayout().rows.last().rect.bottom()) + 60));
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.rootLayout().content.center().toPoint());
    EXPECT_EQ(screen.count(), 0);
    EXPECT_EQ(model->screen(), Screen::week);
    EXPECT_EQ(view.detailView(), detail.data()) << "the screen was not rebuilt";
}

TEST_F(RootViewTest, AScreenShownAgainIsBuiltAnew)
{
    QPointer<QWidget> first = view.detailView();
    model->setScreen(Screen::week); // as Ctrl+2 would
    EXPECT_TRUE(first.isNull()) << "the old screen's view is gone";
    EXPECT_EQ(shown(), Screen::week);
    model->setScreen(Screen::today);
    EXPECT_EQ(shown(), Screen::today);
    for (const RootLayout::Row& row : view.rootLayout().rows)
        EXPECT_EQ(row.selected, row.screen == Screen::today);
}

TEST_F(RootViewTest, TheFirstRunTakesTheWholeWindowUntilItIsDone)
{
    ASSERT_TRUE(view.showsOnboarding() == false);
    EXPECT_EQ(view.rootLayout().minimumSize, QSizeF(1100, 720));
    EXPECT_EQ(view.minimumSize(), view.rootLayout().leastSize.toSize());
    EXPECT_TRUE(view.footer()->isVisible());

    model->setOnboarded(false);
    EXPECT_TRUE(view.showsOnboarding());
    ASSERT_NE(view.onboardingView(), nullptr);
    EXPECT_EQ(view.onboardingView()->geometry(), view.rect());
    EXPECT_EQ(view.detailView(), nullptr);
    EXPECT_FALSE(view.footer()->isVisible());
    EXPECT_TRUE(view.rootLayout().rows.isEmpty());

    QPointer<QWidget> flow = view.onboardingView();
    model->setOnboarded(true);
    EXPECT_EQ(view.onboardingView(), nullptr);
    EXPECT_EQ(shown(), Screen::today);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(flow.isNull()) << "the flow's view is gone once its finish returned";
}

TEST_F(RootViewTest, TodaysLiveCardButtonStandsBeforeAskInTheToolbarAtEverySize)
{
    model->setScreen(Screen::today);
    auto* today = qobject_cast<TodayScreen*>(view.detailView());
    ASSERT_NE(today, nullptr);
    QPointer<QWidget> button = today->liveCardButton();
    ASSERT_NE(button, nullptr);
    for (const QSize size : { QSize(1100, 720), QSize(1220, 819), QSize(1920, 1080) }) {
        SCOPED_TRACE(size.width());
        view.resize(size);
        ASSERT_TRUE(view.rootLayout().askButton);
        EXPECT_EQ(button->parentWidget(), &view);
        EXPECT_TRUE(button->isVisible());
        EXPECT_GE(button->geometry().top(), 0);
        EXPECT_LE(button->geometry().bottom(), int(RootLayout::toolbarHeight));
        EXPECT_EQ(button->geometry().right() + 1, int(view.rootLayout().askButton->left()) - 8);
    }
    // Another screen takes its button with it.
    model->setScreen(Screen::week);
    EXPECT_TRUE(button.isNull());
}

// The sidebar's edge follows the pointer between 200 and 260 points; the
// width left at the end of a drag is the one the next window opens at.
TEST_F(RootViewTest, TheSidebarEdgeDragsWithinItsBoundsAndTheNextWindowKeepsTheWidth)
{
    QWidget* edge = view.sidebarEdge();
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(view.sidebarWidth(), 220);
    EXPECT_EQ(view.childAt(QPoint(221, 400)), edge) << "over the screen beside it, the edge is on top";
    const auto drag = [&](int by) {
        // Points in the window's coordinates: the edge moves under the
        // pointer while it is dragged.
        const QPoint from = edge->geometry().center();
        QTest::mousePress(edge, Qt::LeftButton, {}, edge->mapFrom(&view, from));
        QTest::mouseMove(edge, edge->mapFrom(&view, from + QPoint(by / 2, 0)));
        QTest::mouseMove(edge, edge->mapFrom(&view, from + QPoint(by, 0)));
        QTest::mouseRelease(edge, Qt::LeftButton, {}, edge->mapFrom(&view, from + QPoint(by, 0)));
    };
    const struct {
        int by;
        int width;
    } steps[] = { { 20, 240 }, { 100, 260 }, { -200, 200 }, { 37, 237 } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.by);
        drag(step.by);
        EXPECT_EQ(view.sidebarWidth(), step.width);
        EXPECT_DOUBLE_EQ(view.rootLayout().sidebar.width(), step.width);
        EXPECT_EQ(view.footer()->geometry().width(), step.width);
        EXPECT_EQ(view.detailView()->geometry().left(), step.width);
        EXPECT_EQ(view.detailView()->geometry().right(), view.width() - 1);
        EXPECT_TRUE(edge->geometry().contains(QPoint(step.width - 1, 400)));
        EXPECT_TRUE(edge->geometry().contains(QPoint(step.width, 400)));
        EXPECT_EQ(settings.value(QStringLiteral("sidebarWidth")).toInt(), step.width);
    }
    // A press on a row is still a click on it, not a drag.
    click(Screen::week);
    EXPECT_EQ(model->screen(), Screen::week);
    EXPECT_EQ(view.sidebarWidth(), 237);

    RootView again { services };
    again.resize(1220, 800);
    EXPECT_EQ(again.sidebarWidth(), 237);
    EXPECT_DOUBLE_EQ(again.rootLayout().sidebar.width(), 237);

    // A width from elsewhere that no drag could leave opens at the default.
    settings.setValue(QStringLiteral("sidebarWidth"), 900);
    RootView odd { services };
    EXPECT_EQ(odd.sidebarWidth(), 220);
}

// The logo floats on a soft shadow of the accent colour.
TEST_F(RootViewTest, TheLogoCastsAnAccentShadow)
{
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        Theme::setAppearance(appearance);
        const QImage image = view.grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const QRectF logo = view.rootLayout().logo;
        const QColor below = image.pixelColor(int(logo.center().x() * ratio), int((logo.bottom() + 3) * ratio));
        const QColor surface = Theme::color(ThemeColor::surface, appearance);
        const QColor accent = Theme::color(ThemeColor::accent, appearance);
        EXPECT_NE(below, surface);
        // Drawn towards the accent from the sidebar's own colour.
        EXPECT_LT(std::abs(below.blue() - accent.blue()), std::abs(surface.blue() - accent.blue()));
        EXPECT_LT(std::abs(below.red() - accent.red()), std::abs(surface.red() - accent.red()));
    }
}

TEST_F(RootViewTest, TheChosenRowIsHighlightedInBothAppearances)
{
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        Theme::setAppearance(appearance);
        const QImage image = view.grab().toImage();
        const RootLayout& layout = view.rootLayout();
        const auto pixel = [&](const QPointF& p) {
            return image.pixelColor(int(p.x() * image.devicePixelRatio()), int(p.y() * image.devicePixelRatio()));
        };
        // Right of the row's title, where only the row's background shows.
        const QPointF selected(layout.rows[0].rect.right() - 6, layout.rows[0].rect.center().y());
        const QPointF other(layout.rows[2].rect.right() - 6, layout.rows[2].rect.center().y());
        EXPECT_EQ(pixel(selected), Theme::color(ThemeColor::accentSoft, appearance));
        EXPECT_EQ(pixel(other), Theme::color(ThemeColor::surface, appearance));
    }
}

// The window with Ask: the popover opens over a screen and belongs to it.
class AskPopoverTest : public AppModelFixture {
protected:
    AskPopoverTest()
    {
        model->setScreen(Screen::week);
        // Placed so the button stands on the small offscreen screen at
        // both widths: the popover can then follow it.
        view.setGeometry(-500, 0, 1220, 800);
        view.show();
        view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    AskToolbarButton* button() const { return view.askButtonSlot()->findChild<AskToolbarButton*>(); }
    Popover* popover() const
    {
        AskPanel* panel = button()->panel();
        return panel ? qobject_cast<Popover*>(panel->parentWidget()) : nullptr;
    }
    // The popover's arrow points at the button's middle, and the whole
    // popover is on the screen.
    void expectUnderTheButton() const
    {
        const Popover* open = popover();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->x() + int(open->arrowX()), button()->mapToGlobal(button()->rect().center()).x());
        EXPECT_TRUE(view.screen()->availableGeometry().contains(open->frameGeometry()));
    }

    FakeLanguageModel language;
    FakeTimers timers { desk.clock };
    AskChat chat { { language,
        { [this] {
             return AskContext { *db, settings, db->items(), 0, desk.clock.now(), {}, {}, {} };
         },
            nullptr, timers },
        desk.clock, [](const QString&) {} } };
    AnimationDriver animation { desk.clock };
    ScreenServices services = [this] {
        ScreenServices made { *model, desk.clock, animation };
        made.ask = &chat;
        return made;
    }();
    bool onboarded = (model->setOnboarded(true), true);
    RootView view { services };
};

TEST_F(AskPopoverTest, AnotherScreenClosesThePopoverAndTheKeysGoBackToTheWindow)
{
    for (const Screen next : { Screen::settings, Screen::today }) {
        SCOPED_TRACE(int(next));
        model->setScreen(Screen::week);
        chat.setAskOpen(true);
        ASSERT_NE(popover(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), button()->panel()->input());

        model->setScreen(next); // as Ctrl+6 would, from inside the popover
        EXPECT_EQ(popover(), nullptr);
        EXPECT_FALSE(chat.askOpen());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->window(), view.window());
        // Tab walks the window's own controls, not a hidden draft.
        QTest::keyClick(focus, Qt::Key_Tab);
        QWidget* reached = QApplication::focusWidget();
        ASSERT_NE(reached, nullptr);
        EXPECT_NE(reached, focus);
        EXPECT_EQ(reached->window(), view.window());
    }
    // Opened again on the new screen, it shows that screen's questions.
    chat.setAskOpen(true);
    ASSERT_NE(popover(), nullptr);
    chat.setAskOpen(false);
}

TEST_F(AskPopoverTest, ThePopoverFollowsItsButtonWhenTheWindowIsResized)
{
    chat.setAskOpen(true);
    expectUnderTheButton();
    for (const QSize size : { QSize(1100, 720), QSize(1220, 819) }) {
        SCOPED_TRACE(size.width());
        view.resize(size);
        expectUnderTheButton();
    }
    view.move(-400, 20);
    expectUnderTheButton();
    chat.setAskOpen(false);
}

} // namespace

namespace {

// The root view in a window narrower and shorter than it needs, as on a
// 1920 x 1080 screen at a scale of 2 (960 x 540 points): the window's page
// scrolls it, sideways as well.
class RootPageTest : public AppModelFixture {
protected:
    RootPageTest()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new QScrollArea(&window);
        layout->addWidget(page);
        page->setFrameShape(QFrame::NoFrame);
        page->setFocusPolicy(Qt::NoFocus);
        page->setWidgetResizable(true);
        page->setWidget(root);
        window.resize(960, 516);
        activate(window);
    }

    static void activate(QWidget& window)
    {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QPoint rowCentre(Screen screen) const
    {
        for (const RootLayout::Row& row : root->rootLayout().rows) {
            if (row.screen == screen)
                return row.rect.center().toPoint();
        }
        return {};
    }

    AnimationDriver animation { desk.clock };
    ScreenServices services { *model, desk.clock, animation };
    bool onboarded = (model->setOnboarded(true), true);
    QWidget window;
    QScrollArea* page = nullptr;
    RootView* root = new RootView(services);
};

// Every way to another screen, with the page where the user may have put
// it: the sidebar stays where it is, so the next click on a row lands on
// the row the pointer is over.
TEST_F(RootPageTest, AScreenChangeLeavesTheWindowsPageWhereItIs)
{
    QScrollBar* across = page->horizontalScrollBar();
    QScrollBar* down = page->verticalScrollBar();
    ASSERT_GT(across->maximum(), 0) << "the root view is wider than the page";
    const struct {
        const char* name;
        std::function<void(Screen)> go;
    } ways[] = {
        { "a click on its row", [&](Screen s) { QTest::mouseClick(root, Qt::LeftButton, {}, rowCentre(s)); } },
        // Ctrl+1…6 and a screen reader's press on a row.
        { "its shortcut", [&](Screen s) { model->setScreen(s); } },
    };
    const Screen order[]
        = { Screen::week, Screen::cards, Screen::today, Screen::apps, Screen::settings, Screen::ai, Screen::today };
    for (const auto& way : ways) {
        for (const int sideways : { 0, across->maximum() / 2, across->maximum() }) {
            SCOPED_TRACE(testing::Message() << way.name << ", the page " << sideways << " to the right");
            model->setScreen(Screen::settings);
            QCoreApplication::processEvents();
            across->setValue(sideways);
            down->setValue(0);
            for (const Screen next : order) {
                way.go(next);
                QCoreApplication::processEvents();
                ASSERT_EQ(model->screen(), next);
                EXPECT_EQ(across->value(), sideways) << "to screen " << int(next);
                EXPECT_EQ(down->value(), 0) << "to screen " << int(next);
            }
        }
    }
    // The sidebar's arrows, once the keyboard is on its rows.
    KeyboardFocus::focusByKey(root->sidebarList());
    across->setValue(across->maximum() / 2);
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(root->sidebarList(), i < 3 ? Qt::Key_Down : Qt::Key_Up);
        QCoreApplication::processEvents();
        EXPECT_EQ(across->value(), across->maximum() / 2) << i;
    }
}

// Settings scrolled down by the wheel while its first control holds the
// focus: the window made active again, or its delete confirmation closed,
// leaves the page where the wheel put it.
TEST_F(RootPageTest, AScreenScrolledByTheWheelStaysWhenTheWindowComesBack)
{
    model->setScreen(Screen::settings);
    QCoreApplication::processEvents();
    auto* settings = qobject_cast<QScrollArea*>(root->detailView());
    ASSERT_NE(settings, nullptr);
    settings->widget()->setMinimumHeight(3000);
    QCoreApplication::processEvents();
    QWidget* first = KeyboardFocus::firstStop(root->detailView());
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::OtherFocusReason);
    QScrollBar* bar = settings->verticalScrollBar();
    QWidget other;
    other.resize(100, 100);
    const struct {
        const char* name;
        std::function<void()> awayAndBack;
    } ways[] = {
        { "another window and back",
            [&] {
                activate(other);
                activate(window);
            } },
        { "a dialog closed",
            [&] {
                QDialog dialog(&window);
                QTimer::singleShot(0, &dialog, &QDialog::reject);
                dialog.exec();
                activate(window);
            } },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        bar->setValue(bar->maximum() - 40);
        const int value = bar->value();
        way.awayAndBack();
        EXPECT_EQ(QApplication::focusWidget(), first);
        EXPECT_EQ(bar->value(), value);
    }
}

} // namespace
