#include "core/app/CardHeaderNames.h"
#include "core/seams/MachineInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(CardHeaderNames, UserNameIsTheFirstWordOfTheFullName)
{
    struct Case {
        const char* fullName;
        const char* login;
        const char* expected;
    };
    const Case cases[] = {
        { "Ada Lovelace", "ada", "ADA" },
        { "  Grace   Hopper ", "grace", "GRACE" },
        { "", "jdoe", "JDOE" },
        { "   ", "jdoe", "JDOE" },
        { "Jürgen Weiß", "jw", "JÜRGEN" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            cardUserName(QString::fromUtf8(c.fullName), QString::fromUtf8(c.login)), QString::fromUtf8(c.expected))
            << c.fullName;
}

TEST(CardHeaderNames, MachineNameFromTheProductNameElseTheKindOfMachine)
{
    struct Case {
        QByteArray product;
        int chassis;
        const char* expected;
    };
    const Case cases[] = {
        { "XPS 13 9310\n", 10, "XPS 13 9310" }, { "\t ThinkPad X1 Carbon (20XW) \x01\n", 10, "THINKPAD X1 CARBON" },
        { "Standard PC (Q35 + ICH9, 2009)\n", 1, "STANDARD PC" }, { "To Be Filled By O.E.M.\n", 3, "DESKTOP" },
        { "System Product Name\n", 9, "LAPTOP" }, { "", 30, "TABLET" }, { "", 23, "SERVER" }, { "", 0, "PC" },
        { "default string", 2, "PC" },
        { "\xff\xfe", 0, "\xef\xbf\xbd\xef\xbf\xbd" }, // invalid UTF-8 is repaired, not dropped
    };
    for (const Case& c : cases)
        EXPECT_EQ(cardMachineName(c.product, c.chassis), QString::fromUtf8(c.expected)) << c.product.toStdString();

    FixedMachineInfo machine;
    machine.product = "Framework Laptop 13";
    machine.fullName = QStringLiteral("Linus Example");
    machine.login = QStringLiteral("linus");
    EXPECT_EQ(cardMachineName(machine), QStringLiteral("FRAMEWORK LAPTOP 13"));
    EXPECT_EQ(cardUserName(machine), QStringLiteral("LINUS"));
}

} // namespace
