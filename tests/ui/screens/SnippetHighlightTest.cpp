#include "ui/screens/SnippetHighlight.h"

#include "core/mcp/MCPLauncher.h"
#include "ui/screens/SettingsParts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QChar zeroWidth(0x200B);

QString spelled(const QList<SnippetToken>& tokens)
{
    QString text;
    for (const SnippetToken& token : tokens)
        text += token.text;
    return text.remove(zeroWidth);
}

QList<SnippetToken> ofRole(const QList<SnippetToken>& tokens, SnippetRole role)
{
    QList<SnippetToken> found;
    for (const SnippetToken& token : tokens) {
        if (token.role == role)
            found << token;
    }
    return found;
}

TEST(SnippetHighlight, KeysValuesPunctuationAndTheRest)
{
    const QList<SnippetToken> tokens = highlightSnippet("{\n  \"a\" : \"x/y\",\n  \"b\": [1, \"c\\\"d\"]\n}");
    EXPECT_EQ(ofRole(tokens, SnippetRole::key),
        (QList<SnippetToken> { { "\"a\"", SnippetRole::key }, { "\"b\"", SnippetRole::key } }));
    EXPECT_EQ(ofRole(tokens, SnippetRole::value),
        (QList<SnippetToken> {
            { QString("\"x/") + zeroWidth + "y\"", SnippetRole::value }, { "\"c\\\"d\"", SnippetRole::value } }))
        << "an escaped quote stays inside its string";
    QString punctuation;
    for (const SnippetToken& token : ofRole(tokens, SnippetRole::punctuation))
        punctuation += token.text;
    EXPECT_EQ(punctuation, "{:,:[,]}");
    EXPECT_EQ(spelled(tokens), "{\n  \"a\" : \"x/y\",\n  \"b\": [1, \"c\\\"d\"]\n}");
}

TEST(SnippetHighlight, AnUnclosedStringRunsToTheEnd)
{
    const QList<SnippetToken> tokens = highlightSnippet("x = \"open\\");
    ASSERT_FALSE(tokens.isEmpty());
    EXPECT_EQ(tokens.last(), (SnippetToken { "\"open\\", SnippetRole::value }));
    EXPECT_EQ(highlightSnippet("\"k\"\n  :"),
        (QList<SnippetToken> {
            { "\"k\"", SnippetRole::key }, { "\n  ", SnippetRole::plain }, { ":", SnippetRole::punctuation } }));
}

// A home folder whose name holds quotes, a backslash, brackets, markup and
// a line feed: the snippets still name it as one value and nothing else.
class HostileHome : public ::testing::Test {
protected:
    HostileHome()
    {
        hostile = home.path() + "/we\"ird\\ho}me [x] <b>it</b>\nnext";
        EXPECT_TRUE(QDir().mkpath(hostile));
        qputenv("HOME", QFile::encodeName(hostile));
    }

    TemporaryHome home;
    QString hostile;
};

TEST_F(HostileHome, TheJSONSnippetHasThreeKeysAndThePathAsItsOneValue)
{
    const QString json = MCPServer::configJSON("/usr/bin/quorlane");
    const QList<SnippetToken> tokens = highlightSnippet(json);
    EXPECT_EQ(spelled(tokens), json);
    QStringList keys;
    for (const SnippetToken& token : ofRole(tokens, SnippetRole::key))
        keys << token.text;
    EXPECT_EQ(keys, (QStringList { "\"mcpServers\"", "\"quorlane\"", "\"command\"" }));
    const QList<SnippetToken> values = ofRole(tokens, SnippetRole::value);
    ASSERT_EQ(values.size(), 1);
    QString value = values[0].text;
    value.remove(zeroWidth);
    const QJsonDocument parsed = QJsonDocument::fromJson(("[" + value + "]").toUtf8());
    EXPECT_EQ(parsed.array().at(0).toString(), MCPServer::launcherPath());
    EXPECT_TRUE(MCPServer::launcherPath().startsWith(hostile));
}

TEST_F(HostileHome, TheTOMLSnippetHasItsHeaderAndThePathAsItsOneValue)
{
    const QString toml = MCPServer::configTOML("/usr/bin/quorlane");
    const QList<SnippetToken> tokens = highlightSnippet(toml);
    EXPECT_EQ(spelled(tokens), toml);
    ASSERT_GE(tokens.size(), 4);
    EXPECT_EQ(tokens[0], (SnippetToken { "[", SnippetRole::punctuation }));
    EXPECT_EQ(tokens[1], (SnippetToken { "mcp_servers.quorlane", SnippetRole::plain }));
    EXPECT_EQ(tokens[2], (SnippetToken { "]", SnippetRole::punctuation }));
    EXPECT_EQ(tokens[3], (SnippetToken { "\ncommand = ", SnippetRole::plain }));
    EXPECT_TRUE(ofRole(tokens, SnippetRole::key).isEmpty());
    const QList<SnippetToken> values = ofRole(tokens, SnippetRole::value);
    ASSERT_EQ(values.size(), 1);
    QString value = values[0].text;
    value.remove(zeroWidth);
    EXPECT_EQ(value, MCPServer::tomlString(MCPServer::launcherPath()));
    EXPECT_EQ(values[0].text.count(zeroWidth), MCPServer::launcherPath().count('/')) << "a break after each slash";
}

TEST_F(HostileHome, TheSnippetBoxShowsThePathAsText)
{
    SnippetView view;
    view.setSource(MCPServer::configTOML("/usr/bin/quorlane"));
    EXPECT_FALSE(view.text().contains("<b>it</b>"));
    EXPECT_TRUE(view.text().contains("&lt;b&gt;it&lt;/")) << "the slash is followed by its break";
    EXPECT_EQ(view.textFormat(), Qt::RichText);
}

} // namespace
