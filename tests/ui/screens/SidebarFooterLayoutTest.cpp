#include "ui/screens/SidebarFooterLayout.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(SidebarFooterLayoutTest, TheTextsFollowPauseThenIdleThenThePunchIn)
{
    FixedTimeZone zone("Europe/Berlin");
    const double day = localTime(2026, 3, 10);
    const double punchIn = localTime(2026, 3, 10, 8, 42);
    struct Case {
        const char* name;
        bool paused;
        bool idle;
        double total;
        std::optional<double> punchIn;
        std::optional<QString> front;
        const char* word;
        bool dot;
        const char* symbol;
        const char* help;
        const char* total_;
        const char* subtitle;
        std::optional<QString> blindness = std::nullopt;
        const char* blindnessShown = "";
    };
    const QString blind = QStringLiteral("Turn on the extension in Settings.");
    const Case cases[] = {
        { "recording", false, false, 8100, punchIn, QString("Code"), "On the clock", true, "pause.fill",
            "Pause tracking", "2h 15m", "In 08:42 \u00B7 Code" },
        { "away", false, true, 8100, punchIn, QString("Code"), "Away", false, "pause.fill", "Pause tracking", "2h 15m",
            "In 08:42 \u00B7 Code" },
        { "paused while away", true, true, 8100, punchIn, std::nullopt, "Paused", false, "play.fill", "Resume tracking",
            "2h 15m", "Nothing is being recorded" },
        { "no minute yet", false, false, 0, std::nullopt, QString("Code"), "On the clock", true, "pause.fill",
            "Pause tracking", "0m", "Waiting for the first minute" },
        { "no front name", false, false, 59, punchIn, std::nullopt, "On the clock", true, "pause.fill",
            "Pause tracking", "<1m", "In 08:42" },
        { "empty front name", false, false, 60, punchIn, QString(""), "On the clock", true, "pause.fill",
            "Pause tracking", "1m", "In 08:42" },
        // Blind: the status says so and the whole text replaces the subtitle;
        // a pause says more about why nothing is recorded.
        { "blind", false, false, 8100, punchIn, std::nullopt, "Can\u2019t see windows", false, "pause.fill",
            "Pause tracking", "2h 15m", "", blind, "Turn on the extension in Settings." },
        { "blind and away", false, true, 8100, punchIn, std::nullopt, "Can\u2019t see windows", false, "pause.fill",
            "Pause tracking", "2h 15m", "", blind, "Turn on the extension in Settings." },
        { "paused while blind", true, false, 8100, punchIn, std::nullopt, "Paused", false, "play.fill",
            "Resume tracking", "2h 15m", "Nothing is being recorded", blind, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SidebarFooterState s;
        s.paused = c.paused;
        s.idle = c.idle;
        s.total = c.total;
        s.dayStart = day;
        s.now = day + 3600 * 12;
        s.punchIn = c.punchIn;
        s.frontName = c.front;
        s.blindness = c.blindness;
        const SidebarFooterLayout layout = layoutSidebarFooter(s, 220, {});
        EXPECT_EQ(layout.statusWord, QString::fromUtf8(c.word));
        EXPECT_EQ(layout.dotActive, c.dot);
        EXPECT_EQ(layout.buttonSymbol, QString::fromUtf8(c.symbol));
        EXPECT_EQ(layout.buttonHelp, QString::fromUtf8(c.help));
        EXPECT_EQ(layout.total, QString::fromUtf8(c.total_));
        EXPECT_EQ(layout.subtitle, QString::fromUtf8(c.subtitle));
        EXPECT_EQ(layout.blindness, QString::fromUtf8(c.blindnessShown));
        EXPECT_TRUE(layout.problem.isEmpty());
    }
}

TEST(SidebarFooterLayoutTest, TheProgressBarFillsWithTheDayAndNeverOverflows)
{
    const double day = 1'700'000'000;
    const struct {
        double now;
        double progress;
    } cases[] = {
        { day - 600, 0 },
        { day, 0 },
        { day + 21600, 0.25 },
        { day + 43200, 0.5 },
        { day + 86400, 1 },
        { day + 90000, 1 }, // the end of a 25-hour day
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases) {
        SidebarFooterState s;
        s.dayStart = day;
        s.now = c.now;
        const SidebarFooterLayout layout = layoutSidebarFooter(s, 220, {});
        EXPECT_DOUBLE_EQ(layout.progress, c.progress) << c.now - day;
        EXPECT_LE(layout.progressFill.width(), layout.progressTrack.width());
        EXPECT_EQ(layout.progressFill.left(), layout.progressTrack.left());
        EXPECT_DOUBLE_EQ(layout.progressFill.width(), layout.progressTrack.width() * c.progress);
    }
}

TEST(SidebarFooterLayoutTest, ThePanelStacksItsRowsInsideItsMargins)
{
    SidebarFooterMetrics metrics;
    metrics.statusLine = 14;
    metrics.totalLine = 27;
    metrics.subtitleLine = 13;
    const SidebarFooterLayout layout = layoutSidebarFooter({}, 220, metrics);
    EXPECT_EQ(layout.panel, QRectF(10, 0, 200, 12 + 24 + 10 + 27 + 10 + 4 + 10 + 13 + 12));
    EXPECT_DOUBLE_EQ(layout.height, layout.panel.height() + 10);
    const QRectF inside = layout.panel.adjusted(12, 12, -12, -12);
    for (const QRectF& r :
        { layout.dot, layout.button, layout.statusWordBox, layout.totalBox, layout.progressTrack, layout.subtitleBox })
        EXPECT_TRUE(inside.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    EXPECT_EQ(layout.button.size(), QSizeF(24, 24));
    EXPECT_DOUBLE_EQ(layout.button.right(), inside.right());
    EXPECT_EQ(layout.dot.size(), QSizeF(14, 14));
    EXPECT_LT(layout.statusWordBox.right(), layout.button.left());
    EXPECT_LT(layout.totalBox.bottom(), layout.progressTrack.top());
    EXPECT_LT(layout.progressTrack.bottom(), layout.subtitleBox.top());
}

} // namespace
