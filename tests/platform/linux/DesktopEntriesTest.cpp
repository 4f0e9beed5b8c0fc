#include "platform/linux/DesktopEntries.h"
#include "TestSupport.h"
#include "core/daymodel/ItemCategory.h"
#include "platform/linux/DesktopAliases.h"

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
    write(system(), QStringLiteral("org.example.Notepad.desktop"),
        "[Desktop Entry]\nType=Application\nName=Notepad\nName[de]=Notizblock\nName[de_AT]=Notizblock AT\n");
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
        return ApplicationIdentity { QString::fromUtf8(bundle), QString::fromUtf8(name) };
    };
    const Case cases[] = {
        // <class>.desktop, then the reverse-DNS alias; the localized name.
        { "fr_FR.UTF-8", { QStringLiteral("google-chrome"), QStringLiteral("Google-chrome") },
            id("com.google.Chrome", "Chrome de Google") },
        { "C", { QStringLiteral("google-chrome"), QStringLiteral("Google-chrome") },
            id("com.google.Chrome", "Google Chrome") },
        // GTK's application id; the most specific locale wins.
        { "de_AT.UTF-8@euro",
            { QStringLiteral("notepad"), QStringLiteral("Notepad"), QStringLiteral("org.example.Notepad") },
            id("org.example.Notepad", "Notizblock AT") },
        { "de_DE", { QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("org.example.Notepad") },
            id("org.example.Notepad", "Notizblock") },
        // StartupWMClass, in the folder of higher priority; escapes.
        { "C", { QStringLiteral("weird"), QStringLiteral("WeirdClass") }, id("tool", "My Tool") },
        // An id in a subfolder: vendor-suite.
        { "C", { QStringLiteral("vendor-suite"), QStringLiteral("Vendor-suite") }, id("vendor-suite", "Suite") },
        // A hidden entry is no entry; a link is no application.
        { "C", { QStringLiteral("gone"), QStringLiteral("Gone") }, id("gone", "Gone") },
        { "C", { QStringLiteral("link"), QStringLiteral("Link") }, id("link", "Link") },
        // Well-known without a desktop file; unknown ones keep their class.
        { "C", { QStringLiteral("slack"), QStringLiteral("Slack") }, id("com.tinyspeck.slackmacgap", "Slack") },
        { "C", { QStringLiteral("Navigator"), QStringLiteral("firefox-esr") },
            id("org.mozilla.firefox", "firefox-esr") },
        { "C", { QStringLiteral("sun-awt-X11"), QStringLiteral("Some-Java-App") },
            id("some-java-app", "Some-Java-App") },
        // A Flatpak id without an exported desktop file is still the id.
        { "C", { QStringLiteral("app"), QStringLiteral("App"), {}, QStringLiteral("com.slack.Slack") },
            id("com.tinyspeck.slackmacgap", "App") },
        { "C", { QStringLiteral("app"), QStringLiteral("App"), {}, QStringLiteral("org.example.Tool") },
            id("org.example.Tool", "App") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facts.wmClass.toStdString() + " " + c.locale);
        DesktopEntries entries({ user(), system() }, c.locale);
        EXPECT_EQ(entries.identify(c.facts), c.expected);
    }
    EXPECT_EQ(DesktopEntries({ user() }, "C").identify(WindowFacts {}), ApplicationIdentity {});

    // Names of installed applications by the identifier they are recorded under.
    DesktopEntries entries({ user(), system() }, "fr_FR");
    EXPECT_EQ(entries.applicationName(QStringLiteral("com.google.Chrome")), QStringLiteral("Chrome de Google"));
    EXPECT_EQ(entries.applicationName(QStringLiteral("tool")), QStringLiteral("My Tool"));
    EXPECT_EQ(entries.applicationName(QStringLiteral("gone")), std::nullopt);
    EXPECT_EQ(entries.applicationName(QStringLiteral("com.tinyspeck.slackmacgap")), std::nullopt);
}

