#include "TestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QStringList>

#include <optional>

// Failure messages print Qt's texts through these printers; gtest must pick
// them for the types themselves and inside the containers tests compare.
TEST(TestSupport, QtTextsPrintAsQuotedText)
{
    const struct {
        QString text;
        const char* printed;
    } texts[] = {
        { QStringLiteral("plain"), R"("plain")" },
        { QString(), R"("")" },
        { QString::fromUtf8("caf\u00e9 \u0627\u0644\u0623\u062d\u062f \U0001F642"),
            "\"caf\u00e9 \u0627\u0644\u0623\u062d\u062f \U0001F642\"" },
        { QStringLiteral("say \"hi\"\\\n\t\r\x1b\x7f"), R"("say \"hi\"\\\n\t\r\x1b\x7f")" },
        { QString(QChar(0xd800)) + QStringLiteral("x"), R"("\u{d800}x")" },
    };
    for (const auto& c : texts)
        EXPECT_EQ(::testing::PrintToString(c.text), c.printed);

    const struct {
        QByteArray bytes;
        const char* printed;
    } byteArrays[] = {
        { QByteArray("{\"id\":1}\n"), R"("{\"id\":1}\n")" },
        { QByteArray("\xc3\xa9\x00\xff", 4), R"("\xc3\xa9\x00\xff")" },
    };
    for (const auto& c : byteArrays)
        EXPECT_EQ(::testing::PrintToString(c.bytes), c.printed);

    EXPECT_EQ(::testing::PrintToString(QStringList { QStringLiteral("a"), QStringLiteral("b") }), R"({ "a", "b" })");
    EXPECT_EQ(::testing::PrintToString(std::optional<QString>(QStringLiteral("a"))), R"(("a"))");
}

// A failed comparison shows both sides as text: the Qt value and the literal
// beside it (gtest shows a value only where it reads differently from the
// expression, hence the literals in two pieces).
TEST(TestSupport, FailedComparisonsShowBothSidesAsText)
{
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringLiteral("Mo. 12 Mai"),
                                "Mon 12"
                                " May"),
        R"(Which is: "Mo. 12 Mai")");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringLiteral("Mo. 12 Mai"),
                                "Mon 12"
                                " May"),
        R"(Which is: "Mon 12 May")");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QByteArray("{}\n"),
                                "{"
                                "}"),
        R"(Which is: "{}\n")");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QByteArray("{}\n"),
                                "{"
                                "}"),
        R"(Which is: "{}")");
}
