#include "ui/shell/MainWindow.h"

#include "core/app/AppModelTestSupport.h"
#include "core/app/Updater.h"
#include "core/seams/UpdateFeed.h"
#include "core/theme/Animation.h"
#include "ui/screens/RootView.h"
#include "ui/screens/ScreenServices.h"
#include "ui/shell/AppActions.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <optional>

namespace {

class NoFeed final : public UpdateFeed {
public:
    void fetch(const QUrl&, QObject*, std::function<void(const FeedReply&)>) override { }
};

TEST(MainWindowIdentityTest, OnlyAWindowWhoseIdentifierBeginsWithMainIsTheMainWindow)
{
    QWidget main;
    main.setObjectName("main");
    QWidget derived;
    derived.setObjectName("main-1");
    QWidget other;
    other.setObjectName("printer");
    QWidget unnamed;
    QWidget child(&main);
    child.setObjectName("main");
    QObject notAWindow;
    notAWindow.setObjectName("main");

    EXPECT_TRUE(isMainWindow(&main));
    EXPECT_TRUE(isMainWindow(&derived));
    EXPECT_FALSE(isMainWindow(&other));
    EXPECT_FALSE(isMainWindow(&unnamed));
    EXPECT_FALSE(isMainWindow(&child));
    EXPECT_FALSE(isMainWindow(&notAWindow));
    EXPECT_FALSE(isMainWindow(nullptr));
}

class MainWindowTest : public AppModelFixture {
protected:
    MainWindowTest() { QCoreApplication::instance()->installEventFilter(&watcher); }
    ~MainWindowTest() override { QCoreApplication::instance()->removeEventFilter(&watcher); }

    NoFeed feed;
    Updater updater { feed, settings, "1.0" };
    int shows = 0;
    AppActions actions { *model, updater, [this] { ++shows; }, [] { return nullptr; } };
    MainWindowWatcher watcher { *model };
    AnimationDriver animation { desk.clock };
    ScreenServices services { *model, desk.clock, animation };
    MainWindow window { services, actions };
};

TEST_F(MainWindowTest, ActivationAndClosingOfTheMainWindowAloneMoveMainWindowOpen)
{
    QWidget other;
    other.setObjectName("printer");
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&other, &activate);
    EXPECT_FALSE(model->mainWindowOpen());

    QCoreApplication::sendEvent(&window, &activate);
    EXPECT_TRUE(model->mainWindowOpen());

    window.show();
    window.close();
    EXPECT_FALSE(model->mainWindowOpen());
    EXPECT_TRUE(window.isHidden()) << "closing only hides the window";
}

TEST_F(MainWindowTest, TheCardMenuSwitchesScreensWithoutOpeningTheWindow)
{
    QMenuBar* bar = window.menuBar();
    QStringList menus;
    for (QAction* a : bar->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList { "Quorlane", "Card" }));
    QMenu* card = bar->actions().at(1)->menu();
    QStringList items;
    QStringList keys;
    for (QAction* a : card->actions()) {
        items << a->text();
        keys << a->shortcut().toString();
    }
    EXPECT_EQ(items,
        (QStringList {
            "Print Today\u2019s Card", "", "Today", "Week", "Apps && Sites", "AI", "Quorlanes", "Settings" }));
    EXPECT_EQ(keys, (QStringList { "Ctrl+P", "", "Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5", "Ctrl+6" }));

    EXPECT_FALSE(actions.printToday()->isEnabled()) << "not onboarded";
    EXPECT_TRUE(window.windowTitle().isEmpty()) << "the first run has no title";
    model->setOnboarded(true);
    actions.screen(Screen::apps)->trigger();
    EXPECT_EQ(model->screen(), Screen::apps);
    EXPECT_EQ(window.windowTitle(), "Apps & Sites");
    EXPECT_FALSE(window.isVisible()) << "a screen command neither opens nor raises the window";
    EXPECT_EQ(shows, 0);

    EXPECT_FALSE(actions.checkForUpdates()->isEnabled()) << "no feed address";
    settings.setValue(SettingKeys::updateFeed.name, "https://updates.example.org/feed.json");
    updater.start();
    EXPECT_TRUE(actions.checkForUpdates()->isEnabled());
}

