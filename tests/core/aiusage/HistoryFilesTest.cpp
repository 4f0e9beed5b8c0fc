#include "core/aiusage/HistoryFiles.h"
#include "core/base/Json.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace AIUsageReader;

namespace {

const std::vector<std::string_view> usageNeedle { "\"usage\"" };

// The "n" field of every line the reader hands over, in order.
std::pair<std::vector<int64_t>, int64_t> readNumbers(
    const QString& path, int64_t offset, const std::vector<std::string_view>& needles = usageNeedle)
{
    std::vector<int64_t> seen;
    const int64_t next = readLines(path, offset, needles, [&](JsonObject object) {
        const auto n = object["n"];
        seen.push_back(n ? n->integer().value_or(-1) : -1);
    });
    return { seen, next };
}

bool appendToFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(ReadLines, PassesOverWhatCannotCountAndKeepsGoing)
{
    TemporaryHome home;
    const QString path = home.path() + "/a.jsonl";
    const QByteArray text = "{\"n\":1,\"usage\":{}}\n"
                            "\n"
                            "{\"n\":2}\n" // no needle
                            "{\"n\":3,\"usage\":{\n" // needle, malformed
                            "[\"usage\"]\n" // needle, not an object
                            "{\"n\":4,\"usage\":1}{\"n\":5,\"usage\":1}\n" // two lines run together
                            "{\"n\":6,\"x\":\"usage\"}\r\n" // quoted as a value counts too; CR is harmless
                            "{\"n\":7,\"usage\":2}\n";
    ASSERT_TRUE(writeTextFile(path, text));
    const auto [seen, next] = readNumbers(path, 0);
    EXPECT_EQ(seen, (std::vector<int64_t> { 1, 6, 7 }));
    EXPECT_EQ(next, text.size());

    const auto [none, same] = readNumbers(path, 0, {});
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(same, text.size());

    const auto [two, end] = readNumbers(path, 0, { "\"x\"", "\"usage\"" });
    EXPECT_EQ(two, (std::vector<int64_t> { 1, 6, 7 }));
}

TEST(ReadLines, LastLineWithoutLineFeedWaitsForTheNextRead)
{
    TemporaryHome home;
    const QString path = home.path() + "/a.jsonl";
    const QByteArray first = "{\"n\":1,\"usage\":1}\n";
    ASSERT_TRUE(writeTextFile(path, first + "{\"n\":2,\"usa"));
    auto [seen, next] = readNumbers(path, 0);
    EXPECT_EQ(seen, (std::vector<int64_t> { 1 }));
    EXPECT_EQ(next, first.size());

    ASSERT_TRUE(appendToFile(path, "ge\":1}"));
    std::tie(seen, next) = readNumbers(path, next);
    EXPECT_TRUE(seen.empty()); // still no line feed
    EXPECT_EQ(next, first.size());

    ASSERT_TRUE(appendToFile(path, "\n{\"n\":3,\"usage\":1}\n"));
    std::tie(seen, next) = readNumbers(path, next);
    EXPECT_EQ(seen, (std::vector<int64_t> { 2, 3 }));
    EXPECT_EQ(next, QFileInfo(path).size());
}

TEST(ReadLines, OffsetsAtAndBeyondTheEndAndMissingFiles)
{
    TemporaryHome home;
    const QString path = home.path() + "/a.jsonl";
    ASSERT_TRUE(writeTextFile(path, "{\"n\":1,\"usage\":1}\n"));
    const int64_t size = QFileInfo(path).size();
    EXPECT_EQ(readNumbers(path, size), std::make_pair(std::vector<int64_t> {}, size));
    // The file shrank below the offset: nothing is read, its size comes back.
    EXPECT_EQ(readNumbers(path, size + 100), std::make_pair(std::vector<int64_t> {}, size));
    EXPECT_EQ(readNumbers(home.path() + "/missing.jsonl", 42), std::make_pair(std::vector<int64_t> {}, int64_t(42)));
    EXPECT_EQ(readNumbers(home.path(), 7), std::make_pair(std::vector<int64_t> {}, int64_t(7))); // a folder
}

TEST(ReadLines, FileCutShortBetweenTwoReads)
{
    TemporaryHome home;
    const QString path = home.path() + "/a.jsonl";
    QByteArray text;
    for (int i = 0; i < 100; ++i)
        text += "{\"n\":" + QByteArray::number(i) + ",\"usage\":1}\n";
    ASSERT_TRUE(writeTextFile(path, text));
    const auto [all, end] = readNumbers(path, 0);
    EXPECT_EQ(all.size(), 100u);
    ASSERT_TRUE(writeTextFile(path, "{\"n\":1000,\"usage\":1}\n"));
    const auto [after, next] = readNumbers(path, end);
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(next, QFileInfo(path).size());
    const auto [fresh, whole] = readNumbers(path, 0);
    EXPECT_EQ(fresh, (std::vector<int64_t> { 1000 }));
}

TEST(ReadLines, LinesLongerThanOneReadAndAcrossReads)
{
    TemporaryHome home;
    const QString path = home.path() + "/a.jsonl";
    // A 3 MB tool result without usage, a 2.5 MB line with usage at its very
    // end, and many short lines that fall across read boundaries.
    QByteArray text = "{\"n\":0,\"content\":\"" + QByteArray(3 << 20, 'x') + "\"}\n";
    text += "{\"n\":1,\"content\":\"" + QByteArray(5 << 19, 'y') + "\",\"usage\":1}\n";
    std::vector<int64_t> expected { 1 };
    for (int i = 2; i < 40000; ++i) {
        text += "{\"n\":" + QByteArray::number(i) + (i % 3 ? ",\"usage\":1}\n" : "}\n");
        if (i % 3)
            expected.push_back(i);
    }
    ASSERT_TRUE(writeTextFile(path, text));
    const auto [seen, next] = readNumbers(path, 0);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(next, text.size());
}

TEST(ReadLines, ALineOverTheLimitIsPassedOverAndCounted)
{
    TemporaryHome home;
    const QString path = home.path() + "/a.jsonl";
    // A line one byte over the limit, holding the needle, between two that
    // count; then one exactly at the limit, which is read.
    const QByteArray head = "{\"n\":9,\"usage\":1,\"pad\":\"";
    const QByteArray tail = "\"}";
    const QByteArray over = head + QByteArray(qsizetype(longestLine) + 1 - head.size() - tail.size(), 'x') + tail;
    const QByteArray at = "{\"n\":3,\"usage\":1,\"pad\":\""
        + QByteArray(qsizetype(longestLine) - head.size() - tail.size(), 'y') + tail;
    ASSERT_EQ(over.size(), qsizetype(longestLine) + 1);
    ASSERT_EQ(at.size(), qsizetype(longestLine));
    QByteArray text = "{\"n\":1,\"usage\":1}\n" + over + "\n{\"n\":2,\"usage\":1}\n" + at + "\n";
    ASSERT_TRUE(writeTextFile(path, text));
    {
        ReadWatch watch;
        const auto [seen, next] = readNumbers(path, 0);
        EXPECT_EQ(seen, (std::vector<int64_t> { 1, 2, 3 }));
        EXPECT_EQ(next, text.size());
        EXPECT_EQ(watch.longLines(), 1);
    }
    // Cut off inside a line over the limit: it is passed over, and the
    // offset stays at its start for the read that finds it complete.
    const int64_t before = text.size();
    ASSERT_TRUE(appendToFile(path, over));
    {
        ReadWatch watch;
        const auto [seen, next] = readNumbers(path, before);
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(next, before);
        EXPECT_EQ(watch.longLines(), 1);
    }
    ASSERT_TRUE(appendToFile(path, "\n{\"n\":4,\"usage\":1}\n"));
    const auto [seen, next] = readNumbers(path, before);
    EXPECT_EQ(seen, (std::vector<int64_t> { 4 }));
    EXPECT_EQ(next, QFileInfo(path).size());
}

TEST(Timestamps, Forms)
{
    const double base = 1740821415; // 2025-03-01T09:30:15Z
    EXPECT_EQ(parseTimestamp("2025-03-01T09:30:15Z"), base);
    EXPECT_EQ(parseTimestamp("2025-03-01T09:30:15.250Z"), base + 0.25);
    EXPECT_EQ(
        parseTimestamp("2025-03-01T09:30:15.250Z").value() - parseTimestamp("2025-03-01T09:30:15Z").value(), 0.25);
    EXPECT_EQ(parseTimestamp("2025-03-01T11:30:15+02:00"), base);
    EXPECT_EQ(parseTimestamp("2025-03-01T04:00:15.5-05:30"), base + 0.5);
    EXPECT_EQ(parseTimestamp("1970-01-01T00:00:00Z"), 0);
    EXPECT_EQ(parseTimestamp("2024-02-29T00:00:00Z"), 1709164800);
    for (const char* bad : { "2025-03-01T09:30:15", "2025-03-01", "", "2025-03-01T09:30:15.Z", "2025-13-01T09:30:15Z",
             "2025-02-29T09:30:15Z", "2025-03-01 09:30:15Z", "2025-03-01T09:30:15Zjunk", "2025-03-01T24:00:00Z",
             "2025-03-01T09:30:15+0200" })
        EXPECT_FALSE(parseTimestamp(std::string_view(bad))) << bad;

    JsonParser parser;
    parser.parseObject(R"({"s":"2025-03-01T09:30:15Z","n":1740821415})", [&](JsonObject object) {
        EXPECT_EQ(parseTimestamp(object["s"]), base);
        EXPECT_FALSE(parseTimestamp(object["n"]));
        EXPECT_FALSE(parseTimestamp(object["missing"]));
    });
}

TEST(ProjectName, Labels)
{
    TemporaryHome home;
    EXPECT_EQ(projectName(std::nullopt), "Unknown");
    EXPECT_EQ(projectName(QString()), "Unknown");
    EXPECT_EQ(projectName(home.path()), "Home");
    EXPECT_EQ(projectName(home.path() + "/"), "Home");
    EXPECT_EQ(projectName(home.path() + "/src/quorlane"), "quorlane");
    EXPECT_EQ(projectName(QString("/srv/app/")), "app");
}

TEST(HistoryFiles, FindsEachToolsFilesInOrder)
{
    TemporaryHome home;
    const QString h = home.path();
    for (const char* relative :
        { "/.gemini/tmp/abc/chats/session-1.json", "/.gemini/tmp/abc/logs.json", "/.gemini/tmp/abc/chats/x.jsonl",
            "/.codex/sessions/2025/03/01/rollout-1.jsonl", "/.claude/projects/-home-me-app/one.jsonl",
            "/.claude/projects/-home-me-app/one/subagents/agent-1.jsonl", "/.claude/projects/-home-me-app/TWO.JSONL",
            "/.claude/projects/.hidden/three.jsonl", "/.claude/projects/-home-me-app/notes.txt" })
        ASSERT_TRUE(writeTextFile(h + relative, "{}\n"));
    std::vector<std::pair<AITool, QString>> found;
    for (const HistoryFile& file : historyFiles())
        found.emplace_back(file.tool, file.path.mid(h.size()));
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? int(a.first) < int(b.first) : a.second < b.second;
    });
    const std::vector<std::pair<AITool, QString>> expected {
        { AITool::claude, "/.claude/projects/-home-me-app/one.jsonl" },
        { AITool::claude, "/.claude/projects/-home-me-app/one/subagents/agent-1.jsonl" },
        { AITool::claude, "/.claude/projects/.hidden/three.jsonl" },
        { AITool::codex, "/.codex/sessions/2025/03/01/rollout-1.jsonl" },
        { AITool::gemini, "/.gemini/tmp/abc/chats/session-1.json" },
    };
    EXPECT_EQ(found, expected);
    // Each tool's files come together, claude then codex then gemini.
    const auto files = historyFiles();
    EXPECT_TRUE(std::is_sorted(files.begin(), files.end(),
        [](const HistoryFile& a, const HistoryFile& b) { return int(a.tool) < int(b.tool); }));

    EXPECT_TRUE(exists(".claude/projects"));
    EXPECT_TRUE(exists(".codex/sessions/2025/03/01/rollout-1.jsonl"));
    EXPECT_FALSE(exists(".cursor"));
}

