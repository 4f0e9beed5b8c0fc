#include "Platform/Linux/DesktopEntries.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DesktopEntriesTest : public ::testing::Test {
protected:
    void write(const QString& dataDir, const QString& relative, const QByteArray& body)
    {
        ASSERT_TRUE(writeTextFile(dataDir + QStringLiteral("/applications/") + relative, body));
    }
    QString user() const { return dirs.path() + QStringLiteral("/user"); }
    QString system() const { return dirs.path() + QStringLiteral("/system"); }

    QTemporaryDir dirs;
};

TEST_F(DesktopEntriesTest, WindowsMapOntoIdentifiersAndNames)
{
    write(system(), QStringLiteral("google-chrome.desktop"),
          "[Desktop Entry]\nType=Application\nName=Google Chrome\nName[fr]=Chrome de Google\n"
          "[Desktop Action new-window]\nName=New Window\n");
    write(system(), QStringLiteral("org.gnome.TextEditor.desktop"),
          "[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\nName[de_AT]=Texteditor AT\n");
    write(system(), QStringLiteral("tool.desktop"),
          "[Desktop Entry]\nType=Application\nName=Some\\sTool\nStartupWMClass=WeirdClass\n");
    write(system(), QStringLiteral("vendor/suite.desktop"), "[Desktop Entry]\nType=Application\nName=Suite\n");
    write(system(), QStringLiteral("gone.desktop"), "[Desktop Entry]\nType=Application\nName=Gone\n");
    write(system(), QStringLiteral("link.desktop"), "[Desktop Entry]\nType=Link\nName=A link\n");
    // The user's own folder comes first: it renames one entry and hides another.
    write(user(), QStringLiteral("tool.desktop"),
          "[Desktop Entry]\nType=Application\nName=My Tool\nStartupWMClass=WeirdClass\n");
    write(user(), QStringLiteral("gone.desktop"), "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");

    struct Case {
        const char* locale;
        WindowFacts facts;
        ApplicationIdentity expected;
    };
    const auto id = [](const char* bundle, const char* name) {
        return ApplicationIdentity{QString::fromUtf8(bundle), QString::fromUtf8(name)};
    };
    const Case cases[] = {
        // <class>.desktop, then the reverse-DNS alias; the localized name.
        {"fr_FR.UTF-8", {QStringLiteral("google-chrome"), QStringLiteral("Google-chrome")}, id("com.google.Chrome", "Chrome de Google")},
        {"C", {QStringLiteral("google-chrome"), QStringLiteral("Google-chrome")}, id("com.google.Chrome", "Google Chrome")},
        // GTK's application id; the most specific locale wins.
        {"de_AT.UTF-8@euro", {QStringLiteral("gnome-text-editor"), QStringLiteral("Gnome-text-editor"), QStringLiteral("org.gnome.TextEditor")}, id("org.gnome.TextEditor", "Texteditor AT")},
        {"de_DE", {QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("org.gnome.TextEditor")}, id("org.gnome.TextEditor", "Texteditor")},
        // StartupWMClass, in the folder of higher priority; escapes.
        {"C", {QStringLiteral("weird"), QStringLiteral("WeirdClass")}, id("tool", "My Tool")},
        // An id in a subfolder: vendor-suite.
        {"C", {QStringLiteral("vendor-suite"), QStringLiteral("Vendor-suite")}, id("vendor-suite", "Suite")},
        // A hidden entry is no entry; a link is no application.
        {"C", {QStringLiteral("gone"), QStringLiteral("Gone")}, id("gone", "Gone")},
        {"C", {QStringLiteral("link"), QStringLiteral("Link")}, id("link", "Link")},
        // Well-known without a desktop file; unknown ones keep their class.
        {"C", {QStringLiteral("slack"), QStringLiteral("Slack")}, id("com.tinyspeck.slackmacgap", "Slack")},
        {"C", {QStringLiteral("Navigator"), QStringLiteral("firefox-esr")}, id("org.mozilla.firefox", "firefox-esr")},
        {"C", {QStringLiteral("sun-awt-X11"), QStringLiteral("Some-Java-App")}, id("some-java-app", "Some-Java-App")},
        // A Flatpak id without an exported desktop file is still the id.
        {"C", {QStringLiteral("app"), QStringLiteral("App"), {}, QStringLiteral("com.slack.Slack")}, id("com.tinyspeck.slackmacgap", "App")},
        {"C", {QStringLiteral("app"), QStringLiteral("App"), {}, QStringLiteral("org.example.Tool")}, id("org.example.Tool", "App")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facts.wmClass.toStdString() + " " + c.locale);
        DesktopEntries entries({user(), system()}, c.locale);
        EXPECT_EQ(entries.identify(c.facts), c.expected);
    }
    EXPECT_EQ(DesktopEntries({user()}, "C").identify(WindowFacts{}), ApplicationIdentity{});

    // Names of installed applications by the identifier they are recorded under.
    DesktopEntries entries({user(), system()}, "fr_FR");
    EXPECT_EQ(entries.applicationName(QStringLiteral("com.google.Chrome")), QStringLiteral("Chrome de Google"));
    EXPECT_EQ(entries.applicationName(QStringLiteral("tool")), QStringLiteral("My Tool"));
    EXPECT_EQ(entries.applicationName(QStringLiteral("gone")), std::nullopt);
    EXPECT_EQ(entries.applicationName(QStringLiteral("com.tinyspeck.slackmacgap")), std::nullopt);
}

