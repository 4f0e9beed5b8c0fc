#include "ui/screens/SidebarFooter.h"

#include "core/app/AppModelTestSupport.h"
#include "core/recording/ActivityTracker.h"
#include "core/theme/Animation.h"
#include "ui/kit/RollingFigure.h"
#include "ui/screens/LiveDot.h"
#include "ui/screens/ScreenServices.h"

#include <QAccessible>
#include <QTest>

namespace {

class SidebarFooterTest : public AppModelFixture {
protected:
    SidebarFooterTest()
    {
        desk.workspace.setFront(RunningApplication { "org.example.Editor", QString("Editor"), 4100 });
        model->tracker().start();
        model->refresh();
        footer.resize(220, footer.heightForWidth(220));
        footer.show();
    }

    AnimationDriver animation { desk.clock };
    ScreenServices services { *model, desk.clock, animation };
    SidebarFooter footer { services };
};

TEST_F(SidebarFooterTest, ThePauseButtonPausesAndResumesTheRecorder)
{
    EXPECT_EQ(footer.footerLayout().statusWord, "On the clock");
    EXPECT_TRUE(footer.dot()->active());
    const QPoint button = footer.footerLayout().button.center().toPoint();

    QTest::mouseClick(&footer, Qt::LeftButton, {}, button);
    EXPECT_TRUE(model->tracker().paused());
    EXPECT_EQ(settings.value("paused"), QVariant(true));
    const SidebarFooterLayout paused = footer.footerLayout();
    EXPECT_EQ(paused.statusWord, "Paused");
    EXPECT_EQ(paused.subtitle, "Nothing is being recorded");
    EXPECT_EQ(paused.buttonHelp, "Resume tracking");
    EXPECT_FALSE(footer.dot()->active());

    QTest::mouseClick(&footer, Qt::LeftButton, {}, button);
    EXPECT_FALSE(model->tracker().paused());
    EXPECT_TRUE(footer.dot()->active());

    // A click beside the button does nothing.
    QTest::mouseClick(&footer, Qt::LeftButton, {}, footer.footerLayout().totalBox.center().toPoint());
    EXPECT_FALSE(model->tracker().paused());
}

TEST_F(SidebarFooterTest, ItReadsTodayFromTheModel)
{
    record("org.example.Editor", now() - 7200, 3600);
    model->refresh();
    EXPECT_EQ(footer.footerLayout().total, "1h 00m");
    EXPECT_TRUE(footer.footerLayout().subtitle.startsWith("In 10:00")) << footer.footerLayout().subtitle.toStdString();
    // The total rolls its digits to the new figure, in its box.
    EXPECT_EQ(footer.totalFigure()->text(), "1h 00m");
    EXPECT_EQ(footer.totalFigure()->geometry(), footer.footerLayout().totalBox.toAlignedRect());
    EXPECT_TRUE(footer.totalFigure()->isRolling());
    desk.clock.advance(2);
    EXPECT_FALSE(footer.totalFigure()->isRolling());
}

// A store it cannot read gives no figures: the footer says the store's own
// reason and shows no zero for today.
TEST_F(SidebarFooterTest, AStoreItCannotReadIsSaidAndTodayIsNotAZero)
{
    const int reading = footer.heightForWidth(220);
    ASSERT_EQ(db->exec("ALTER TABLE session DROP COLUMN device"), 0);
    model->refresh();
    const SidebarFooterLayout layout = footer.footerLayout();
    EXPECT_EQ(layout.problem, "Quorlane cannot read its database: no such column: device.");
    EXPECT_EQ(layout.total, "\u2014");
    EXPECT_NE(layout.subtitle, "Waiting for the first minute");
    EXPECT_GT(footer.heightForWidth(220), reading);
}

// The desktop cannot show the front window: the footer grows to say why, in
// full, and shrinks back once it can.
TEST_F(SidebarFooterTest, ItSaysWhenTheFrontWindowCannotBeSeen)
{
    const int seeing = footer.heightForWidth(220);
    const QString text = QStringLiteral("GNOME does not show apps which window is in front. Turn on the Quorlane "
                                        "extension in Settings to start recording.");
    desk.workspace.setBlindness(text);
    const SidebarFooterLayout blind = footer.footerLayout();
    EXPECT_EQ(blind.statusWord, QStringLiteral("Can\u2019t see windows"));
    EXPECT_EQ(blind.blindness, text);
    EXPECT_FALSE(footer.dot()->active());
    // Several lines at the sidebar's width, none cut off.
    EXPECT_GT(footer.heightForWidth(220), seeing + 2 * SidebarFooter::metrics({}, 220).subtitleLine);
    EXPECT_LE(blind.blindnessBox.bottom(), blind.panel.bottom());

    desk.workspace.setBlindness(std::nullopt);
    EXPECT_EQ(footer.heightForWidth(220), seeing);
    EXPECT_TRUE(footer.footerLayout().blindness.isEmpty());
}

// While the store refuses the recorded time the footer says so under the
// subtitle, growing to hold it, and drops the line once the time is saved.
TEST_F(SidebarFooterTest, ANoticeShowsWhileTheStoreRefusesTheRecordedTime)
{
    const int plain = footer.heightForWidth(220);
    EXPECT_TRUE(footer.footerLayout().problem.isEmpty());
    ASSERT_EQ(
        db->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON session BEGIN SELECT RAISE(ABORT, 'no room'); END"), 0);
    desk.workspace.activate(RunningApplication { "org.example.Chat", QString("Chat"), 4200 });
    const SidebarFooterLayout full = footer.footerLayout();
    // With what quitting now would do with the time held.
    EXPECT_EQ(full.problem, "Quorlane can't save: no room\n" + model->tracker().heldTimeNote());
    EXPECT_TRUE(full.problem.endsWith("quitting now keeps it for the next start."));
    EXPECT_GE(full.problemBox.top(), full.subtitleBox.bottom());
    EXPECT_LE(full.problemBox.bottom(), full.panel.bottom());
    EXPECT_GT(footer.heightForWidth(220), plain);

    ASSERT_EQ(db->exec("DROP TRIGGER temp.refuse"), 0);
    desk.clock.advance(ActivityTracker::tickInterval);
    model->tracker().tick();
    EXPECT_TRUE(footer.footerLayout().problem.isEmpty());
    EXPECT_EQ(footer.heightForWidth(220), plain);
}

// Blind and unable to save at once: neither gives way. The blindness text
// takes the subtitle's place, the problem follows it, each whole and
// inside the panel, and each goes on its own when it ends.
TEST_F(SidebarFooterTest, BlindnessAndAProblemWithSavingAreBothShown)
{
    const QString why = QStringLiteral("GNOME does not show apps which window is in front. Turn on the Quorlane "
                                       "extension in Settings to start recording.");
    ASSERT_EQ(
        db->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON session BEGIN SELECT RAISE(ABORT, 'no room'); END"), 0);
    desk.workspace.activate(RunningApplication { "org.example.Chat", QString("Chat"), 4200 });
    const int problemOnly = footer.heightForWidth(220);
    desk.workspace.setBlindness(why);

    const SidebarFooterLayout both = footer.footerLayout();
    EXPECT_EQ(both.blindness, why);
    EXPECT_TRUE(both.problem.startsWith("Quorlane can't save: no room\n"));
    EXPECT_TRUE(both.subtitle.isEmpty());
    EXPECT_GE(both.problemBox.top(), both.blindnessBox.bottom());
    EXPECT_LE(both.problemBox.bottom(), both.panel.bottom());
    EXPECT_GT(footer.heightForWidth(220), problemOnly);
    // A screen reader hears both as well.
    const QString description = QAccessible::queryAccessibleInterface(&footer)->text(QAccessible::Description);
    EXPECT_TRUE(description.contains(why));
    EXPECT_TRUE(description.contains("Quorlane can't save: no room"));

    ASSERT_EQ(db->exec("DROP TRIGGER temp.refuse"), 0);
    desk.clock.advance(ActivityTracker::tickInterval);
    model->tracker().tick();
    EXPECT_TRUE(footer.footerLayout().problem.isEmpty());
    EXPECT_EQ(footer.footerLayout().blindness, why);
    desk.workspace.setBlindness(std::nullopt);
    EXPECT_TRUE(footer.footerLayout().blindness.isEmpty());
}

} // namespace
