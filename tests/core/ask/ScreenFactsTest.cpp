#include "core/ask/ScreenFacts.h"

#include "AnswerFixture.h"
#include "core/daymodel/LogicalDay.h"
#include "core/daymodel/Period.h"

#include <QDate>
#include <QLocale>

namespace {

struct ScreenFactsTest : AnswerFixture {
    // The brief joins names the way the user's language does.
    QLocale saved;
    ScreenFactsTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    ~ScreenFactsTest() override { QLocale::setDefault(saved); }

    Period day(int dayEndsAt = 0, int date = 12) const
    {
        return { LogicalDay::startOfDate(QDate(2025, 5, date), dayEndsAt), 1 };
    }
    std::optional<QString> facts(const Period& period, const QString& label = "today", int dayEndsAt = 0)
    {
        return ScreenFacts::forPeriod(period, label, db, dayEndsAt, at(23, 0));
    }
    std::optional<QString> brief(const Period& period, const QString& label = "today", int dayEndsAt = 0)
    {
        return ScreenFacts::brief(period, label, db, dayEndsAt, at(23, 0));
    }
};

QStringList linesOf(const std::optional<QString>& text)
{
    return text ? text->split(QLatin1Char('\n')) : QStringList();
}

} // namespace

TEST_F(ScreenFactsTest, NothingUnderAMinute)
{
    EXPECT_FALSE(facts(day()));
    EXPECT_FALSE(brief(day()));
    use("org.kde.kate", "Kate", at(9, 0), at(9, 0, 59));
    EXPECT_FALSE(facts(day()));
    EXPECT_FALSE(brief(day()));
}

TEST_F(ScreenFactsTest, SixtySecondsGiveText)
{
    use("org.kde.kate", "Kate", at(9, 0), at(9, 1));
    ASSERT_TRUE(facts(day()));
    EXPECT_TRUE(facts(day())->startsWith("Total screen time today: 1m.\n"));
    ASSERT_TRUE(brief(day()));
    EXPECT_TRUE(brief(day())->startsWith("You were on screen for 1m today.\n"));
}

TEST_F(ScreenFactsTest, OneDay)
{
    use("org.kde.kate", "Kate", at(9, 0), at(10, 5));
    use("example.org", "example.org", at(10, 5), at(10, 35), ItemCategory::scroll, QString("example.org"));
    use("org.kde.kate", "Kate", at(10, 35), at(10, 36));
    // Hidden items still appear; a category of 59 s is left out.
    use("org.kde.konsole", "Konsole", at(11, 0), at(11, 0, 59), ItemCategory::other);
    db.setHidden(true, "org.kde.konsole");

    const QStringList lines = linesOf(facts(day(), "on Monday"));
    ASSERT_GE(lines.size(), 8) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "Total screen time on Monday: 1h 36m.");
    EXPECT_TRUE(lines[1].startsWith("Deep work: "));
    EXPECT_TRUE(lines[2].startsWith("App switches: "));
    EXPECT_EQ(lines[3], "Categories: Productivity 1h 06m, Entertainment 30m");
    EXPECT_EQ(lines[4], "Top: Kate 1h 06m (2 visits); example.org 30m (1 visit); Konsole <1m (1 visit)");
    EXPECT_EQ(lines[5], "Punched in 09:00, last activity 11:00.");
    EXPECT_EQ(lines[6], "Longest focused run 1h 05m.");
    EXPECT_EQ(lines[7], "Busiest hour 09:00 with 1h 00m.");
    EXPECT_EQ(lines.size(), 8);
    for (const QString& line : lines)
        EXPECT_FALSE(line.startsWith("Daily average") || line.startsWith("Busiest day"));

    const QStringList short_ = linesOf(brief(day(), "on Monday"));
    ASSERT_FALSE(short_.isEmpty());
    EXPECT_EQ(short_[0], "You were on screen for 1h 36m on Monday.");
    EXPECT_EQ(
        short_[1].toStdString(), std::string("Most of it went to Kate (1h 06m), example.org (30m) and Konsole (<1m)."));
    // The facts are English under every language the user may have set.
    {
        const QLocale saved;
        for (const QLocale& locale : { QLocale::c(), QLocale(QLocale::German, QLocale::Germany) }) {
            QLocale::setDefault(locale);
            EXPECT_EQ(linesOf(brief(day(), "on Monday")).value(1), short_[1]) << locale.name().toStdString();
        }
        QLocale::setDefault(saved);
    }
    EXPECT_EQ(short_[2], "Your longest focused stretch was 1h 05m.");
    EXPECT_EQ(short_[3], "Your busiest hour started at 09:00.");
    EXPECT_EQ(short_[4], "You punched in at 09:00.");
    EXPECT_TRUE(short_.contains("Entertainment took 30m."));
    EXPECT_TRUE(short_.last().startsWith("You switched apps ") && short_.last().endsWith(" times."));
}

// The categories the answers give follow what each key names, as the
// recorder wrote its row or, where the store has no row, as the key was
// recorded: a program's window spelt like a chat site's host is no chat site,
// a tab's host is a site. Over one day and over a week.
TEST_F(ScreenFactsTest, CategoriesFollowWhatEachKeyNames)
{
    const struct {
        const char* key;
        bool host;
        bool itemRow;
        int minutes;
    } recorded[] = {
        { "web.whatsapp.com", false, true, 60 },
        { "web.telegram.org", true, true, 30 },
        { "notepad.exe", false, false, 20 },
        { "github.com", true, false, 40 },
    };
    double t = at(9, 0);
    for (const auto& r : recorded) {
        const QString key = QString::fromLatin1(r.key);
        const std::optional<QString> host = r.host ? std::optional<QString>(key) : std::nullopt;
        ASSERT_TRUE(
            db.insertSession(r.host ? QStringLiteral("org.mozilla.firefox") : key, host, t, t + r.minutes * 60));
        if (r.itemRow) {
            ASSERT_TRUE(db.ensureItem(key, key, itemKind(host)));
        }
        t += r.minutes * 60;
    }
    const QString categories = "Categories: Productivity 40m, Social 30m, Other 1h 20m";
    EXPECT_EQ(linesOf(facts(day())).value(3), categories);
    const Period week { LogicalDay::startOfDate(QDate(2025, 5, 6), 0), 7 };
    EXPECT_EQ(linesOf(facts(week, "this week")).value(3), categories);
}