TEST_F(DesktopEntriesTest, AnApplicationInstalledLaterIsFound)
{
    DesktopEntries entries({user()}, "C");
    const WindowFacts facts{QStringLiteral("newapp"), QStringLiteral("NewApp")};
    EXPECT_EQ(entries.identify(facts), (ApplicationIdentity{QStringLiteral("newapp"), QStringLiteral("NewApp")}));
    write(user(), QStringLiteral("org.example.NewApp.desktop"),
          "[Desktop Entry]\nType=Application\nName=New App\nStartupWMClass=NewApp\n");
    EXPECT_EQ(entries.identify(facts),
              (ApplicationIdentity{QStringLiteral("org.example.NewApp"), QStringLiteral("New App")}));
}

TEST_F(DesktopEntriesTest, OnlyRegularFilesAreRead)
{
    // A FIFO named like a desktop file, directly or behind a link, would hold
    // the scan (and the tracker with it) for good.
    write(system(), QStringLiteral("editor.desktop"), "[Desktop Entry]\nType=Application\nName=Editor\n");
    const QString fifo = system() + QStringLiteral("/applications/stuck.desktop");
    const QString elsewhere = dirs.path() + QStringLiteral("/fifo");
    ASSERT_TRUE(makeFifo(fifo));
    ASSERT_TRUE(makeFifo(elsewhere));
    ASSERT_TRUE(QDir().mkpath(user() + QStringLiteral("/applications")));
    ASSERT_TRUE(QFile::link(elsewhere, user() + QStringLiteral("/applications/linked.desktop")));

    std::optional<QString> names[3];
    EXPECT_TRUE(finishesWithoutWaitingOn({ fifo, elsewhere }, [&] {
        DesktopEntries entries({ user(), system() }, "C");
        names[0] = entries.applicationName(QStringLiteral("editor"));
        names[1] = entries.applicationName(QStringLiteral("stuck"));
        names[2] = entries.applicationName(QStringLiteral("linked"));
    }));
    EXPECT_EQ(names[0], QStringLiteral("Editor"));
    EXPECT_EQ(names[1], std::nullopt);
    EXPECT_EQ(names[2], std::nullopt);
}

TEST(WellKnownIdentifiers, MapLinuxNamesOntoTheBuiltInTables)
{
    EXPECT_EQ(DesktopEntries::wellKnownIdentifier(QStringLiteral("google-chrome")), QStringLiteral("com.google.Chrome"));
    EXPECT_EQ(DesktopEntries::wellKnownIdentifier(QStringLiteral("chromium")), QStringLiteral("org.chromium.Chromium"));
    EXPECT_EQ(DesktopEntries::wellKnownIdentifier(QStringLiteral("Code")), QStringLiteral("com.microsoft.VSCode"));
    EXPECT_EQ(DesktopEntries::wellKnownIdentifier(QStringLiteral("com.slack.Slack")),
              QStringLiteral("com.tinyspeck.slackmacgap"));
    EXPECT_EQ(DesktopEntries::wellKnownIdentifier(QStringLiteral("org.gnome.Nautilus")), QString());
}

} // namespace
