// An application is one item whichever window system shows it: the Wayland
// app id of a native window, the window class a compositor reports for an
// XWayland window and the X11 facts of the same program all resolve to the
// same identifier and name.
#include "TestSupport.h"
#include "platform/linux/DesktopEntries.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(AppIdIdentity, WaylandAppIdsMapAsTheirX11Windows)
{
    QTemporaryDir dir;
    const QString apps = dir.path() + QStringLiteral("/applications/");
    ASSERT_TRUE(writeTextFile(apps + QStringLiteral("firefox-esr.desktop"),
        "[Desktop Entry]\nType=Application\nName=Firefox ESR\nStartupWMClass=firefox-esr\n"));
    ASSERT_TRUE(writeTextFile(
        apps + QStringLiteral("org.gnome.Nautilus.desktop"), "[Desktop Entry]\nType=Application\nName=Files\n"));
    ASSERT_TRUE(writeTextFile(apps + QStringLiteral("foot.desktop"), "[Desktop Entry]\nType=Application\nName=Foot\n"));
    ASSERT_TRUE(writeTextFile(apps + QStringLiteral("code.desktop"),
        "[Desktop Entry]\nType=Application\nName=Visual Studio Code\nStartupWMClass=Code\n"));
    DesktopEntries entries({ dir.path() }, "C");

    struct Case {
        const char* appId; // as the compositor reports it
        WindowFacts x11; // the same program's window on X11
        const char* bundleID;
        const char* name;
    };
    const Case cases[] = {
        { "firefox-esr", { QStringLiteral("Navigator"), QStringLiteral("firefox-esr") }, "org.mozilla.firefox",
            "Firefox ESR" },
        { "org.gnome.Nautilus",
            { QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Org.gnome.Nautilus"),
                QStringLiteral("org.gnome.Nautilus") },
            "org.gnome.Nautilus", "Files" },
        // Through XWayland the app id is the window class.
        { "Org.gnome.Nautilus",
            { QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Org.gnome.Nautilus"),
                QStringLiteral("org.gnome.Nautilus") },
            "org.gnome.Nautilus", "Files" },
        { "foot", { QStringLiteral("foot"), QStringLiteral("foot") }, "foot", "Foot" },
        { "Code", { QStringLiteral("code"), QStringLiteral("Code") }, "com.microsoft.VSCode", "Visual Studio Code" },
        // Not installed: the lower-cased class, as on X11.
        { "Frobnicator", { QStringLiteral("frobnicator"), QStringLiteral("Frobnicator") }, "frobnicator",
            "Frobnicator" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appId);
        const ApplicationIdentity wayland = entries.identifyAppId(QString::fromUtf8(c.appId));
        EXPECT_EQ(wayland, entries.identify(c.x11));
        EXPECT_EQ(wayland.bundleID, QString::fromUtf8(c.bundleID));
        EXPECT_EQ(wayland.localizedName, QString::fromUtf8(c.name));
    }
}

} // namespace