TEST_F(ScreenFactsTest, TiedHoursReportTheEarlierAndDayEndShiftsTheClock)
{
    // With the day ending at 04:00, bucket 6 is 10:00.
    use("org.kde.kate", "Kate", at(10, 0), at(10, 30));
    use("org.kde.kate", "Kate", at(12, 0), at(12, 30));
    const QStringList lines = linesOf(facts(day(4), "today", 4));
    EXPECT_TRUE(lines.contains("Busiest hour 10:00 with 30m.")) << lines.join('\n').toStdString();
    EXPECT_TRUE(linesOf(brief(day(4), "today", 4)).contains("Your busiest hour started at 10:00."));
}

TEST_F(ScreenFactsTest, ItemNamesComeFromTheItemTable)
{
    use("org.kde.kate", "Kate", at(9, 0), at(9, 30));
    db.ensureItem("org.kde.kate", "Ignored: the row exists", ItemKind::app);
    const QStringList lines = linesOf(facts(day()));
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[4], "Top: Kate 30m (1 visit)");
    EXPECT_EQ(lines[2], "App switches: 0.");
}

TEST_F(ScreenFactsTest, ACountOfOneTakesTheSingular)
{
    use("org.kde.kate", "Kate", at(9, 0), at(9, 30));
    use("org.kde.konsole", "Konsole", at(9, 30), at(9, 45));
    const QStringList lines = linesOf(facts(day()));
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[2], "App switches: 1.");
    EXPECT_EQ(lines[4], "Top: Kate 30m (1 visit); Konsole 15m (1 visit)");
    EXPECT_EQ(linesOf(brief(day(), "today")).last(), "You switched apps 1 time.");
}

TEST_F(ScreenFactsTest, TopListsEightAndBriefThree)
{
    for (int i = 0; i < 10; ++i) {
        const QString key = QString("app.number%1").arg(i);
        use(key, QString("App %1").arg(i), at(8 + i, 0), at(8 + i, 50 - i));
    }
    const QStringList lines = linesOf(facts(day()));
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[4].count("visit)"), 8);
    EXPECT_TRUE(lines[4].startsWith("Top: App 0 50m (1 visit); App 1 49m (1 visit)"));
    EXPECT_TRUE(lines[4].endsWith("App 7 43m (1 visit)"));
    const QStringList short_ = linesOf(brief(day()));
    EXPECT_EQ(short_[1].toStdString(), std::string("Most of it went to App 0 (50m), App 1 (49m) and App 2 (48m)."));
}

TEST_F(ScreenFactsTest, ARange)
{
    const Period range { LogicalDay::startOfDate(QDate(2025, 5, 10), 0), 3 };
    use("org.kde.kate", "Kate", at(9, 0, 0, 10), at(10, 0, 0, 10));
    use("org.kde.kate", "Kate", at(9, 0, 0, 12), at(10, 0, 0, 12));
    use("org.kde.kate", "Kate", at(9, 0, 0, 11), at(9, 30, 0, 11));
    const QStringList lines = linesOf(facts(range, "last 3 days"));
    ASSERT_GE(lines.size(), 7) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "Total screen time last 3 days: 2h 30m.");
    EXPECT_EQ(lines[5], "Daily average 50m over 3 active days.");
    // The tie between the 10th and the 12th goes to the earlier day.
    EXPECT_EQ(lines[6], "Busiest day Saturday 10 May with 1h 00m.");
    EXPECT_EQ(lines.size(), 7);
    EXPECT_TRUE(linesOf(brief(range, "these days")).contains("Your busiest day was Saturday 10 May with 1h 00m."));
}

TEST_F(ScreenFactsTest, ARangeWithoutActiveDays)
{
    const Period range { LogicalDay::startOfDate(QDate(2025, 5, 11), 0), 2 };
    use("org.kde.kate", "Kate", at(9, 0, 0, 11), at(9, 0, 30, 11));
    use("org.kde.kate", "Kate", at(9, 0, 0, 12), at(9, 0, 30, 12));
    const QStringList lines = linesOf(facts(range, "two days"));
    EXPECT_TRUE(lines.contains("Daily average 0m over 0 active days.")) << lines.join('\n').toStdString();
    bool busiestDay = false;
    for (const QString& line : lines)
        busiestDay |= line.startsWith("Busiest day ");
    EXPECT_TRUE(busiestDay);
    for (const QString& line : linesOf(brief(range, "two days")))
        EXPECT_FALSE(line.startsWith("Your busiest day"));
}

TEST_F(ScreenFactsTest, SliversLeaveTheCategoriesEmpty)
{
    use("org.kde.kate", "Kate", at(9, 0), at(9, 0, 59));
    use("com.slack.Slack", "Slack", at(9, 1), at(9, 1, 59), ItemCategory::talk);
    const QStringList lines = linesOf(facts(day()));
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[3].toStdString(), "Categories: ");
    EXPECT_EQ(lines[5].toStdString(), "Punched in 09:00, last activity 09:01.");
}
