// The front window on KDE Plasma and GNOME without the real desktops: fake
// peers on a private session bus stand in for KWin's scripting service and
// for GNOME Shell with our extension, and the tests check who may report,
// what is recorded under which identifier, and when the workspace is blind.
#include "TestSupport.h"
#include "platform/DesktopServers.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/FakeBusPeer.h"
#include "platform/linux/GnomeExtension.h"
#include "platform/linux/GnomeWorkspace.h"
#include "platform/linux/KWinWorkspace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A few installed applications, as a stock desktop has them.
void installApplications(const QString& dataDir)
{
    const auto write = [&](const char* name, const QByteArray& body) {
        ASSERT_TRUE(writeTextFile(dataDir + QStringLiteral("/applications/") + QLatin1String(name),
            "[Desktop Entry]\nType=Application\n" + body));
    };
    write("org.gnome.Nautilus.desktop", "Name=Files\n");
    write("firefox-esr.desktop", "Name=Firefox ESR\nStartupWMClass=firefox-esr\n");
    write("code.desktop", "Name=Visual Studio Code\nStartupWMClass=Code\n");
    write("foot.desktop", "Name=Foot\n");
}

// One application as each desktop describes its window.
struct SameApplication {
    const char* name;
    WindowFacts x11; // WM_CLASS, _GTK_APPLICATION_ID
    KWinWindowFacts kwin; // an XWayland or a native window under KWin
    GnomeWindowFacts gnome; // what our Shell extension exports
};

// Under X11, KDE Plasma and GNOME alike, one application is one item.
TEST(FrontWindowIdentity, OneApplicationIsOneItemOnEveryDesktop)
{
    QTemporaryDir data;
    installApplications(data.path());
    DesktopEntries entries({ data.path() }, "C");
    const SameApplication rows[] = {
        { "a GTK application with an application id",
            { QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Org.gnome.Nautilus"),
                QStringLiteral("org.gnome.Nautilus"), {} },
            { QStringLiteral("org.gnome.Nautilus"), QStringLiteral("org.gnome.Nautilus"), 41,
                QStringLiteral("org.gnome.Nautilus") },
            { QStringLiteral("org.gnome.Nautilus"), QStringLiteral("org.gnome.Nautilus"),
                QStringLiteral("org.gnome.Nautilus"), 41 } },
        // KWin lowercases the X11 class; GNOME keeps it as the window set it.
        { "an XWayland window claimed by StartupWMClass", { QStringLiteral("code"), QStringLiteral("Code"), {}, {} },
            { QStringLiteral("code"), QStringLiteral("code"), 42, {} },
            { {}, QStringLiteral("Code"), QStringLiteral("code"), 42 } },
        { "a browser whose desktop file names its class",
            { QStringLiteral("Navigator"), QStringLiteral("firefox-esr"), {}, {} },
            { QStringLiteral("firefox-esr"), QStringLiteral("firefox-esr"), 43, QStringLiteral("firefox-esr") },
            { QStringLiteral("firefox-esr"), QStringLiteral("firefox-esr"), QStringLiteral("firefox-esr"), 43 } },
        { "an application without a desktop file", { QStringLiteral("mytool"), QStringLiteral("MyTool"), {}, {} },
            { QStringLiteral("mytool"), QStringLiteral("mytool"), 44, {} },
            { {}, QStringLiteral("MyTool"), QStringLiteral("mytool"), 44 } },
    };
    for (const SameApplication& row : rows) {
        SCOPED_TRACE(row.name);
        const ApplicationIdentity x11 = entries.identify(row.x11);
        const auto kwin = KWinWorkspace::applicationOf(row.kwin, entries);
        const auto gnome = GnomeWorkspace::applicationOf(row.gnome, entries);
        ASSERT_TRUE(kwin && gnome);
        EXPECT_FALSE(x11.bundleID.isEmpty());
        EXPECT_EQ(kwin->bundleID, x11.bundleID);
        EXPECT_EQ(gnome->bundleID, x11.bundleID);
        // KWin hands X11 classes over lowercased, so a name taken from the
        // class may differ in case; the item, which the key names, does not.
        EXPECT_EQ(kwin->localizedName.value_or(QString()).toLower(), x11.localizedName.value_or(QString()).toLower());
        EXPECT_EQ(gnome->localizedName, x11.localizedName);
        EXPECT_EQ(kwin->pid, row.kwin.pid);
        EXPECT_EQ(gnome->pid, row.gnome.pid);
    }
    // A native Wayland application is found by its desktop-file id alone.
    const auto foot = KWinWorkspace::applicationOf({ QStringLiteral("foot"), {}, 0, QStringLiteral("foot") }, entries);
    ASSERT_TRUE(foot);
    EXPECT_EQ(foot->bundleID, QStringLiteral("foot"));
    EXPECT_EQ(foot->localizedName, QStringLiteral("Foot"));
    // No window in front: no application.
    EXPECT_FALSE(KWinWorkspace::applicationOf({}, entries));
    EXPECT_FALSE(GnomeWorkspace::applicationOf({}, entries));
}

