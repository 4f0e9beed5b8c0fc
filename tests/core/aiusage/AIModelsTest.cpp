#include "core/aiusage/AIModels.h"
#include "core/base/Json.h"

#include <gtest/gtest.h>

#include <QSet>

#include <limits>
#include <map>

TEST(AITool, RawValuesNamesAndOrder)
{
    struct Case {
        AITool tool;
        const char* raw;
        const char* name;
    };
    const Case cases[] = {
        { AITool::claude, "claude", "Claude Code" },
        { AITool::codex, "codex", "Codex" },
        { AITool::cursor, "cursor", "Cursor" },
        { AITool::opencode, "opencode", "opencode" },
        { AITool::gemini, "gemini", "Gemini CLI" },
    };
    ASSERT_EQ(AITool::allCases.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(AITool::allCases[i], c.tool);
        EXPECT_EQ(c.tool.rawValue(), QString::fromLatin1(c.raw));
        EXPECT_EQ(c.tool.displayName(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.tool.sessionIdPrefix(), QString::fromLatin1(c.raw) + "-");
        EXPECT_EQ(AITool::fromRawValue(QString::fromLatin1(c.raw)), c.tool);
        EXPECT_EQ(AITool::fromRawValue(std::string_view(c.raw)), c.tool);
    }
    for (const char* wrong : { "Claude", "CODEX", "", "claude ", "gemini-cli" }) {
        EXPECT_FALSE(AITool::fromRawValue(QString::fromLatin1(wrong))) << wrong;
        EXPECT_FALSE(AITool::fromRawValue(std::string_view(wrong))) << wrong;
    }
}

TEST(AITool, SetsAndMapsGoByRawValue)
{
    std::map<AITool, int> byTool;
    for (const AITool tool : AITool::allCases)
        byTool[tool] = 1;
    QStringList order;
    for (const auto& [tool, n] : byTool)
        order << tool.rawValue();
    EXPECT_EQ(order, QStringList({ "claude", "codex", "cursor", "gemini", "opencode" }));
    QSet<AITool> set { AITool::gemini, AITool::gemini, AITool::codex };
    EXPECT_EQ(set.size(), 2);
}

TEST(AISession, Tokens)
{
    AISession session;
    EXPECT_EQ(session.tokens(), 0);
    session.buckets.append(AIBucket { 1, "m", 100, 20, 1000, 50, 0, 0 });
    EXPECT_EQ(session.tokens(), 1170);
    session.buckets.append(AIBucket { 2, "m", 4'000'000'000LL, 1, 0, 0, 0, 0 });
    EXPECT_EQ(session.tokens(), 4'000'001'171LL);
}

namespace {

AISession sampleSession()
{
    AISession s;
    s.id = "claude-abc";
    s.tool = AITool::claude;
    s.project = "Quote \"here\" \\ and\nline é 🙂";
    s.title = "A title";
    s.start = 1740821415.25;
    s.end = 0.1 + 0.2; // not a short decimal: must still read back exactly
    s.active = 1.0 / 3.0;
    s.buckets.append(AIBucket { 483561, "claude-opus-4-5", 10, 20, 30, 40, 12.5, 0.000123456789 });
    s.buckets.append(AIBucket { -2, "gpt-5", std::numeric_limits<int64_t>::max(), 0, 0, 0, 0, 1e-300 });
    s.spans.append(AISpan { 970, 1100 });
    s.spans.append(AISpan { 1470.125, 1600 });
    return s;
}

void expectSame(const AISession& a, const AISession& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.tool, b.tool);
    EXPECT_EQ(a.project, b.project);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.end, b.end);
    EXPECT_EQ(a.active, b.active);
    ASSERT_EQ(a.buckets.size(), b.buckets.size());
    for (qsizetype i = 0; i < a.buckets.size(); ++i) {
        const AIBucket& x = a.buckets[i];
        const AIBucket& y = b.buckets[i];
        EXPECT_EQ(x.hour, y.hour);
        EXPECT_EQ(x.model, y.model);
        EXPECT_EQ(x.input, y.input);
        EXPECT_EQ(x.output, y.output);
        EXPECT_EQ(x.cacheRead, y.cacheRead);
        EXPECT_EQ(x.cacheWrite, y.cacheWrite);
        EXPECT_EQ(x.active, y.active);
        EXPECT_EQ(x.cost, y.cost);
    }
    ASSERT_EQ(a.spans.size(), b.spans.size());
    for (qsizetype i = 0; i < a.spans.size(); ++i) {
        EXPECT_EQ(a.spans[i].start, b.spans[i].start);
        EXPECT_EQ(a.spans[i].end, b.spans[i].end);
    }
}

} // namespace

TEST(AISessionJson, RoundTripIsExact)
{
    const AISession s = sampleSession();
    const std::string json = toJson(s);
    const auto back = sessionFromJson(json);
    ASSERT_TRUE(back) << json;
    expectSame(s, *back);

    AISession untitled = s;
    untitled.title.reset();
    untitled.buckets.clear();
    untitled.spans.clear();
    const std::string bare = toJson(untitled);
    EXPECT_EQ(bare.find("\"title\""), std::string::npos) << bare;
    const auto bareBack = sessionFromJson(bare);
    ASSERT_TRUE(bareBack);
    expectSame(untitled, *bareBack);
}

TEST(AISessionJson, WritesIntegersAsIntegersAndNoNonFiniteNumbers)
{
    AISession s;
    s.id = "codex-1";
    s.tool = AITool::codex;
    s.start = std::numeric_limits<double>::quiet_NaN();
    s.end = std::numeric_limits<double>::infinity();
    s.buckets.append(AIBucket { 7, "m", 1, 2, 3, 4, 5, 6 });
    const std::string json = toJson(s);
    EXPECT_NE(json.find("\"hour\":7,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"start\":0,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"end\":0,"), std::string::npos) << json;
    EXPECT_TRUE(sessionFromJson(json));
}

TEST(AISessionJson, DecodingAcceptsAnyKeyOrderNullTitleAndExtraKeys)
{
    const char* json = R"({"spans":[{"end":2,"start":1,"x":0}],"buckets":[],"active":30,"end":2,"start":1,)"
                       R"("title":null,"project":"p","tool":"gemini","id":"gemini-x","extra":{"a":[1,2]}})";
    const auto s = sessionFromJson(json);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->title);
    EXPECT_EQ(s->tool, AITool::gemini);
    EXPECT_EQ(s->id, "gemini-x");
    EXPECT_EQ(s->active, 30);
    ASSERT_EQ(s->spans.size(), 1);
    EXPECT_EQ(s->spans[0].start, 1);
    EXPECT_EQ(s->spans[0].end, 2);
}

TEST(AISessionJson, DecodingFailures)
{
    const std::string good = R"({"id":"claude-a","tool":"claude","project":"p","start":1,"end":2,"active":3,)"
                             R"("buckets":[{"hour":1,"model":"m","input":1,"output":2,"cacheRead":3,"cacheWrite":4,)"
                             R"("active":5,"cost":0.5}],"spans":[{"start":1,"end":2}]})";
    ASSERT_TRUE(sessionFromJson(good));
    struct Case {
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        { R"("tool":"claude")", R"("tool":"Claude")" },
        { R"("tool":"claude")", R"("tool":"CODEX")" },
        { R"("tool":"claude",)", "" }, // missing key
        { R"("id":"claude-a",)", "" },
        { R"("project":"p")", R"("project":5)" }, // wrong kind
        { R"("start":1,)", R"("start":"1",)" },
        { R"("hour":1,)", R"("hour":1.5,)" }, // a fraction where an integer belongs
        { R"("input":1,)", "" }, // a bucket missing a key fails the session
        { R"("spans":[{"start":1,"end":2}])", R"("spans":[{"start":1}])" },
        { R"("spans":[{"start":1,"end":2}])", R"("spans":null)" },
        { R"("buckets":[)", R"("buckets":[1,)" },
        { R"("project":"p")", R"("project":"p","title":7)" },
    };
    for (const Case& c : cases) {
        std::string json = good;
        const size_t at = json.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        json.replace(at, strlen(c.from), c.to);
        EXPECT_FALSE(sessionFromJson(json)) << json;
    }
    EXPECT_FALSE(sessionFromJson(good.substr(0, good.size() - 1)));
    EXPECT_FALSE(sessionFromJson("[1]"));
}
