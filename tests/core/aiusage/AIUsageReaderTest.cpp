#include "core/aiusage/AIUsageReader.h"

#include "TestSupport.h"
#include "core/seams/DataFolder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace AIUsageReader;

namespace {

QByteArray usageLine(
    const QByteArray& messageId, const QByteArray& time, int input = 100, const QByteArray& cwd = "/home/me/app")
{
    return R"({"cwd":")" + cwd + R"(","message":{"id":")" + messageId
        + R"(","model":"claude-sonnet-4-5","usage":{"input_tokens":)" + QByteArray::number(input)
        + R"(}},"requestId":"r","type":"assistant","timestamp":")" + time + "\"}\n";
}

bool append(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

void setModificationTime(const QString& path, time_t seconds, long nanoseconds)
{
    const timespec times[2] = { { seconds, nanoseconds }, { seconds, nanoseconds } };
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A scan over a temporary home, with every reader call recorded.
class Scan : public ::testing::Test {
protected:
    void SetUp() override
    {
        zone_.emplace("UTC");
        cachePath = home.dataHome() + "/Quorlane/ai-usage.json";
        QDir().mkpath(home.dataHome() + "/Quorlane");
        sources = defaultSources();
        sources.threads = 4;
        sources.readClaudeFile
            = [this](const QString& path, const std::optional<ClaudeContinuation>& c, const KeySet& seen) {
                  {
                      std::lock_guard lock(mutex);
                      claudeCalls.push_back({ path.mid(home.path().size()), c ? c->offset : -1 });
                  }
                  return readClaudeFile(path, c, seen);
              };
        sources.readCodexFile = [this](const QString& path) {
            ++codexCalls;
            AISession s;
            s.id = "codex-" + QFileInfo(path).baseName();
            s.tool = AITool::codex;
            s.project = "codex";
            s.start = 10;
            s.end = 20;
            return QList<AISession> { s };
        };
    }

    QString claudePath(const QString& relative) const { return home.path() + "/.claude/projects/" + relative; }

    QList<AISession> scan()
    {
        claudeCalls.clear();
        codexCalls = 0;
        report = ScanReport();
        return sessions(cachePath, sources, &report);
    }

    std::optional<Cache> cacheOnDisk() const
    {
        QFile file(cachePath);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = file.readAll();
        return decodeCache(bytes.toStdString());
    }

    TemporaryHome home;
    std::optional<FixedTimeZone> zone_;
    QString cachePath;
    ScanSources sources;
    ScanReport report;
    std::mutex mutex;
    std::vector<std::pair<QString, int64_t>> claudeCalls; // path under home, offset (-1: from the start)
    std::atomic<int> codexCalls { 0 };
};

} // namespace

TEST_F(Scan, NothingAnywhereWritesNothing)
{
    EXPECT_TRUE(scan().isEmpty());
    EXPECT_FALSE(report.cacheWritten);
    EXPECT_FALSE(QFile::exists(cachePath));
}

TEST_F(Scan, FirstScanThenAnUnchangedOne)
{
    ASSERT_TRUE(writeTextFile(claudePath("-p/a.jsonl"), usageLine("m1", "2025-03-01T10:00:00Z")));
    ASSERT_TRUE(writeTextFile(claudePath("-p/b.jsonl"), usageLine("m2", "2025-03-01T11:00:00Z")));
    ASSERT_TRUE(writeTextFile(home.path() + "/.codex/sessions/2025/x.jsonl", "{}\n"));
    // A modification time with nanoseconds must read back exactly.
    setModificationTime(claudePath("-p/a.jsonl"), 1740823200, 123456789);

    const QList<AISession> first = scan();
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0].id, "claude-b"); // latest end first
    EXPECT_EQ(first[1].id, "claude-a");
    EXPECT_EQ(first[2].id, "codex-x");
    EXPECT_EQ(report.filesRead, 3u);
    EXPECT_TRUE(report.cacheWritten);
    const auto cache = cacheOnDisk();
    ASSERT_TRUE(cache);
    ASSERT_EQ(cache->files.size(), 3);
    const FileDigest& a = *cache->files.constFind(claudePath("-p/a.jsonl"));
    EXPECT_EQ(a.size, QFileInfo(claudePath("-p/a.jsonl")).size());
    EXPECT_EQ(a.offset, a.size);
    EXPECT_EQ(a.mtime, 1740823200 + 123456789 / 1e9);
    EXPECT_EQ(a.keys.values().size(), 1u);
    EXPECT_FALSE(a.gone);
    const FileDigest& codex = *cache->files.constFind(home.path() + "/.codex/sessions/2025/x.jsonl");
    EXPECT_EQ(codex.offset, 0);
    EXPECT_TRUE(codex.keys.values().empty());

    const QDateTime written = QFileInfo(cachePath).lastModified();
    const QList<AISession> second = scan();
    EXPECT_EQ(report.filesRead, 0u);
    EXPECT_TRUE(claudeCalls.empty());
    EXPECT_EQ(codexCalls, 0);
    EXPECT_FALSE(report.cacheWritten);
    EXPECT_EQ(QFileInfo(cachePath).lastModified(), written);
    ASSERT_EQ(second.size(), first.size());
    for (qsizetype i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].id, first[i].id);
        EXPECT_EQ(second[i].tokens(), first[i].tokens());
        EXPECT_EQ(second[i].active, first[i].active);
    }
}

