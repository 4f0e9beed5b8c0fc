#include "core/ask/AskText.h"

#include <gtest/gtest.h>

namespace {

struct SendCase {
    const char* name;
    QString draft;
    bool responding;
    bool canSend;
};

TEST(AskText, DraftsThatMayBeSent)
{
    const SendCase cases[] = {
        { "empty", "", false, false },
        { "spaces and tabs", " \t  \t", false, false },
        { "no-break space", QStringLiteral("\u00A0 "), false, false },
        { "a question", "  How long today? ", false, true },
        // Line breaks are text to the panel; the chat drops them when it trims.
        { "only line breaks", "\n\n", false, true },
        { "a question while a reply is written", "How long today?", true, false },
    };
    for (const SendCase& c : cases)
        EXPECT_EQ(AskText::canSend(c.draft, c.responding), c.canSend) << c.name;
}

struct MarkdownCase {
    const char* name;
    QString markdown;
    QString html; // inside the pre-wrap span
};

TEST(AskText, InlineMarkdownBecomesEscapedRichText)
{
    const MarkdownCase cases[] = {
        { "plain", "You were on screen for 2h.", "You were on screen for 2h." },
        { "strong", "**2h 05m** today", "<b>2h 05m</b> today" },
        { "strong underscores", "__Xcode__ led", "<b>Xcode</b> led" },
        { "emphasis", "a *quiet* day", "a <i>quiet</i> day" },
        { "emphasis inside strong", "**a *very* long day**", "<b>a <i>very</i> long day</b>" },
        { "code keeps its marks", "run `a*b*c`", "run <code>a*b*c</code>" },
        { "snake_case stays", "my_app_name is open", "my_app_name is open" },
        { "unclosed marks stay", "2 * 3 and **open", "2 * 3 and **open" },
        { "escaped mark", "\\*not emphasis\\*", "*not emphasis*" },
        { "line breaks kept", "one\ntwo", "one<br>two" },
        { "html is text", "<b>hi</b> & <script>", "&lt;b&gt;hi&lt;/b&gt; &amp; &lt;script&gt;" },
        { "https link", "see [the docs](https://example.com/a?b=1)",
            "see <a href=\"https://example.com/a?b=1\">the docs</a>" },
        { "http link", "[site](http://example.org)", "<a href=\"http://example.org\">site</a>" },
        { "a quote in an address leaves the text alone", "[x](https://e.com/\"onclick=\"y)", "x" },
        { "encoded address", "[x](https://e.com/a b)", "x" },
        { "ampersand in an address", "[x](https://e.com/?a=1&b=2)", "<a href=\"https://e.com/?a=1&amp;b=2\">x</a>" },
    };
    for (const MarkdownCase& c : cases)
        EXPECT_EQ(AskText::inlineMarkdownHtml(c.markdown),
            QStringLiteral("<span style=\"white-space:pre-wrap\">") + c.html + QStringLiteral("</span>"))
            << c.name;
}

TEST(AskText, LinksOfOtherSchemesShowTheirTextOnly)
{
    const QString hostile[] = {
        "[click](javascript:alert(1))",
        "[click](JavaScript:alert(1))",
        "[click](file:///etc/passwd)",
        "[click](data:text/html,hi)",
        "[click](ftp://example.com/x)",
        "[click](http:no-host)",
        "[click](//example.com)",
    };
    for (const QString& markdown : hostile) {
        const QString html = AskText::inlineMarkdownHtml(markdown);
        EXPECT_FALSE(html.contains("<a")) << markdown.toStdString();
        EXPECT_FALSE(html.contains("href")) << markdown.toStdString();
        EXPECT_TRUE(html.contains("click")) << markdown.toStdString();
    }
}

} // namespace
