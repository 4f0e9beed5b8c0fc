#include "ui/screens/AppsRows.h"

#include "core/app/AppModelTestSupport.h"
#include "core/base/Formatters.h"
#include "core/recording/HeldTime.h"

#include <QDate>

namespace {

// Monday 14 December 2026, 10:00 in Berlin, with a handful of items.
class AppsRowsTest : public AppModelFixture {
protected:
    AppsRowsTest()
    {
        at(2026, 12, 14, 10, 0);
        file("org.example.Editor", "Editor", ItemCategory::make);
        record("org.example.Editor", localTime(2026, 12, 14, 8), 3600);
        record("org.example.Editor", localTime(2026, 12, 10, 8), 1200);
        file("org.example.Chat", "Team Chat", ItemCategory::talk);
        // Across midnight into today.
        record("org.example.Chat", localTime(2026, 12, 13, 23, 50), 1800);
        visit("news.example", localTime(2026, 12, 14, 9), 300);
        record("org.example.Old", localTime(2026, 11, 23, 12), 600);
        record("org.example.Blip", localTime(2026, 12, 14, 9, 30), 0.5);
        // Known but never in front.
        file("org.example.Ghost", "Ghost", ItemCategory::scroll);
        model->refresh();
    }

    AppsData load() const { return loadAppsData(*model, now()); }

    static const AppsRow& row(const AppsData& data, const QString& key)
    {
        for (const AppsRow& row : data.rows)
            if (row.key == key)
                return row;
        static const AppsRow none;
        ADD_FAILURE() << "no row for " << key.toStdString();
        return none;
    }

    static QStringList keys(const QList<AppsRow>& rows)
    {
        QStringList out;
        for (const AppsRow& row : rows)
            out.append(row.key);
        return out;
    }
};

TEST_F(AppsRowsTest, EveryRecordedItemGetsARowWithItsWindowsAndSpark)
{
    const AppsData data = load();
    QStringList all = keys(data.rows);
    all.sort();
    EXPECT_EQ(all,
        QStringList(
            { "news.example", "org.example.Blip", "org.example.Chat", "org.example.Editor", "org.example.Old" }));

    const AppsRow& editor = row(data, "org.example.Editor");
    EXPECT_EQ(editor.name, "Editor");
    EXPECT_EQ(editor.category, ItemCategory::make);
    EXPECT_EQ(editor.today, 3600);
    EXPECT_EQ(editor.week, 4800);
    EXPECT_EQ(editor.all, 4800);
    EXPECT_EQ(editor.qty, (std::array<qint64, 3> { 1, 2, 2 }));

    // 23:50 to 00:20: twenty minutes today, all thirty in the week, one
    // visit in each, and the whole session on yesterday's spark.
    const AppsRow& chat = row(data, "org.example.Chat");
    EXPECT_EQ(chat.today, 1200);
    EXPECT_EQ(chat.week, 1800);
    EXPECT_EQ(chat.qty, (std::array<qint64, 3> { 1, 1, 1 }));
    ASSERT_EQ(chat.spark.size(), 14);
    EXPECT_EQ(chat.spark[12], 1800);
    EXPECT_EQ(chat.spark[13], 0);

    // Three weeks back: all time only, no spark.
    const AppsRow& old = row(data, "org.example.Old");
    EXPECT_EQ(old.today, 0);
    EXPECT_EQ(old.week, 0);
    EXPECT_EQ(old.qty, (std::array<qint64, 3> { 0, 0, 1 }));
    EXPECT_TRUE(old.spark.isEmpty());

    // No stored item: the key names it, the built-in table files it.
    const AppsRow& site = row(data, "news.example");
    EXPECT_EQ(site.name, "news.example");
    EXPECT_EQ(site.category, ItemCategory::defaultFor("news.example", ItemKind::website));
    EXPECT_FALSE(site.hidden);

    ASSERT_EQ(data.sparkLabels.size(), 14);
    EXPECT_EQ(data.sparkLabels.first(), formatLongDay(QDate(2026, 12, 1)));
    EXPECT_EQ(data.sparkLabels.last(), formatLongDay(QDate(2026, 12, 14)));
}

// What a row is comes from how its key was recorded, never from its form
// nor from what is installed now: a window of a program without a desktop
// file is recorded under its lower-cased class, an app whose desktop file
// went since keeps the desktop id it was recorded under; both are apps, and
// only a browser tab's host is a site. Keys without an item row take the
// built-in category of what they name.
TEST_F(AppsRowsTest, ARowIsAWebsiteOnlyWhenItsKeyWasATabsHost)
{
    constexpr ItemKind app = ItemKind::app;
    constexpr ItemKind site = ItemKind::website;
    const struct {
        const char* key;
        ItemKind recorded;
        ItemCategory category;
    } cases[] = {
        { "tk", app, ItemCategory::other }, // a Tk window
        { "sun-awt-x11-xframepeer", app, ItemCategory::other }, // a Java window
        { "notepad.exe", app, ItemCategory::other }, // a Wine program
        { "display-im6.q16", app, ItemCategory::other }, // ImageMagick's viewer
        { "org.example.tool", app, ItemCategory::other }, // its desktop file removed since
        { "web.whatsapp.com", app, ItemCategory::other }, // a chat site's own window
        { "github.com", site, ItemCategory::make },
        { "news.ycombinator.com", site, ItemCategory::scroll },
    };
    double start = localTime(2026, 12, 14, 7);
    for (const auto& c : cases) {
        if (c.recorded == site)
            visit(c.key, start, 60);
        else
            record(c.key, start, 60);
        start += 60;
    }
    // Time the recorder holds while the store refuses it: a site only its
    // held session names, and a Tk window the store never took.
    HeldTime held;
    held.changes.append({ std::nullopt, Session { 0, "org.mozilla.firefox", "held.example", start, start + 60 } });
    held.changes.append({ std::nullopt, Session { 0, "tk.held", std::nullopt, start + 60, start + 120 } });
    held.items.insert("tk.held", { "tk.held", ItemKind::app });
    const AppsData data = assembleAppsData(readAppsStore(*db, appsWindows(now(), 0)), held);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(row(data, c.key).kind, c.recorded);
        EXPECT_EQ(row(data, c.key).category, c.category);
    }
    EXPECT_EQ(row(data, "held.example").kind, site);
    EXPECT_EQ(row(data, "tk.held").kind, app);
    // Rows with an item row: an app filed by the user, a site.
    EXPECT_EQ(row(data, "org.example.Editor").kind, app);
    EXPECT_EQ(row(data, "news.example").kind, site);
    // The browser itself had no time in front of the tabs.
    EXPECT_FALSE(keys(data.rows).contains("org.mozilla.firefox"));
}