TEST_F(Scan, AppendedFileIsReadFromItsOffset)
{
    const QString path = claudePath("-p/a.jsonl");
    ASSERT_TRUE(writeTextFile(path,
        R"({"type":"custom-title","customTitle":"T"})"
        "\n" + usageLine("m1", "2025-03-01T10:00:00Z")));
    scan();
    const int64_t offset = QFileInfo(path).size();
    ASSERT_TRUE(append(path, usageLine("m2", "2025-03-01T10:02:00Z")));
    const QList<AISession> after = scan();
    ASSERT_EQ(claudeCalls.size(), 1u);
    EXPECT_EQ(claudeCalls[0].second, offset);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].id, "claude-a");
    EXPECT_EQ(after[0].title, QString("T"));
    EXPECT_EQ(after[0].start, 1740823200);
    EXPECT_EQ(after[0].end, 1740823320);
    EXPECT_EQ(after[0].active, 150);
    EXPECT_EQ(after[0].tokens(), 200);
    EXPECT_TRUE(report.cacheWritten);
}

// The tool writes between the scan's look at a file and its read: the read
// takes what the file held when it was opened, so the cache holds an offset
// past the size it records. Later scans read on from that offset, and every
// request counts once.
TEST_F(Scan, AFileThatGrewAfterItWasListedIsReadOnFromWhereTheReadStopped)
{
    const QString path = claudePath("-p/a.jsonl");
    const QByteArray third = usageLine("m3", "2025-03-01T10:02:00Z");
    ASSERT_TRUE(writeTextFile(path, usageLine("m1", "2025-03-01T10:00:00Z")));
    const int64_t listed = QFileInfo(path).size();
    QByteArray written = usageLine("m2", "2025-03-01T10:01:00Z") + third.left(30);
    const auto read = sources.readClaudeFile;
    sources.readClaudeFile = [&](const QString& file, const std::optional<ClaudeContinuation>& c, const KeySet& seen) {
        if (!written.isEmpty()) {
            EXPECT_TRUE(append(file, written));
            written.clear();
        }
        return read(file, c, seen);
    };
    QList<AISession> result = scan();
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result[0].tokens(), 200);
    auto cache = cacheOnDisk();
    ASSERT_TRUE(cache);
    const int64_t offset = cache->files.constFind(path)->offset;
    EXPECT_EQ(cache->files.constFind(path)->size, listed);
    EXPECT_EQ(offset, QFileInfo(path).size() - 30);

    // The size differs from the one recorded: read on from the offset, which
    // finds only the unfinished line.
    result = scan();
    ASSERT_EQ(claudeCalls.size(), 1u);
    EXPECT_EQ(claudeCalls[0].second, offset);
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result[0].tokens(), 200);

    ASSERT_TRUE(append(path, third.mid(30)));
    result = scan();
    ASSERT_EQ(claudeCalls.size(), 1u);
    EXPECT_EQ(claudeCalls[0].second, offset);
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result[0].tokens(), 300);
    EXPECT_EQ(result[0].end, 1740823320);

    result = scan();
    EXPECT_TRUE(claudeCalls.empty());
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result[0].tokens(), 300);
}

TEST_F(Scan, TruncatedOrChangedTimeOnly)
{
    const QString path = claudePath("-p/a.jsonl");
    const QString codexPath = home.path() + "/.codex/sessions/c.jsonl";
    ASSERT_TRUE(writeTextFile(path, usageLine("m1", "2025-03-01T10:00:00Z") + usageLine("m2", "2025-03-01T10:01:00Z")));
    ASSERT_TRUE(writeTextFile(codexPath, "{}\n"));
    scan();

    // Touched, same content: Claude Code continues from its offset and keeps
    // its session; Codex is read whole again.
    setModificationTime(path, 1800000000, 5);
    setModificationTime(codexPath, 1800000000, 5);
    QList<AISession> touched = scan();
    ASSERT_EQ(claudeCalls.size(), 1u);
    EXPECT_EQ(claudeCalls[0].second, QFileInfo(path).size());
    EXPECT_EQ(codexCalls, 1);
    ASSERT_EQ(touched.size(), 2);
    EXPECT_EQ(touched[0].id, "claude-a");
    EXPECT_EQ(touched[0].tokens(), 200);

    // Cut short below the stored offset: read from the start with no keys.
    ASSERT_TRUE(writeTextFile(path, usageLine("m1", "2025-03-01T10:00:00Z")));
    const QList<AISession> cut = scan();
    ASSERT_EQ(claudeCalls.size(), 1u);
    EXPECT_EQ(claudeCalls[0].second, -1);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(cut[0].tokens(), 100);
}

