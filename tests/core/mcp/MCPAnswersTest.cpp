#include "core/mcp/MCPAnswers.h"

#include "core/ask/AnswerFixture.h"
#include "core/daymodel/DaySummary.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/DayTotals.h"
#include "core/recording/OtherProgram.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"

#include <QDate>
#include <QFileInfo>

#include <functional>
#include <utility>
#include <vector>

namespace {

AISession aiSession(const QString& id, AITool tool, const QString& project, double at, double active, int64_t tokens,
    double cost = 0, const QString& model = "claude-opus-4-1")
{
    AISession s;
    s.id = id;
    s.tool = tool;
    s.project = project;
    AIBucket b;
    b.hour = static_cast<int64_t>(at / 3600);
    b.model = model;
    b.input = tokens;
    b.active = active;
    b.cost = cost;
    s.buckets = { b };
    s.start = at;
    s.end = at + active;
    s.active = active;
    s.spans = { { at, at + active } };
    return s;
}

struct MCPAnswersTest : AnswerFixture {
    FakeClock clock { at(18, 0) };
    MemorySettings settings;
    QList<AISession> sessions;
    QList<AIUsageReader::HistoryNote> notes;
    AIUsageReader::PlansAndLimits owned;
    MCPScreenAnswers answers { db, clock, settings, [this] { return AIUsageReader::HistoryScan(sessions, notes); },
        [this](double) { return owned; } };

    Period today() const { return { LogicalDay::startOfDate(QDate(2025, 5, 12), 0), 1 }; }
    Period lastDays(int days) const
    {
        return { LogicalDay::startOfDate(QDate(2025, 5, 12).addDays(1 - days), 0), days };
    }
};

} // namespace

TEST_F(MCPAnswersTest, ScreenTimeWithNothingRecorded)
{
    EXPECT_EQ(answers.screenTime(today(), "today"),
        "No screen time recorded for today. Reason: Quorlane has no sessions in that period.");
}

// In the first minute after a start the open session is in the store,
// still under a minute: there are sessions, and the reason says what hours
// says.
TEST_F(MCPAnswersTest, ScreenTimeInTheFirstMinuteOfASessionGivesTheHoursReason)
{
    const QString reason
        = "No screen time recorded for today. Reason: no hour in that period reached a minute on screen.";
    use("org.kde.kate", "Kate", at(17, 59, 40), at(17, 59, 40));
    EXPECT_EQ(answers.screenTime(today(), "today"), reason);
    EXPECT_EQ(answers.hours(today(), "today"), reason);
    ASSERT_TRUE(db.insertSession("org.kde.kate", std::nullopt, at(17, 59, 40), at(17, 59, 59)));
    EXPECT_EQ(answers.screenTime(today(), "today"), reason);
    // Other days keep theirs.
    EXPECT_EQ(answers.screenTime({ LogicalDay::startOfDate(QDate(2025, 5, 10), 0), 1 }, "then"),
        "No screen time recorded for then. Reason: Quorlane has no sessions in that period.");
}

TEST_F(MCPAnswersTest, ScreenTimeAppendsEveryLimit)
{
    use("org.kde.kate", "Kate", at(9, 0), at(9, 45));
    use("com.slack.Slack", "Slack", at(10, 0), at(10, 10), ItemCategory::talk);
    db.setBudget("org.kde.kate", 30);
    db.setBudget("com.slack.Slack", 30);
    const QString text = answers.screenTime(today(), "today");
    EXPECT_TRUE(text.startsWith("Total screen time today: 55m.\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\nDaily limits today: Slack daily limit: 10m of 30m today, 20m left. "
                              "Kate daily limit reached: 45m of 30m today."))
        << text.toStdString();
}

// The facts of a period are kept between questions only while the store is
// as it was: a write of this connection, another program's commit and a
// recategorised item all show in the next answer.
TEST_F(MCPAnswersTest, ScreenTimeAnswersAnewOnceTheStoreChanged)
{
    use("org.kde.kate", "Kate", at(9, 0), at(9, 45));
    EXPECT_TRUE(answers.screenTime(today(), "today").startsWith("Total screen time today: 45m.\n"));
    EXPECT_TRUE(answers.screenTime(lastDays(7), "this week").startsWith("Total screen time this week: 45m.\n"));

    use("org.kde.kate", "Kate", at(10, 0), at(10, 15));
    EXPECT_TRUE(answers.screenTime(today(), "today").startsWith("Total screen time today: 1h 00m.\n"));

    {
        Database other { Database::path() };
        ASSERT_TRUE(other.insertSession("org.kde.kate", std::nullopt, at(11, 0), at(11, 30)));
    }
    EXPECT_TRUE(answers.screenTime(lastDays(7), "this week").startsWith("Total screen time this week: 1h 30m.\n"));

    EXPECT_TRUE(answers.screenTime(today(), "today").contains("\nCategories: Productivity 1h 30m\n"));
    {
        Database other { Database::path() };
        ASSERT_TRUE(other.setCategory(ItemCategory::talk, "org.kde.kate"));
    }
    EXPECT_TRUE(answers.screenTime(today(), "today").contains("\nCategories: Social 1h 30m\n"));
}

