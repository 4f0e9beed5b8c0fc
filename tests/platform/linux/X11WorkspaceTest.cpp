// Against a private Xvfb display: real X clients (windows made here with
// Xlib, or openbox and xdotool), switched as a window manager would.
#include "platform/linux/X11Workspace.h"
#include "TestSupport.h"
#include "platform/DesktopServers.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11IdleTime.h"
#include "platform/linux/X11TestClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <tuple>

// Xlib's macros (None, Bool, Status) clash with the headers above: last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using WindowSpec = X11TestClient::WindowSpec;

class X11WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb.skipReason.isEmpty())
            GTEST_SKIP() << xvfb.skipReason.toStdString();
        ASSERT_FALSE(xvfb.display.isEmpty()) << "Xvfb did not come up";
        x = std::make_unique<X11TestClient>(xvfb.display);
        ASSERT_TRUE(x->isOpen());
        client = x->display();
        applications = home.dataHome() + QStringLiteral("/applications");
        QDir().mkpath(applications);
        procRoot = home.path() + QStringLiteral("/proc");
        connection = std::make_unique<X11Connection>(xvfb.display);
        ASSERT_TRUE(connection->isOpen());
        entries = std::make_unique<DesktopEntries>(QStringList { home.dataHome() }, "de_DE.UTF-8");
    }

    void TearDown() override
    {
        workspace.reset();
        connection.reset();
        x.reset();
    }

    X11Workspace& makeWorkspace()
    {
        workspace = std::make_unique<X11Workspace>(*connection, *entries, procRoot);
        return *workspace;
    }

    Atom atom(const char* name) { return x->atom(name); }
    Window createWindow(const WindowSpec& spec) { return x->createWindow(spec); }
    void activate(Window window) { x->activate(window); }

    void writeDesktopFile(const QString& id, const QByteArray& body)
    {
        ASSERT_TRUE(writeTextFile(applications + QLatin1Char('/') + id + QStringLiteral(".desktop"),
            "[Desktop Entry]\nType=Application\n" + body));
    }

    TemporaryHome home;
    XvfbServer xvfb;
    std::unique_ptr<X11TestClient> x;
    Display* client = nullptr;
    QString applications;
    QString procRoot;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<DesktopEntries> entries;
    std::unique_ptr<X11Workspace> workspace;
};

