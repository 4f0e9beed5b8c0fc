#include "core/daymodel/RangeData.h"

#include "TestSupport.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/Database.h"
#include "data/YearData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace {

class RangeDataTest : public testing::Test {
protected:
    TemporaryHome home;
    FixedTimeZone zone { "Europe/Berlin" };
    std::unique_ptr<Database> db = std::make_unique<Database>(home.path() + "/store.sqlite");
    const double now = localTime(2026, 6, 1);

    void add(const QString& key, double start, double end) { db->insertSession(key, std::nullopt, start, end); }

    RangeData load(const Period& period, int h = 0)
    {
        return RangeData::load(period, *db, db->items(), h, now, "ADA", "BOX");
    }
    Period period(const QDate& first, int days, int h = 0)
    {
        return Period { LogicalDay::startOfDate(first, h), days };
    }
    // From 25 March 2026 (spring forward on the 29th): back-to-back random
    // sessions, some long, some crossing midnight.
    void randomWeek(std::uint64_t seed, int count = 2000)
    {
        db->exec("DELETE FROM session");
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> u(0, 1);
        const double from = localTime(2026, 3, 25);
        double t = from;
        db->beginTransaction();
        for (int i = 0; i < count; ++i) {
            t += u(rng) < 0.05 ? 3000 * u(rng) : 0;
            const double length = u(rng) < 0.01 ? 20000 * u(rng) : 400 * u(rng);
            add(i % 3 ? "com.apple.Terminal" : "youtube.com", t, t + length);
            t += length;
        }
        db->commitTransaction();
    }
};

// What the text answers read of a period is what the full range data has:
// the same whole-range summary (its strip for a single day only), and each
// day's total to the last bit.
void expectSameTotals(
    const Period& p, const SessionSource& db, const QHash<QString, ItemInfo>& items, int h, double now)
{
    const RangeData full = RangeData::load(p, db, items, h, now, QString(), QString());
    const RangeFacts totals = RangeFacts::load(p, db, items, h, now);
    DaySummary expected = full.summary;
    if (p.days > 1) {
        EXPECT_FALSE(expected.segments.isEmpty());
        expected.segments.clear();
    }
    EXPECT_EQ(totals.summary, expected);
    ASSERT_EQ(totals.days.size(), full.days.size());
    for (qsizetype i = 0; i < full.days.size(); ++i) {
        EXPECT_EQ(totals.days[i].first, full.days[i].first) << i;
        EXPECT_EQ(totals.days[i].second, full.days[i].second.total) << i;
    }
    EXPECT_EQ(totals.activeDays(), full.activeDays());
}

// The store, with each read's start written down.
struct ReadLog : SessionSource {
    explicit ReadLog(const SessionSource& db)
        : db(db)
    {
    }
    QList<Session> sessions(double from, double to) const override
    {
        froms << from;
        return db.sessions(from, to);
    }
    QHash<QString, double> totals(double from, double to) const override { return db.totals(from, to); }

    const SessionSource& db;
    mutable QList<double> froms;
};

} // namespace

TEST_F(RangeDataTest, EachDayIsWhatItsOwnWindowQueryGives)
{
    // A week with both a midnight-crossing session and the spring-forward
    // day, with a day-end hour: random sessions, some long.
    for (int h : { 0, 4 }) {
        randomWeek(h + 1);

        const Period p = period(QDate(2026, 3, 26), 7, h);
        const RangeData range = load(p, h);
        ASSERT_EQ(range.days.size(), 7);
        double sum = 0;
        for (int i = 0; i < 7; ++i) {
            const QDate date = QDate(2026, 3, 26).addDays(i);
            const double dayStart = LogicalDay::startOfDate(date, h);
            const double dayEnd = LogicalDay::startOfDate(date.addDays(1), h);
            EXPECT_EQ(range.days[i].first, dayStart);
            const DaySummary expected = DaySummary::build(
                formatDayKey(date), dayStart, db->sessions(dayStart, dayEnd), db->items(), 0, 0, now, "ADA", "BOX");
            EXPECT_EQ(range.days[i].second, expected) << "H=" << h << " day " << i;
            sum += range.days[i].second.total;
        }
        EXPECT_NEAR(sum, range.summary.total, 1e-6);
        EXPECT_EQ(range.summary.day, "range");
        EXPECT_EQ(range.summary.dayStart, p.start);
    }
}