// Twenty usage lines a minute apart, then three appends of twenty lines whose
// times fall inside the same nineteen minutes, with a scan after each: the
// time with AI stays what the file read whole gives, instead of growing by
// the covered time at every read.
TEST_F(Scan, AppendsInsideTimeAlreadyCoveredAddNoTime)
{
    const QString path = claudePath("-p/a.jsonl");
    const double t0 = 1740823200;
    auto lines = [&](int round) {
        QByteArray text;
        for (int i = 0; i < 20; ++i) {
            const double t = t0 + i * 60 + round * 13;
            const QByteArray time
                = QDateTime::fromSecsSinceEpoch(qint64(t), QTimeZone::utc()).toString(Qt::ISODate).toUtf8();
            text += usageLine("m" + QByteArray::number(round * 100 + i), time);
        }
        return text;
    };
    ASSERT_TRUE(writeTextFile(path, lines(0)));
    for (int round = 0; round < 4; ++round) {
        if (round > 0) {
            ASSERT_TRUE(append(path, lines(round)));
        }
        const QList<AISession> scanned = scan();
        const QList<AISession> whole = readClaudeFile(path, std::nullopt, KeySet()).sessions;
        ASSERT_EQ(scanned.size(), 1);
        ASSERT_EQ(whole.size(), 1);
        // 30 s for the first line, then the stretch up to the latest line.
        EXPECT_EQ(scanned[0].active, 30 + 19 * 60 + 13 * round) << "read " << round;
        EXPECT_EQ(scanned[0].active, whole[0].active) << "read " << round;
        EXPECT_EQ(scanned[0].spans, whole[0].spans) << "read " << round;
        EXPECT_EQ(scanned[0].buckets, whole[0].buckets) << "read " << round;
        EXPECT_EQ(scanned[0].tokens(), 2000 * (round + 1));
    }
}

// A conversation file whose bytes before the stored offset are no longer
// those read: cut and written anew with other lines, edited in place at the
// same size, or replaced by another file at the same path. The scan reads it
// whole again, and once more reads on from its offset after the next append.
TEST_F(Scan, AFileNoLongerHoldingWhatWasReadIsReadWholeAgain)
{
    auto lines = [](const QByteArray& prefix, int count, int input) {
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += usageLine(
                prefix + QByteArray::number(i), "2025-03-01T10:0" + QByteArray::number(i % 10) + ":00Z", input);
        return text;
    };
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;
        bool replace; // a new file put in the old one's place, rather than written in place
        int64_t tokensBefore;
        int64_t tokens;
    };
    const Case cases[] = {
        { "cut and written anew", lines("a", 10, 100), lines("b", 15, 7), false, 1000, 105 },
        { "edited in place at the same size", lines("a", 10, 300), lines("a", 10, 600), false, 3000, 6000 },
        { "replaced by another file", lines("a", 10, 100), lines("c", 12, 50), true, 1000, 600 },
    };
    int64_t second = 1800000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a cache of its own.
        cachePath = home.dataHome() + QString("/Quorlane/ai-usage-%1.json").arg(second);
        const QString path = claudePath(QString("-p/%1.jsonl").arg(++second));
        ASSERT_TRUE(writeTextFile(path, c.before));
        ASSERT_EQ(scan().value(0).tokens(), c.tokensBefore);
        if (c.replace) {
            ASSERT_TRUE(writeTextFile(path + ".new", c.after));
            ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()), 0);
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(c.after), c.after.size());
        }
        // A new time, as a write within the same clock tick may not give one.
        setModificationTime(path, time_t(second), 0);
        QList<AISession> result = scan();
        ASSERT_EQ(claudeCalls.size(), 1u);
        ASSERT_EQ(result.size(), 1);
        EXPECT_EQ(result[0].tokens(), c.tokens);
        EXPECT_EQ(result[0], readClaudeFile(path, std::nullopt, KeySet()).sessions.value(0));

        const int64_t offset = QFileInfo(path).size();
        ASSERT_TRUE(append(path, usageLine("z", "2025-03-01T10:30:00Z")));
        result = scan();
        ASSERT_EQ(claudeCalls.size(), 1u);
        EXPECT_EQ(claudeCalls[0].second, offset);
        ASSERT_EQ(result.size(), 1);
        EXPECT_EQ(result[0].tokens(), c.tokens + 100);
        EXPECT_EQ(result[0], readClaudeFile(path, std::nullopt, KeySet()).sessions.value(0));
        ASSERT_TRUE(QFile::remove(path));
    }
}

