#include "core/seams/Timers.h"
#include "core/seams/Clock.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <memory>

namespace {

TEST(FakeTimersTest, JobsRunInTheOrderTheyFallDueAndDieWithTheirContext)
{
    FakeClock clock(1000);
    FakeTimers timers(clock);
    QObject owner;
    auto shortLived = std::make_unique<QObject>();
    QStringList ran;
    auto note = [&](const char* what) {
        return [&ran, &clock, what] { ran << QString("%1@%2").arg(what).arg(clock.now() - 1000); };
    };

    timers.every(10, &owner, note("tick"));
    timers.after(5, &owner, note("once"));
    timers.after(10, &owner, note("same moment, scheduled later"));
    timers.after(7, shortLived.get(), note("never"));
    timers.after(12, &owner, [&] {
        ran << "chain@12";
        timers.after(0, &owner, note("chained"));
    });
    shortLived.reset();

    timers.advance(25);
    const QStringList expected { "once@5", "tick@10", "same moment, scheduled later@10", "chain@12", "chained@12",
        "tick@20" };
    EXPECT_EQ(ran, expected);
    EXPECT_DOUBLE_EQ(clock.now(), 1025);
    ASSERT_EQ(timers.scheduled().size(), 1u);
    EXPECT_DOUBLE_EQ(timers.scheduled().front().due, 1030);
}

} // namespace
