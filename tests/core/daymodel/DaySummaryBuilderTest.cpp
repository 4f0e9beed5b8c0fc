#include "core/daymodel/DaySummary.h"

#include "TestSupport.h"
#include "core/recording/Database.h"

#include <gtest/gtest.h>

namespace {

// Keys with known built-in categories.
const QString terminal = "com.apple.Terminal"; // make
const QString slack = "com.tinyspeck.slackmacgap"; // talk
const QString youtube = "youtube.com"; // scroll

constexpr double t0 = 1772438400; // an arbitrary instant

Session at(const QString& key, double start, double end, qint64 id = 0)
{
    return Session { id, key, std::nullopt, t0 + start, t0 + end };
}

DaySummary build(const QList<Session>& sessions, const QHash<QString, ItemInfo>& items = {})
{
    return DaySummary::build("2026-03-02", t0, sessions, items, 5, 0, t0, "ADA", "BOX");
}

} // namespace

TEST(DaySummaryBuild, NoUsableSessionsGiveAnEmptyDay)
{
    for (const QList<Session>& sessions :
        { QList<Session> {}, QList<Session> { at(terminal, 10, 10), at(slack, 50, 20) } }) {
        const DaySummary s = build(sessions);
        EXPECT_TRUE(s.lines.isEmpty());
        EXPECT_EQ(s.total, 0);
        EXPECT_TRUE(s.categories.isEmpty());
        EXPECT_FALSE(s.punchIn);
        EXPECT_FALSE(s.punchOut);
        EXPECT_EQ(s.onClock, 0);
        EXPECT_EQ(s.switches, 0);
        EXPECT_EQ(s.deepWork, 0);
        EXPECT_EQ(s.longestRun, 0);
        EXPECT_TRUE(s.segments.isEmpty());
        EXPECT_EQ(s.quip, "No time on the clock. Nothing to report.");
        EXPECT_EQ(s.day, "2026-03-02");
        EXPECT_EQ(s.number, 5);
        EXPECT_EQ(s.employee, "ADA");
        EXPECT_EQ(s.machine, "BOX");
    }
}

TEST(DaySummaryBuild, LinesVisitsSwitchesAndPunchTimes)
{
    // Given out of order: A, A, B, A by start, plus a zero-length C between.
    const QList<Session> sessions
        = { at("A", 300, 400), at("A", 0, 100), at("B", 200, 300), at("A", 100, 150), at("C", 160, 160) };
    const QHash<QString, ItemInfo> items { { "A", { "A", "Alpha", ItemCategory::make, false } } };
    const DaySummary s = build(sessions, items);
    ASSERT_EQ(s.lines.size(), 2);
    EXPECT_EQ(s.lines[0], (Line { "A", "Alpha", ItemCategory::make, 3, 250 }));
    EXPECT_EQ(s.lines[1], (Line { "B", "B", ItemCategory::other, 1, 100 }));
    EXPECT_EQ(s.switches, 2);
    EXPECT_EQ(s.total, 350);
    EXPECT_EQ(s.punchIn, t0);
    EXPECT_EQ(s.punchOut, t0 + 400);
    EXPECT_EQ(s.onClock, 400);
    EXPECT_EQ(s.categories, (CategorySeconds { { ItemCategory::make, 250 }, { ItemCategory::other, 100 } }));
}

TEST(DaySummaryBuild, PunchOutIsTheLatestEndNotTheLastStart)
{
    const DaySummary s = build({ at("A", 0, 5000), at("B", 100, 200) });
    EXPECT_EQ(s.punchOut, t0 + 5000);
}

TEST(DaySummaryBuild, EqualLinesSortByKeyCapitalsFirst)
{
    const DaySummary s = build({ at("com.apple.mail", 0, 100), at("com.apple.Music", 200, 300) });
    ASSERT_EQ(s.lines.size(), 2);
    EXPECT_EQ(s.lines[0].key, "com.apple.Music");
    EXPECT_EQ(s.lines[1].key, "com.apple.mail");
}

TEST(DaySummaryBuild, ItemTableDecidesCategoryAndNameElseBuiltIn)
{
    const QHash<QString, ItemInfo> items { { youtube, { youtube, "YouTube", ItemCategory::make, false } } };
    const DaySummary s = build({ at(youtube, 0, 100), at(slack, 100, 150) }, items);
    EXPECT_EQ(s.lines[0], (Line { youtube, "YouTube", ItemCategory::make, 1, 100 }));
    EXPECT_EQ(s.lines[1], (Line { slack, slack, ItemCategory::talk, 1, 50 }));
    // A host session counts under the host.
    const DaySummary host = build({ Session { 1, "com.google.Chrome", QString(youtube), t0, t0 + 10 } });
    EXPECT_EQ(host.lines[0].key, youtube);
    EXPECT_EQ(host.lines[0].category, ItemCategory::scroll);
    // Without a row, what the key names decides, never its form: a
    // program's window spelt like a chat site's host is no chat site, a
    // chat site's tab is.
    const DaySummary named = build({ at("web.whatsapp.com", 0, 100),
        Session { 2, "com.google.Chrome", QStringLiteral("web.telegram.org"), t0 + 100, t0 + 150 } });
    EXPECT_EQ(named.lines[0], (Line { "web.whatsapp.com", "web.whatsapp.com", ItemCategory::other, 1, 100 }));
    EXPECT_EQ(named.lines[1], (Line { "web.telegram.org", "web.telegram.org", ItemCategory::talk, 1, 50 }));
}