// A cache written before fingerprints were kept still loads; a Claude Code
// file of it that changed is read whole once, and read on from its offset
// after that.
TEST_F(Scan, AnEntryWithoutAFingerprintIsReadWholeOnce)
{
    const QString path = claudePath("-p/a.jsonl");
    ASSERT_TRUE(writeTextFile(path, usageLine("m1", "2025-03-01T10:00:00Z")));
    scan();
    auto cache = cacheOnDisk();
    ASSERT_TRUE(cache);
    ASSERT_TRUE(cache->files[path].fingerprint);
    cache->files[path].fingerprint.reset();
    const std::string older = encodeCache(*cache);
    ASSERT_EQ(older.find("fingerprint"), std::string::npos);
    ASSERT_TRUE(writeCacheFile(cachePath, *cache));

    ASSERT_TRUE(append(path, usageLine("m2", "2025-03-01T10:01:00Z")));
    QList<AISession> result = scan();
    ASSERT_EQ(claudeCalls.size(), 1u);
    EXPECT_EQ(claudeCalls[0].second, -1);
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result[0].tokens(), 200);
    EXPECT_EQ(result[0].active, 90);

    const int64_t offset = QFileInfo(path).size();
    ASSERT_TRUE(append(path, usageLine("m3", "2025-03-01T10:02:00Z")));
    result = scan();
    ASSERT_EQ(claudeCalls.size(), 1u);
    EXPECT_EQ(claudeCalls[0].second, offset);
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result[0].tokens(), 300);
}

TEST_F(Scan, DeletedFilesStayAsGone)
{
    const QString kept = claudePath("-p/a.jsonl");
    const QString copy = claudePath("-q/a.jsonl"); // the same session id from another folder
    const QString lone = claudePath("-p/b.jsonl");
    ASSERT_TRUE(writeTextFile(kept, usageLine("m1", "2025-03-01T10:00:00Z")));
    ASSERT_TRUE(writeTextFile(copy, usageLine("m9", "2025-03-01T09:00:00Z", 7)));
    ASSERT_TRUE(writeTextFile(lone, usageLine("m2", "2025-03-01T11:00:00Z")));
    QList<AISession> before = scan();
    ASSERT_EQ(before.size(), 2); // the two copies of "a" are merged while both exist
    EXPECT_EQ(before[1].tokens(), 107);

    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(QFile::remove(lone));
    const QList<AISession> after = scan();
    EXPECT_TRUE(report.cacheWritten);
    EXPECT_EQ(report.filesRead, 0u);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].id, "claude-b"); // gone, still reported
    EXPECT_EQ(after[1].id, "claude-a");
    EXPECT_EQ(after[1].tokens(), 100); // the gone copy does not double the live one
    const auto cache = cacheOnDisk();
    ASSERT_TRUE(cache);
    EXPECT_TRUE(cache->files.constFind(lone)->gone);
    EXPECT_TRUE(cache->files.constFind(copy)->gone);
    EXPECT_FALSE(cache->files.constFind(kept)->gone);

    scan();
    EXPECT_FALSE(report.cacheWritten);

    // A gone file that comes back is read again from its first byte.
    ASSERT_TRUE(writeTextFile(lone, usageLine("m2", "2025-03-01T11:00:00Z") + usageLine("m3", "2025-03-01T11:01:00Z")));
    const QList<AISession> back = scan();
    ASSERT_EQ(claudeCalls.size(), 1u);
    EXPECT_EQ(claudeCalls[0].second, -1);
    EXPECT_EQ(back[0].tokens(), 200);
}

TEST_F(Scan, SubagentFilesMergeIntoTheirParent)
{
    const QString parent = claudePath("-home-me-app/conv.jsonl");
    const QString agent = claudePath("-home-me-app/conv/subagents/agent-1.jsonl");
    ASSERT_TRUE(writeTextFile(parent,
        R"({"type":"custom-title","customTitle":"Parent"})"
        "\n" + usageLine("m1", "2025-03-01T10:00:00Z")));
    // The subagent logs the parent's request again and one of its own.
    ASSERT_TRUE(writeTextFile(agent,
        usageLine("m1", "2025-03-01T10:00:00Z") + usageLine("a1", "2025-03-01T12:00:00Z", 50, "/tmp/elsewhere")));
    const QList<AISession> result = scan();
    ASSERT_EQ(result.size(), 1);
    const AISession& s = result[0];
    EXPECT_EQ(s.id, "claude-conv");
    EXPECT_EQ(s.title, QString("Parent"));
    EXPECT_EQ(s.project, "app");
    EXPECT_EQ(s.start, 1740823200);
    EXPECT_EQ(s.end, 1740830400);
    EXPECT_EQ(s.active, 60);
    EXPECT_EQ(s.tokens(), 150); // the repeated request counts once
    EXPECT_EQ(s.buckets.size(), 2);
    EXPECT_EQ(s.spans.size(), 2);
}