TEST_F(RangeDataTest, TheAnswersTotalsAreTheFullRangesFigures)
{
    for (int h : { 0, 4 }) {
        randomWeek(h + 7);
        for (int days : { 1, 3, 7 })
            expectSameTotals(period(QDate(2026, 3, 26), days, h), *db, db->items(), h, now);
    }
    // The benchmarks' year: 200,000 sessions, some past midnight.
    GeneratedYear& year = GeneratedYear::shared();
    for (int h : { 0, 4 }) {
        for (int days : { 1, 30, 366 }) {
            SCOPED_TRACE(days);
            const Period p { LogicalDay::startOfDate(year.data.lastDay.addDays(1 - days), h), days };
            expectSameTotals(p, *year.db, year.items, h, year.dayEnd(0));
        }
    }
}

TEST_F(RangeDataTest, MidnightSessionCountsOnBothDaysWithItsOwnPart)
{
    add("com.apple.Terminal", localTime(2026, 5, 10, 23, 30), localTime(2026, 5, 11, 0, 45));
    const RangeData range = load(period(QDate(2026, 5, 10), 2));
    EXPECT_EQ(range.days[0].second.total, 1800);
    EXPECT_EQ(range.days[1].second.total, 2700);
    EXPECT_EQ(range.summary.total, 4500);
    // Late hours of the first day and the first hour of the second, averaged
    // over the two active days.
    EXPECT_EQ(range.hourProfile[23].value(ItemCategory::make), 900);
    EXPECT_EQ(range.hourProfile[0].value(ItemCategory::make), 1350);
}

TEST_F(RangeDataTest, OneDayPeriodMatchesTheRangeSummaryButItsKey)
{
    add("com.apple.Terminal", localTime(2026, 5, 10, 9), localTime(2026, 5, 10, 11));
    const RangeData range = load(period(QDate(2026, 5, 10), 1));
    ASSERT_EQ(range.days.size(), 1);
    const DaySummary& day = range.days[0].second;
    EXPECT_EQ(day.day, "2026-05-10");
    EXPECT_EQ(day.lines, range.summary.lines);
    EXPECT_EQ(day.segments, range.summary.segments);
    // Card number 0: the opening stamp and quip on every summary.
    EXPECT_EQ(day.quip, "Your first card. The clock is running.");
    EXPECT_EQ(range.summary.stamps.value(0).text, "OPENING DAY");
}

TEST_F(RangeDataTest, ProfileDividesByActiveDaysOnly)
{
    add("com.apple.Terminal", localTime(2026, 5, 10, 9), localTime(2026, 5, 10, 9, 30));
    add("com.apple.Terminal", localTime(2026, 5, 12, 9), localTime(2026, 5, 12, 10));
    add("com.apple.Terminal", localTime(2026, 5, 13, 9), localTime(2026, 5, 13, 9, 0, 30)); // not active
    const RangeData range = load(period(QDate(2026, 5, 10), 7));
    EXPECT_EQ(range.activeDays(), 2);
    EXPECT_EQ(range.hourProfile[9].value(ItemCategory::make), (1800 + 3600 + 30) / 2.0);

    db->exec("DELETE FROM session");
    add("com.apple.Terminal", localTime(2026, 5, 13, 9), localTime(2026, 5, 13, 9, 0, 30));
    const RangeData quiet = load(period(QDate(2026, 5, 10), 7));
    EXPECT_EQ(quiet.activeDays(), 0);
    EXPECT_EQ(quiet.hourProfile[9].value(ItemCategory::make), 30);
}

TEST_F(RangeDataTest, PreviousTotalIsTheEquallyLongPeriodBefore)
{
    add("a", localTime(2026, 5, 1, 10), localTime(2026, 5, 1, 11)); // in
    add("a", localTime(2026, 4, 30, 23), localTime(2026, 5, 1, 0, 30)); // half in
    add("b", localTime(2026, 5, 7, 23, 0), localTime(2026, 5, 8, 1, 0)); // cut at the 8th
    add("c", localTime(2026, 5, 9, 10), localTime(2026, 5, 9, 11)); // the period itself
    const RangeData range = load(period(QDate(2026, 5, 8), 7));
    EXPECT_EQ(range.previousTotal, 3600 + 1800 + 3600);
    EXPECT_EQ(range.summary.total, 3600 + 3600);
}