TEST_F(AppsRowsTest, TheDayEndHourMovesEarlyHoursToTheDayBefore)
{
    model->setDayEndsAt(4);
    record("org.example.Late", localTime(2026, 12, 14, 2), 600);
    const AppsRow late = row(load(), "org.example.Late");
    EXPECT_EQ(late.today, 0);
    EXPECT_EQ(late.week, 600);
    ASSERT_EQ(late.spark.size(), 14);
    EXPECT_EQ(late.spark[12], 600);
}

TEST_F(AppsRowsTest, SparkDaysFollowTheCalendarAcrossADaylightSavingChange)
{
    // Tuesday 27 October 2026: the clocks went back on Sunday the 25th, a
    // 25-hour day.
    at(2026, 10, 27, 12);
    record("org.example.Late", localTime(2026, 10, 25, 23, 30), 600);
    record("org.example.Late", localTime(2026, 10, 21, 0, 30), 60);
    record("org.example.Late", localTime(2026, 10, 20, 23, 30), 60);
    const AppsData data = load();
    const AppsRow late = row(data, "org.example.Late");
    ASSERT_EQ(late.spark.size(), 14);
    EXPECT_EQ(data.sparkLabels[11], formatLongDay(QDate(2026, 10, 25)));
    EXPECT_EQ(late.spark[11], 600);
    EXPECT_EQ(late.spark[12], 0);
    // The week starts at midnight six calendar days back, the 21st.
    EXPECT_EQ(late.week, 660);
}

TEST_F(AppsRowsTest, TimeBeyondAMinuteFromNowIsCutOff)
{
    record("org.example.Now", now() - 60, 180);
    EXPECT_EQ(row(load(), "org.example.Now").today, 120);
}