TEST_F(X11WorkspaceTest, SwitchingWindowsReportsEachApplication)
{
    writeDesktopFile(
        QStringLiteral("org.example.Editor"), "Name=Editor\nName[de]=Bearbeiter\nStartupWMClass=ExampleEdit\n");
    const Window chrome = createWindow({ "google-chrome", "Google-chrome", 4101 });
    const Window editor = createWindow({ "exampleedit", "ExampleEdit", 4102 });
    const Window gtk = createWindow({ "gnome-thing", "Gnome-thing", 4103, "org.example.Editor" });
    const Window unknown = createWindow({ "mystery", "Mystery", 4104 });
    const Window desktop = createWindow({ "desktop", "Desktop", 4105, nullptr, "_NET_WM_WINDOW_TYPE_DESKTOP" });
    const Window dock = createWindow({ "panel", "Panel", 4106, nullptr, "_NET_WM_WINDOW_TYPE_DOCK" });

    X11Workspace& front = makeWorkspace();
    EXPECT_EQ(front.frontmostApplication(), std::nullopt) << "no active window yet";
    // The window manager's list of managed windows: each application once.
    const long managed[] = { long(chrome), long(editor), long(desktop), long(unknown) };
    XChangeProperty(client, DefaultRootWindow(client), atom("_NET_CLIENT_LIST"), XA_WINDOW, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(managed), 4);
    XSync(client, False);
    QStringList running;
    for (const RunningApplication& app : front.runningApplications())
        running << app.bundleID;
    EXPECT_EQ(running,
        (QStringList {
            QStringLiteral("com.google.Chrome"), QStringLiteral("org.example.Editor"), QStringLiteral("mystery") }));
    EXPECT_EQ(front.applicationName(QStringLiteral("org.example.Editor")), QStringLiteral("Bearbeiter"));
    QSignalSpy activated(&front, &Workspace::applicationActivated);

    struct Case {
        Window window;
        std::optional<RunningApplication> expected;
    };
    const Case cases[] = {
        { chrome, RunningApplication { QStringLiteral("com.google.Chrome"), QStringLiteral("Google-chrome"), 4101 } },
        { editor, RunningApplication { QStringLiteral("org.example.Editor"), QStringLiteral("Bearbeiter"), 4102 } },
        { unknown, RunningApplication { QStringLiteral("mystery"), QStringLiteral("Mystery"), 4104 } },
        { gtk, RunningApplication { QStringLiteral("org.example.Editor"), QStringLiteral("Bearbeiter"), 4103 } },
        { desktop, std::nullopt },
        { chrome, RunningApplication { QStringLiteral("com.google.Chrome"), QStringLiteral("Google-chrome"), 4101 } },
        { None, std::nullopt },
        { editor, RunningApplication { QStringLiteral("org.example.Editor"), QStringLiteral("Bearbeiter"), 4102 } },
        { dock, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        activated.clear();
        activate(c.window);
        ASSERT_TRUE(activated.wait(5000)) << "no activation reported";
        ASSERT_EQ(activated.size(), 1);
        EXPECT_EQ(activated.first().first().value<std::optional<RunningApplication>>(), c.expected);
        EXPECT_EQ(front.frontmostApplication(), c.expected);
    }
}

TEST_F(X11WorkspaceTest, StaleActiveWindowReadsAsNoneAndTheProcessGoesOn)
{
    const Window window = createWindow({ "kitty", "kitty", 4201 });
    activate(window);
    X11Workspace& front = makeWorkspace();
    ASSERT_TRUE(front.frontmostApplication().has_value());
    EXPECT_EQ(front.frontmostApplication()->bundleID, QStringLiteral("net.kovidgoyal.kitty"));

    QSignalSpy activated(&front, &Workspace::applicationActivated);
    // The window goes away while the root still names it.
    x->destroy(window);
    EXPECT_EQ(front.frontmostApplication(), std::nullopt);
    ASSERT_TRUE(activated.wait(5000)) << "the destroyed front window was not noticed";
    EXPECT_EQ(activated.last().first().value<std::optional<RunningApplication>>(), std::nullopt);

    // A window id that never existed.
    activate(0x3a00001);
    EXPECT_EQ(front.frontmostApplication(), std::nullopt);
    EXPECT_TRUE(connection->isOpen());
}

TEST_F(X11WorkspaceTest, LateClassAndFlatpakSandbox)
{
    // Some applications name their window only after it is mapped.
    const Window late = createWindow({ nullptr, nullptr, 4301 });
    activate(late);
    X11Workspace& front = makeWorkspace();
    ASSERT_TRUE(front.frontmostApplication().has_value());
    EXPECT_EQ(front.frontmostApplication()->bundleID, QString());

    QSignalSpy activated(&front, &Workspace::applicationActivated);
    x->setClass(late, "slack", "Slack");
    ASSERT_TRUE(activated.wait(5000));
    EXPECT_EQ(activated.last().first().value<std::optional<RunningApplication>>()->bundleID,
        QStringLiteral("com.tinyspeck.slackmacgap"));

    // A sandboxed process: its Flatpak id finds the exported desktop file.
    writeDesktopFile(QStringLiteral("org.example.Sandboxed"), "Name=Sandboxed Notes\n");
    ASSERT_TRUE(writeTextFile(procRoot + QStringLiteral("/4302/root/.flatpak-info"),
        "[Application]\nname=org.example.Sandboxed\nruntime=runtime/x\n"));
    const Window sandboxed = createWindow({ "notes", "Notes", 4302 });
    activate(sandboxed);
    const auto app = front.frontmostApplication();
    ASSERT_TRUE(app.has_value());
    EXPECT_EQ(*app,
        (RunningApplication { QStringLiteral("org.example.Sandboxed"), QStringLiteral("Sandboxed Notes"), 4302 }));
}

TEST_F(X11WorkspaceTest, SandboxMetadataThatIsNoFileIsPassedOver)
{
    // The process decides what its /.flatpak-info is; a FIFO there must not
    // hold the tracker.
    X11Workspace& front = makeWorkspace();
    const QString fifo = procRoot + QStringLiteral("/4303/root/.flatpak-info");
    ASSERT_TRUE(makeFifo(fifo));
    activate(createWindow({ "fifo-notes", "Fifo-notes", 4303 }));
    std::optional<RunningApplication> app;
    EXPECT_TRUE(finishesWithoutWaitingOn({ fifo }, [&] { app = front.frontmostApplication(); }));
    ASSERT_TRUE(app.has_value());
    EXPECT_EQ(app->bundleID, QStringLiteral("fifo-notes"));
    EXPECT_EQ(app->pid, 4303);
}

TEST_F(X11WorkspaceTest, RealWindowManagerSwitchesApplications)
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(openbox.isEmpty()) << "openbox is needed (scripts/debian-packages.txt)";
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is needed (scripts/debian-packages.txt)";
    const Window first = createWindow({ "code", "Code", 4401 });
    const Window second = createWindow({ "firefox-esr", "firefox-esr", 4402 });
    x->map(first);
    x->map(second);
    // The window manager takes over the windows already on the screen.
    xvfb.startClient(openbox, { QStringLiteral("--sm-disable") });
    // The window manager announces itself on the root window.
    const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return connection->longProperty(DefaultRootWindow(client), check, XA_WINDOW).has_value(); }, 20000));

    // Activation asks the window manager, which must manage both windows first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto managed
                = connection->longProperty(DefaultRootWindow(client), atom("_NET_CLIENT_LIST"), XA_WINDOW);
            return managed && managed->contains(first) && managed->contains(second);
        },
        20000));
    X11Workspace& front = makeWorkspace();
    std::optional<RunningApplication> reported = front.frontmostApplication();
    int reports = 0;
    QObject::connect(&front, &Workspace::applicationActivated, [&](const std::optional<RunningApplication>& app) {
        reported = app;
        ++reports;
    });

    for (const auto& [window, id, pid] : { std::tuple { first, "com.microsoft.VSCode", 4401 },
             std::tuple { second, "org.mozilla.firefox", 4402 }, std::tuple { first, "com.microsoft.VSCode", 4401 } }) {
        ASSERT_EQ(xvfb.runClient(
                      xdotool, { QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window) }),
            0);
        ASSERT_TRUE(QTest::qWaitFor([&, id = id] { return reported && reported->bundleID == QLatin1String(id); }, 5000))
            << id;
        EXPECT_EQ(reported->pid, pid);
        EXPECT_EQ(front.frontmostApplication(), reported);
    }
    EXPECT_GE(reports, 2);
}

