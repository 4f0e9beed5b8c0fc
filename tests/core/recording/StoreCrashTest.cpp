// What a process that dies (SIGKILL, a power cut) can leave SQLite's files
// in, and what the next start makes of it. Each state is built by a real
// process, on the app's own connections or on another program's (Python's
// sqlite3, the sqlite3 shell), which is then killed; the start that follows
// must take a whole store as it is: no refusal, every committed row,
// recording on.
#include "OtherProgram.h"
#include "TrackerTestSupport.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A statement on one of three connections to the store: 0 writes, 1 reads,
// 2 checkpoints. One statement each, as Python's sqlite3 takes them.
struct Step {
    int connection;
    const char* sql;
};

#define QL_ROWS(from, to)                                                                                              \
    "WITH RECURSIVE n(i) AS (SELECT " #from " UNION ALL SELECT i + 1 FROM n WHERE i < " #to ") "                       \
    "INSERT INTO session (bundle_id, start, end) SELECT 'org.example.app' || (i % 7), i * 10.0, i * 10.0 + 5 FROM n"
// Items grow the store too, and setting their flag changes their pages in
// place: no page is added, so the first page, which counts them, keeps the
// frame it had.
#define QL_ITEMS(from, to)                                                                                             \
    "WITH RECURSIVE n(i) AS (SELECT " #from " UNION ALL SELECT i + 1 FROM n WHERE i < " #to ") "                       \
    "INSERT INTO item (key, name) SELECT 'org.example.item' || i, 'Item ' || i FROM n"

struct CrashState {
    const char* name;
    std::vector<Step> steps;
    // The committed session rows the store holds after the crash, their
    // seconds, and its hidden items.
    qint64 rows;
    double seconds;
    qint64 hidden;
    // The data file is left shorter than its first page says, the pages past
    // its end in the log alone.
    bool leftShort;
};

const CrashState crashStates[] = {
    // The store grows, a reader's snapshot holds the new pages, they change
    // again, and a checkpoint copies what it may: the first page, which
    // counts the new pages, but not the pages themselves.
    { "GrownPagesChangedPastAReadersSnapshotAndAPassiveCheckpoint",
        {
            { 0, QL_ROWS(1, 2000) },
            { 0, QL_ITEMS(1, 3000) },
            { 1, "BEGIN" },
            { 1, "SELECT COUNT(*) FROM item" },
            { 0, "UPDATE item SET hidden = 1" },
            { 2, "PRAGMA wal_checkpoint(PASSIVE)" },
        },
        2000, 2000 * 5.0, 3000, true },
    // The same twice over, and more rows after the second checkpoint.
    { "TwoCheckpointsEachStoppedAtAReader",
        {
            { 0, QL_ITEMS(1, 1500) },
            { 1, "BEGIN" },
            { 1, "SELECT COUNT(*) FROM item" },
            { 0, "UPDATE item SET hidden = 1" },
            { 2, "PRAGMA wal_checkpoint(PASSIVE)" },
            { 1, "COMMIT" },
            { 0, QL_ITEMS(1501, 3000) },
            { 1, "BEGIN" },
            { 1, "SELECT COUNT(*) FROM item" },
            { 0, "UPDATE item SET hidden = 1 WHERE hidden = 0" },
            { 2, "PRAGMA wal_checkpoint(PASSIVE)" },
            { 0, QL_ROWS(1, 100) },
        },
        100, 100 * 5.0, 3000, true },
    // A write under way when the process dies, its pages spilled into the
    // log uncommitted: they go, the commits before them stay.
    { "ATransactionCutOffWithItsPagesInTheLog",
        {
            { 0, QL_ROWS(1, 500) },
            { 0, "PRAGMA cache_size = 5" },
            { 0, "BEGIN" },
            { 0, QL_ROWS(501, 6000) },
        },
        500, 500 * 5.0, 0, false },
    // Every frame copied, the log begun again from its start over the older
    // frames, which no longer count, and then left short as above.
    { "ALogBegunAgainOverOlderFrames",
        {
            { 0, QL_ROWS(1, 2000) },
            { 2, "PRAGMA wal_checkpoint(PASSIVE)" },
            { 0, QL_ROWS(2001, 2001) },
            { 0, QL_ITEMS(1, 3000) },
            { 1, "BEGIN" },
            { 1, "SELECT COUNT(*) FROM item" },
            { 0, "UPDATE item SET hidden = 1" },
            { 2, "PRAGMA wal_checkpoint(PASSIVE)" },
        },
        2001, 2001 * 5.0, 3000, true },
    // A reader from before everything: no checkpoint copies a frame.
    { "AReaderOlderThanEveryFrame",
        {
            { 1, "BEGIN" },
            { 1, "SELECT COUNT(*) FROM session" },
            { 0, QL_ROWS(1, 2000) },
            { 2, "PRAGMA wal_checkpoint(PASSIVE)" },
            { 0, "UPDATE session SET end = end + 1" },
        },
        2000, 2000 * 6.0, 0, false },
};