// The agents' answers file each key as what it names, also from facts kept
// while another program records: a tab's host with no item row yet is a
// site, a program's window spelt like a chat site's host no chat site.
TEST_F(MCPAnswersTest, ScreenTimeFilesEachKeyAsWhatItNames)
{
    use("org.kde.kate", "Kate", at(9, 0), at(9, 30));
    EXPECT_TRUE(answers.screenTime(lastDays(7), "this week").contains("\nCategories: Productivity 30m\n"));
    {
        Database other { Database::path() };
        ASSERT_TRUE(
            other.insertSession("org.mozilla.firefox", QStringLiteral("web.telegram.org"), at(10, 0), at(10, 20)));
        ASSERT_TRUE(other.insertSession("web.whatsapp.com", std::nullopt, at(10, 20), at(10, 30)));
    }
    const QString categories = "\nCategories: Productivity 30m, Social 20m, Other 10m\n";
    EXPECT_TRUE(answers.screenTime(lastDays(7), "this week").contains(categories));
    EXPECT_TRUE(answers.screenTime(today(), "today").contains(categories));
}

// Kept facts follow another program's edits wherever they fall: the answer
// after each is the one a fresh server gives.
TEST_F(MCPAnswersTest, ScreenTimeFollowsEditsOfAnyDay)
{
    for (int day = 1; day <= 12; ++day) {
        use("org.kde.kate", "Kate", at(9, 0, 0, day), at(9, 40, 0, day));
        use("com.slack.Slack", "Slack", at(9, 40, 0, day), at(9, 45, 0, day), ItemCategory::talk);
        use("org.kde.kate", "Kate", at(9, 45, 0, day), at(11, 0, 0, day));
    }
    const qint64 latest = *db.insertSession("org.kde.kate", std::nullopt, at(17, 0), at(17, 1));
    EXPECT_TRUE(answers.screenTime(lastDays(30), "30 days").startsWith("Total screen time 30 days: 24h 01m.\n"));

    const char* const edits[] = {
        "UPDATE session SET end = end + 600 WHERE id = (SELECT MAX(id) FROM session)", // the recorder's flush
        "DELETE FROM session WHERE bundle_id = 'com.slack.Slack' AND start > strftime('%s', '2025-05-10')",
        "UPDATE session SET end = start + 60 WHERE start = (SELECT MIN(start) FROM session)", // the 1st of May
        "INSERT INTO session (bundle_id, start, end) VALUES ('com.slack.Slack', 1746000000, 1746003600)",
    };
    for (const char* edit : edits) {
        SCOPED_TRACE(edit);
        {
            Database other { Database::path() };
            ASSERT_EQ(other.exec(edit), 0);
        }
        MCPScreenAnswers fresh { db, clock, settings, [] { return AIUsageReader::HistoryScan(); },
            [](double) { return AIUsageReader::PlansAndLimits {}; } };
        EXPECT_EQ(answers.screenTime(lastDays(30), "30 days"), fresh.screenTime(lastDays(30), "30 days"));
    }
    EXPECT_TRUE(db.setEnd(latest, at(17, 30)));
    EXPECT_TRUE(answers.screenTime(lastDays(30), "30 days").contains("\nTop: Kate "));
}

