#include "core/app/StoreWorker.h"

#include "core/app/AppModelTestSupport.h"
#include "core/recording/Database.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// A door a job waits at until the test opens it.
class Gate {
public:
    void open()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        wake_.notify_all();
    }
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool open_ = false;
};

class StoreWorkerTest : public AppModelFixture {
protected:
    StoreWorkerTest()
    {
        at(2026, 12, 14, 10, 0);
        record("org.example.Editor", localTime(2026, 12, 14, 8), 3600);
    }

    QString path() const { return dir.filePath("quorlane.sqlite"); }

    // Runs the event loop until the worker has run `count` jobs and what
    // they handed back has been delivered (each result is posted before its
    // job counts as run).
    static bool settle(const StoreWorker& worker, quint64 count)
    {
        const bool done = QTest::qWaitFor([&] { return worker.jobsRun() >= count; }, 10000);
        QCoreApplication::processEvents();
        return done && worker.jobsRun() == count;
    }
};

TEST_F(StoreWorkerTest, AReadRunsOnTheWorkersThreadAndItsResultComesBackQueued)
{
    StoreWorker worker(Database::openSecond(*db));
    StoreReads reads;
    QThread* readOn = nullptr;
    QThread* deliveredOn = nullptr;
    std::optional<double> seconds;
    reads.read<double>(
        &worker, *db,
        [&](const Database& store) {
            readOn = QThread::currentThread();
            double sum = 0;
            for (double value : store.totals(0, now()))
                sum += value;
            return sum;
        },
        [&](double result) {
            deliveredOn = QThread::currentThread();
            seconds = result;
        });
    // Nothing comes back within the call: it arrives through the event loop.
    EXPECT_FALSE(seconds);
    EXPECT_TRUE(reads.waiting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return seconds.has_value(); }, 10000));
    EXPECT_EQ(*seconds, 3600);
    EXPECT_EQ(readOn, worker.readingThread());
    EXPECT_NE(readOn, QThread::currentThread());
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    EXPECT_FALSE(reads.waiting());
}

TEST_F(StoreWorkerTest, WithoutAWorkerTheReadRunsAtOnceOnTheCallersConnection)
{
    StoreReads reads;
    QThread* readOn = nullptr;
    std::optional<qint64> rows;
    reads.read<qint64>(
        nullptr, *db,
        [&](const Database& store) {
            readOn = QThread::currentThread();
            return qint64(store.sessions(0, now()).size());
        },
        [&](qint64 result) { rows = result; });
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, 1);
    EXPECT_EQ(readOn, QThread::currentThread());
    EXPECT_FALSE(reads.waiting());
}

TEST_F(StoreWorkerTest, SupersededAndOrphanedReadsAreDropped)
{
    StoreWorker worker(Database::openSecond(*db));
    Gate held;
    Gate running;
    std::atomic<bool> firstStarted { false };
    worker.post([&](Database&) { held.pass(); });

    StoreReads reads;
    QStringList delivered;
    std::atomic<int> jobsRun { 0 };
    const auto read = [&](StoreReads& from, const QString& name, Gate* wait = nullptr) {
        from.read<QString>(
            &worker, *db,
            [&, name, wait](const Database&) {
                ++jobsRun;
                if (wait) {
                    firstStarted = true;
                    wait->pass();
                }
                return name;
            },
            [&](QString result) { delivered.append(result); });
    };
    // Two reads wait behind the held job: the second supersedes the first,
    // which is skipped without running.
    read(reads, "skipped");
    read(reads, "latest");
    // A read whose screen went before it ran.
    auto orphan = std::make_unique<StoreReads>();
    read(*orphan, "orphan");
    orphan.reset();
    held.open();
    ASSERT_TRUE(settle(worker, 4));
    EXPECT_EQ(delivered, QStringList({ "latest" }));
    EXPECT_EQ(jobsRun.load(), 1);

    // A read that has run, superseded before its result is delivered.
    read(reads, "ran but superseded", &running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstStarted.load(); }, 10000));
    read(reads, "newest");
    running.open();
    ASSERT_TRUE(settle(worker, 6));
    EXPECT_EQ(delivered, QStringList({ "latest", "newest" }));
    EXPECT_EQ(jobsRun.load(), 3);

    // A cancelled read brings nothing.
    read(reads, "cancelled");
    reads.cancel();
    EXPECT_FALSE(reads.waiting());
    ASSERT_TRUE(settle(worker, 7));
    EXPECT_EQ(delivered, QStringList({ "latest", "newest" }));
}