#undef QL_ROWS
#undef QL_ITEMS

enum class Program { App, Python, Shell };

const char* programName(Program program)
{
    switch (program) {
    case Program::App:
        return "OwnConnections";
    case Program::Python:
        return "PythonSqlite3";
    case Program::Shell:
        return "Sqlite3Shell";
    }
    return "";
}

struct Case {
    const CrashState* state;
    Program program;
};

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const CrashState& state : crashStates) {
        for (Program program : { Program::App, Program::Python, Program::Shell })
            cases.push_back({ &state, program });
    }
    return cases;
}

// Runs the steps on the app's own connections (the window's and two more, as
// the store worker and an erase open them) and dies by SIGKILL: nothing is
// closed, nothing checkpointed at the end.
[[noreturn]] void buildOnOwnConnectionsAndDie(const QString& path, const CrashState& state)
{
    Database window(path);
    std::unique_ptr<Database> others[2] = { Database::openSecond(window), Database::openSecond(window) };
    Database* connections[3] = { &window, others[0].get(), others[1].get() };
    for (const Step& step : state.steps) {
        if (!connections[step.connection] || connections[step.connection]->exec(step.sql) != SQLITE_OK) {
            std::fprintf(stderr, "step failed: %s\n", step.sql);
            std::_Exit(2);
        }
    }
    std::raise(SIGKILL);
    std::_Exit(3);
}

QString python()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFile::exists(system) ? system : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Runs the steps in another program, which the test (or the program itself)
// then kills with SIGKILL; empty when it did, else what went wrong.
std::string buildInAnotherProgramAndKill(const QString& path, const CrashState& state, Program program)
{
    QProcess other;
    other.setProcessChannelMode(QProcess::SeparateChannels);
    QByteArray input;
    if (program == Program::Python) {
        QByteArray script
            = "import os, signal, sqlite3, sys\n"
              "conns = [sqlite3.connect(sys.argv[1], isolation_level=None, timeout=5) for _ in range(3)]\n"
              "for who, sql in [\n";
        for (const Step& step : state.steps)
            script += "    (" + QByteArray::number(step.connection) + ", \"" + step.sql + "\"),\n";
        script += "]:\n"
                  "    conns[who].execute(sql).fetchall()\n"
                  "os.kill(os.getpid(), signal.SIGKILL)\n";
        other.start(python(), { QStringLiteral("-c"), QString::fromUtf8(script), path });
    } else {
        input = ".bail on\n";
        for (int connection = 0; connection < 3; ++connection)
            input += ".connection " + QByteArray::number(connection) + "\n.open " + QFile::encodeName(path) + '\n';
        for (const Step& step : state.steps)
            input += ".connection " + QByteArray::number(step.connection) + '\n' + step.sql + ";\n";
        input += ".print built\n";
        other.start(QStringLiteral("sqlite3"), {});
        other.write(input);
    }
    if (!other.waitForStarted(10000))
        return "the other program did not start";
    if (program == Program::Shell) {
        QByteArray out;
        const bool built = QTest::qWaitFor(
            [&] {
                out += other.readAllStandardOutput();
                return out.contains("built") || other.state() == QProcess::NotRunning;
            },
            60000);
        if (!built || !out.contains("built"))
            return "the shell stopped: " + other.readAllStandardError().toStdString();
        other.kill();
    }
    if (!other.waitForFinished(60000))
        return "the other program did not end";
    if (other.exitStatus() != QProcess::CrashExit || other.exitCode() != SIGKILL)
        return "the other program was not killed: " + other.readAllStandardError().toStdString();
    return {};
}

