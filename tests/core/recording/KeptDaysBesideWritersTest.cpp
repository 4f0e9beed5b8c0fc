// The kept days are made on a second connection of the app's own while the
// recorder writes through the window's connection and other programs write
// through theirs. None of them may be refused because of the app's own
// bookkeeping, and the window's file checks may not take a checkpoint of
// that second connection for damage.

#include "core/recording/DayTotals.h"

#include "OtherProgram.h"
#include "TestSupport.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/Database.h"
#include "data/YearData.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Threads that keep every core busy while they live, as other programs do on
// a loaded machine.
class MachineLoad {
public:
    MachineLoad()
    {
        for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
            spinners_.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~MachineLoad()
    {
        stop_ = true;
        for (std::thread& t : spinners_)
            t.join();
    }
    MachineLoad(const MachineLoad&) = delete;
    MachineLoad& operator=(const MachineLoad&) = delete;

private:
    std::atomic<bool> stop_ { false };
    std::vector<std::thread> spinners_;
};

class KeptDaysBesideWriters : public testing::Test {
protected:
    TemporaryHome home;
    FixedTimeZone zone { "Europe/Berlin" };
    QString path = home.path() + "/quorlane.sqlite";
    YearData year = GeneratedYear::shared().data;
    // What the window opens: a moment's wait for another program's lock.
    std::unique_ptr<Database> window;

    void SetUp() override
    {
        ASSERT_EQ(GeneratedYear::shared().db->prepare("VACUUM INTO ?", { path }).step(), SQLITE_DONE);
        window = std::make_unique<Database>(path, Database::windowBusyTimeoutMs);
        // A store that was never kept: the year is made from nothing.
        ASSERT_EQ(window->exec("DELETE FROM day_total; DELETE FROM day_span; DELETE FROM day_mark;"), SQLITE_OK);
        ASSERT_EQ(window->failure(), std::nullopt);
    }

    double now() const { return LogicalDay::startOfDate(year.lastDay.addDays(1), 0) + 10 * 3600; }

    // The longest lock hold of a commit of the kept days, in microseconds.
    std::atomic<long long> longestHold { 0 };

    // Each write below logs at most two changes.
    static constexpr int mostWrites = 1800;

    // Makes the year's kept days on a second connection, on a thread of its
    // own, with the pauses the app makes, while `write` runs on this one
    // until they are made. Returns whether keep() took them all.
    bool keepWhile(const std::function<void()>& write)
    {
        std::unique_ptr<Database> second = Database::openSecond(*window);
        EXPECT_NE(second, nullptr);
        if (!second)
            return false;
        std::atomic<bool> done { false };
        bool kept = false;
        std::thread worker([&] {
            // Paced as the app paces it; the longest commit is kept to say
            // which hold a refused writer met.
            DayTotals::Pacing pacing;
            pacing.pause = [this](std::chrono::microseconds held) {
                longestHold = std::max<long long>(longestHold.load(), held.count());
                std::this_thread::sleep_for(DayTotals::pauseAfter(held));
                return true;
            };
            kept = DayTotals::keep(*second, 0, now(), pacing);
            done = true;
        });
        // The change log keeps the last 4,096 changes: writers that outrun
        // it while the days are made leave keep a gap, and keep rightly
        // starts again later. A user switching windows every few
        // milliseconds stays within it in the seconds keep takes; a slower
        // build (the sanitizers') takes long enough for these writers to
        // pass it, so they stop short of it and the rest is waited out.
        int writes = 0;
        while (!done.load()) {
            if (writes < mostWrites) {
                write();
                ++writes;
            } else {
                std::this_thread::sleep_for(5ms);
            }
        }
        worker.join();
        return kept;
    }

    // The recorder opens a session and moves its end every few milliseconds, as
    // a user switching windows quickly makes it do; it waits 20 ms for another
    // program's lock and never has to for the app's own.
    void recorderRunsBesideTheKeeping(bool loaded)
    {
        std::optional<MachineLoad> load;
        if (loaded)
            load.emplace();
        int writes = 0;
        int refused = 0;
        testing::internal::CaptureStdout();
        const bool kept = keepWhile([&] {
            const double t = now() + writes;
            const std::optional<qint64> id = window->insertSession("org.example.Editor", std::nullopt, t, t);
            if (!id || !window->setEnd(*id, t + 0.5))
                ++refused;
            ++writes;
            std::this_thread::sleep_for(3ms);
        });
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(kept);
        EXPECT_GT(writes, 20);
        EXPECT_EQ(refused, 0) << "of " << writes << "; the kept days' longest commit held the lock "
                              << longestHold.load() << " µs";
        EXPECT_EQ(window->failure(), std::nullopt);
        EXPECT_TRUE(said.empty()) << said.substr(0, 400);
    }

    // Another program writes with its own connection and the 50 ms wait of, say,
    // a script using SQLite's busy timeout.
    void otherProgramRunsBesideTheKeeping(bool loaded)
    {
        std::optional<MachineLoad> load;
        if (loaded)
            load.emplace();
        OtherProgram other(path);
        sqlite3_busy_timeout(other.db, 50);
        int writes = 0;
        int refused = 0;
        int firstRefusal = SQLITE_OK;
        testing::internal::CaptureStdout();
        const bool kept = keepWhile([&] {
            const QByteArray sql = "INSERT INTO session (bundle_id, start, end) VALUES ('org.example.Script', "
                + QByteArray::number(now() + writes, 'f', 0) + ", " + QByteArray::number(now() + writes + 1, 'f', 0)
                + ")";
            if (other.exec(sql.constData()) != SQLITE_OK) {
                if (refused++ == 0)
                    firstRefusal = sqlite3_extended_errcode(other.db);
            }
            ++writes;
            std::this_thread::sleep_for(5ms);
        });
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(kept);
        EXPECT_GT(writes, 20);
        EXPECT_EQ(refused, 0) << "of " << writes << ": " << sqlite3_errstr(firstRefusal) << " (" << firstRefusal
                              << "); the kept days' longest commit held the lock " << longestHold.load() << " µs";
        EXPECT_TRUE(said.empty()) << said.substr(0, 400);
    }

