#include "core/daymodel/DaySummary.h"
#include "core/daymodel/Djb2.h"

#include "TestSupport.h"
#include "core/recording/Database.h"

#include <gtest/gtest.h>

namespace {

DaySummary day(qint64 number = 3)
{
    DaySummary s;
    s.day = "2026-03-02";
    s.dayStart = localTime(2026, 3, 2);
    s.number = number;
    return s;
}

QStringList texts(const QList<StampMark>& stamps)
{
    QStringList out;
    for (const StampMark& stamp : stamps)
        out << stamp.text;
    return out;
}

} // namespace

TEST(Djb2, KnownValues)
{
    EXPECT_EQ(djb2(QString()), 5381);
    EXPECT_EQ(djb2(QString("abc")), 193485963);
    // Long texts wrap at 64 bits and still come back non-negative.
    const qint64 longHash = djb2(QString(200, QChar('z')));
    EXPECT_GE(longHash, 0);
    EXPECT_EQ(djb2(QString("é")), djb2(QByteArray("\xc3\xa9")));
}

TEST(Stamps, OpeningDay)
{
    DaySummary s = day(0);
    s.day = "opening";
    const QList<StampMark> stamps = s.makeStamps(0, 0);
    ASSERT_EQ(stamps.size(), 1);
    EXPECT_EQ(stamps[0], (StampMark { "OPENING DAY", false, -4.9 }));
    EXPECT_EQ(s.makeQuip(), "Your first card. The clock is running.");
}

TEST(Stamps, AtMostThreeInTableOrder)
{
    DaySummary s = day(0);
    s.deepWork = 4 * 3600;
    s.onClock = 11 * 3600;
    EXPECT_EQ(texts(s.makeStamps(5, 0)), (QStringList { "OPENING DAY", "DEEP WORK 3H+", "STREAK 5" }));
    s.number = 1;
    const QList<StampMark> stamps = s.makeStamps(5, 0);
    EXPECT_EQ(texts(stamps), (QStringList { "DEEP WORK 3H+", "STREAK 5", "OVERTIME" }));
    EXPECT_TRUE(stamps[2].red);
    EXPECT_FALSE(stamps[0].red);
    for (const StampMark& stamp : stamps) {
        EXPECT_GE(stamp.angle, -6.0);
        EXPECT_LE(stamp.angle, 3.9);
        EXPECT_EQ(stamp.angle, (djb2(stamp.text + s.day) % 100) / 10.0 - 6.0);
    }
}

TEST(Stamps, Boundaries)
{
    const double limit = localTime(2026, 3, 2, 15);
    struct Case {
        const char* what;
        double deepWork, onClock, total;
        std::optional<double> punchOut;
        qint64 streak;
        double now;
        QStringList expected;
    };
    const Case cases[] = {
        { "deep work exactly 3 h", 10800, 0, 0, std::nullopt, 0, 0, { "DEEP WORK 3H+" } },
        { "deep work a second short", 10799, 0, 0, std::nullopt, 0, 0, {} },
        { "on the clock exactly 10 h", 0, 36000, 0, std::nullopt, 0, 0, {} },
        { "on the clock over 10 h", 0, 36000.5, 0, std::nullopt, 0, 0, { "OVERTIME" } },
        { "streak 2", 0, 0, 0, std::nullopt, 2, 0, {} },
        { "streak 3", 0, 0, 0, std::nullopt, 3, 0, { "STREAK 3" } },
        { "logged off early", 0, 0, 7200, limit - 1, 0, limit, { "LOGGED OFF BY 7" } },
        { "logged off at the limit", 0, 0, 7200, limit, 0, limit, {} },
        { "asked a second before the limit", 0, 0, 7200, limit - 100, 0, limit - 1, {} },
        { "too little time", 0, 0, 7199, limit - 100, 0, limit + 100, {} },
        { "no sessions", 0, 0, 7200, std::nullopt, 0, limit + 100, {} },
    };
    for (const Case& c : cases) {
        DaySummary s = day();
        s.deepWork = c.deepWork;
        s.onClock = c.onClock;
        s.total = c.total;
        s.punchOut = c.punchOut;
        EXPECT_EQ(texts(s.makeStamps(c.streak, c.now)), c.expected) << c.what;
    }
}