// So do they when another program replaces rows, upserts them, rebuilds the
// table or writes with the change log's triggers dropped: a long-running
// server answers as a fresh one does.
TEST_F(MCPAnswersTest, ScreenTimeFollowsEveryWayAnotherProgramWrites)
{
    for (int day = 1; day <= 12; ++day) {
        use("org.kde.kate", "Kate", at(9, 0, 0, day), at(11, 0, 0, day));
        use("com.slack.Slack", "Slack", at(11, 0, 0, day), at(11, 20, 0, day), ItemCategory::talk);
    }
    const Period month = lastDays(30);
    const auto same = [&](const char* what) {
        SCOPED_TRACE(what);
        MCPScreenAnswers fresh { db, clock, settings, [] { return AIUsageReader::HistoryScan(); },
            [](double) { return AIUsageReader::PlansAndLimits {}; } };
        EXPECT_EQ(answers.screenTime(month, "30 days"), fresh.screenTime(month, "30 days"));
        for (int day = 1; day <= 12; ++day) {
            const Period one { LogicalDay::startOfDate(QDate(2025, 5, day), 0), 1 };
            EXPECT_EQ(answers.screenTime(one, "that day"), fresh.screenTime(one, "that day")) << day;
        }
    };
    same("before");
    const QByteArray kateOf3 = "(SELECT id FROM session WHERE bundle_id = 'org.kde.kate' AND start = "
        + QByteArray::number(at(9, 0, 0, 3), 'f', 0) + ")";
    const QByteArray slackOf5 = "(SELECT id FROM session WHERE bundle_id = 'com.slack.Slack' AND start = "
        + QByteArray::number(at(11, 0, 0, 5), 'f', 0) + ")";
    const QByteArray moved = QByteArray::number(at(20, 0, 0, 8), 'f', 0);
    const struct {
        const char* what;
        QByteArray sql;
    } edits[] = {
        { "a row replaced, moved to another day with a second",
            "INSERT OR REPLACE INTO session (id, bundle_id, start, end) VALUES (" + kateOf3 + ", 'org.kde.kate', "
                + moved + ", " + moved + " + 1)" },
        { "an upsert",
            "INSERT INTO session (id, bundle_id, start, end) VALUES (" + slackOf5 + ", 'com.slack.Slack', " + moved
                + ", " + moved + " + 1) ON CONFLICT(id) DO UPDATE SET start = excluded.start, end = excluded.end" },
        { "a rebuilt table",
            "CREATE TABLE rebuilt AS SELECT * FROM session; DROP TABLE session; ALTER TABLE rebuilt RENAME TO "
            "session; UPDATE session SET end = start + 60 WHERE start < "
                + QByteArray::number(at(0, 0, 0, 2), 'f', 0) },
        { "the triggers dropped",
            "DROP TRIGGER IF EXISTS session_updated; DELETE FROM session WHERE start > "
                + QByteArray::number(at(0, 0, 0, 11), 'f', 0) },
    };
    for (const auto& edit : edits) {
        {
            OtherProgram other(Database::path());
            ASSERT_EQ(other.exec(edit.sql.constData()), SQLITE_OK) << edit.what << ": " << sqlite3_errmsg(other.db);
        }
        same(edit.what);
    }
}

// Rows another program wrote that end before they start count nothing on
// any path: each path over a store with them answers as over the same store
// without them, before the days are kept and after. Among them one inside a
// day, one that runs back over a day's start, one that runs back over many
// days and one today.
TEST_F(MCPAnswersTest, ARowThatEndsBeforeItStartsCountsOnNoPath)
{
    Database clean { home.path() + "/clean.sqlite" };
    const auto both = [&](const QString& key, const QString& name, double from, double to) {
        use(key, name, from, to);
        ASSERT_TRUE(clean.insertSession(key, std::nullopt, from, to));
        clean.ensureItem(key, name, ItemKind::app);
        clean.setCategory(ItemCategory::make, key);
    };
    for (int day = 5; day <= 12; ++day) {
        both("org.kde.kate", "Kate", at(9, 0, 0, day), at(11, 13, 0, day));
        both("com.slack.Slack", "Slack", at(22, 30, 0, day - 1), at(0, 40, 0, day));
    }
    const struct {
        const char* what;
        double start;
        double end;
    } backwards[] = {
        { "inside a day", at(15, 0, 0, 6), at(14, 0, 0, 6) },
        { "back over a day's start", at(1, 0, 0, 8), at(23, 0, 0, 7) },
        { "back over many days", at(10, 0, 0, 10), at(10, 0, 0, 2) },
        { "today", at(12, 0), at(11, 0) },
    };
    {
        OtherProgram other(Database::path());
        for (const auto& row : backwards) {
            const QByteArray sql = "INSERT INTO session (bundle_id, start, end) VALUES ('org.kde.kate', "
                + QByteArray::number(row.start, 'f', 0) + ", " + QByteArray::number(row.end, 'f', 0) + ")";
            ASSERT_EQ(other.exec(sql.constData()), SQLITE_OK) << row.what;
        }
    }

    const auto totalsText = [](const QHash<QString, TotalAndCount>& totals) {
        QStringList lines;
        for (auto it = totals.cbegin(); it != totals.cend(); ++it)
            lines << QString("%1 %2 s over %3").arg(it.key()).arg(it->seconds, 0, 'f', 3).arg(it->count);
        lines.sort();
        return lines.join("; ");
    };
    const auto summaryText = [](const Database& store, int day) {
        const double start = LogicalDay::startOfDate(QDate(2025, 5, day), 0);
        const DaySummary summary = DaySummary::build(QString::number(day), start,
            store.sessions(start, LogicalDay::startOfDate(QDate(2025, 5, day + 1), 0)), store.items(), 1, 0, at(18, 0),
            {}, {});
        QStringList lines;
        for (const Line& line : summary.lines)
            lines << QString("%1 %2 s over %3").arg(line.key).arg(line.seconds, 0, 'f', 3).arg(line.qty);
        return QString("%1 s: ").arg(summary.total, 0, 'f', 3) + lines.join("; ");
    };
    const auto windowOf = [](int fromDay, int toDay) {
        return std::make_pair(
            LogicalDay::startOfDate(QDate(2025, 5, fromDay), 0), LogicalDay::startOfDate(QDate(2025, 5, toDay), 0));
    };
    const struct {
        const char* path;
        std::function<QString(Database&)> answer;
    } paths[] = {
        { "a day's summary",
            [&](Database& store) {
                QStringList days;
                for (int day = 1; day <= 12; ++day)
                    days << summaryText(store, day);
                return days.join("\n");
            } },
        { "screen_time",
            [&](Database& store) {
                MCPScreenAnswers fresh { store, clock, settings, [] { return AIUsageReader::HistoryScan(); },
                    [](double) { return AIUsageReader::PlansAndLimits {}; } };
                QStringList texts;
                for (int day = 1; day <= 12; ++day)
                    texts << fresh.screenTime({ LogicalDay::startOfDate(QDate(2025, 5, day), 0), 1 }, "that day");
                texts << fresh.screenTime(lastDays(7), "7 days") << fresh.screenTime(lastDays(30), "30 days");
                return texts.join("\n");
            } },
        { "app_time",
            [&](Database& store) {
                MCPScreenAnswers fresh { store, clock, settings, [] { return AIUsageReader::HistoryScan(); },
                    [](double) { return AIUsageReader::PlansAndLimits {}; } };
                QStringList texts;
                for (int day = 1; day <= 12; ++day)
                    texts << fresh.appTime("Kate", { LogicalDay::startOfDate(QDate(2025, 5, day), 0), 1 }, "that day");
                texts << fresh.appTime("Kate", lastDays(30), "30 days");
                return texts.join("\n");
            } },
        { "windowed totals and counts (Apps & Sites)",
            [&](Database& store) {
                QStringList texts;
                for (const auto& [from, to] :
                    { std::make_pair(0.0, at(18, 0)), windowOf(1, 13), windowOf(7, 9), windowOf(8, 9) }) {
                    texts << totalsText(store.totalsWithCounts(from, to));
                    QStringList totals;
                    const QHash<QString, double> plain = store.totals(from, to);
                    for (auto it = plain.cbegin(); it != plain.cend(); ++it)
                        totals << QString("%1 %2").arg(it.key()).arg(it.value(), 0, 'f', 3);
                    totals.sort();
                    texts << totals.join("; ");
                }
                return texts.join("\n");
            } },
        { "the session reads",
            [&](Database& store) {
                QStringList texts;
                const auto [from, to] = windowOf(1, 13);
                store.forEachSession(from, to, [&](const SessionRow& row) {
                    texts << QString("%1 %2 %3").arg(*row.key).arg(row.start, 0, 'f', 0).arg(row.end, 0, 'f', 0);
                });
                for (const Session& s : store.keySessions("org.kde.kate", from, to))
                    texts << QString("%1 %2").arg(s.start, 0, 'f', 0).arg(s.end, 0, 'f', 0);
                return texts.join("\n");
            } },
    };
    for (const bool kept : { false, true }) {
        SCOPED_TRACE(kept ? "days kept" : "no day kept");
        if (kept) {
            ASSERT_TRUE(DayTotals::keep(db, 0, at(18, 0)));
            ASSERT_TRUE(DayTotals::keep(clean, 0, at(18, 0)));
            ASSERT_TRUE(db.keptDaysWithin(0, at(18, 0)));
        }
        for (const auto& path : paths) {
            SCOPED_TRACE(path.path);
            const QString answer = path.answer(db);
            EXPECT_EQ(answer, path.answer(clean));
            EXPECT_FALSE(answer.isEmpty());
        }
    }
}