    void expectAllKept()
    {
        const std::optional<Database::KeptDays> kept = window->keptDaysWithin(0, now());
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->start, LogicalDay::startOfDate(year.firstDay, 0));
        EXPECT_EQ(kept->end, LogicalDay::startOfDate(year.lastDay.addDays(1), 0));
        // The kept sessions read as the session table does, the rows the
        // writers added after them included.
        std::vector<std::tuple<qint64, QString, double, double>> plain;
        for (const Session& session : window->sessions(0, now() + 3600))
            plain.emplace_back(session.id, session.key(), session.start, session.end);
        std::vector<std::tuple<qint64, QString, double, double>> read;
        window->forEachSession(
            0, now() + 3600, [&](const SessionRow& row) { read.emplace_back(row.id, *row.key, row.start, row.end); });
        EXPECT_TRUE(read == plain) << read.size() << " rows read, " << plain.size() << " in the table";
    }
};

TEST_F(KeptDaysBesideWriters, TheRecorderIsNeverRefusedWhileAYearIsMade)
{
    recorderRunsBesideTheKeeping(false);
    expectAllKept();
}

TEST_F(KeptDaysBesideWriters, AnotherProgramThatWaitsFiftyMillisecondsIsNeverRefusedWhileAYearIsMade)
{
    otherProgramRunsBesideTheKeeping(false);
    expectAllKept();
}

TEST_F(KeptDaysBesideWriters, NeitherIsRefusedOnALoadedMachine)
{
    recorderRunsBesideTheKeeping(true);
    ASSERT_EQ(window->exec("DELETE FROM day_total; DELETE FROM day_span; DELETE FROM day_mark;"), SQLITE_OK);
    otherProgramRunsBesideTheKeeping(true);
    expectAllKept();
}

// A commit of the kept days stops taking rows as soon as another connection
// of the app waits for the lock, whatever its pacing allows: the recorder
// waits for one statement of the upkeep, never for a whole commit. Here a
// commit may hold the lock for an hour, so only a waiting recorder ends one
// before the year is made.
TEST_F(KeptDaysBesideWriters, AWaitingRecorderEndsTheUpkeepsCommitAtItsNextStatement)
{
    std::unique_ptr<Database> second = Database::openSecond(*window);
    ASSERT_NE(second, nullptr);
    const DayTotals::Pacing sleeping = DayTotals::Pacing::sleeping();
    std::atomic<int> written { 0 };
    // Read on the worker's thread only, after keep() there.
    std::vector<int> writtenAtPauses;
    DayTotals::Pacing pacing;
    pacing.hold = std::chrono::hours(1);
    pacing.pause = [&](std::chrono::microseconds held) {
        writtenAtPauses.push_back(written.load());
        return sleeping.pause(held);
    };
    std::atomic<bool> done { false };
    bool kept = false;
    std::thread worker([&] {
        kept = DayTotals::keep(*second, 0, now(), pacing);
        done = true;
    });
    int refused = 0;
    for (int writes = 0; !done.load() && writes < mostWrites; ++writes) {
        const double t = now() + writes;
        const std::optional<qint64> id = window->insertSession("org.example.Editor", std::nullopt, t, t);
        if (!id || !window->setEnd(*id, t + 0.5))
            ++refused;
        else
            ++written;
        std::this_thread::sleep_for(3ms);
    }
    worker.join();
    EXPECT_TRUE(kept);
    EXPECT_EQ(refused, 0);
    // The upkeep was cut into commits, and the recorder's writes landed
    // between them while the year was still being made.
    ASSERT_FALSE(writtenAtPauses.empty());
    EXPECT_GT(writtenAtPauses.back(), 0);
    expectAllKept();
}

// A checkpoint run by the second connection writes the file's first page
// (with its new length) before the pages that lengthen it; the window's
// check before each write must not read that as a file cut short.
TEST_F(KeptDaysBesideWriters, ACheckpointOfTheSecondConnectionIsNoDamage)
{
    std::unique_ptr<Database> second = Database::openSecond(*window);
    ASSERT_NE(second, nullptr);
    std::atomic<bool> done { false };
    std::thread checkpoints([&] {
        // Each round grows the file by a few hundred pages at its checkpoint.
        second->exec("CREATE TABLE IF NOT EXISTS scratch (b BLOB)");
        for (int round = 0; round < 40; ++round) {
            second->exec("BEGIN IMMEDIATE; INSERT INTO scratch SELECT zeroblob(3000) FROM "
                         "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                         "SELECT i FROM n); COMMIT;");
            second->prepare("PRAGMA wal_checkpoint(PASSIVE)").step();
        }
        done = true;
    });
    testing::internal::CaptureStdout();
    int checks = 0;
    int troubles = 0;
    while (!done.load()) {
        if (window->fileProblem())
            ++troubles;
        ++checks;
    }
    checkpoints.join();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(troubles, 0) << "of " << checks;
    EXPECT_TRUE(said.empty()) << said.substr(0, 400);
    // A file really cut short is still found.
    window->prepare("PRAGMA wal_checkpoint(TRUNCATE)").step();
    second.reset();
    ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() / 2));
    testing::internal::CaptureStdout();
    EXPECT_EQ(window->fileProblem(), QStringLiteral("its data file was cut short"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cut short"), std::string::npos);
}

} // namespace