// Whether the folders were read at the first lookup or ahead on another
// thread.
TEST_F(DesktopEntriesTest, AnApplicationInstalledLaterIsFound)
{
    for (const bool ahead : { false, true }) {
        SCOPED_TRACE(ahead);
        const QString folder = user() + (ahead ? QStringLiteral("-ahead") : QString());
        DesktopEntries entries({ folder }, "C");
        if (ahead)
            entries.readAhead();
        const WindowFacts facts { QStringLiteral("newapp"), QStringLiteral("NewApp") };
        EXPECT_EQ(
            entries.identify(facts), (ApplicationIdentity { QStringLiteral("newapp"), QStringLiteral("NewApp") }));
        write(folder, QStringLiteral("org.example.NewApp.desktop"),
            "[Desktop Entry]\nType=Application\nName=New App\nStartupWMClass=NewApp\n");
        EXPECT_EQ(entries.identify(facts),
            (ApplicationIdentity { QStringLiteral("org.example.NewApp"), QStringLiteral("New App") }));
    }
}

// The icon an application's desktop file names, by the identifier the
// application is recorded under, exactly as written (the interface resolves
// names through the icon theme and takes paths as they are).
TEST_F(DesktopEntriesTest, IconsOfInstalledApplications)
{
    write(system(), QStringLiteral("chromium.desktop"),
        "[Desktop Entry]\nType=Application\nName=Chromium\nIcon=chromium\n"
        "[Desktop Action incognito]\nIcon=chromium-private\n");
    write(system(), QStringLiteral("org.example.Paths.desktop"),
        "[Desktop Entry]\nType=Application\nName=Paths\nIcon = /opt/paths/icon\\sfile.png\n");
    write(system(), QStringLiteral("plain.desktop"), "[Desktop Entry]\nType=Application\nName=Plain\n");
    write(system(), QStringLiteral("masked.desktop"), "[Desktop Entry]\nType=Application\nName=Masked\nIcon=masked\n");
    write(user(), QStringLiteral("masked.desktop"), "[Desktop Entry]\nType=Application\nName=Masked\nHidden=true\n");

    const std::pair<const char*, std::optional<QString>> cases[] = {
        // Through the alias of a well-known application; the action's icon is not the app's.
        { "org.chromium.Chromium", QStringLiteral("chromium") },
        { "chromium", QStringLiteral("chromium") },
        { "org.example.Paths", QStringLiteral("/opt/paths/icon file.png") },
        { "plain", std::nullopt },
        { "masked", std::nullopt },
        { "github.com", std::nullopt },
        { "", std::nullopt },
    };
    for (const bool ahead : { false, true }) {
        SCOPED_TRACE(ahead);
        DesktopEntries entries({ user(), system() }, "C");
        if (ahead)
            entries.readAhead();
        for (const auto& [key, icon] : cases) {
            SCOPED_TRACE(key);
            EXPECT_EQ(entries.applicationIcon(QString::fromLatin1(key)), icon);
        }
    }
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
    EXPECT_EQ(
        DesktopAliases::wellKnownIdentifier(QStringLiteral("google-chrome")), QStringLiteral("com.google.Chrome"));
    EXPECT_EQ(DesktopAliases::wellKnownIdentifier(QStringLiteral("chromium")), QStringLiteral("org.chromium.Chromium"));
    EXPECT_EQ(DesktopAliases::wellKnownIdentifier(QStringLiteral("Code")), QStringLiteral("com.microsoft.VSCode"));
    EXPECT_EQ(DesktopAliases::wellKnownIdentifier(QStringLiteral("com.slack.Slack")),
        QStringLiteral("com.tinyspeck.slackmacgap"));
    EXPECT_EQ(DesktopAliases::wellKnownIdentifier(QStringLiteral("org.gnome.Nautilus")), QString());
}