TEST_F(StoreWorkerTest, GoingAwayWithAJobInFlightLetsItFinishAndDropsTheRest)
{
    StoreReads reads;
    std::atomic<bool> started { false };
    std::atomic<bool> finished { false };
    bool delivered = false;
    bool queuedRan = false;
    {
        StoreWorker worker(Database::openSecond(*db));
        StoreWorker* going = &worker;
        reads.read<int>(
            &worker, *db,
            [&, going](const Database& store) {
                started = true;
                // Reads on until the worker is being taken down.
                while (!going->stopping())
                    store.sessions(0, now());
                finished = true;
                return 1;
            },
            [&](int) { delivered = true; });
        worker.post([&](Database&) { queuedRan = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 10000));
    }
    EXPECT_TRUE(finished.load());
    EXPECT_FALSE(queuedRan);
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

TEST_F(StoreWorkerTest, EveryRefreshHasTheWorkerKeepTheDayTotals)
{
    model->startStoreWorker();
    StoreWorker* worker = model->storeWorker();
    ASSERT_NE(worker, nullptr);
    // The first refresh reads the card table there too. The kept days'
    // commits are another connection's writes, but no card moved with
    // them, so the next refreshes leave the cards as they were read; a card
    // that another connection writes is read again.
    model->refresh();
    ASSERT_TRUE(settle(*worker, 2));
    model->refresh();
    ASSERT_TRUE(settle(*worker, 3));
    model->refresh();
    ASSERT_TRUE(settle(*worker, 4));
    const std::unique_ptr<Database> other = Database::openSecond(*db);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->saveCard(model->summary(model->dayStart(now()), now()), now()));
    model->refresh();
    ASSERT_TRUE(settle(*worker, 6));
    EXPECT_EQ(model->cards().size(), 1);
}

// A write another program makes with the triggers off never reaches the
// change log; the refresh after it has the worker check the kept days
// against the sessions (the recorder's own writes do not), and within two
// refreshes every figure read through them is the sessions' own again.
TEST_F(StoreWorkerTest, AWriteTheLogNeverHeardOfIsFoundWithinTwoRefreshes)
{
    for (int day = 8; day <= 13; ++day) {
        record("org.example.Editor", localTime(2026, 12, day, 9), 7200);
        record("org.example.Browser", localTime(2026, 12, day, 23), 3 * 3600);
    }
    model->startStoreWorker();
    StoreWorker* worker = model->storeWorker();
    ASSERT_NE(worker, nullptr);
    const auto refresh = [&] {
        model->refresh();
        // A read posted after the upkeep runs once the upkeep has begun, at
        // one of its pauses or after it; an upkeep posted then waits for the
        // one under way to end.
        std::atomic<bool> began { false };
        worker->post([&](Database&) { began = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return began.load(); }, 10000));
        std::atomic<bool> ended { false };
        worker->postUpkeep([&](Database&) { ended = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.load(); }, 10000));
        QCoreApplication::processEvents();
    };
    refresh();
    refresh();
    const double end = localTime(2026, 12, 14);
    ASSERT_TRUE(db->keptDaysWithin(0, end));
    const auto expectSessionsFigures = [&] {
        for (const auto& [from, to] : { std::make_pair(0.0, now()), std::make_pair(localTime(2026, 12, 10), end),
                 std::make_pair(localTime(2026, 12, 11), localTime(2026, 12, 12)) }) {
            const QHash<QString, TotalAndCount> kept = db->totalsWithCounts(from, to);
            const QHash<QString, TotalAndCount> plain = db->totalsWithCounts(from, to, Database::plainReads);
            ASSERT_EQ(kept.size(), plain.size());
            for (auto it = plain.cbegin(); it != plain.cend(); ++it) {
                EXPECT_NEAR(kept.value(it.key()).seconds, it->seconds, 1e-3) << it.key().toStdString();
                EXPECT_EQ(kept.value(it.key()).count, it->count) << it.key().toStdString();
            }
        }
    };
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_db_config(other, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr), SQLITE_OK);
        const QByteArray sql = "UPDATE session SET end = end + 5 * 3600 WHERE start = "
            + QByteArray::number(localTime(2026, 12, 11, 9), 'f', 3);
        EXPECT_EQ(sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_changes(other), 1);
        sqlite3_close(other);
    }
    // The recorder writes on.
    record("org.example.Editor", localTime(2026, 12, 14, 9), 600);
    refresh();
    refresh();
    expectSessionsFigures();
}

} // namespace

