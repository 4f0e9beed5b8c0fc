#include "ui/screens/SettingsFigures.h"

#include "core/base/Formatters.h"
#include "platform/fake/FakeDesktop.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// Berlin: 29 March 2026 has 23 hours, 25 October 2026 has 25.
TEST(SettingsFigures, TheNextCardIsTheNextTimeTheClockShowsThePrintTime)
{
    const FixedTimeZone zone("Europe/Berlin");
    const struct {
        const char* name;
        double now;
        int minutes;
        double next;
        const char* text;
    } cases[] = {
        { "ordinary evening", localTime(2026, 3, 10, 17, 18, 30), 1080, localTime(2026, 3, 10, 18), "in 41m" },
        { "exactly at the time", localTime(2026, 3, 10, 18), 1080, localTime(2026, 3, 11, 18), "in 24h 00m" },
        { "midnight, 50 s away", localTime(2026, 3, 10, 23, 59, 10), 0, localTime(2026, 3, 11), "in 0m" },
        { "spring forward, morning", localTime(2026, 3, 29, 1), 1080, localTime(2026, 3, 29, 18), "in 16h 00m" },
        { "spring forward, 17:30", localTime(2026, 3, 29, 17, 30), 1080, localTime(2026, 3, 29, 18), "in 30m" },
        { "fall back, morning", localTime(2026, 10, 25, 1), 1080, localTime(2026, 10, 25, 18), "in 18h 00m" },
        { "fall back, 18:30", localTime(2026, 10, 25, 18, 30), 1080, localTime(2026, 10, 26, 18), "in 23h 30m" },
        { "the day before spring forward", localTime(2026, 3, 28, 19), 1080, localTime(2026, 3, 29, 18), "in 22h 00m" },
    };
    for (const auto& c : cases) {
        const double next = SettingsFigures::nextCardDate(c.now, c.minutes);
        EXPECT_EQ(next, c.next) << c.name;
        EXPECT_EQ(SettingsFigures::nextCardText(next, c.now), c.text) << c.name;
    }
}

TEST(SettingsFigures, CountdownTexts)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        { 42 * 60, "in 42m" },
        { 185 * 60, "in 3h 05m" },
        { 600 * 60, "in 10h 00m" },
        { 59, "in 0m" },
        { -120, "in 0m" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsFigures::nextCardText(1000 + c.seconds, 1000), c.text) << c.seconds;
}

TEST(SettingsFigures, PrintTimeReadsOnATwelveHourClockInEnglish)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        int minutes;
        const char* text;
    } cases[]
        = { { 1080, "6:00 PM" }, { 0, "12:00 AM" }, { 1439, "11:59 PM" }, { 450, "7:30 AM" }, { 720, "12:00 PM" } };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsFigures::printTimeText(c.minutes), c.text) << c.minutes;
    QLocale::setDefault(before);
}

TEST(SettingsFigures, HiddenItemsAreSortedCapitalsFirst)
{
    ItemTable items;
    items.insert("b", { "b", "b", ItemCategory::other, true });
    items.insert("B", { "B", "B", ItemCategory::other, true });
    items.insert("a", { "a", "a", ItemCategory::other, true });
    items.insert("shown", { "shown", "A shown one", ItemCategory::other, false });
    QStringList names;
    for (const ItemInfo& item : SettingsFigures::hiddenItems(items))
        names << item.name;
    EXPECT_EQ(names, (QStringList { "B", "a", "b" }));
}