// Read as another program reads it: a copy of the file with its log.
QByteArray integrityOfACopy(const QString& path, const QString& folder)
{
    const QString copy = folder + QStringLiteral("/copy.sqlite");
    QFile::remove(copy);
    QFile::remove(copy + QStringLiteral("-wal"));
    if (!QFile::copy(path, copy) || !QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal")))
        return "not copied";
    OtherProgram reader(copy);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(reader.db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    QByteArray result;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        result += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return result;
}

class StoreCrash : public TrackerFixture, public ::testing::WithParamInterface<Case> { };

TEST_P(StoreCrash, TheNextStartTakesTheWholeStoreAsItIs)
{
    const CrashState& state = *GetParam().state;
    const Program program = GetParam().program;
    if (program == Program::Python && python().isEmpty())
        GTEST_SKIP() << "no python3 here";
    if (program == Program::Shell && QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "no sqlite3 shell here";

    // A death test's child runs the test again from its start: the store it
    // builds the state in is the parent's, named in the environment.
    static const char* const storeVariable = "QUORLANE_CRASHED_STORE";
    const QByteArray inherited = qgetenv(storeVariable);
    const QString path
        = inherited.isEmpty() ? home.path() + QStringLiteral("/crashed.sqlite") : QFile::decodeName(inherited);
    if (inherited.isEmpty()) {
        // A store the app made and closed, its log folded in.
        {
            const Database made(path);
        }
        ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    }

    if (program == Program::App) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        qputenv(storeVariable, QFile::encodeName(path));
        EXPECT_EXIT(buildOnOwnConnectionsAndDie(path, state), ::testing::KilledBySignal(SIGKILL), "");
        qunsetenv(storeVariable);
    } else {
        const std::string failure = buildInAnotherProgramAndKill(path, state, program);
        ASSERT_EQ(failure, "");
    }

    // The state the crash left.
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    const StoreFileLength crashed = storeFileLength(path);
    if (state.leftShort) {
        ASSERT_LT(crashed.bytes, crashed.counted) << "the file holds every page its header counts";
    }
    EXPECT_EQ(integrityOfACopy(path, home.path()), "ok");

    // The next start, as the app makes it.
    testing::internal::CaptureStdout();
    auto store = std::make_unique<Database>(path, Database::windowBusyTimeoutMs);
    EXPECT_EQ(store->fileProblem(), std::nullopt);
    std::unique_ptr<Database> worker = Database::openSecond(*store);
    EXPECT_NE(worker, nullptr) << "the store worker was refused";
    tracker = std::make_unique<ActivityTracker>(*store, desk.desktop(), settings, desk.clock);
    desk.workspace.setFront(alpha);
    tracker->start();
    run(ActivityTracker::fileCheckInterval + 30, true);
    desk.workspace.activate(beta);
    run(10, true);
    EXPECT_EQ(tracker->saveProblem(), std::nullopt);
    tracker->onTerminate();
    EXPECT_EQ(tracker->keptAtQuit(), std::nullopt) << "time went to a file instead of the store";
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.find("stops writing"), std::string::npos) << said;

    {
        Statement check = store->prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.next());
        EXPECT_EQ(check.text(0), "ok");
        Statement counted = store->prepare(
            "SELECT COUNT(*), TOTAL(end - start), (SELECT COUNT(*) FROM item WHERE hidden = 1) FROM session "
            "WHERE bundle_id LIKE 'org.example.app%'");
        ASSERT_TRUE(counted.next());
        EXPECT_EQ(counted.integer(0), state.rows);
        EXPECT_DOUBLE_EQ(counted.real(1), state.seconds);
        EXPECT_EQ(counted.integer(2), state.hidden);
        EXPECT_EQ(store->sessions(0, 4e9).size(), state.rows + 2) << "the two sessions recorded since the start";
    }

    // The last connection to close folds the log into the file, which then
    // holds every page its header counts.
    tracker.reset();
    worker.reset();
    store.reset();
    const StoreFileLength closed = storeFileLength(path);
    EXPECT_GE(closed.bytes, closed.counted);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
}

