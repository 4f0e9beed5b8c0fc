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

} // namespace