TEST(Quip, CandidatesAndTheirConditions)
{
    FixedTimeZone zone("Europe/Berlin");
    const Line talk12 { "slack", "Slack", ItemCategory::talk, 12, 600 };
    const Line talk9 { "mail", "Mail", ItemCategory::talk, 9, 600 };
    const Line talk50 { "chat", "Chat", ItemCategory::talk, 50, 600 };
    const Line bigMake { "code", "Code", ItemCategory::make, 3, 7200 };
    const Line smallMake { "term", "Term", ItemCategory::make, 3, 7199 };
    struct Case {
        const char* what;
        QList<Line> lines;
        QSet<QString> hidden;
        qint64 switches = 0;
        double scroll = 0;
        double longestRun = 0;
        std::optional<double> punchIn;
        QString only; // the single candidate expected
    };
    const Case cases[] = {
        { "loyalty", { talk12 }, {}, 0, 0, 0, std::nullopt, "Slack thanks you for your loyalty.\n12 visits today." },
        { "nine visits are not loyal", { talk9 }, {}, 0, 0, 0, std::nullopt,
            "0:02 on the clock.\nFiled without comment." },
        { "hidden talk is passed over", { talk50, talk12 }, { "chat" }, 0, 0, 0, std::nullopt,
            "Slack thanks you for your loyalty.\n12 visits today." },
        { "99 switches", {}, {}, 99, 0, 0, std::nullopt, "0:02 on the clock.\nFiled without comment." },
        { "100 switches", {}, {}, 100, 0, 0, std::nullopt,
            "100 app switches.\nYour attention has frequent flyer status." },
        { "scrolling", {}, {}, 0, 3600, 0, std::nullopt, "1:00 of scrolling.\nThe feed did not notice." },
        { "longest run", {}, {}, 0, 0, 2700, std::nullopt, "Longest unbroken stretch: 0:45.\nNoted for the record." },
        { "top item", { bigMake }, {}, 0, 0, 0, std::nullopt,
            "Code was in front for 2:00.\nIt has been added to payroll." },
        { "hidden top item: only the next line is looked at", { bigMake, smallMake }, { "code" }, 0, 0, 0, std::nullopt,
            "0:02 on the clock.\nFiled without comment." },
        { "06:59 start", {}, {}, 0, 0, 0, localTime(2026, 3, 2, 6, 59),
            "Punched in at 06:59.\nThe coffee was not consulted." },
        { "07:00 start", {}, {}, 0, 0, 0, localTime(2026, 3, 2, 7, 0), "0:02 on the clock.\nFiled without comment." },
    };
    for (const Case& c : cases) {
        DaySummary s = day();
        s.total = 150;
        s.lines = c.lines;
        s.hiddenKeys = c.hidden;
        s.switches = c.switches;
        if (c.scroll > 0)
            s.categories[ItemCategory::scroll] = c.scroll;
        s.longestRun = c.longestRun;
        s.punchIn = c.punchIn;
        EXPECT_EQ(s.makeQuip(), c.only) << c.what;
    }
}

TEST(Quip, SmallTotalsAndTheChoiceAmongCandidates)
{
    DaySummary s = day();
    s.total = 59;
    EXPECT_EQ(s.makeQuip(), "No time on the clock. Nothing to report.");
    s.total = 60;
    EXPECT_EQ(s.makeQuip(), "0:01 on the clock.\nFiled without comment.");

    s.switches = 150;
    s.longestRun = 3000;
    s.categories[ItemCategory::scroll] = 4000;
    const QStringList all = { "150 app switches.\nYour attention has frequent flyer status.",
        "1:06 of scrolling.\nThe feed did not notice.", "Longest unbroken stretch: 0:50.\nNoted for the record." };
    EXPECT_EQ(s.makeQuip(), all.at(djb2(s.day) % 3));
    s.day = "2026-03-03";
    EXPECT_EQ(s.makeQuip(), all.at(djb2(s.day) % 3));
}