TEST_F(MCPAnswersTest, ScreenTimeWithoutBudgetsHasNoLimits)
{
    use("org.kde.kate", "Kate", at(9, 0), at(9, 45));
    EXPECT_FALSE(answers.screenTime(today(), "today").contains("Daily limits today: "));
    EXPECT_EQ(answers.limitSummary(), "");
}

TEST_F(MCPAnswersTest, LimitsCountOnlyTodayAndFallBackToTheKey)
{
    use("org.kde.kate", "Kate", at(9, 0, 0, 11), at(11, 0, 0, 11)); // yesterday
    use("org.kde.kate", "Kate", at(9, 0), at(9, 10));
    db.setBudget("org.kde.kate", 10);
    db.setBudget("never.seen", 5);
    EXPECT_EQ(answers.limitSummary(),
        "Daily limits today: never.seen daily limit: 0m of 5m today, 5m left. "
        "Kate daily limit reached: 10m of 10m today.");
}

TEST_F(MCPAnswersTest, AppTime)
{
    use("com.visualstudio.code", "Visual Studio Code", at(9, 55), at(10, 40));
    use("com.visualstudio.code", "Visual Studio Code", at(14, 0), at(14, 20));
    use("com.slack.Slack", "Slack", at(11, 0), at(11, 0, 30), ItemCategory::talk);
    use("chat.example.org", "Example Chat", at(12, 0), at(12, 1), ItemCategory::talk, QString("chat.example.org"));
    db.setHidden(true, "chat.example.org");
    db.setBudget("com.slack.Slack", 30);

    const struct {
        QString query;
        QString expected;
    } cases[] = {
        { "Visual Studio Code",
            "Visual Studio Code on screen today: 1h 05m over 2 visits. Most used around 09:00 45m, 14:00 20m." },
        { "vis", "Visual Studio Code on screen today: 1h 05m over 2 visits. Most used around 09:00 45m, 14:00 20m." },
        { "Slack",
            "Slack wasn't used today. Reason: no session in that period reached a minute.\n"
            "Slack daily limit: <1m of 30m today, 29m left." },
        // By key, and a hidden item.
        { "chat.example", "Example Chat on screen today: 1m over 1 visit. Most used around 12:00 1m." },
        { "Nothing Like It",
            "No app or website matching Nothing Like It has been recorded. "
            "Reason: Quorlane has never seen that name." },
        { "   ", "Name the app or website." },
        // A huge name is quoted back only in part.
        { QString(5000, 'q'),
            "No app or website matching " + QString(80, 'q') + QChar(0x2026)
                + " has been recorded. Reason: Quorlane has never seen that name." },
        { "", "Name the app or website." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(answers.appTime(c.query, today(), "today"), c.expected) << c.query.toStdString();
}

TEST_F(MCPAnswersTest, AppTimeSumsEveryMatchButNamesThree)
{
    for (int i = 0; i < 4; ++i)
        use(QString("org.kde.tool%1").arg(i), QString("Tool %1").arg(i), at(9 + i, 0), at(9 + i, 10));
    const QString text = answers.appTime("tool", today(), "today");
    EXPECT_TRUE(text.contains(" on screen today: 40m over 4 visits. Most used around ")) << text.toStdString();
    EXPECT_EQ(text.left(text.indexOf(" on screen")).count(", "), 2);
}

TEST_F(MCPAnswersTest, AppTimeNamingAnAITool)
{
    sessions = { aiSession("claude-1", AITool::claude, "quorlane", at(10, 0), 1800, 1200000) };
    // No app matches: only the tool's line.
    EXPECT_EQ(answers.appTime("claude", today(), "today"),
        "Claude Code as an AI coding tool today: 30m over 1 session, 1.2M tokens.");
    EXPECT_EQ(answers.appTime("gemini cli", today(), "today"), "Gemini CLI as an AI coding tool: not used today.");
    // "code" means Claude Code; an app used gets both.
    use("com.visualstudio.code", "Visual Studio Code", at(9, 0), at(9, 30));
    EXPECT_EQ(answers.appTime("code", today(), "today"),
        "Visual Studio Code on screen today: 30m over 1 visit. Most used around 09:00 30m.\n"
        "Claude Code as an AI coding tool today: 30m over 1 session, 1.2M tokens.");
    // Two letters name no tool.
    EXPECT_EQ(answers.appTime("co", today(), "today"),
        "Visual Studio Code on screen today: 30m over 1 visit. Most used around 09:00 30m.");
}

TEST_F(MCPAnswersTest, Hours)
{
    EXPECT_EQ(answers.hours(today(), "today"),
        "No screen time recorded for today. Reason: no hour in that period reached a minute on screen.");
    settings.setValue("dayEndsAt", 4);
    use("org.kde.kate", "Kate", at(4, 0), at(4, 1), ItemCategory::talk);
    use("org.kde.kate2", "Kate 2", at(5, 0), at(5, 0, 59));
    use("org.kde.kate3", "Kate 3", at(10, 0), at(10, 40));
    use("org.kde.kate4", "Kate 4", at(10, 40), at(10, 45), ItemCategory::talk);
    const Period day { LogicalDay::startOfDate(QDate(2025, 5, 12), 4), 1 };
    EXPECT_EQ(answers.hours(day, "today"),
        "By hour:\n"
        "04:00: 1m on screen, of which 0m focused work\n"
        "10:00: 45m on screen, of which 40m focused work");
    const Period week { LogicalDay::startOfDate(QDate(2025, 5, 6), 4), 7 };
    use("org.kde.kate3", "Kate 3", at(10, 0, 0, 8), at(10, 20, 0, 8));
    EXPECT_EQ(answers.hours(week, "last 7 days"),
        "Average per active day, by hour:\n"
        "10:00: 32m on screen, of which 30m focused work");
}

// The days the clocks change: each bucket reads as the wall clock read when
// it began, so no answer shows 02:00 on the 23-hour day, and the 25-hour day
// shows its repeated hour twice, as the window's hour chart does.
TEST_F(MCPAnswersTest, HoursOnDaylightSavingDaysReadTheClock)
{
    const struct {
        QDate day;
        std::vector<std::pair<int, int>> uses; // elapsed hours after the day start, minutes
        QString expected;
    } cases[] = {
        // 23 hours: bucket 2 begins at 03:00 CEST, bucket 9 at 10:00.
        { QDate(2026, 3, 29), { { 1, 30 }, { 2, 20 }, { 9, 45 } },
            "By hour:\n"
            "01:00: 30m on screen, of which 30m focused work\n"
            "03:00: 20m on screen, of which 20m focused work\n"
            "10:00: 45m on screen, of which 45m focused work" },
        // 25 hours: buckets 2 and 3 both begin at 02:00 (CEST, then CET).
        { QDate(2026, 10, 25), { { 2, 10 }, { 3, 20 }, { 11, 45 } },
            "By hour:\n"
            "02:00: 10m on screen, of which 10m focused work\n"
            "02:00: 20m on screen, of which 20m focused work\n"
            "10:00: 45m on screen, of which 45m focused work" },
    };
    for (const auto& c : cases) {
        const double start = LogicalDay::startOfDate(c.day, 0);
        for (const auto& [hour, minutes] : c.uses)
            use("org.kde.kate", "Kate", start + hour * 3600, start + hour * 3600 + minutes * 60);
        EXPECT_EQ(answers.hours({ start, 1 }, "that day"), c.expected) << c.day.toString().toStdString();
    }
}

TEST_F(MCPAnswersTest, AIUsageWithNothingRecorded)
{
    EXPECT_EQ(answers.aiUsage(today(), "today", std::nullopt),
        "No AI coding recorded for today. Reason: Quorlane has not seen Claude Code, Codex, Cursor, opencode or "
        "Gemini CLI used in that period.\n"
        "No agent time by hour. Reason: no agent was working in that period, or Quorlane has not read that "
        "history yet.");
}

TEST_F(MCPAnswersTest, AIUsage)
{
    sessions = { aiSession("claude-1", AITool::claude, "quorlane", at(10, 0), 1800, 1200000, 100),
        aiSession("codex-1", AITool::codex, "website", at(13, 0), 3600, 500, 0.005, "gpt-5") };
    owned.plans = { AIPlan { AITool::claude, "Max", 100.0 } };
    owned.limits = { AILimit { "a", AITool::claude, "Session", 79.9, at(20, 10), std::nullopt },
        AILimit { "b", AITool::codex, "Weekly", 45, std::nullopt, std::nullopt } };
    const QStringList lines = answers.aiUsage(today(), "today", std::nullopt).split('\n');
    ASSERT_EQ(lines.size(), 10) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0],
        "AI coding today: 1.2M tokens, 1h 30m with AI over 2 sessions, worth $100 at API prices. "
        "Streak 1 day.");
    EXPECT_TRUE(lines[1].startsWith("That is ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(" times what the Max plan costs for the period ($"));
    // Codex has less tokens but more time.
    EXPECT_EQ(lines[2],
        "By tool: Codex 1h 00m and 500 tokens over 1 session; "
        "Claude Code 30m and 1.2M tokens over 1 session");
    EXPECT_EQ(lines[3], "Not used in this period: Cursor, opencode, Gemini CLI.");
    EXPECT_EQ(lines[4], "Projects by time: website 1h 00m, quorlane 30m");
    EXPECT_EQ(lines[5], "Models: Opus 4.1 1.2M, GPT-5 500");
    EXPECT_EQ(lines[6], "Claude Code Session: 79% used, resets in 2h 10m");
    EXPECT_EQ(lines[7], "Codex Weekly: 45% used");
    EXPECT_TRUE(lines[8].startsWith("Busiest agent hour: 13:00 with 1h 00m."));
    EXPECT_EQ(lines[9], "Quorlane keeps time, tokens and projects, not the text of chats.");
}

// What could not be read is said beside the figures from what could, with
// the places, whether or not anything was recorded.
TEST_F(MCPAnswersTest, AIUsageSaysWhatHistoryCouldNotBeRead)
{
    using Kind = AIUsageReader::HistoryNote::Kind;
    const QString projects = home.path() + "/.claude/projects/";
    notes = { { AITool::claude, Kind::unreadable, projects + "-secret" },
        { AITool::claude, Kind::unreadable, projects + "-p/b.jsonl" },
        { AITool::claude, Kind::longLine, projects + "-p/huge.jsonl" },
        { AITool::codex, Kind::unreadable, "/elsewhere/sessions" } };
    const QString claude = "Claude Code figures count only what could be read. Reason: some of its history could "
                           "not be read (no permission): ~/.claude/projects/-secret, ~/.claude/projects/-p/b.jsonl; a "
                           "line longer than 8 MB was passed over in ~/.claude/projects/-p/huge.jsonl.";
    const QString codex = "Codex figures count only what could be read. Reason: some of its history could not be "
                          "read (no permission): /elsewhere/sessions.";
    QStringList lines = answers.aiUsage(today(), "today", std::nullopt).split('\n');
    ASSERT_EQ(lines.size(), 4);
    // Not seeing a tool used is no reason while part of its history went unread.
    EXPECT_EQ(lines[0], "No AI coding recorded for today in the history Quorlane could read.");
    EXPECT_EQ(lines[1], claude);
    EXPECT_EQ(lines[2], codex);

    sessions = { aiSession("claude-1", AITool::claude, "quorlane", at(10, 0), 1800, 300) };
    lines = answers.aiUsage(today(), "today", std::nullopt).split('\n');
    EXPECT_TRUE(lines[0].startsWith("AI coding today: 300 tokens, 30m with AI over 1 session,"));
    EXPECT_TRUE(lines.contains(claude)) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(codex));

    // Many places: three named, the rest counted.
    notes.clear();
    for (int i = 0; i < 5; ++i)
        notes.append({ AITool::gemini, Kind::unreadable, "/g/" + QString::number(i) });
    EXPECT_TRUE(
        answers.aiUsage(today(), "today", std::nullopt).contains("(no permission): /g/0, /g/1, /g/2 and 2 more."));

    // A database another program kept locked, or a damaged one.
    const QString state = home.path() + "/.config/Cursor/User/globalStorage/state.vscdb";
    sessions.clear();
    notes = { { AITool::cursor, Kind::locked, state } };
    lines = answers.aiUsage(today(), "today", std::nullopt).split('\n');
    EXPECT_EQ(lines[0], "No AI coding recorded for today in the history Quorlane could read.");
    EXPECT_EQ(lines[1],
        "Cursor figures count only what could be read. Reason: its database could not be read (locked by another "
        "program): ~/.config/Cursor/User/globalStorage/state.vscdb.");
    notes = { { AITool::cursor, Kind::damaged, state } };
    EXPECT_TRUE(answers.aiUsage(today(), "today", std::nullopt)
                    .contains("Cursor figures count only what could be read. Reason: its database could not be read "
                              "(damaged): ~/.config/Cursor/User/globalStorage/state.vscdb."));
}

TEST_F(MCPAnswersTest, AIUsageCostsAndPlans)
{
    const struct {
        double cost;
        QString worth;
    } cases[] = { { 100, "worth $100 at" }, { 99.999, "worth $100.00 at" }, { 99.5, "worth $99.50 at" },
        { 0, "worth $0.00 at" } };
    for (const auto& c : cases) {
        sessions = { aiSession("claude-1", AITool::claude, "quorlane", at(10, 0), 600, 10, c.cost) };
        EXPECT_TRUE(answers.aiUsage(today(), "today", std::nullopt).contains(c.worth)) << c.cost;
    }
    // A plan without a price gives no plan value.
    owned.plans = { AIPlan { AITool::claude, "Pro", std::nullopt } };
    EXPECT_FALSE(answers.aiUsage(today(), "today", std::nullopt).contains("That is "));
}

TEST_F(MCPAnswersTest, AIUsageTokensWithoutSessionsStillAnswer)
{
    AISession s = aiSession("claude-1", AITool::claude, "quorlane", at(10, 0), 0, 2000);
    sessions = { s };
    EXPECT_TRUE(answers.aiUsage(today(), "today", std::nullopt).startsWith("AI coding today: 2.0K tokens, 0m with AI"));
}

TEST_F(MCPAnswersTest, AIUsageProjects)
{
    for (int i = 0; i < 9; ++i)
        sessions << aiSession(QString("claude-%1").arg(i), AITool::claude, QString("Project %1").arg(i), at(9, 0),
            600 - i * 60, i == 0 ? 0 : 1000);
    const auto projectLine = [this](const std::optional<QString>& project) {
        for (const QString& line : answers.aiUsage(today(), "today", project).split('\n')) {
            if (line.startsWith("Project") || line.startsWith("No project"))
                return line;
        }
        return QString();
    };
    const QString byTime = "Projects by time: Project 0 10m, Project 1 9m, Project 2 8m, Project 3 7m, Project 4 6m. "
                           "4 more not listed; ask again with the project name.";
    EXPECT_EQ(projectLine(std::nullopt), byTime);
    EXPECT_EQ(projectLine(QString(" \n ")), byTime);
    const QString matching = projectLine(QString(" project "));
    EXPECT_TRUE(matching.startsWith("Projects matching project: Project 0 10m; Project 1 9m, 1.0K tokens; "))
        << matching.toStdString();
    EXPECT_EQ(matching.count("; ") + 1, 8);
    EXPECT_EQ(projectLine(QString("PROJECT 3")), "Projects matching PROJECT 3: Project 3 7m, 1.0K tokens");
    EXPECT_EQ(
        projectLine(QString("zzz")), "No project matching zzz. Reason: no AI session in this period used that name.");
    EXPECT_EQ(projectLine(QString(5000, 'z')),
        "No project matching " + QString(80, 'z') + QChar(0x2026)
            + ". Reason: no AI session in this period used that name.");
}

TEST_F(MCPAnswersTest, AgentHours)
{
    AISession one = aiSession("claude-1", AITool::claude, "q", at(9, 50), 0, 0);
    one.spans = { { at(9, 50), at(11, 10) } };
    EXPECT_EQ(answers.agentHours({ one }, today()),
        "Busiest agent hour: 10:00 with 1h 00m. Busiest agent day: Mon 12 May with 1h 20m. "
        "Peak hour by tool: Claude Code 10:00 (1h 00m). "
        "By hour, overlapping agents counted separately: 10:00 1h 00m, 09:00 10m, 11:00 10m.");

    AISession a = aiSession("claude-2", AITool::claude, "q", at(10, 0), 1800, 0);
    AISession b = aiSession("codex-2", AITool::codex, "q", at(10, 0), 1800, 0);
    EXPECT_EQ(answers.agentHours({ a, b }, today()),
        "Busiest agent hour: 10:00 with 1h 00m. Busiest agent day: Mon 12 May with 1h 00m. "
        "Peak hour by tool: Claude Code 10:00 (30m), Codex 10:00 (30m). "
        "By hour, overlapping agents counted separately: 10:00 1h 00m.");

    // 59 s is no hour; spans outside the period count nothing.
    AISession sliver = aiSession("claude-3", AITool::claude, "q", at(10, 0), 59, 0);
    AISession outside = aiSession("claude-4", AITool::claude, "q", at(10, 0, 0, 11), 3600, 0);
    EXPECT_EQ(answers.agentHours({ sliver, outside }, today()),
        "No agent time by hour. Reason: no agent was working in that period, or Quorlane has not read that "
        "history yet.");
}

TEST_F(MCPAnswersTest, AgentHoursListEightHours)
{
    QList<AISession> many;
    for (int i = 0; i < 10; ++i) {
        AISession s = aiSession(QString("claude-%1").arg(i), AITool::claude, "q", at(8 + i, 0), 3000 - i * 60, 0);
        many << s;
    }
    const QString text = answers.agentHours(many, today());
    const QString list = text.mid(text.indexOf("By hour, overlapping agents counted separately: "));
    EXPECT_EQ(list.count(":00 "), 8) << text.toStdString();
    EXPECT_TRUE(list.endsWith("15:00 43m."));
}

TEST_F(MCPAnswersTest, AgentHoursFollowTheLocalClock)
{
    // The night the clocks go back: 02:00 comes twice.
    const double start = localTime(2025, 10, 26, 1, 30);
    AISession night = aiSession("claude-1", AITool::claude, "q", start, 0, 0);
    night.spans = { { start, start + 3 * 3600 } };
    const Period sunday { LogicalDay::startOfDate(QDate(2025, 10, 26), 0), 1 };
    EXPECT_EQ(answers.agentHours({ night }, sunday).toStdString(),
        "Busiest agent hour: 02:00 with 2h 00m. Busiest agent day: Sun 26 Oct with 3h 00m. "
        "Peak hour by tool: Claude Code 02:00 (2h 00m). "
        "By hour, overlapping agents counted separately: 02:00 2h 00m, 01:00 30m, 03:00 30m.");

    // A zone half an hour off the hours of UTC.
    FixedTimeZone india("Asia/Kolkata");
    const double from = localTime(2025, 5, 12, 9, 50);
    AISession one = aiSession("claude-2", AITool::claude, "q", from, 0, 0);
    one.spans = { { from, from + 80 * 60 }, { from + 24 * 3600, from + 24 * 3600 + 5 * 60 } };
    EXPECT_EQ(answers.agentHours({ one }, { LogicalDay::startOfDate(QDate(2025, 5, 12), 0), 2 }).toStdString(),
        "Busiest agent hour: 10:00 with 1h 00m. Busiest agent day: Mon 12 May with 1h 20m. "
        "Peak hour by tool: Claude Code 10:00 (1h 00m). "
        "By hour, overlapping agents counted separately: 10:00 1h 00m, 09:00 15m, 11:00 10m.");
}

// A server that started before the app did answers from nothing without
// making a file, and from the store once the app has made it.
TEST(MCPAnswersBeforeTheStore, TheStoreIsReadOnceTheAppHasMadeIt)
{
    TemporaryHome home;
    FixedTimeZone zone("Europe/Berlin");
    const QString path = Database::path();
    Database db(path, Database::defaultBusyTimeoutMs, Database::Missing::readNothing);
    FakeClock clock(localTime(2025, 5, 12, 18));
    MemorySettings settings;
    MCPScreenAnswers answers { db, clock, settings, [] { return AIUsageReader::HistoryScan(); },
        [](double) { return AIUsageReader::PlansAndLimits(); } };
    const Period today { LogicalDay::startOfDate(QDate(2025, 5, 12), 0), 1 };
    EXPECT_EQ(answers.screenTime(today, "today"),
        "No screen time recorded for today. Reason: Quorlane has recorded nothing yet; it records once its app has "
        "been started.");
    EXPECT_TRUE(answers.hours(today, "today").contains("recorded nothing yet"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));

    {
        Database app(path);
        ASSERT_TRUE(
            app.insertSession("org.kde.kate", std::nullopt, localTime(2025, 5, 12, 9), localTime(2025, 5, 12, 10)));
        app.ensureItem("org.kde.kate", "Kate", ItemKind::app);
    }
    EXPECT_TRUE(answers.screenTime(today, "today").startsWith("Total screen time today: 1h 00m.\n"));
    EXPECT_FALSE(db.waitingForStore());
}