TEST_F(Scan, DuplicatesAcrossFilesCountOnceWhateverTheThreads)
{
    // Many files all logging one shared request: the first file in list order
    // keeps it, however the reading was spread over threads.
    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(writeTextFile(claudePath(QString("-p/f%1.jsonl").arg(i, 2, 10, QChar('0'))),
            usageLine("shared", "2025-03-01T10:00:00Z")
                + usageLine("own" + QByteArray::number(i), "2025-03-01T10:01:00Z", 1)));
    std::vector<HistoryFile> files = historyFiles();
    std::sort(files.begin(), files.end(), [](const HistoryFile& a, const HistoryFile& b) { return a.path < b.path; });
    sources.historyFiles = [files] { return files; };
    const QList<AISession> result = scan();
    int64_t total = 0;
    for (const AISession& s : result) {
        total += s.tokens();
        if (s.id == "claude-f00") {
            EXPECT_EQ(s.tokens(), 101);
        }
    }
    EXPECT_EQ(total, 100 + 24);
    EXPECT_EQ(result.size(), 24);

    // An appended file whose request another file's cached keys hold skips it.
    const QString last = claudePath("-p/f23.jsonl");
    ASSERT_TRUE(append(last, usageLine("own0", "2025-03-01T10:05:00Z", 1000)));
    const QList<AISession> again = scan();
    int64_t after = 0;
    for (const AISession& s : again)
        after += s.tokens();
    EXPECT_EQ(after, total);
}

TEST_F(Scan, DatabaseEntriesLoadOnlyWhenTheirVersionMoves)
{
    int loads = 0;
    double version = 1;
    bool present = true;
    sources.readOpencode = [&] {
        std::vector<DBEntry> entries;
        if (!present)
            return entries;
        entries.push_back(DBEntry { "opencode:root", version, [&] {
                                       ++loads;
                                       AISession s;
                                       s.id = "opencode-root";
                                       s.tool = AITool::opencode;
                                       s.end = version;
                                       return QList<AISession> { s };
                                   } });
        return entries;
    };
    EXPECT_EQ(scan().size(), 1);
    EXPECT_EQ(loads, 1);
    scan();
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(report.cacheWritten);
    version = 1.5;
    EXPECT_EQ(scan()[0].end, 1.5);
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(report.cacheWritten);
    present = false;
    EXPECT_EQ(scan().size(), 1);
    EXPECT_TRUE(cacheOnDisk()->files.constFind("opencode:root")->gone);
}