QDBusMessage emptyReply(const QDBusMessage& call, const QVariantList& arguments = {})
{
    QDBusMessage reply = call.createReply();
    reply.setArguments(arguments);
    return reply;
}

class FrontWindowChannelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.skipReason.isEmpty())
            GTEST_SKIP() << bus.skipReason.toStdString();
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not come up";
        session = QDBusConnection::connectToBus(bus.address, QStringLiteral("channels-session"));
        ASSERT_TRUE(session.isConnected());
        installApplications(data.path());
        entries = std::make_unique<DesktopEntries>(QStringList { data.path() }, "C");
    }

    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("channels-session")); }

    // The bundle id of the front application, or "" for none.
    static QString frontOf(const Workspace& workspace)
    {
        const auto app = workspace.frontmostApplication();
        return app ? app->bundleID : QString();
    }

    PrivateBus bus;
    QDBusConnection session { QString() };
    QTemporaryDir data;
    std::unique_ptr<DesktopEntries> entries;
};

// --- KWin -------------------------------------------------------------------

// KWin's scripting service: loads (or refuses) the script, starts it, and
// unloads it; `calls()` tells what it was asked.
std::unique_ptr<FakeBusPeer> fakeKWin(const QString& address, bool refuse = false)
{
    return std::make_unique<FakeBusPeer>(
        address, QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"), [refuse](const QDBusMessage& call) {
            const QString member = call.member();
            if (member == QLatin1String("loadScript"))
                return emptyReply(call, { refuse ? -1 : 0 });
            if (member == QLatin1String("unloadScript"))
                return emptyReply(call, { true });
            if (member == QLatin1String("start"))
                return emptyReply(call);
            return QDBusMessage();
        });
}

// What the script does in KWin: calls the app back from a connection. The
// workspace answers on this thread, so the call must not block it.
QDBusMessage reportActivation(const QDBusConnection& from, const QStringList& facts)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("app.quorlane.Quorlane"),
        QLatin1String(KWinWorkspace::path), QStringLiteral("app.quorlane.Quorlane.KWin"), QStringLiteral("Activated"));
    for (const QString& fact : facts)
        call << fact;
    QDBusPendingCall pending = from.asyncCall(call, 5000);
    (void)QTest::qWaitFor([&] { return pending.isFinished(); }, 6000);
    return pending.reply();
}

TEST_F(FrontWindowChannelsTest, KWinScriptReportsAndOnlyKWinMayReport)
{
    auto kwin = fakeKWin(bus.address);
    ASSERT_TRUE(kwin->ready());
    auto workspace = std::make_unique<KWinWorkspace>(session, *entries);
    QSignalSpy activated(workspace.get(), &Workspace::applicationActivated);
    EXPECT_EQ(kwin->calls(), (QStringList { "unloadScript", "loadScript", "start" }));
    EXPECT_FALSE(workspace->blindness().has_value());
    EXPECT_EQ(frontOf(*workspace), QString());

    const QStringList editor { "code", "code", "4242", "" };
    const QDBusMessage answered = reportActivation(kwin->connection(), editor);
    EXPECT_EQ(answered.type(), QDBusMessage::ReplyMessage) << answered.errorMessage().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.count() == 1; }, 5000));
    EXPECT_EQ(frontOf(*workspace), QStringLiteral("com.microsoft.VSCode"));
    EXPECT_EQ(workspace->frontmostApplication()->pid, 4242);

    // Any other peer is refused, and changes nothing.
    FakeBusPeer stranger(
        bus.address, QString(), QStringLiteral("/Nothing"), [](const QDBusMessage&) { return QDBusMessage(); });
    const QDBusMessage refused
        = reportActivation(stranger.connection(), { "firefox-esr", "firefox-esr", "1", "firefox-esr" });
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    EXPECT_EQ(frontOf(*workspace), QStringLiteral("com.microsoft.VSCode"));

    // The same window again is no news; no window in front is.
    reportActivation(kwin->connection(), editor);
    reportActivation(kwin->connection(), { "", "", "", "" });
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.count() == 2; }, 5000));
    EXPECT_EQ(frontOf(*workspace), QString());

    // The app's end takes its script out of KWin.
    workspace.reset();
    EXPECT_EQ(kwin->calls().last(), QStringLiteral("unloadScript"));
}

