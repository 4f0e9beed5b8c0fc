// What a refresh spends on the stored cards while the recorder writes, on
// one and three years with a card a day: the check of the card table after
// another connection of the app committed (the store worker's upkeep does
// after most refreshes), and the read of every card's row that a refresh
// made whenever that check could not tell such a commit from a card's.

#include "core/app/CardEntries.h"
#include "core/recording/Database.h"
#include "data/BenchMain.h"
#include "data/YearData.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Database> worker;
    qint64 marks = 0;

    explicit Store(int years)
    {
        const QString path = dir.path() + "/store.sqlite";
        QFile::copy(cachedYearsFile(years, QDate::currentDate()), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        db = std::make_unique<Database>(path);
        db->watchCardWrites();
        worker = Database::openSecond(*db);
    }

    // A commit of the kept days' mark on the worker's connection.
    void commitMark()
    {
        worker
            ->prepare("INSERT OR REPLACE INTO day_mark (id, change_mark, day_ends_at, time_zone) "
                      "VALUES (1, ?, 0, 'Europe/Berlin')",
                { ++marks })
            .step();
    }

    static Store& of(int years)
    {
        static std::map<int, std::unique_ptr<Store>> stores;
        std::unique_ptr<Store>& store = stores[years];
        if (!store)
            store = std::make_unique<Store>(years);
        return *store;
    }
};

// Arg: the years. The check as a refresh makes it after such a commit.
void CardTableCheckAfterACommit(benchmark::State& state)
{
    Store& store = Store::of(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        store.commitMark();
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.db->cardTableVersion());
    }
    Statement cards = store.db->prepare("SELECT COUNT(*), TOTAL(LENGTH(CAST(summary AS BLOB))) FROM card");
    if (cards.next()) {
        state.counters["cards"] = double(cards.integer(0));
        state.counters["summary_MB"] = cards.real(1) / 1e6;
    }
}
BENCHMARK(CardTableCheckAfterACommit)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// Arg: the years. The read of every card row, each summary's figures already
// known (only the texts are read and compared, none decoded).
void CardRowsReadAgain(benchmark::State& state)
{
    Store& store = Store::of(int(state.range(0)));
    const CardFiguresByDay known = readCardEntries(*store.db, {}).figures;
    for (auto _ : state)
        benchmark::DoNotOptimize(readCardEntries(*store.db, known));
}
BENCHMARK(CardRowsReadAgain)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