// With no window manager nothing names the window in front: the workspace
// says so rather than letting the app look as if it recorded, follows a
// manager that starts later, and says so again once that one is gone.
TEST_F(X11WorkspaceTest, NoWindowManagerIsSaidAndOneThatStartsIsFollowed)
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(openbox.isEmpty()) << "openbox is needed (scripts/debian-packages.txt)";
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is needed (scripts/debian-packages.txt)";
    const Window window = createWindow({ "code", "Code", 4501 });
    x->map(window);
    X11Workspace& front = makeWorkspace();
    EXPECT_TRUE(front.blindness().has_value());
    EXPECT_EQ(front.frontmostApplication(), std::nullopt);
    QSignalSpy blindness(&front, &Workspace::blindnessChanged);

    QProcess* manager = xvfb.startClient(openbox, { QStringLiteral("--sm-disable") });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !front.blindness(); }, 20000)) << "the manager was not noticed";
    EXPECT_GE(blindness.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto managed
                = connection->longProperty(DefaultRootWindow(client), atom("_NET_CLIENT_LIST"), XA_WINDOW);
            return managed && managed->contains(window);
        },
        20000));
    ASSERT_EQ(xvfb.runClient(
                  xdotool, { QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window) }),
        0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto app = front.frontmostApplication();
            return app && app->bundleID == QLatin1String("com.microsoft.VSCode");
        },
        5000));

    // The manager ends; the root keeps what it last said, which no longer
    // holds.
    blindness.clear();
    manager->kill();
    manager->waitForFinished(5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return front.blindness().has_value(); }, 5000)) << "its end was not noticed";
    EXPECT_GE(blindness.size(), 1);
    EXPECT_EQ(front.frontmostApplication(), std::nullopt);
}

// Another reader of the same connection can read a switch's event off the
// socket along with its own reply (the recorder asks for the idle time every
// few seconds): the switch is still reported, without waiting for the next
// event to come.
TEST_F(X11WorkspaceTest, ASwitchReadAlongWithAnotherRepliesIsReported)
{
    X11IdleTime idle(*connection);
    const struct {
        const char* name;
        std::function<void()> read;
    } readers[] = {
        { "the idle time", [&] { idle.secondsSinceLastInput(); } },
        { "a round trip", [&] { XSync(connection->display(), False); } },
    };
    const Window editor = createWindow({ "exampleedit", "ExampleEdit", 4601 });
    const Window chat = createWindow({ "examplechat", "ExampleChat", 4602 });
    X11Workspace& front = makeWorkspace();
    QSignalSpy activated(&front, &Workspace::applicationActivated);
    bool onEditor = false;
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        onEditor = !onEditor;
        activated.clear();
        // The window manager's change is made and the server has sent its
        // event before the reader asks: the event comes ahead of the reply.
        activate(onEditor ? editor : chat);
        reader.read();
        ASSERT_TRUE(activated.wait(3000)) << "the switch was not noticed";
        EXPECT_EQ(activated.last().first().value<std::optional<RunningApplication>>()->pid, onEditor ? 4601 : 4602);
    }
}

TEST_F(X11WorkspaceTest, IdleTimeGrowsWithoutInputAndResetsOnInput)
{
    X11IdleTime idle(*connection);
    int eventBase, errorBase, major, minor;
    ASSERT_TRUE(XTestQueryExtension(client, &eventBase, &errorBase, &major, &minor));
    // The server's own clock: wait for it to count some idle time.
    double before = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (before = idle.secondsSinceLastInput()) >= 0.2; }, 10000));
    const double later = idle.secondsSinceLastInput();
    EXPECT_GE(later, before) << "idle time shrank without input";

    x->input();
    const double after = idle.secondsSinceLastInput();
    EXPECT_LT(after, 0.2);
    EXPECT_LT(after, later);
}

} // namespace
