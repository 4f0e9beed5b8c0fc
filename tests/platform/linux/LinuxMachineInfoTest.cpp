#include "platform/linux/LinuxMachineInfo.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

TEST(LinuxMachineInfo, ReadsTheFirmwareTablesAndThePasswordEntry)
{
    QTemporaryDir dmi;
    ASSERT_TRUE(writeTextFile(dmi.filePath(QStringLiteral("product_name")), "Precision 5570\n"));
    ASSERT_TRUE(writeTextFile(dmi.filePath(QStringLiteral("chassis_type")), "10\n"));
    const LinuxMachineInfo machine(dmi.path());
    EXPECT_EQ(machine.productName(), QByteArray("Precision 5570\n"));
    EXPECT_EQ(machine.chassisType(), 10);

    const LinuxMachineInfo empty(dmi.path() + QStringLiteral("/missing"));
    EXPECT_EQ(empty.productName(), QByteArray());
    EXPECT_EQ(empty.chassisType(), 0);

    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(machine.loginName(), QString::fromUtf8(entry->pw_name));
    EXPECT_EQ(machine.userFullName(),
        LinuxMachineInfo::fullNameFromGecos(entry->pw_gecos ? entry->pw_gecos : "", entry->pw_name));
}

TEST(LinuxMachineInfo, FullNameFromGecos)
{
    EXPECT_EQ(
        LinuxMachineInfo::fullNameFromGecos("Ada Lovelace,Room 1,555-0100,,", "ada"), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(LinuxMachineInfo::fullNameFromGecos("& Smith", "jane"), QStringLiteral("Jane Smith"));
    EXPECT_EQ(LinuxMachineInfo::fullNameFromGecos("J\xc3\xbcrgen", "j"), QString::fromUtf8("J\xc3\xbcrgen"));
    EXPECT_EQ(LinuxMachineInfo::fullNameFromGecos(",,,", "nobody"), QString());
}

} // namespace
