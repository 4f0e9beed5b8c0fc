#include "core/app/StoreWorker.h"

#include "core/app/AppModelTestSupport.h"
#include "core/recording/Database.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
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
    StoreWorker worker(path());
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
    StoreWorker worker(path());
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
        StoreWorker worker(path());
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
    model->startStoreWorker(path());
    StoreWorker* worker = model->storeWorker();
    ASSERT_NE(worker, nullptr);
    // The first refresh reads the card table there too. The kept days'
    // first commit is another connection's write, which the card table's
    // version cannot tell from a card's, so the second reads it again; the
    // third finds it as it was.
    model->refresh();
    ASSERT_TRUE(settle(*worker, 2));
    model->refresh();
    ASSERT_TRUE(settle(*worker, 4));
    model->refresh();
    ASSERT_TRUE(settle(*worker, 5));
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

    model->startStoreWorker(path());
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
