#include "core/base/LinuxWording.h"

#include <gtest/gtest.h>

TEST(LinuxWording, RewordsMacNamesAsWholeWords)
{
    const struct {
        const char* mac;
        const char* wanted;
    } cases[] = {
        { "Show in Finder", "Show in Files" },
        { "Show in Dock", "Show in taskbar" },
        { "While the window is open. Off: menu bar only", "While the window is open. Off: tray only" },
        { "About four weeks macOS already kept.", "About four weeks the system already kept." },
        { "macOS keeps about four weeks.", "The system keeps about four weeks." },
        { "Quorlane stays on this Mac. Dock icon stays.", "Quorlane stays on this computer. Taskbar icon stays." },
        { "Open System Settings", "Open system settings" },
        { "Needs Apple Intelligence", "Needs the local model" },
        { "Away from the Mac", "Away from the computer" },
        { "Screen time for Mac, printed every evening", "Screen time for Linux, printed every evening" },
        { "Your day prints out of the notch.", "Your day prints out of the top centre of the screen." },
        // Not whole words, or not the names: left alone.
        { "Docker and Findery", "Docker and Findery" },
        { "macOSX", "macOSX" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(linuxWording(QString::fromUtf8(c.mac)), QString::fromUtf8(c.wanted)) << c.mac;
}