TEST(HistoryFiles, NoFoldersNoFiles)
{
    TemporaryHome home;
    EXPECT_TRUE(historyFiles().empty());
}

TEST(ReadLines, NeedlesAnywhereInLinesOfAnyLength)
{
    // Needles at every position relative to the sixteen-byte steps of the
    // search, and near misses that share the filter's bytes.
    TemporaryHome home;
    const QString path = home.path() + "/a.jsonl";
    QByteArray text;
    std::vector<int64_t> expected;
    for (int pad = 0; pad < 40; ++pad) {
        const QByteArray filler(pad, 'x');
        text += "{\"n\":" + QByteArray::number(pad) + ",\"" + filler + "\":1,\"usage\":2}\n";
        text += "{\"n\":-1,\"" + filler + "\":\"usagE\",\"xusage\":1}\n";
        expected.push_back(pad);
    }
    ASSERT_TRUE(writeTextFile(path, text));
    const auto [seen, next] = readNumbers(path, 0);
    EXPECT_EQ(seen, expected);
}

// A tool that appends while we read: each line handed over makes the writer
// append more, as a file written at hundreds of MB/s does. A read takes only
// what the file held when it began, and the next read, from the offset it
// returned, takes the rest, each line exactly once.
TEST(ReadLines, AFileThatGrowsWhileItIsReadIsReadToItsSizeAtTheStart)
{
    struct Case {
        const char* name;
        QByteArray start; // the file when the first read begins
        QByteArray appended; // what each line handed over appends
        std::vector<int64_t> first; // what the first read hands over
        std::vector<int64_t> second; // and the read after it
    };
    const QByteArray line1 = "{\"n\":1,\"usage\":1}\n";
    const QByteArray line2 = "{\"n\":2,\"usage\":1}\n";
    const Case cases[] = {
        { "whole lines appended", line1 + line2, "{\"n\":3,\"usage\":1}\n", { 1, 2 }, { 3, 3 } },
        // The line feed of the last line comes after the read began: that
        // line waits for the next read, which finds it whole.
        { "the last line completed", line1 + "{\"n\":2,\"usa", "ge\":1}\n", { 1 }, { 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryHome home;
        const QString path = home.path() + "/a.jsonl";
        ASSERT_TRUE(writeTextFile(path, c.start));
        int appends = 0;
        std::vector<int64_t> seen;
        // A bound on the writer, so that a reader that follows it still ends.
        const auto readGrowing = [&](int64_t offset, int maximumAppends) {
            seen.clear();
            return readLines(path, offset, usageNeedle, [&](JsonObject object) {
                const auto n = object["n"];
                seen.push_back(n ? n->integer().value_or(-1) : -1);
                if (appends < maximumAppends && appendToFile(path, c.appended))
                    ++appends;
            });
        };
        const int64_t firstEnd = readGrowing(0, 1000);
        EXPECT_EQ(seen, c.first);
        EXPECT_EQ(firstEnd, c.start.lastIndexOf('\n') + 1);

        // Nothing is appended during the second read; it takes all the
        // first one left.
        const int64_t secondEnd = readGrowing(firstEnd, appends);
        EXPECT_EQ(seen, c.second);
        EXPECT_EQ(secondEnd, QFileInfo(path).size());
    }
}
