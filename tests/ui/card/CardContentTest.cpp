#include "ui/card/CardContent.h"
#include "ui/card/CardLayout.h"
#include "ui/card/PaperStyle.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

Line line(const QString& key, double seconds, ItemCategory category = ItemCategory::make, qint64 qty = 1)
{
    return { key, key, category, qty, seconds };
}

// Lines "a", "b", … with 700, 600, … seconds, none hidden.
DaySummary dayWithLines(int count)
{
    DaySummary s;
    for (int i = 0; i < count; ++i) {
        s.lines.append(line(QString(QChar('a' + i)), 700 - 100 * i));
        s.total += s.lines.last().seconds;
    }
    return s;
}

QStringList names(const QList<CardLine>& lines)
{
    QStringList list;
    for (const CardLine& l : lines)
        list << l.name;
    return list;
}

} // namespace

TEST(CardContentTest, IdentifierAndNumber)
{
    struct Case {
        const char* day;
        qint64 number;
        const char* id;
        const char* numberText;
    };
    const Case cases[] = {
        { "2025-03-07", 42, "QL-20250307-0042", "0042" },
        { "2025-03-07", 7, "QL-20250307-0007", "0007" },
        { "2025-03-07", 12345, "QL-20250307-12345", "12345" },
        { "opening", 0, "QL-opening-0000", "0000" },
    };
    for (const Case& c : cases) {
        DaySummary s;
        s.day = QString::fromLatin1(c.day);
        s.number = c.number;
        EXPECT_EQ(cardID(s), c.id);
        EXPECT_EQ(cardNumberText(c.number), c.numberText);
    }
    DaySummary s;
    s.day = QStringLiteral("2025-03-07");
    s.number = 42;
    s.total = 5 * 3600 + 3 * 60 + 30;
    // The app-wide duration, not the card's clock-style 5:03.
    EXPECT_EQ(cardAccessibleName(s), "Quorlane QL-20250307-0042, total screen time 5h 03m");
    EXPECT_EQ(productHost(), "quorlane.app");
    EXPECT_TRUE(productAddress().startsWith(QLatin1String("https://")));
}

TEST(CardContentTest, LinesTableWithTheMoreRow)
{
    struct Case {
        const char* name;
        int lines;
        QSet<QString> hidden;
        QStringList rows;
        bool more;
        qsizetype moreCount;
        double moreSeconds;
    };
    const Case cases[] = {
        { "seven lines", 7, {}, { "A", "B", "C", "D", "E", "F" }, true, 1, 100 },
        { "six, one hidden", 6, { "c" }, { "A", "B", "D", "E", "F" }, true, 1, 500 },
        { "three, all hidden", 3, { "a", "b", "c" }, {}, true, 3, 1800 },
        { "none", 0, {}, {}, false, 0, 0 },
        { "six", 6, {}, { "A", "B", "C", "D", "E", "F" }, false, 0, 0 },
    };
    for (const Case& c : cases) {
        DaySummary s = dayWithLines(c.lines);
        s.hiddenKeys = c.hidden;
        const QList<CardLine> visible = visibleLines(cardLines(s, false));
        EXPECT_EQ(names(visible), c.rows) << c.name;
        EXPECT_EQ(hasMoreRow(s, visible, false), c.more) << c.name;
        if (c.more) {
            EXPECT_EQ(moreCount(s, visible), c.moreCount) << c.name;
            EXPECT_DOUBLE_EQ(moreSeconds(s, visible), c.moreSeconds) << c.name;
        }
        const CardLayout layout = layoutCard(s, CardOptions {});
        EXPECT_EQ(layout.lines.rows.size(), c.rows.size()) << c.name;
        EXPECT_EQ(layout.lines.more.has_value(), c.more) << c.name;
        EXPECT_EQ(layout.lines.empty.has_value(), c.rows.isEmpty()) << c.name;
        if (c.more) {
            EXPECT_EQ(layout.lines.more->count.text, QStringLiteral("+%1").arg(c.moreCount)) << c.name;
        }
    }
}