TEST(DaySummaryBuild, DeepWorkRuns)
{
    struct Case {
        const char* what;
        QList<Session> sessions;
        double deepWork;
        double longestRun;
    };
    const Case cases[] = {
        { "59 s apart: one run", { at(terminal, 0, 1000), at(terminal, 1059, 1600) }, 1541, 1541 },
        { "60 s apart: two runs", { at(terminal, 0, 1000), at(terminal, 1060, 1600) }, 0, 1000 },
        { "a 50 s talk bridges", { at(terminal, 0, 1000), at(slack, 1000, 1050), at(terminal, 1050, 1650) }, 1600,
            1600 },
        { "a 60 s talk breaks", { at(terminal, 0, 1000), at(slack, 1000, 1060), at(terminal, 1060, 1660) }, 0, 1000 },
        { "gap measured from the bridge's end",
            { at(terminal, 0, 1000), at(slack, 1000, 1030), at(terminal, 1080, 1600) }, 1520, 1520 },
        { "exactly 1500 s", { at(terminal, 0, 1500) }, 1500, 1500 },
        { "1499 s", { at(terminal, 0, 1499) }, 0, 1499 },
        { "a short talk with no run changes nothing", { at(slack, 0, 30), at(terminal, 100, 1600) }, 1500, 1500 },
        { "two deep runs add up", { at(terminal, 0, 2000), at(youtube, 2000, 3000), at(terminal, 3000, 4600) }, 3600,
            2000 },
    };
    for (const Case& c : cases) {
        const DaySummary s = build(c.sessions);
        EXPECT_EQ(s.deepWork, c.deepWork) << c.what;
        EXPECT_EQ(s.longestRun, c.longestRun) << c.what;
    }
}

TEST(DaySummaryBuild, SegmentsMergeSameCategoryUnderAMinute)
{
    struct Case {
        const char* what;
        QList<Session> sessions;
        QList<Segment> segments;
    };
    const Case cases[] = {
        { "59.9 s apart merge", { at(terminal, 0, 100), at("com.apple.dt.Xcode", 159.9, 200) },
            { { t0, t0 + 200, ItemCategory::make } } },
        { "60 s apart stay two", { at(terminal, 0, 100), at(terminal, 160, 200) },
            { { t0, t0 + 100, ItemCategory::make }, { t0 + 160, t0 + 200, ItemCategory::make } } },
        { "touching categories stay two", { at(terminal, 0, 100), at(slack, 100, 200) },
            { { t0, t0 + 100, ItemCategory::make }, { t0 + 100, t0 + 200, ItemCategory::talk } } },
        { "an overlapped session keeps the later end", { at(terminal, 0, 500), at(terminal, 100, 200) },
            { { t0, t0 + 500, ItemCategory::make } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(build(c.sessions).segments, c.segments) << c.what;
}

TEST(DaySummaryBuild, HiddenItemsStayInFiguresAndAreListed)
{
    const QHash<QString, ItemInfo> items { { youtube, { youtube, "YouTube", ItemCategory::scroll, true } },
        { "never.seen", { "never.seen", "N", ItemCategory::other, true } },
        { terminal, { terminal, "Terminal", ItemCategory::make, false } } };
    const DaySummary s = build({ at(youtube, 0, 100), at(terminal, 100, 150) }, items);
    EXPECT_EQ(s.lines.size(), 2);
    EXPECT_EQ(s.total, 150);
    EXPECT_EQ(s.hiddenKeys, (QSet<QString> { youtube, "never.seen" }));
}

TEST(DaySummaryBuild, TheSameInputGivesTheSameSummary)
{
    const QList<Session> sessions = { at(terminal, 0, 4000), at(slack, 4000, 4100), at(youtube, 4100, 9000) };
    EXPECT_EQ(build(sessions), build(sessions));
}

TEST(DaySummaryHourly, SplitsSegmentsIntoElapsedHours)
{
    DaySummary s;
    s.dayStart = t0;
    s.segments
        = { { t0 + 3000, t0 + 4000, ItemCategory::make }, { t0 + 86400 - 400, t0 + 86400 + 600, ItemCategory::talk },
              { t0 - 500, t0 + 100, ItemCategory::scroll }, { t0 + 50, t0 + 50, ItemCategory::other } };
    const HourProfile hours = s.hourly();
    EXPECT_EQ(hours[0], (CategorySeconds { { ItemCategory::make, 600 }, { ItemCategory::scroll, 100 } }));
    EXPECT_EQ(hours[1], (CategorySeconds { { ItemCategory::make, 400 } }));
    EXPECT_EQ(hours[23], (CategorySeconds { { ItemCategory::talk, 400 } }));
    for (int h = 2; h < 23; ++h)
        EXPECT_TRUE(hours[h].isEmpty()) << h;
    for (const CategorySeconds& hour : DaySummary().hourly())
        EXPECT_TRUE(hour.isEmpty());
}