// The stock applications of GNOME, KDE and Xfce on Debian, installed with
// their real desktop-file ids (and StartupWMClass where the package sets
// one), seen through the windows they open: each must be recorded in the
// category of its kind, as the recorder files a new item.
TEST_F(DesktopEntriesTest, StockApplicationsLandInTheCategoryOfTheirKind)
{
    // The window's WM_CLASS (instance, class) and its GTK application id.
    const auto window = [](const char* instance, const char* wmClass, const char* gtkApplicationId = "") {
        return WindowFacts { instance, wmClass, gtkApplicationId, {} };
    };
    struct Case {
        const char* desktopId;
        const char* startupWMClass;
        WindowFacts facts;
        ItemCategory category;
    };
    const Case cases[] = {
        // terminals
        { "org.gnome.Terminal", "Gnome-terminal",
            window("gnome-terminal-server", "Gnome-terminal", "org.gnome.Terminal"), ItemCategory::make },
        { "org.gnome.Console", "", window("kgx", "Kgx", "org.gnome.Console"), ItemCategory::make },
        { "org.kde.konsole", "konsole", window("konsole", "konsole"), ItemCategory::make },
        { "xfce4-terminal", "", window("xfce4-terminal", "Xfce4-terminal"), ItemCategory::make },
        { "debian-xterm", "XTerm", window("xterm", "XTerm"), ItemCategory::make },
        { "debian-uxterm", "UXTerm", window("xterm", "UXTerm"), ItemCategory::make },
        // editors and IDEs
        { "org.gnome.TextEditor", "", window("gnome-text-editor", "Gnome-text-editor", "org.gnome.TextEditor"),
            ItemCategory::make },
        { "org.gnome.gedit", "", window("gedit", "Gedit", "org.gnome.gedit"), ItemCategory::make },
        { "org.kde.kate", "kate", window("kate", "kate"), ItemCategory::make },
        { "org.kde.kwrite", "kwrite", window("kwrite", "kwrite"), ItemCategory::make },
        { "org.xfce.mousepad", "", window("mousepad", "Mousepad", "org.xfce.mousepad"), ItemCategory::make },
        { "gvim", "", window("gvim", "Gvim"), ItemCategory::make },
        { "emacs", "Emacs", window("emacs", "Emacs"), ItemCategory::make },
        { "org.gnome.Builder", "", window("gnome-builder", "Gnome-builder", "org.gnome.Builder"), ItemCategory::make },
        { "org.kde.kdevelop", "kdevelop", window("kdevelop", "kdevelop"), ItemCategory::make },
        { "org.qt-project.qtcreator", "qtcreator", window("qtcreator", "QtCreator"), ItemCategory::make },
        { "geany", "", window("geany", "Geany"), ItemCategory::make },
        // office, notes and production
        { "libreoffice-writer", "libreoffice-writer", window("libreoffice", "libreoffice-writer"), ItemCategory::make },
        { "libreoffice-calc", "libreoffice-calc", window("libreoffice", "libreoffice-calc"), ItemCategory::make },
        { "libreoffice-impress", "libreoffice-impress", window("libreoffice", "libreoffice-impress"),
            ItemCategory::make },
        { "libreoffice-startcenter", "libreoffice-startcenter", window("libreoffice", "libreoffice-startcenter"),
            ItemCategory::make },
        { "abiword", "", window("abiword", "AbiWord"), ItemCategory::make },
        { "gnumeric", "", window("gnumeric", "Gnumeric"), ItemCategory::make },
        { "org.kde.knotes", "", window("knotes", "knotes"), ItemCategory::make },
        { "org.kde.kdenlive", "kdenlive", window("kdenlive", "kdenlive"), ItemCategory::make },
        { "audacity", "Audacity", window("audacity", "Audacity"), ItemCategory::make },
        // mail, calendars, contacts and chat
        { "org.gnome.Evolution", "", window("evolution", "Evolution", "org.gnome.Evolution"), ItemCategory::talk },
        { "org.gnome.Geary", "", window("geary", "Geary", "org.gnome.Geary"), ItemCategory::talk },
        { "thunderbird", "thunderbird-default", window("Mail", "thunderbird-default"), ItemCategory::talk },
        { "org.kde.kmail2", "", window("kmail", "kmail"), ItemCategory::talk },
        { "org.kde.kontact", "", window("kontact", "kontact"), ItemCategory::talk },
        { "org.gnome.Calendar", "", window("gnome-calendar", "Gnome-calendar", "org.gnome.Calendar"),
            ItemCategory::talk },
        { "org.kde.korganizer", "", window("korganizer", "korganizer"), ItemCategory::talk },
        { "org.gnome.Contacts", "", window("gnome-contacts", "Gnome-contacts", "org.gnome.Contacts"),
            ItemCategory::talk },
        { "org.kde.kaddressbook", "", window("kaddressbook", "kaddressbook"), ItemCategory::talk },
        { "pidgin", "", window("Pidgin", "Pidgin"), ItemCategory::talk },
        { "org.gnome.Polari", "", window("polari", "Polari", "org.gnome.Polari"), ItemCategory::talk },
        { "org.kde.konversation", "konversation", window("konversation", "konversation"), ItemCategory::talk },
        { "io.github.Hexchat", "Hexchat", window("hexchat", "Hexchat"), ItemCategory::talk },
        // media players
        { "org.gnome.Totem", "", window("totem", "Totem", "org.gnome.Totem"), ItemCategory::scroll },
        { "org.gnome.Rhythmbox3", "", window("rhythmbox", "Rhythmbox", "org.gnome.Rhythmbox3"), ItemCategory::scroll },
        { "org.gnome.Music", "", window("gnome-music", "Gnome-music", "org.gnome.Music"), ItemCategory::scroll },
        { "org.kde.dragonplayer", "dragonplayer", window("dragonplayer", "dragonplayer"), ItemCategory::scroll },
        { "org.kde.elisa", "elisa", window("elisa", "elisa"), ItemCategory::scroll },
        { "org.kde.juk", "", window("juk", "juk"), ItemCategory::scroll },
        { "org.xfce.Parole", "", window("parole", "Parole"), ItemCategory::scroll },
        { "io.github.quodlibet.QuodLibet", "io.github.quodlibet.QuodLibet",
            window("io.github.quodlibet.QuodLibet", "Io.github.quodlibet.QuodLibet"), ItemCategory::scroll },
        { "vlc", "", window("vlc", "vlc"), ItemCategory::scroll },
        // Browsers take the category of the site in front, and a file
        // manager is no kind the tables place: these stay Other.
        { "firefox-esr", "firefox-esr", window("Navigator", "firefox-esr"), ItemCategory::other },
        { "chromium", "chromium", window("chromium", "Chromium"), ItemCategory::other },
        { "org.gnome.Epiphany", "", window("epiphany", "Epiphany", "org.gnome.Epiphany"), ItemCategory::other },
        { "org.gnome.Nautilus", "", window("org.gnome.Nautilus", "Org.gnome.Nautilus", "org.gnome.Nautilus"),
            ItemCategory::other },
        { "org.kde.dolphin", "dolphin", window("dolphin", "dolphin"), ItemCategory::other },
        { "thunar", "", window("thunar", "Thunar"), ItemCategory::other },
    };
    for (const Case& c : cases) {
        QByteArray body = "[Desktop Entry]\nType=Application\nName=" + QByteArray(c.desktopId) + '\n';
        if (*c.startupWMClass)
            body += "StartupWMClass=" + QByteArray(c.startupWMClass) + '\n';
        write(system(), QString::fromLatin1(c.desktopId) + QStringLiteral(".desktop"), body);
    }
    DesktopEntries entries({ user(), system() }, "C");
    for (const Case& c : cases) {
        const ApplicationIdentity identity = entries.identify(c.facts);
        SCOPED_TRACE(std::string(c.desktopId) + " recorded as " + identity.bundleID.toStdString());
        EXPECT_EQ(ItemCategory::defaultFor(itemKey(identity.bundleID, std::nullopt), ItemKind::app), c.category);
    }
}

} // namespace