TEST(CardContentTest, ShareCopyListsCategories)
{
    DaySummary s;
    s.lines = {
        line("code", 7000, ItemCategory::make, 4),
        line("youtube.com", 6000, ItemCategory::scroll, 2),
        line("slack.com", 45, ItemCategory::talk, 9),
        line("term", 800, ItemCategory::make, 3),
        line("netflix.com", 1800, ItemCategory::scroll, 1),
    };
    s.hiddenKeys = { "code" };
    s.total = 15645;
    const QList<CardLine> rows = cardLines(s, true);
    // Make and scroll both 7800 s: equal time keeps the category order;
    // talk under a minute gets no row; the hidden item counts.
    ASSERT_EQ(names(rows), (QStringList { "WORK", "FUN" }));
    EXPECT_EQ(rows[0].qty, 7);
    EXPECT_EQ(rows[1].qty, 3);
    EXPECT_FALSE(rows[0].key.has_value());
    EXPECT_FALSE(hasMoreRow(s, visibleLines(rows), true));

    const CardLayout layout = layoutCard(s, CardOptions { Paper::classic, true, false });
    EXPECT_EQ(layout.lines.item.text, "CATEGORY");
    EXPECT_FALSE(layout.lines.more);
    EXPECT_EQ(layout.lines.rows[0].visits.text, "×7");
    EXPECT_EQ(layout.lines.rows[0].time.text, "2:10");

    // Every category under a minute: no rows at all.
    DaySummary quiet;
    quiet.lines = { line("code", 59), line("slack.com", 30, ItemCategory::talk) };
    const CardLayout empty = layoutCard(quiet, CardOptions { Paper::carbon, true, true });
    EXPECT_TRUE(empty.lines.rows.isEmpty());
    ASSERT_TRUE(empty.lines.empty);
    EXPECT_EQ(empty.lines.empty->text, "NO ITEMS YET");
}

TEST(CardContentTest, LineRowsAreUpperCasedAndCutToTheirRoom)
{
    DaySummary s;
    s.lines = { line("safari", 3900), line("long", 60) };
    s.lines[0].name = QStringLiteral("Safari");
    s.lines[1].name = QStringLiteral("An Application Whose Name Goes On And On And On");
    s.lines[1].qty = 12;
    // Rounding leaves the more row a hair below zero.
    s.total = 3960 - 1e-9;
    s.lines.append(line("hidden", 0));
    s.hiddenKeys = { "hidden" };
    const CardLayout layout = layoutCard(s, CardOptions {});
    ASSERT_EQ(layout.lines.rows.size(), 2);
    EXPECT_EQ(layout.lines.rows[0].name.text, "SAFARI");
    EXPECT_EQ(layout.lines.rows[0].time.text, "1:05");
    const CardLineRow& cut = layout.lines.rows[1];
    EXPECT_TRUE(cut.name.text.endsWith(QChar(0x2026))) << cut.name.text.toStdString();
    EXPECT_EQ(cut.visits.text, "×12");
    // The leader keeps its 8 points between the name and the visits.
    EXPECT_GE(cut.leader.width(), 8);
    EXPECT_LE(cut.leader.right(), cut.visits.rect.left());
    ASSERT_TRUE(layout.lines.more);
    EXPECT_EQ(layout.lines.more->time.text, "0:00");
}

TEST(CardContentTest, StripRangeInAFixedZone)
{
    struct Case {
        const char* zone;
        int inHour, inMinute;
        int outHour, outMinute; // -1: no punch-out
        QStringList labels;
    };
    const Case cases[] = {
        { "UTC", 9, 40, 11, 10, { "09:00", "10:00", "11:00", "12:00", "13:00" } },
        { "Europe/Berlin", 7, 5, 19, 55, { "07:00", "10:00", "13:00", "16:00", "19:00" } },
        { "Europe/Berlin", 8, 0, 16, 0, { "08:00", "10:00", "12:00", "14:00", "16:00" } },
        // Half-hour offset: the strip starts on the local half hour.
        { "Asia/Kolkata", 9, 40, 11, 10, { "09:30", "10:30", "11:30", "12:30", "13:30" } },
        // No punch-out: the later of the day start plus an hour and
        // punch-in plus four hours.
        { "Europe/Berlin", 9, 40, -1, 0, { "09:00", "10:00", "11:00", "12:00", "13:00" } },
    };
    for (const Case& c : cases) {
        FixedTimeZone zone(c.zone);
        DaySummary s;
        s.dayStart = localTime(2025, 3, 7);
        s.punchIn = localTime(2025, 3, 7, c.inHour, c.inMinute);
        if (c.outHour >= 0)
            s.punchOut = localTime(2025, 3, 7, c.outHour, c.outMinute);
        const CardLayout layout = layoutCard(s, CardOptions {});
        QStringList labels;
        for (const CardStripTick& tick : layout.strip.ticks)
            labels << tick.label.text;
        EXPECT_EQ(labels, c.labels) << c.zone << " " << c.inHour << ":" << c.inMinute;
        // Marks stay 12 points inside the strip.
        ASSERT_FALSE(layout.strip.ticks.isEmpty());
        EXPECT_DOUBLE_EQ(layout.strip.ticks.first().mark.center().x(), layout.strip.canvas.left() + 12);
    }
}

