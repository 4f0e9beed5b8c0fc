// Time the store refuses is shown as recorded wherever today is shown.
#include "core/app/AppModelTestSupport.h"
#include "core/app/Updater.h"
#include "core/recording/ActivityTracker.h"
#include "core/recording/OtherProgram.h"
#include "core/seams/UpdateFeed.h"
#include "core/theme/Animation.h"
#include "ui/kit/DayDial.h"
#include "ui/screens/ScreenServices.h"
#include "ui/screens/SidebarFooter.h"
#include "ui/screens/TodayScreen.h"
#include "ui/shell/AppActions.h"
#include "ui/shell/MenuBarView.h"

#include <sqlite3.h>

#include <QApplication>
#include <QFile>

namespace {

class NoFeed final : public UpdateFeed {
public:
    void fetch(const QUrl&, QObject*, std::function<void(const FeedReply&)>) override { }
};

class HeldTimeShown : public AppModelFixture {
protected:
    // The user works on, input at every tick, for `seconds`.
    void work(double seconds)
    {
        for (double left = seconds; left > 0; left -= ActivityTracker::tickInterval) {
            desk.clock.advance(std::min(left, ActivityTracker::tickInterval));
            desk.idle.input();
            model->tracker().tick();
        }
    }

    static void settle()
    {
        for (int i = 0; i < 12; ++i)
            QApplication::processEvents();
    }

    NoFeed feed;
    Updater updater { feed, settings, "1.0" };
    AppActions actions { *model, updater, [] {}, [] { return nullptr; } };
    AnimationDriver animation { desk.clock };
    ScreenServices services { *model, desk.clock, animation };
};

// Another program holds the store for eleven minutes of work in two apps:
// Today's dial, the tray panel and the footer count them as recorded (the
// total, the punch-out, the apps), and when the lock ends and the time
// lands, nothing drops or jumps.
TEST_F(HeldTimeShown, TodayTheTrayPanelAndTheFooterCountTheTimeHeld)
{
    // As the windowed app opens it: a lock fails a write at once.
    db->setBusyTimeout(Database::windowBusyTimeoutMs);
    at(2026, 3, 10, 9, 0);
    const double began = now();
    desk.workspace.setFront(RunningApplication { "org.example.Editor", QString("Editor"), 4100 });
    model->tracker().start();
    work(120);

    OtherProgram shell(dir.filePath("quorlane.sqlite"));
    ASSERT_EQ(shell.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    desk.workspace.activate(RunningApplication { "org.example.Chat", QString("Chat"), 4200 });
    work(300);
    desk.workspace.activate(RunningApplication { "org.example.Editor", QString("Editor"), 4100 });
    work(360);
    ASSERT_TRUE(model->tracker().saveProblem());
    model->refresh();

    TodayScreen today(services);
    today.resize(1400, 1200);
    today.show();
    MenuBarView panel(*model, nullptr, actions);
    panel.openAt(QRect());
    SidebarFooter footer(services);
    settle();

    const auto expectShown = [&](const char* when) {
        SCOPED_TRACE(when);
        const QString total = "13m";
        const auto* dial = today.findChild<DayDial*>();
        ASSERT_NE(dial, nullptr);
        EXPECT_EQ(dial->summary().total, now() - began);
        EXPECT_EQ(dial->summary().punchOut, now());
        EXPECT_EQ(panel.figures().totalText, total);
        EXPECT_EQ(panel.figures().punchOut, now());
        ASSERT_EQ(panel.figures().topLines.size(), 2);
        EXPECT_EQ(panel.figures().topLines[0].name, "Editor");
        EXPECT_EQ(panel.figures().topLines[0].seconds, now() - began - 300);
        EXPECT_EQ(panel.figures().topLines[1].name, "Chat");
        EXPECT_EQ(panel.figures().topLines[1].seconds, 300);
        EXPECT_EQ(footer.footerLayout().total, total);
    };
    expectShown("while the store is locked");

    // The lock ends; the next tick writes what was held, and at this very
    // moment the figures are the same.
    ASSERT_EQ(shell.exec("COMMIT"), SQLITE_OK);
    desk.clock.advance(ActivityTracker::tickInterval);
    desk.idle.input();
    model->tracker().tick();
    ASSERT_EQ(model->tracker().saveProblem(), std::nullopt);
    model->refresh();
    settle();
    expectShown("once it has landed");
}

} // namespace