namespace {

// The card table is read on the worker: a refresh never decodes the cards
// on the window's thread. Until the read has come, today's number and the
// print check ask the store for the day's own row, so nothing is numbered
// or printed twice; when it comes, today's number follows its card.
TEST_F(StoreWorkerTest, CardsComeFromTheWorkerAndTodaysNumberFollowsThem)
{
    settings.setValue("onboarded", true);
    at(2026, 12, 14, 20, 0); // past the print time
    DaySummary yesterday = model->summary(localTime(2026, 12, 13), now());
    yesterday.number = 3;
    ASSERT_TRUE(db->saveCard(yesterday, now()));
    DaySummary today = model->summary(localTime(2026, 12, 14), now());
    today.number = 4;
    ASSERT_TRUE(db->saveCard(today, now()));

    model->startStoreWorker();
    StoreWorker& worker = *model->storeWorker();
    Gate gate;
    worker.post([&](Database&) { gate.pass(); });
    model->refresh();
    EXPECT_FALSE(model->cardsRead());
    EXPECT_TRUE(model->cards().isEmpty());
    EXPECT_EQ(model->today().number, 4) << "the day's own row, before the table is read";
    model->checkPrint();
    EXPECT_TRUE(printer.prints.isEmpty()) << "both days have their cards";

    gate.open();
    ASSERT_TRUE(settle(worker, 3));
    ASSERT_TRUE(model->cardsRead());
    ASSERT_EQ(model->cards().size(), 2);
    EXPECT_EQ(model->cards()[0].total, today.total);
    EXPECT_EQ(model->cards()[1].dayStart, yesterday.dayStart);
    ASSERT_TRUE(model->card(model->cards()[1]));
    EXPECT_EQ(model->card(model->cards()[1])->summary, yesterday);

    // Today's card written anew under another number: the refresh numbers
    // today before the worker has read it, and today follows once it has.
    today.number = 9;
    ASSERT_TRUE(db->saveCard(today, now()));
    model->refresh();
    ASSERT_TRUE(settle(worker, 5));
    EXPECT_EQ(model->cards()[0].number, 9);
    EXPECT_EQ(model->today().number, 9);
}

} // namespace

namespace {

// "Delete all" while the worker is in the middle of a long read: the read
// stops, the erase compacts the file (nothing erased lingers in the log),
// and the read runs again after it, on the erased store.
TEST_F(StoreWorkerTest, DeleteAllStopsTheWorkersReadAndCompactsTheFile)
{
    ASSERT_EQ(db->exec("BEGIN"), 0);
    for (int i = 0; i < 3000; ++i)
        record("org.example.Erased", localTime(2026, 12, 1, 8) + i * 60, 30);
    ASSERT_EQ(db->exec("COMMIT"), 0);
    model->startStoreWorker();
    StoreWorker* worker = model->storeWorker();
    ASSERT_NE(worker, nullptr);

    std::atomic<int> runs { 0 };
    std::atomic<bool> enough { false };
    std::optional<qint64> delivered;
    StoreReads reads;
    reads.read<qint64>(
        worker, *db,
        [&](const Database& store) {
            ++runs;
            // A long read of one state of the file, as a year's figures
            // are: statement after statement until it has all it needs (or
            // one of them fails).
            qint64 rows = -1;
            store.prepare("BEGIN").step();
            for (;;) {
                Statement st = store.prepare("SELECT COUNT(*) FROM session");
                if (!st.next())
                    break;
                rows = st.integer(0);
                if (enough.load())
                    break;
            }
            store.prepare("COMMIT").step();
            return rows;
        },
        [&](qint64 result) { delivered = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs.load() == 1; }, 10000));

    const EraseResult result = model->deleteAll();
    EXPECT_EQ(result.status, EraseResult::Status::Erased) << result.error.toStdString();
    EXPECT_EQ(QFileInfo(path() + "-wal").size(), 0);
    enough = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.has_value(); }, 10000));
    EXPECT_EQ(runs.load(), 2);
    // Read again after the erase: only the row recording goes on in, if any.
    EXPECT_LE(*delivered, 1);
}

// The worker opens only the very file the window opened: one moved away or
// replaced since is not opened (and no new store is made at the path); the
// model says so and reads on the window's thread.
TEST_F(StoreWorkerTest, TheWorkerOpensOnlyTheStoreTheWindowOpened)
{
    const QString aside = dir.filePath("moved.sqlite");
    ASSERT_TRUE(QFile::rename(path(), aside));
    QString error;
    EXPECT_EQ(Database::openSecond(*db, &error), nullptr);
    EXPECT_EQ(error, "its data file was moved or deleted");
    EXPECT_FALSE(QFileInfo::exists(path())) << "no empty store is made in its place";

    {
        Database other(dir.filePath("other.sqlite"));
        ASSERT_EQ(other.failure(), std::nullopt);
    }
    ASSERT_TRUE(QFile::rename(dir.filePath("other.sqlite"), path()));
    EXPECT_EQ(Database::openSecond(*db, &error), nullptr);
    EXPECT_EQ(error, "its data file was replaced by another file");

    testing::internal::CaptureStdout();
    model->startStoreWorker();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(model->storeWorker(), nullptr);
    EXPECT_NE(said.find("Quorlane reads its store on the window's thread"), std::string::npos) << said;
}

} // namespace

namespace {

// A quit while another program holds the store: the worker's job that waits
// for the lock (its upkeep, say) gives up at once, so the worker goes while
// the lock is still held instead of after SQLite's five-second wait.
TEST_F(StoreWorkerTest, GoingAwayDoesNotWaitForAnotherProgramsLock)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::atomic<bool> waiting { false };
    std::optional<bool> began;
    {
        StoreWorker worker(Database::openSecond(*db));
        worker.post([&](Database& store) {
            waiting = true;
            began = store.beginBookkeeping();
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.load(); }, 10000));
    }
    ASSERT_TRUE(began.has_value());
    EXPECT_FALSE(*began);
    // Still held: the worker did not outwait it.
    EXPECT_EQ(sqlite3_get_autocommit(other), 0);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

} // namespace