TEST(CardContentTest, StripWithoutPunchesAndWithDamagedTimes)
{
    FixedTimeZone zone("Europe/Berlin");
    DaySummary s;
    s.dayStart = localTime(2025, 3, 7);
    const StripRange range = stripRange(s);
    EXPECT_EQ(range.start, s.dayStart);
    EXPECT_EQ(range.hours(), 4);
    EXPECT_EQ(stripStep(range.hours()), 1);
    EXPECT_EQ(stripStep(7), 2);
    EXPECT_EQ(stripStep(12), 2);
    EXPECT_EQ(stripStep(13), 3);

    // A few seconds still show as a sliver.
    s.segments = { { s.dayStart + 60, s.dayStart + 63, ItemCategory::talk } };
    const CardLayout layout = layoutCard(s, CardOptions {});
    ASSERT_EQ(layout.strip.bars.size(), 1);
    EXPECT_DOUBLE_EQ(layout.strip.bars[0].rect.width(), 0.8);

    // Damaged times (a punch-out years away, a day start that is not a
    // number) give no ticks and no bars rather than a hang or a smear.
    DaySummary damaged = s;
    damaged.punchOut = s.dayStart + 1e12;
    EXPECT_TRUE(layoutCard(damaged, CardOptions {}).strip.ticks.isEmpty());
    damaged.dayStart = notANumber;
    damaged.punchOut.reset();
    const CardLayout broken = layoutCard(damaged, CardOptions {});
    EXPECT_TRUE(broken.strip.ticks.isEmpty());
    EXPECT_TRUE(broken.strip.bars.isEmpty());
    EXPECT_EQ(broken.strip.range.hours(), 0);
}

TEST(CardContentTest, BreaksAreADeduction)
{
    struct Case {
        double onClock;
        double total;
        const char* breaks;
    };
    const Case cases[] = {
        { 9 * 3600, 7 * 3600 + 45 * 60, "-1:15" },
        { 3600, 5000, "0:00" }, // more screen time than clock time
        { 3630, 3600, "0:00" }, // under a minute: no sign
        { notANumber, 3600, "0:00" },
    };
    for (const Case& c : cases) {
        DaySummary s;
        s.onClock = c.onClock;
        s.total = c.total;
        const CardTotals totals = layoutCard(s, CardOptions {}).totals;
        EXPECT_EQ(totals.breaksValue.text, c.breaks) << c.onClock << " " << c.total;
        EXPECT_EQ(totals.breaksValue.ink, CardInk::faded);
        EXPECT_EQ(totals.breaksLabel.text, "BREAKS (IDLE)");
    }
}