INSTANTIATE_TEST_SUITE_P(
    Recording, StoreCrash, ::testing::ValuesIn(allCases()), [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.state->name) + "_" + programName(info.param.program);
    });

} // namespace

namespace {

// Real damage beside the state a crash leaves is said as ever: the log gone,
// or the file cut by more pages than the log holds.
struct Damage {
    const char* name;
    void (*befall)(const QString& path);
};

const Damage damages[] = {
    { "TheLogGone",
        [](const QString& path) {
            ASSERT_TRUE(QFile::remove(path + QStringLiteral("-wal")));
            QFile::remove(path + QStringLiteral("-shm"));
        } },
    { "CutByMorePagesThanTheLogHolds",
        [](const QString& path) { ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 3 * 4096), 0); } },
};

class StoreCrashDamage : public TrackerFixture, public ::testing::WithParamInterface<Damage> { };

TEST_P(StoreCrashDamage, IsSaidAtTheNextStart)
{
    if (python().isEmpty())
        GTEST_SKIP() << "no python3 here";
    const QString path = home.path() + QStringLiteral("/crashed.sqlite");
    {
        const Database made(path);
    }
    ASSERT_EQ(buildInAnotherProgramAndKill(path, crashStates[0], Program::Python), "");
    GetParam().befall(path);
    testing::internal::CaptureStdout();
    Database store(path, Database::windowBusyTimeoutMs);
    const std::optional<QString> unreadable = store.checkReadable();
    const std::optional<QString> problem = store.fileProblem();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(unreadable || problem == QStringLiteral("its data file was cut short"))
        << "unreadable: " << unreadable.value_or("no").toStdString()
        << ", problem: " << problem.value_or("none").toStdString();
    EXPECT_EQ(store.insertSession(QStringLiteral("org.example.alpha"), std::nullopt, 100, 200), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Recording, StoreCrashDamage, ::testing::ValuesIn(damages), [](const auto& info) { return info.param.name; });

} // namespace