TEST_F(RangeDataTest, EmptyBucketsAndAnEmptyStore)
{
    EXPECT_EQ(RangeData::emptyBuckets(3).size(), 3);
    EXPECT_TRUE(RangeData::emptyBuckets(3)[2].isEmpty());
    const RangeData range = load(period(QDate(2026, 5, 8), 30));
    EXPECT_EQ(range.days.size(), 30);
    EXPECT_EQ(range.activeDays(), 0);
    EXPECT_EQ(range.previousTotal, 0);
    for (const CategorySeconds& hour : range.hourProfile)
        EXPECT_TRUE(hour.isEmpty());
}

// Kept facts brought up to date after each change read only from the latest
// kept day before the change (or all of the period when the change lies
// before those days), and come out as a fresh load's, to the last bit.
TEST_F(RangeDataTest, KeptFactsFollowEachChangeFromTheDayItReaches)
{
    for (int h : { 0, 4 }) {
        SCOPED_TRACE(h);
        // About 20 days of sessions from 25 March, over the spring change.
        randomWeek(h + 21, 6000);
        const Period p = period(QDate(2026, 3, 26), 20, h);
        auto at = [&](int day, double hours) { return p.dayStart(day, h) + hours * 3600; };
        auto idOf = [&](double start) {
            Statement st = db->prepare("SELECT id FROM session WHERE start >= ? ORDER BY start LIMIT 1", { start });
            return st.next() ? st.integer(0) : qint64(0);
        };
        const QHash<QString, ItemInfo> items = db->items();
        ReadLog reads(*db);
        KeptRangeFacts kept(p, h, items);
        kept.load(reads, now);
        qint64 mark = db->sessionChangeMark().value();
        qint64 added = 0;
        qint64 crossing = 0;
        qint64 longOne = 0;

        const struct {
            const char* what;
            std::function<void()> change;
            // The day read from; -1 for no read.
            int readsFrom;
        } cases[] = {
            { "a new key on the last day",
                [&] { added = *db->insertSession("org.kde.kate", std::nullopt, at(19, 10), at(19, 10.4)); }, 19 },
            { "the recorder's flush", [&] { db->setEnd(added, at(19, 10.5)); }, 19 },
            { "a session from the night before",
                [&] { crossing = *db->insertSession("youtube.com", std::nullopt, at(18, 23.8), at(19, 0.6)); }, 18 },
            { "that session going on", [&] { db->setEnd(crossing, at(19, 1)); }, 18 },
            { "a session four days back deleted", [&] { db->deleteSession(idOf(at(16, 1))); }, 16 },
            { "a session over three kept days",
                [&] { longOne = *db->insertSession("com.apple.Terminal", std::nullopt, at(14, 20), at(17, 3)); }, 14 },
            { "its start moved later", [&] { db->setStart(longOne, at(15, 1)); }, 14 },
            { "a session before the kept days", [&] { db->setEnd(idOf(at(5, 2)), at(5, 4)); }, 0 },
            { "a session after the period", [&] { db->insertSession("a", std::nullopt, at(21, 1), at(21, 2)); }, -1 },
            { "a session from before the period", [&] { db->insertSession("b", std::nullopt, at(-1, 22), at(0, 2)); },
                0 },
            { "the recorder's flush again", [&] { db->setEnd(added, at(19, 11)); }, 19 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            c.change();
            const std::optional<Database::SessionChanges> changes = db->sessionChangesSince(mark);
            ASSERT_TRUE(changes);
            ASSERT_TRUE(changes->earliestStart);
            mark = changes->mark;
            reads.froms.clear();
            kept.update(reads, *changes->earliestStart, now);
            EXPECT_EQ(reads.froms, c.readsFrom < 0 ? QList<double>() : QList<double> { p.dayStart(c.readsFrom, h) });

            const RangeFacts fresh = RangeFacts::load(p, *db, items, h, now);
            EXPECT_EQ(kept.facts().summary, fresh.summary);
            EXPECT_EQ(kept.facts().days, fresh.days);
        }
    }
}