TEST_F(AppsRowsTest, FiltersNarrowTheRangeByCategoryAndSearch)
{
    const AppsData data = load();
    AppsFilter filter;
    AppsFiltered today = applyAppsFilters(data.rows, filter);
    // Half a second is a row but not in range.
    EXPECT_FALSE(keys(today.inRange).contains("org.example.Blip"));
    EXPECT_EQ(keys(today.visible), QStringList({ "org.example.Editor", "org.example.Chat", "news.example" }));

    struct Case {
        const char* name;
        std::optional<ItemCategory> category;
        QString search;
        QStringList expected;
    };
    const Case cases[] = {
        { "capitals find lower case", std::nullopt, "EDIT", { "org.example.Editor" } },
        { "a key's first part", std::nullopt, "org.exa", { "org.example.Editor", "org.example.Chat" } },
        { "one space", std::nullopt, " ", { "org.example.Chat" } },
        { "a category", ItemCategory::talk, "", { "org.example.Chat" } },
        { "category and search", ItemCategory::talk, "edit", {} },
    };
    for (const Case& c : cases) {
        filter.category = c.category;
        filter.search = c.search;
        const AppsFiltered out = applyAppsFilters(data.rows, filter);
        EXPECT_EQ(keys(out.visible), c.expected) << c.name;
        EXPECT_EQ(out.inRange.size(), today.inRange.size()) << c.name;
    }

    filter = AppsFilter { AppsRange::all, std::nullopt, QString() };
    const AppsFiltered all = applyAppsFilters(data.rows, filter);
    EXPECT_EQ(keys(all.visible),
        QStringList({ "org.example.Editor", "org.example.Chat", "org.example.Old", "news.example" }));
    EXPECT_EQ(appsCountLine(all.visible, AppsRange::all), "4 items \u00B7 2h 05m");
    EXPECT_EQ(appsCountLine({}, AppsRange::today), "0 items \u00B7 0m");
}

TEST(AppsRows, EqualRowsKeepTheirOrderAndCandidatesAreTheLargestOthers)
{
    QList<AppsRow> rows;
    for (int i = 0; i < 75; ++i) {
        AppsRow row;
        row.key = QStringLiteral("k%1").arg(i);
        row.all = i % 3 == 0 ? 100 : 1000 + i;
        row.today = 50;
        rows.append(row);
    }
    AppsRow filed;
    filed.key = "filed";
    filed.category = ItemCategory::make;
    filed.all = 99999;
    filed.hidden = true;
    rows.append(filed);

    const QList<AppsRow> candidates = appsSortCandidates(rows, 60);
    ASSERT_EQ(candidates.size(), 60);
    EXPECT_EQ(candidates.first().key, "k74");
    // The 25 rows of 100 s close the list in their own order.
    EXPECT_EQ(candidates[50].key, "k0");
    EXPECT_EQ(candidates[51].key, "k3");

    const AppsFiltered out = applyAppsFilters(rows, AppsFilter {});
    ASSERT_EQ(out.visible.size(), 75);
    EXPECT_EQ(out.visible[0].key, "k0");
    EXPECT_EQ(out.visible[1].key, "k1");
}

TEST(AppsRows, ChipsShowEachCategoryWithTimeInRange)
{
    AppsRow editor;
    editor.key = "editor";
    editor.category = ItemCategory::make;
    editor.today = 3600;
    AppsRow brief;
    brief.key = "brief";
    brief.category = ItemCategory::scroll;
    brief.today = 30;
    AppsFilter filter;
    filter.category = ItemCategory::scroll;
    const QList<AppsChip> chips = appsChips({ editor, brief }, filter);
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0].name, "All");
    EXPECT_EQ(chips[0].seconds, 3630);
    EXPECT_FALSE(chips[0].selected);
    EXPECT_EQ(chips[0].tooltip, "Everything");
    EXPECT_EQ(chips[1].category, ItemCategory::make);
    EXPECT_EQ(chips[1].tooltip, "Coding, design, writing and docs");
    EXPECT_EQ(chips[2].name, "Entertainment");
    EXPECT_TRUE(chips[2].selected);
    EXPECT_EQ(formatDuration(chips[2].seconds), "<1m");

    const QList<AppsChip> none = appsChips({}, AppsFilter {});
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(formatDuration(none[0].seconds), "0m");
}

TEST(AppsRows, RangesAndSelection)
{
    EXPECT_EQ(appsRangeTitle(AppsRange::week), "This week");
    EXPECT_EQ(appsRangeColumnTitle(AppsRange::week), "Week");
    EXPECT_EQ(appsRangeFromTitle("All time"), AppsRange::all);
    EXPECT_FALSE(appsRangeFromTitle("all time"));
    EXPECT_EQ(toggledSelection(std::nullopt, "a"), "a");
    EXPECT_EQ(toggledSelection(QString("a"), "b"), "b");
    EXPECT_FALSE(toggledSelection(QString("a"), "a"));
}

} // namespace