namespace {

// While the app runs, a file left shorter than its header with the rest in
// the log is whole only as long as the log's index is the log's: one of
// another store, or one overwritten, is said as a file cut short.
struct IndexMishap {
    const char* name;
    // Python, with the index file open as `f` for reading and writing.
    const char* script;
};

const IndexMishap indexMishaps[] = {
    // Both copies of the header name another log (its salts).
    { "OfAnotherLog", "for at in (32, 80):\n    f.seek(at)\n    f.write(b'\\x5a' * 8)\n" },
    // Every frame's page number overwritten.
    { "PagesOverwritten", "f.seek(136)\nf.write(b'\\xff' * 4 * 4000)\n" },
};

class ShortFileIndex : public ::testing::TestWithParam<IndexMishap> { };

TEST_P(ShortFileIndex, ThatIsNotTheLogsIsSaid)
{
    if (python().isEmpty())
        GTEST_SKIP() << "no python3 here";
    const TemporaryHome home;
    const QString path = home.path() + QStringLiteral("/store.sqlite");
    Database store(path);
    ASSERT_EQ(store.exec("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
    OtherProgram writer(path);
    OtherProgram reader(path);
    ASSERT_EQ(writer.exec(crashStates[0].steps[1].sql), SQLITE_OK);
    ASSERT_EQ(reader.exec("BEGIN; SELECT COUNT(*) FROM item;"), SQLITE_OK);
    ASSERT_EQ(writer.exec("UPDATE item SET hidden = 1"), SQLITE_OK);
    ASSERT_EQ(writer.exec("PRAGMA wal_checkpoint(PASSIVE)"), SQLITE_OK);
    const StoreFileLength length = storeFileLength(path);
    ASSERT_LT(length.bytes, length.counted) << "the checkpoint copied every page";
    testing::internal::CaptureStdout();
    EXPECT_EQ(store.fileProblem(), std::nullopt);

    QProcess other;
    other.start(python(),
        { QStringLiteral("-c"),
            QStringLiteral("import sys\nf = open(sys.argv[1], 'r+b')\n") + QString::fromUtf8(GetParam().script),
            path + QStringLiteral("-shm") });
    ASSERT_TRUE(other.waitForFinished(10000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    EXPECT_EQ(store.fileProblem(), QStringLiteral("its data file was cut short"));
    testing::internal::GetCapturedStdout();
}

INSTANTIATE_TEST_SUITE_P(
    Recording, ShortFileIndex, ::testing::ValuesIn(indexMishaps), [](const auto& info) { return info.param.name; });

} // namespace

namespace {

// A store cut short while another store's log lies beside it (a copy put
// back without its own log, say): the other log holds valid frames of the
// very page numbers the file lacks, yet it is not this store's. The opening
// finds that before anything writes: nothing goes into that log or into the
// file, and every read says the file was cut short instead of showing
// another store's rows, or an empty one, as this one.
TEST(StoreBesideAnotherLog, IsSaidCutShortAndNothingIsWritten)
{
    const TemporaryHome home;
    const QString path = home.path() + QStringLiteral("/quorlane.sqlite");
    const QString otherPath = home.path() + QStringLiteral("/other.sqlite");
    {
        Database store(path);
        ASSERT_EQ(
            store.exec(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO session "
                "(bundle_id, start, end) SELECT 'org.example.app' || (i % 7), i * 10.0, i * 10.0 + 5 FROM n"),
            SQLITE_OK);
        ASSERT_EQ(store.exec("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
    }
    {
        const Database made(otherPath);
    }
    // The other store's log, held open so that no checkpoint empties it.
    OtherProgram other(otherPath);
    ASSERT_EQ(other.exec("PRAGMA wal_autocheckpoint = 0"), SQLITE_OK);
    ASSERT_EQ(other.exec(
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) INSERT INTO session "
                  "(bundle_id, start, end) SELECT 'org.example.app' || (i % 7), i * 10.0, i * 10.0 + 5 FROM n"),
        SQLITE_OK);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    ASSERT_TRUE(QFile::copy(otherPath + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
    const StoreFileLength whole = storeFileLength(path);
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), whole.bytes / 2), 0);
    const StoreFileLength cut = storeFileLength(path);
    const qint64 logBytes = QFileInfo(path + QStringLiteral("-wal")).size();

    testing::internal::CaptureStdout();
    {
        Database store(path);
        EXPECT_EQ(store.checkReadable(), QStringLiteral("its data file was cut short"));
        EXPECT_EQ(store.fileProblem(), QStringLiteral("its data file was cut short"));
        EXPECT_TRUE(store.sessions(0, 1e9).isEmpty());
        EXPECT_EQ(store.insertSession(QStringLiteral("org.example.alpha"), std::nullopt, 100, 200), std::nullopt);
        EXPECT_EQ(Database::openSecond(store, nullptr), nullptr);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), logBytes) << "the opening wrote into the log";
    EXPECT_EQ(storeFileLength(path).bytes, cut.bytes) << "the log was copied into the file";
    EXPECT_EQ(storeFileLength(path).counted, cut.counted);
}

} // namespace
