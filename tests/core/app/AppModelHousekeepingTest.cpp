#include "AppModelTestSupport.h"

#include "core/recording/ActivityTracker.h"
#include "core/seams/ApplicationId.h"

#include <QFileInfo>
#include <QSignalSpy>

namespace {

using Housekeeping = AppModelFixture;

const RunningApplication editor { QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 42 };

TEST_F(Housekeeping, DeleteAllEmptiesTheModelAndRecordsOnFromNow)
{
    desk.workspace.setFront(editor);
    work(localTime(2026, 3, 9, 9), 3600);
    work(localTime(2026, 3, 10, 9), 3600);
    db->setBudget("org.example.Editor", 30);
    model->refresh();
    db->saveCard(model->summary(localTime(2026, 3, 9), now()), now());
    model->tracker().start();
    ASSERT_TRUE(model->tracker().current().has_value());
    desk.clock.advance(30);
    model->refresh();
    ASSERT_EQ(model->streak(localTime(2026, 3, 10)), 2);

    desk.clock.advance(10);
    const EraseResult result = model->deleteAll();
    EXPECT_EQ(result.status, EraseResult::Status::Erased);
    EXPECT_TRUE(model->cards().isEmpty());
    EXPECT_TRUE(model->budgets().isEmpty());
    EXPECT_EQ(model->today().total, 0);
    EXPECT_EQ(model->streak(localTime(2026, 3, 9)), 0) << "no verdict survives the erase";

    // Recording goes on from the moment of the erase, in a new row.
    ASSERT_TRUE(model->tracker().current().has_value());
    EXPECT_EQ(model->tracker().current()->start, now());
    EXPECT_EQ(model->items().size(), 1) << "the front application's item is written again";
    Statement rows = db->prepare("SELECT COUNT(*), MIN(start) FROM session");
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.integer(0), 1);
    EXPECT_EQ(rows.real(1), now());
}

TEST_F(Housekeeping, AFailedDeleteAllChangesNothing)
{
    work(localTime(2026, 3, 10, 9), 3600);
    model->refresh();
    db->saveCard(model->summary(localTime(2026, 3, 10), now()), now());
    db->exec("CREATE TRIGGER keep BEFORE DELETE ON budget BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    db->setBudget("org.example.Editor", 30);
    model->refresh();
    const qint64 revision = model->revision();

    const EraseResult result = model->deleteAll();
    EXPECT_EQ(result.status, EraseResult::Status::Failed);
    EXPECT_EQ(model->revision(), revision);
    EXPECT_EQ(db->cards().size(), 1);
    EXPECT_EQ(db->items().size(), 1);
    EXPECT_EQ(db->sessions(0, 4e9).size(), 1);
}

TEST_F(Housekeeping, LaunchAtLoginFollowsTheAutostartFile)
{
    QSignalSpy changed(model.get(), &AppModel::launchAtLoginChanged);
    EXPECT_FALSE(model->launchAtLogin());
    model->setLaunchAtLogin(true);
    EXPECT_TRUE(model->launchAtLogin());
    EXPECT_TRUE(QFileInfo::exists(home.configHome() + "/autostart/" + applicationId + ".desktop"));
    model->setLaunchAtLogin(true);
    EXPECT_EQ(changed.count(), 1);
    model->setLaunchAtLogin(false);
    EXPECT_FALSE(model->launchAtLogin());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(Housekeeping, NothingIsEverMovedIntoPlace)
{
    EXPECT_FALSE(AppModel::moveToApplications());
}

} // namespace