// The offscreen platform's screen, 800 × 800, is narrower than the window's
// least size and shorter than its default: the window opens whole on it, its
// least size gives way, and the root view keeps the room it needs and
// scrolls.
TEST_F(MainWindowTest, OnAScreenSmallerThanItsLeastSizeTheWindowFitsAndItsPageScrolls)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(available.width(), 1100);
    ASSERT_LT(available.height(), 800 + window.menuBar()->sizeHint().height());
    const auto expectWhole = [&] {
        EXPECT_TRUE(available.contains(window.frameGeometry()))
            << window.frameGeometry().x() << "," << window.frameGeometry().y() << " " << window.frameGeometry().width()
            << "x" << window.frameGeometry().height();
        EXPECT_LE(window.minimumWidth(), available.width());
        EXPECT_LE(window.minimumHeight(), available.height());
    };
    QScrollArea* page = window.page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->widget(), window.root());
    EXPECT_EQ(page->focusPolicy(), Qt::NoFocus) << "no stop of its own";

    // The first run's frame of 580 × 700 has room.
    window.bringForward();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    expectWhole();
    EXPECT_LT(window.height(), 800 + window.menuBar()->sizeHint().height());
    EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(page->verticalScrollBar()->maximum(), 0);

    // The screens keep their width and scroll sideways; the sidebar stays
    // whole in the height there is.
    model->setOnboarded(true);
    QCoreApplication::sendPostedEvents();
    expectWhole();
    EXPECT_EQ(window.root()->width(), 1100);
    EXPECT_GT(page->horizontalScrollBar()->maximum(), 0);
    EXPECT_GE(window.root()->height(), int(window.root()->rootLayout().leastSize.height()));
    EXPECT_LE(window.root()->rootLayout().rows.last().rect.bottom(), window.root()->rootLayout().footer.top());

    // Shown again after the user made it larger than the screen, it is held
    // within it once more.
    window.hide();
    window.resize(1400, 900);
    window.bringForward();
    expectWhole();
}

// A window placed before the window manager has framed it: the frame asked
// of the manager ahead goes round it within the screen, the window inside,
// so its title bar is on the screen from the first moment. Frameless to the
// offscreen platform, the window knows no frame of its own, as an X window
// not yet mapped does not.
TEST_F(MainWindowTest, AsItOpensTheFrameAskedAheadGoesRoundTheWindowWithinTheScreen)
{
    model->setOnboarded(true);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* name;
        std::optional<QMargins> frame; // left, top, right, bottom in device pixels
    } cases[] = {
        { "no answer: placed as if frameless", std::nullopt },
        { "a frameless manager", QMargins(0, 0, 0, 0) },
        { "openbox's frame", QMargins(1, 20, 1, 5) },
        { "a thick frame", QMargins(6, 36, 6, 6) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow opening(services, actions);
        opening.setWindowFlag(Qt::FramelessWindowHint);
        opening.setFrameAhead([&c] { return c.frame; });
        opening.bringForward();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&opening));
        const QMargins frame = c.frame.value_or(QMargins());
        const QRect outer = opening.geometry().marginsAdded(frame);
        EXPECT_TRUE(available.contains(outer))
            << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
        EXPECT_GE(opening.geometry().top(), available.top() + frame.top()) << "the title bar on the screen";
    }
}

TEST_F(MainWindowTest, TheWindowOpensAtTheDesignsSizeWithTheMenuBarOnTop)
{
    // Before it is shown on a screen: the content at 1220 × 800.
    EXPECT_EQ(window.size(), QSize(1220, 800 + window.menuBar()->sizeHint().height()));
    EXPECT_EQ(window.minimumSize(), QSize(0, 0)) << "the first run sets no least size";
    model->setOnboarded(true);
    EXPECT_EQ(window.root()->rootLayout().minimumSize, QSizeF(1100, 720));
    const QSize design(1100, 720 + window.menuBar()->sizeHint().height());
    EXPECT_EQ(window.minimumSize(), design.boundedTo(window.screen()->availableGeometry().size()))
        << "as far as the screen has room";
}

} // namespace