TEST_F(FrontWindowChannelsTest, KWinThatRefusesOrIsMissingLeavesTheWorkspaceBlind)
{
    {
        // No KWin on the bus at all.
        KWinWorkspace workspace(session, *entries);
        ASSERT_TRUE(workspace.blindness().has_value());
        EXPECT_TRUE(workspace.blindness()->contains(QLatin1String("KWin")));
    }
    {
        auto kwin = fakeKWin(bus.address, true);
        ASSERT_TRUE(kwin->ready());
        KWinWorkspace workspace(session, *entries);
        ASSERT_TRUE(workspace.blindness().has_value());
        EXPECT_TRUE(workspace.blindness()->contains(QLatin1String("window script")));
        EXPECT_FALSE(workspace.frontmostApplication().has_value());
        // A refused script was never loaded: nothing to unload at the end.
        EXPECT_EQ(kwin->calls(), (QStringList { "unloadScript", "loadScript" }));
    }
}

// --- GNOME Shell --------------------------------------------------------------

// A stand-in `gsettings` that keeps the Shell's enabled extensions in a file.
class FakeGSettings {
public:
    FakeGSettings()
    {
        program = dir.path() + QStringLiteral("/gsettings");
        writeTextFile(program,
            "#!/bin/sh\n"
            "store=\"$(dirname \"$0\")/value\"\n"
            "case \"$1 $2 $3\" in\n"
            "  'get org.gnome.shell enabled-extensions') cat \"$store\" ;;\n"
            "  'set org.gnome.shell enabled-extensions') printf '%s\\n' \"$4\" > \"$store\" ;;\n"
            "  *) exit 1 ;;\n"
            "esac\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void setValue(const QByteArray& text) { writeTextFile(dir.path() + QStringLiteral("/value"), text + '\n'); }
    QByteArray value() const
    {
        QFile file(dir.path() + QStringLiteral("/value"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }

    QTemporaryDir dir;
    QString program;
};

// A gnome-shell program that prints a version, beside the fake gsettings.
QString fakeShell(const FakeGSettings& beside, const char* version)
{
    const QString program = beside.dir.path() + QStringLiteral("/gnome-shell");
    writeTextFile(program, "#!/bin/sh\n[ \"$1\" = --version ] && echo '" + QByteArray(version) + "'\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return program;
}

// The extension's folder holds the files of that form as the app carries
// them, and the two forms differ.
void expectInstalled(const GnomeExtension& extension, GnomeExtension::Form form)
{
    const GnomeExtension::Form other
        = form == GnomeExtension::Form::script ? GnomeExtension::Form::module : GnomeExtension::Form::script;
    for (const QString& name : GnomeExtension::fileNames()) {
        SCOPED_TRACE(name.toStdString());
        QFile written(extension.folder() + QLatin1Char('/') + name);
        QFile carried(GnomeExtension::carried(form, name));
        QFile otherForm(GnomeExtension::carried(other, name));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly) && carried.open(QIODevice::ReadOnly)
            && otherForm.open(QIODevice::ReadOnly));
        const QByteArray content = written.readAll();
        EXPECT_EQ(content, carried.readAll());
        EXPECT_NE(content, otherForm.readAll());
    }
}

TEST(GnomeExtensionSettings, EnabledListsAreReadAndWrittenWithoutLosingEntries)
{
    struct Row {
        const char* text;
        std::optional<QStringList> ids;
    };
    const Row rows[] = {
        { "@as []", QStringList {} },
        { "['a@b.org', 'c@d.net']", QStringList { "a@b.org", "c@d.net" } },
        { "[\"it's@x.org\", 'y@z']", QStringList { "it's@x.org", "y@z" } },
        // Lists we cannot read for certain are left alone.
        { "['a\\'b@c']", std::nullopt },
        { "['unclosed", std::nullopt },
        { "", std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto ids = GnomeExtension::parseList(QString::fromUtf8(row.text));
        EXPECT_EQ(ids, row.ids);
        if (ids) {
            EXPECT_EQ(GnomeExtension::parseList(GnomeExtension::formatList(*ids)), ids);
        }
    }
}

TEST(GnomeExtensionSettings, TurningOnInstallsTheFilesAndKeepsOtherExtensions)
{
    QTemporaryDir home;
    FakeGSettings gsettings;
    gsettings.setValue("['dash-to-dock@micxgx.gmail.com']");
    GnomeExtension extension(home.path(), gsettings.program, fakeShell(gsettings, "GNOME Shell 43.9"));
    EXPECT_EQ(extension.state(), FrontWindowAccess::State::off);
    QSignalSpy changes(&extension, &FrontWindowAccess::stateChanged);

    QString error;
    ASSERT_TRUE(extension.turnOn(&error)) << error.toStdString();
    EXPECT_EQ(gsettings.value(), QByteArray("['dash-to-dock@micxgx.gmail.com', 'front-window@quorlane.app']"));
    expectInstalled(extension, GnomeExtension::Form::script);
    // The Shell loads it at the next login; then it answers.
    EXPECT_EQ(extension.state(), FrontWindowAccess::State::needsLogin);
    extension.setRunning(true);
    EXPECT_EQ(extension.state(), FrontWindowAccess::State::on);
    EXPECT_EQ(changes.count(), 2);

    // Turning on again adds nothing twice.
    ASSERT_TRUE(extension.turnOn(&error));
    EXPECT_EQ(gsettings.value(), QByteArray("['dash-to-dock@micxgx.gmail.com', 'front-window@quorlane.app']"));
}

// GNOME Shell 45 and later load extensions only as modules, and the ones
// before only as scripts: each Shell gets the form it loads.
TEST(GnomeExtensionSettings, EachShellGetsTheFormItLoads)
{
    using Form = GnomeExtension::Form;
    const struct {
        const char* version;
        Form form;
    } rows[] = {
        { "GNOME Shell 40.0", Form::script },
        { "GNOME Shell 44.10", Form::script },
        { "GNOME Shell 45.beta", Form::module },
        { "GNOME Shell 47.2", Form::module },
        { "GNOME Shell 100.1", Form::module },
        { "", Form::script },
        { "command not found", Form::script },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        EXPECT_EQ(GnomeExtension::formFor(QString::fromLatin1(row.version)), row.form);
    }

    // The form written follows the installed Shell; a Shell that does not
    // answer gets the script (Debian 12's GNOME 43 loads it).
    for (const auto& [version, form] :
        { std::pair { "GNOME Shell 46.0", Form::module }, std::pair { "", Form::script } }) {
        SCOPED_TRACE(version);
        QTemporaryDir home;
        FakeGSettings gsettings;
        gsettings.setValue("@as []");
        const QString shell
            = *version ? fakeShell(gsettings, version) : gsettings.dir.path() + QStringLiteral("/no-gnome-shell");
        GnomeExtension extension(home.path(), gsettings.program, shell);
        QString error;
        ASSERT_TRUE(extension.turnOn(&error)) << error.toStdString();
        expectInstalled(extension, form);
    }
}

TEST(GnomeExtensionSettings, AListThatCannotBeReadIsNeverOverwritten)
{
    QTemporaryDir home;
    FakeGSettings gsettings;
    gsettings.setValue("['odd\\'name@x']");
    GnomeExtension extension(home.path(), gsettings.program);
    QString error;
    EXPECT_FALSE(extension.turnOn(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(gsettings.value(), QByteArray("['odd\\'name@x']"));
    EXPECT_FALSE(QDir(extension.folder()).exists());
    EXPECT_EQ(extension.state(), FrontWindowAccess::State::off);
}

// GNOME Shell with our extension running: answers Get with `front` and emits
// Changed from its own connection.
struct FakeShell {
    FakeShell(const QString& address, QVariantList initial)
        : front(std::move(initial))
        , peer(address, QStringLiteral("org.gnome.Shell"), QLatin1String(GnomeWorkspace::path),
              [this](const QDBusMessage& call) {
                  if (call.member() != QLatin1String("Get"))
                      return QDBusMessage();
                  QMutexLocker lock(&mutex);
                  return emptyReply(call, front);
              })
    {
    }
    void setFront(const QVariantList& facts)
    {
        QMutexLocker lock(&mutex);
        front = facts;
    }
    void change(const QVariantList& facts)
    {
        setFront(facts);
        QDBusMessage signal = QDBusMessage::createSignal(
            QLatin1String(GnomeWorkspace::path), QLatin1String(GnomeWorkspace::interface), QStringLiteral("Changed"));
        signal.setArguments(facts);
        peer.connection().send(signal);
    }

    QMutex mutex; // the peer answers from its own thread
    QVariantList front;
    FakeBusPeer peer;
};

QVariantList gnomeFacts(const char* appId, const char* wmClass, uint pid)
{
    return { QString::fromLatin1(appId), QString::fromLatin1(wmClass), QString::fromLatin1(wmClass), pid,
        QStringLiteral("a title") };
}

TEST_F(FrontWindowChannelsTest, GnomeExtensionReportsAndItsAbsenceIsSaid)
{
    QTemporaryDir home;
    FakeGSettings gsettings;
    gsettings.setValue("@as []");
    GnomeExtension extension(home.path(), gsettings.program);
    GnomeWorkspace workspace(session, *entries, extension);
    QSignalSpy blindness(&workspace, &Workspace::blindnessChanged);

    // No Shell, or a Shell without our extension: blind, and it says where
    // to turn the extension on; nothing is in front.
    const auto waitBlind = [&] { return QTest::qWaitFor([&] { return workspace.blindness().has_value(); }, 5000); };
    ASSERT_TRUE(waitBlind());
    EXPECT_TRUE(workspace.blindness()->contains(QLatin1String("Settings")));
    EXPECT_FALSE(workspace.frontmostApplication().has_value());

    // Turned on but not loaded yet: a new login is what it takes.
    QString error;
    ASSERT_TRUE(extension.turnOn(&error));
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.blindness()->contains(QLatin1String("log")); }, 5000))
        << workspace.blindness()->toStdString();

    // The Shell comes (after that login) with the extension: it is asked at
    // once and then followed.
    QSignalSpy activated(&workspace, &Workspace::applicationActivated);
    auto shell = std::make_unique<FakeShell>(bus.address, gnomeFacts("org.gnome.Nautilus", "org.gnome.Nautilus", 51));
    ASSERT_TRUE(shell->peer.ready());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.blindness(); }, 5000));
    EXPECT_EQ(frontOf(workspace), QStringLiteral("org.gnome.Nautilus"));
    EXPECT_EQ(extension.state(), FrontWindowAccess::State::on);
    shell->change(gnomeFacts("", "Code", 52));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frontOf(workspace) == QLatin1String("com.microsoft.VSCode"); }, 5000));
    EXPECT_EQ(workspace.frontmostApplication()->pid, 52);

    // The same signal from any other connection is not the Shell's.
    FakeBusPeer stranger(
        bus.address, QString(), QStringLiteral("/Nothing"), [](const QDBusMessage&) { return QDBusMessage(); });
    QDBusMessage forged = QDBusMessage::createSignal(
        QLatin1String(GnomeWorkspace::path), QLatin1String(GnomeWorkspace::interface), QStringLiteral("Changed"));
    forged.setArguments(gnomeFacts("firefox-esr", "firefox-esr", 53));
    stranger.connection().send(forged);
    shell->change(gnomeFacts("foot", "foot", 54));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frontOf(workspace) == QLatin1String("foot"); }, 5000));
    for (const QList<QVariant>& call : activated) {
        const auto app = call.at(0).value<std::optional<RunningApplication>>();
        EXPECT_FALSE(app && app->bundleID != QLatin1String("org.gnome.Nautilus")
            && app->bundleID != QLatin1String("com.microsoft.VSCode") && app->bundleID != QLatin1String("foot"))
            << app->bundleID.toStdString();
    }

    // The Shell goes away (a crash, a logout): blind again, nothing in front.
    shell.reset();
    ASSERT_TRUE(waitBlind());
    EXPECT_FALSE(workspace.frontmostApplication().has_value());
}

} // namespace
