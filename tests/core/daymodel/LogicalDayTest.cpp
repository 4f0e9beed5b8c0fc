#include "core/daymodel/LogicalDay.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(LogicalDay, DayStartWithAndWithoutDayEndHour)
{
    FixedTimeZone zone("Europe/Berlin");
    struct Case {
        double t;
        int h;
        double expected;
    };
    const Case cases[] = {
        { localTime(2026, 3, 10, 2, 30), 0, localTime(2026, 3, 10) },
        { localTime(2026, 3, 10, 2, 30), 4, localTime(2026, 3, 9, 4) },
        { localTime(2026, 3, 10, 4, 0), 4, localTime(2026, 3, 10, 4) },
        { localTime(2026, 3, 10, 23, 59, 59), 4, localTime(2026, 3, 10, 4) },
        // the spring-forward night: the day before still starts at 04:00 on its own date
        { localTime(2026, 3, 29, 3, 30), 4, localTime(2026, 3, 28, 4) },
        { localTime(2026, 3, 29, 12, 0), 4, localTime(2026, 3, 29, 0) + 4 * 3600.0 },
        // the fall-back day is 25 hours long
        { localTime(2026, 10, 25, 12, 0), 0, localTime(2026, 10, 25) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogicalDay::startOf(c.t, c.h), c.expected) << c.t << " H=" << c.h;
}

TEST(LogicalDay, DatesAndKeysRoundTrip)
{
    FixedTimeZone zone("Europe/Berlin");
    for (int h : { 0, 4 }) {
        QDate date(2026, 3, 27);
        for (int i = 0; i < 5; ++i, date = date.addDays(1)) {
            const double start = LogicalDay::startOfDate(date, h);
            EXPECT_EQ(LogicalDay::dateOf(start, h), date);
            EXPECT_EQ(LogicalDay::startOf(start, h), start);
            EXPECT_EQ(LogicalDay::dayKey(start, h), date.toString("yyyy-MM-dd"));
        }
    }
}

// Every day-end hour the settings file can hold, over the days around each
// clock change of a zone that changes at night (Berlin) and of zones that
// change at midnight (a skipped or a doubled midnight): each logical day is
// named by its own date, so no two days share a name, the name gives its
// start back, and every moment of the day carries its name.
TEST(LogicalDay, EveryDayEndNamesEachDayByItsOwnDateAcrossTheClockChanges)
{
    const struct {
        const char* zone;
        QList<QDate> changes;
    } zones[] = {
        { "Europe/Berlin", { QDate(2026, 3, 29), QDate(2026, 10, 25) } },
        { "America/Santiago", { QDate(2026, 4, 4), QDate(2026, 9, 6) } },
        { "Asia/Beirut", { QDate(2026, 3, 29), QDate(2026, 10, 24) } },
    };
    for (const auto& z : zones) {
        FixedTimeZone zone(z.zone);
        for (const QDate& change : z.changes) {
            for (int h = 0; h <= 23; ++h) {
                SCOPED_TRACE(
                    std::string(z.zone) + " " + change.toString(Qt::ISODate).toStdString() + " H=" + std::to_string(h));
                QStringList names;
                for (QDate date = change.addDays(-2); date <= change.addDays(2); date = date.addDays(1)) {
                    const double start = LogicalDay::startOfDate(date, h);
                    const double next = LogicalDay::startOfDate(date.addDays(1), h);
                    ASSERT_GT(next, start);
                    const QString name = LogicalDay::dayKey(start, h);
                    EXPECT_EQ(name, date.toString(QStringLiteral("yyyy-MM-dd")));
                    EXPECT_FALSE(names.contains(name)) << name.toStdString();
                    names << name;
                    EXPECT_EQ(LogicalDay::startOfDate(LogicalDay::dateOf(start, h), h), start);
                    for (const double t : { start, (start + next) / 2, next - 1 }) {
                        EXPECT_EQ(LogicalDay::startOf(t, h), start) << t - start;
                        EXPECT_EQ(LogicalDay::dateOf(t, h), date) << t - start;
                    }
                }
            }
        }
    }
}