TEST(SettingsFigures, TheFolderFigureCountsOnlyFilesDirectlyInside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeTextFile(dir.filePath("quorlane.sqlite"), QByteArray(4096, 'x')));
    ASSERT_TRUE(writeTextFile(dir.filePath("quorlane.sqlite-wal"), QByteArray(100, 'x')));
    ASSERT_TRUE(writeTextFile(dir.filePath(".hidden"), QByteArray(10, 'x')));
    ASSERT_TRUE(writeTextFile(dir.filePath("sub/inside"), QByteArray(5000, 'x')));
    ASSERT_TRUE(QFile::link(dir.filePath("quorlane.sqlite"), dir.filePath("link")));
    EXPECT_EQ(SettingsFigures::folderBytes(dir.path()), 4096 + 100 + 10);
    EXPECT_EQ(SettingsFigures::folderBytes(dir.filePath("missing")), 0);
    EXPECT_EQ(SettingsFigures::folderBytes(QString()), 0);
}

TEST(SettingsFigures, KeptSinceIsTheFirstDayOrToday)
{
    const FixedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(SettingsFigures::keptSinceText(std::nullopt), "today");
    EXPECT_EQ(SettingsFigures::keptSinceText(localTime(2026, 3, 6, 9)), formatShortDay(QDate(2026, 3, 6)));
}

TEST(SettingsFigures, PlanRows)
{
    const AIPlan max { AITool::claude, "Max 20x", 200.0 };
    const AIPlan plus { AITool::codex, "Plus", 20.0 };
    const AIPlan team { AITool::cursor, "Team", std::nullopt };
    EXPECT_EQ(SettingsFigures::planTitle(max), "Claude Code \u00b7 Max 20x");
    EXPECT_EQ(SettingsFigures::planCaption(max), "List price $200 a month. Change it if you pay less or more");
    EXPECT_EQ(SettingsFigures::planCaption(plus), "List price $20.00 a month. Change it if you pay less or more");
    EXPECT_EQ(SettingsFigures::planCaption(team), "Enter what you pay a month to compare");
    EXPECT_EQ(SettingsFigures::planPlaceholder(max), "200");
    EXPECT_EQ(SettingsFigures::planPlaceholder(plus), "20");
    EXPECT_EQ(SettingsFigures::planPlaceholder(team), "0");

    EXPECT_EQ(SettingsFigures::priceFieldText(12.3456789), "12.3457");
    EXPECT_EQ(SettingsFigures::priceFieldText(35), "35");
    for (const double none : { 0.0, -4.0, std::numeric_limits<double>::infinity(), std::nan("") })
        EXPECT_EQ(SettingsFigures::priceFieldText(none), "") << none;
}

TEST(SettingsFigures, BrowsersAreTheInstalledOnesWhoseTabsAreRead)
{
    FakeWorkspace workspace;
    EXPECT_TRUE(SettingsFigures::installedBrowsers(&workspace).isEmpty());
    EXPECT_TRUE(SettingsFigures::installedBrowsers(nullptr).isEmpty());
    workspace.setInstalledName("com.vivaldi.Vivaldi", "Vivaldi");
    workspace.setInstalledName("com.google.Chrome", "Google Chrome");
    workspace.setInstalledName("com.apple.Safari", "Safari"); // no tab of it is ever read here
    workspace.setInstalledName("org.gnome.Epiphany", "Web"); // not a candidate
    EXPECT_EQ(
        SettingsFigures::installedBrowsers(&workspace), (QStringList { "com.google.Chrome", "com.vivaldi.Vivaldi" }));
    EXPECT_EQ(SettingsFigures::browserCaption(true, 3), "Splitting 3 browsers into sites");
    EXPECT_EQ(SettingsFigures::browserCaption(true, 0), "Splitting 0 browsers into sites");
    EXPECT_EQ(SettingsFigures::browserCaption(false, 3), "Browsers count as one app");
}

TEST(SettingsFigures, HistoryTexts)
{
    EXPECT_EQ(SettingsFigures::historySubtitle(0), "About four weeks the system already kept.");
    EXPECT_EQ(SettingsFigures::importButtonTitle(0), "Import");
    EXPECT_EQ(SettingsFigures::historySubtitle(1), "1 session brought in.");
    EXPECT_EQ(SettingsFigures::importButtonTitle(1), "Import again");
}

} // namespace