TEST_F(Scan, UnreadableCachesAreRebuilt)
{
    ASSERT_TRUE(writeTextFile(claudePath("-p/a.jsonl"), usageLine("m1", "2025-03-01T10:00:00Z")));
    scan();
    QFile file(cachePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    QByteArray wrongTool = good;
    wrongTool.replace("\"tool\":\"claude\"", "\"tool\":\"Claude\"");
    QByteArray version5 = good;
    version5.replace("\"version\":6", "\"version\":5");
    QByteArray noOffset = good;
    noOffset.replace(",\"offset\":", ",\"offsetx\":");
    const QByteArray damaged[] = { version5, wrongTool, noOffset, good.left(good.size() / 2), "\x01\xff garbage", "",
        "[]", "{\"version\":6}" };
    for (const QByteArray& bytes : damaged) {
        ASSERT_TRUE(writeTextFile(cachePath, bytes));
        const QList<AISession> result = scan();
        EXPECT_EQ(report.filesRead, 1u) << bytes.left(40).constData();
        EXPECT_TRUE(report.cacheWritten);
        ASSERT_EQ(result.size(), 1);
        EXPECT_EQ(result[0].tokens(), 100);
        EXPECT_TRUE(cacheOnDisk());
    }
}

namespace {

// Every field of every session, in order.
std::string sessionsText(const QList<AISession>& sessions)
{
    std::string out;
    for (const AISession& session : sessions) {
        appendJson(out, session);
        out.push_back('\n');
    }
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool replaceFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

TEST_F(Scan, CacheRewrittenByAnotherWriterIsReadAgain)
{
    // Another process (the MCP server) replaces the cache between two scans of
    // this one, either atomically or in place, with text of the same length:
    // the second scan must use what the file holds now.
    ASSERT_TRUE(writeTextFile(claudePath("-p/a.jsonl"), usageLine("m1", "2025-03-01T10:00:00Z")));
    const std::function<bool(const QString&, const QByteArray&)> writers[] = { replaceFile, writeTextFile };
    int round = 0;
    for (const auto& write : writers) {
        SCOPED_TRACE(round);
        const QByteArray from = "\"input\":" + QByteArray::number(100 + round * 111);
        const QByteArray to = "\"input\":" + QByteArray::number(211 + round * 111);
        ASSERT_EQ(scan()[0].buckets[0].input, 100 + round * 111);
        QByteArray other = readAll(cachePath);
        ASSERT_TRUE(other.contains(from));
        other.replace(from, to);
        ASSERT_TRUE(write(cachePath, other));

        const QList<AISession> result = scan();
        EXPECT_FALSE(report.cacheRemembered);
        EXPECT_EQ(report.filesRead, 0u);
        EXPECT_FALSE(report.cacheWritten);
        ASSERT_EQ(result.size(), 1);
        EXPECT_EQ(result[0].buckets[0].input, 211 + round * 111);
        ++round;
    }
    // A cache removed by someone else is rebuilt from the histories.
    ASSERT_TRUE(QFile::remove(cachePath));
    const QList<AISession> rebuilt = scan();
    EXPECT_EQ(report.filesRead, 1u);
    ASSERT_EQ(rebuilt.size(), 1);
    EXPECT_EQ(rebuilt[0].buckets[0].input, 100);
}

TEST_F(Scan, RememberedCacheGivesWhatAFreshDecodeGives)
{
    const QString parent = claudePath("-home-me-app/conv.jsonl");
    ASSERT_TRUE(writeTextFile(parent,
        R"({"type":"custom-title","customTitle":"Parent"})"
        "\n" + usageLine("m1", "2025-03-01T10:00:00Z")));
    ASSERT_TRUE(writeTextFile(claudePath("-home-me-app/conv/subagents/agent-1.jsonl"),
        usageLine("m1", "2025-03-01T10:00:00Z") + usageLine("a1", "2025-03-01T12:00:00Z", 50)));
    ASSERT_TRUE(writeTextFile(claudePath("-p/gone.jsonl"), usageLine("g1", "2025-03-01T08:00:00Z", 3)));
    ASSERT_TRUE(writeTextFile(home.path() + "/.codex/sessions/2025/x.jsonl", "{}\n"));
    sources.readOpencode = [] {
        DBEntry entry;
        entry.key = "opencode:root";
        entry.version = 7;
        entry.load = [] {
            AISession s;
            s.id = "opencode-root";
            s.tool = AITool::opencode;
            s.project = "db";
            s.title = QString("T\u00e9st \"quoted\"");
            s.start = 1.25;
            s.end = 1740823200.123456789;
            s.buckets.append(AIBucket { 483562, "m", 1, 2, 3, 4, 0.1 + 0.2, 1e-7 });
            return QList<AISession> { s };
        };
        return std::vector<DBEntry> { entry };
    };
    scan();
    ASSERT_TRUE(QFile::remove(claudePath("-p/gone.jsonl")));

    // The cache kept in memory after a scan that wrote it, and after one that
    // only read it, gives what decoding the file in a fresh scan gives.
    const QString freshPath = home.dataHome() + "/Quorlane/copy.json";
    const auto compare = [&](const char* what) {
        SCOPED_TRACE(what);
        const std::string remembered = sessionsText(scan());
        EXPECT_TRUE(report.cacheRemembered);
        EXPECT_EQ(report.filesRead, 0u);
        EXPECT_FALSE(report.cacheWritten);
        QFile::remove(freshPath);
        ASSERT_TRUE(QFile::copy(cachePath, freshPath));
        ScanReport freshReport;
        const std::string fresh = sessionsText(sessions(freshPath, sources, &freshReport));
        EXPECT_FALSE(freshReport.cacheRemembered);
        EXPECT_FALSE(freshReport.cacheWritten);
        EXPECT_EQ(remembered, fresh);
    };
    scan(); // marks the file gone and writes
    EXPECT_TRUE(report.cacheWritten);
    compare("after writing");
    scan(); // the other path was scanned last: this one is decoded again
    EXPECT_FALSE(report.cacheRemembered);
    compare("after reading");
    scan();
    ASSERT_TRUE(append(parent, usageLine("m2", "2025-03-01T13:00:00Z", 9)));
    scan();
    EXPECT_EQ(report.filesRead, 1u);
    EXPECT_TRUE(report.cacheRemembered);
    compare("after growing");
}

TEST_F(Scan, WriteRemovesCopiesLeftByKilledWrites)
{
    // Where the file system cannot make an unnamed temporary file, a write
    // killed before its commit leaves its copy beside the cache for good.
    ASSERT_TRUE(writeTextFile(claudePath("-p/a.jsonl"), usageLine("m1", "2025-03-01T10:00:00Z")));
    const QString killed[] = { cachePath + ".Ab3xZ9", cachePath + ".000000" };
    for (const QString& copy : killed)
        ASSERT_TRUE(writeTextFile(copy, "{\"version\":6,\"files\":{"));
    // A write under way in another process holds a lock on its copy.
    const QString running = cachePath + ".Q1w2E3";
    ASSERT_TRUE(writeTextFile(running, "{\"version\":6,"));
    const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const QString others[] = { cachePath + ".bak", cachePath + ".Ab3xZ", cachePath + ".Ab3xZ9x", cachePath + ".Ab-xZ9",
        home.dataHome() + "/Quorlane/quorlane.sqlite.Ab3xZ9" };
    for (const QString& other : others)
        ASSERT_TRUE(writeTextFile(other, "mine"));

    scan();
    EXPECT_TRUE(report.cacheWritten);
    for (const QString& copy : killed)
        EXPECT_FALSE(QFile::exists(copy)) << copy.toStdString();
    EXPECT_TRUE(QFile::exists(running)) << "a write still under way keeps its copy";
    for (const QString& other : others)
        EXPECT_TRUE(QFile::exists(other)) << other.toStdString();
    ::close(held);
    ASSERT_TRUE(cacheOnDisk());
}

// A line of 100 MB among ordinary ones, written as it goes so the test never
// holds it: the figures are those of the same file without it, and the file
// is noted, in the scan that read it and in those that only find it cached.
TEST_F(Scan, AHugeLineIsPassedOverAndTheFileNoted)
{
    const QByteArray before = usageLine("m1", "2025-03-01T10:00:00Z", 100);
    const QByteArray after = usageLine("m2", "2025-03-01T10:03:00Z", 200);
    const QString plain = claudePath("-plain/a.jsonl");
    ASSERT_TRUE(writeTextFile(plain, before + after));
    const QString huge = claudePath("-huge/a.jsonl");
    {
        ASSERT_TRUE(writeTextFile(huge, before));
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::Append));
        // It holds the needle, so only its length keeps it from the parser.
        file.write(R"({"type":"assistant","message":{"usage":{"input_tokens":7}},"pad":")");
        const QByteArray chunk(1 << 20, 'x');
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(file.write(chunk), chunk.size());
        file.write("\"}\n");
        file.write(after);
    }
    const ClaudeFileResult withLine = readClaudeFile(huge, std::nullopt, KeySet());
    const ClaudeFileResult without = readClaudeFile(plain, std::nullopt, KeySet());
    ASSERT_EQ(withLine.sessions.size(), 1);
    EXPECT_EQ(withLine.sessions, without.sessions);
    EXPECT_EQ(withLine.keys, without.keys);
    EXPECT_EQ(withLine.offset, QFileInfo(huge).size());

    QFile::remove(plain);
    const QList<HistoryNote> noted { { AITool::claude, HistoryNote::Kind::longLine, huge } };
    HistoryScan first = AIUsageReader::scan(cachePath, sources, &report);
    ASSERT_EQ(first.sessions.size(), 1);
    EXPECT_EQ(first.sessions[0].tokens(), 300);
    EXPECT_EQ(first.notes, noted);
    const auto cache = cacheOnDisk();
    ASSERT_TRUE(cache);
    EXPECT_TRUE(cache->files.value(huge).longLine);

    // Read on from its offset after an append, the file keeps its note.
    ASSERT_TRUE(append(huge, usageLine("m3", "2025-03-01T10:04:00Z", 1)));
    report = ScanReport();
    HistoryScan second = AIUsageReader::scan(cachePath, sources, &report);
    EXPECT_EQ(report.filesRead, 1u);
    EXPECT_EQ(second.sessions[0].tokens(), 301);
    EXPECT_EQ(second.notes, noted);
    report = ScanReport();
    HistoryScan third = AIUsageReader::scan(cachePath, sources, &report);
    EXPECT_EQ(report.filesRead, 0u);
    EXPECT_EQ(third.notes, noted);
}

// As a user whom permission bits bind (run as root, the scan runs as
// "nobody"): the figures come from what could be read, and the folder and
// the file that could not are named.
TEST_F(Scan, UnreadableFoldersAndFilesAreNamed)
{
    const QString h = home.path();
    ASSERT_TRUE(writeTextFile(claudePath("-p/a.jsonl"), usageLine("m1", "2025-03-01T10:00:00Z", 300)));
    ASSERT_TRUE(writeTextFile(claudePath("-p/b.jsonl"), usageLine("m2", "2025-03-01T11:00:00Z", 50)));
    QByteArray ten;
    for (int i = 0; i < 10; ++i)
        ten += usageLine("s" + QByteArray::number(i), "2025-03-01T12:00:00Z", 1000);
    ASSERT_TRUE(writeTextFile(claudePath("-secret/c.jsonl"), ten));
    const auto mode
        = [](const QString& path, mode_t bits) { return ::chmod(QFile::encodeName(path).constData(), bits) == 0; };
    for (const QString& folder : { h, h + "/.claude", h + "/.claude/projects", claudePath("-p") })
        ASSERT_TRUE(mode(folder, 0755));
    ASSERT_TRUE(mode(claudePath("-p/a.jsonl"), 0644));
    ASSERT_TRUE(mode(claudePath("-p/b.jsonl"), 0000));
    ASSERT_TRUE(mode(claudePath("-secret"), 0000));
    const QString unwritable = h + "/nowhere/ai-usage.json";
    const std::optional<QByteArray> seen = runUnprivileged([&] {
        const HistoryScan found = AIUsageReader::scan(unwritable, sources);
        QByteArray out;
        for (const AISession& session : found.sessions)
            out += session.id.toUtf8() + " " + QByteArray::number(qlonglong(session.tokens())) + "\n";
        for (const HistoryNote& note : found.notes)
            out += QByteArray::number(int(note.kind)) + " " + note.path.mid(h.size()).toUtf8() + "\n";
        return out;
    });
    mode(claudePath("-secret"), 0700);
    mode(claudePath("-p/b.jsonl"), 0600);
    mode(h, 0700);
    if (!seen)
        GTEST_SKIP() << "no user whom permission bits bind to read the histories as";
    EXPECT_EQ(*seen,
        "claude-a 300\n"
        "0 /.claude/projects/-p/b.jsonl\n"
        "0 /.claude/projects/-secret\n");
}

TEST(ScanCache, LocationLeavesTheDataFolderToTheStore)
{
    TemporaryHome home;
    const QString folder = home.dataHome() + "/Quorlane";
    EXPECT_EQ(cacheURL(), folder + "/ai-usage.json");
    ASSERT_TRUE(writeTextFile(home.path() + "/.claude/projects/-p/a.jsonl", usageLine("m1", "2025-03-01T10:00:00Z")));
    ScanReport report;
    EXPECT_EQ(sessions(cacheURL(), defaultSources(), &report).size(), 1);
    EXPECT_FALSE(report.cacheWritten);
    EXPECT_FALSE(QFileInfo::exists(folder)) << "only the store makes the data folder";

    ASSERT_EQ(dataFolder(), folder);
    EXPECT_EQ(sessions(cacheURL(), defaultSources(), &report).size(), 1);
    EXPECT_TRUE(report.cacheWritten);
    EXPECT_TRUE(QFileInfo::exists(cacheURL()));
}

TEST(ScanCache, EncodeDecodeKeepsKeysAndNumbersExact)
{
    Cache cache;
    FileDigest digest;
    digest.size = 123;
    digest.mtime = 1740823200.123456789;
    digest.keys = DigestKeys({ dedupKey("abc"), 0, 0xffffffffffffffffULL });
    digest.offset = 99;
    AISession s;
    s.id = "claude-x";
    s.tool = AITool::claude;
    digest.sessions.append(s);
    cache.files.insert("/path/with \"quotes\"/ü.jsonl", digest);
    const std::string text = encodeCache(cache);
    EXPECT_NE(text.find("\"e71fa2190541574b\""), std::string::npos);
    const auto back = decodeCache(text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->files.size(), 1);
    const FileDigest& d = back->files.begin().value();
    EXPECT_EQ(back->files.begin().key(), "/path/with \"quotes\"/ü.jsonl");
    EXPECT_EQ(d.size, 123);
    EXPECT_EQ(d.mtime, 1740823200.123456789);
    EXPECT_EQ(d.offset, 99);
    EXPECT_EQ(d.keys.values(), (std::vector<uint64_t> { dedupKey("abc"), 0, 0xffffffffffffffffULL }));
    EXPECT_EQ(encodeCache(*back), text); // kept keys are written back as they were

    // The fingerprint of what was read keeps its three 64-bit numbers; an
    // entry written before fingerprints were kept has none.
    digest.fingerprint = FileFingerprint { 0x803, 0xffffffffffffffffULL, 0 };
    cache.files.insert("/p/a.jsonl", digest);
    const auto withFingerprint = decodeCache(encodeCache(cache));
    ASSERT_TRUE(withFingerprint);
    EXPECT_EQ(withFingerprint->files.value("/p/a.jsonl").fingerprint, digest.fingerprint);
    EXPECT_FALSE(withFingerprint->files.value("/path/with \"quotes\"/ü.jsonl").fingerprint);
    EXPECT_FALSE(decodeCache(R"({"version":6,"files":{"k":{"size":0,"mtime":0,"sessions":[],"gone":false,)"
                             R"("keys":[],"offset":0,"fingerprint":{"device":"1","inode":"2"}}}})"));

    // Keys written with other spacing still read.
    const auto spaced = decodeCache(R"({"version":6,"files":{"k":{"size":0,"mtime":0,"sessions":[],"gone":false,)"
                                    R"("keys":[ "abc" , "zz", "\u0061" ],"offset":0}}})");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->files.begin()->keys.values(), (std::vector<uint64_t> { 0xabc, 0xa }));
}

TEST(ScanCache, ClaudeFileOrder)
{
    QStringList keys { "/p/b/subagents/x.jsonl", "/p/c.jsonl", "/p/a/subagents/y.jsonl", "/p/a.jsonl", "opencode:1" };
    std::sort(keys.begin(), keys.end(), claudeFileOrder);
    EXPECT_EQ(keys,
        QStringList({ "/p/a.jsonl", "/p/c.jsonl", "opencode:1", "/p/a/subagents/y.jsonl", "/p/b/subagents/x.jsonl" }));
}