TEST(CardContentTest, CategoryBarAndLegend)
{
    struct Case {
        const char* name;
        CategorySeconds categories;
        QList<ItemCategory> shown;
        QStringList legend;
    };
    const Case cases[] = {
        { "all under a minute", { { ItemCategory::make, 59 }, { ItemCategory::talk, 30 } }, {},
            { "WORK 0:00", "SOCIAL 0:00", "FUN 0:00" } },
        { "exactly a minute", { { ItemCategory::make, 7200 }, { ItemCategory::talk, 60 } },
            { ItemCategory::make, ItemCategory::talk }, { "WORK 2:00", "SOCIAL 0:01", "FUN 0:00" } },
        { "only other", { { ItemCategory::other, 4000 } }, { ItemCategory::other },
            { "WORK 0:00", "SOCIAL 0:00", "FUN 0:00" } },
        { "all four",
            { { ItemCategory::make, 4000 }, { ItemCategory::talk, 3000 }, { ItemCategory::scroll, 2000 },
                { ItemCategory::other, 1000 } },
            { ItemCategory::make, ItemCategory::talk, ItemCategory::scroll, ItemCategory::other },
            { "WORK 1:06", "SOCIAL 0:50", "FUN 0:33" } },
        { "not a number", { { ItemCategory::make, notANumber }, { ItemCategory::talk, 600 } }, { ItemCategory::talk },
            { "WORK 0:00", "SOCIAL 0:10", "FUN 0:00" } },
    };
    for (const Case& c : cases) {
        DaySummary s;
        s.categories = c.categories;
        const CardCategoryBar bar = layoutCard(s, CardOptions {}).categoryBar;
        QList<ItemCategory> shown;
        qreal covered = 0;
        for (const CardBarSegment& segment : bar.segments) {
            shown << segment.category;
            covered += segment.rect.width();
            EXPECT_GE(segment.rect.width(), 2) << c.name;
        }
        EXPECT_EQ(shown, c.shown) << c.name;
        if (!shown.isEmpty()) {
            // The segments and their 2-point gaps fill the bar exactly.
            EXPECT_NEAR(covered + 2 * (shown.size() - 1), bar.bar.width(), 1e-9) << c.name;
            EXPECT_DOUBLE_EQ(bar.segments.last().rect.right(), bar.bar.right()) << c.name;
        }
        QStringList legend;
        for (const CardLegendEntry& entry : bar.legend)
            legend << entry.text.text;
        EXPECT_EQ(legend, c.legend) << c.name;
        // Spread from the left edge to the right.
        EXPECT_DOUBLE_EQ(bar.legend.first().swatch.left(), bar.bar.left()) << c.name;
        EXPECT_NEAR(bar.legend.last().text.rect.right(), bar.bar.right(), 1e-9) << c.name;
    }
}

TEST(CardContentTest, StampsTwoToARowInTheirInks)
{
    const StampMark streak { QStringLiteral("STREAK 4"), false, -3 };
    const StampMark overtime { QStringLiteral("OVERTIME"), true, 2.5 };
    const StampMark focus { QStringLiteral("DEEP FOCUS"), false, 1 };
    const qreal centre = cardWidth / 2;

    DaySummary s;
    s.stamps = { streak };
    QList<CardStamp> stamps = layoutCard(s, CardOptions {}).stamps;
    ASSERT_EQ(stamps.size(), 1);
    EXPECT_DOUBLE_EQ(stamps[0].centre.x(), centre);
    EXPECT_EQ(stamps[0].ink, CardInk::stamp);

    s.stamps = { streak, overtime, focus };
    stamps = layoutCard(s, CardOptions {}).stamps;
    ASSERT_EQ(stamps.size(), 3);
    // Two on the first row, 14 points apart, centred together.
    EXPECT_DOUBLE_EQ(stamps[0].centre.y(), stamps[1].centre.y());
    const qreal gap
        = (stamps[1].centre.x() - stamps[1].size.width() / 2) - (stamps[0].centre.x() + stamps[0].size.width() / 2);
    EXPECT_NEAR(gap, 14, 1e-9);
    EXPECT_NEAR(
        (stamps[0].centre.x() - stamps[0].size.width() / 2 + stamps[1].centre.x() + stamps[1].size.width() / 2) / 2,
        centre, 1e-9);
    // The third centred on a row 10 points below.
    EXPECT_DOUBLE_EQ(stamps[2].centre.x(), centre);
    const qreal rowHeight = std::max(stamps[0].size.height(), stamps[1].size.height());
    EXPECT_NEAR(stamps[2].centre.y() - stamps[2].size.height() / 2, stamps[0].centre.y() + rowHeight / 2 + 10, 1e-9);
    EXPECT_EQ(stamps[1].ink, CardInk::overtime);
    EXPECT_EQ(stamps[2].ink, CardInk::stamp);

    // The inks on each paper.
    EXPECT_EQ(PaperStyle::of(Paper::classic).overtime, QColor(0xC3, 0x29, 0x1F));
    EXPECT_EQ(PaperStyle::of(Paper::carbon).overtime, QColor(0xFF, 0x7B, 0x6E));
    EXPECT_EQ(PaperStyle::of(Paper::classic).stamp, QColor(0x23, 0x40, 0xD6));
    EXPECT_EQ(PaperStyle::of(Paper::carbon).stamp, QColor(0x8A, 0xA0, 0xFF));
}
