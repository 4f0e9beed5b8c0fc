// End to end: the built app's see-through windows on a desktop of their own,
// once under a real compositing manager (picom) and once with none, looked
// at from outside the app: the window's X shape, its workspace properties,
// and the pixels of the screen over a coloured desktop. No black box may
// surround a popover or the printer; the card's punch slots and torn edge
// show the desktop; the printer stays on whatever workspace the user goes to.
#include "TestSupport.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "platform/DesktopServers.h"
#include "platform/linux/X11TestClient.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>

namespace {

// The desktop's colour, behind everything the app shows.
constexpr int groundRed = 0x2e, groundGreen = 0x8b, groundBlue = 0x57;

// The screen as the X server holds it, read through ImageMagick's import.
struct ScreenPixels {
    int width = 0;
    int height = 0;
    QByteArray rgb;

    bool isGround(int x, int y) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(rgb.constData()) + 3 * (y * width + x);
        return std::abs(p[0] - groundRed) < 12 && std::abs(p[1] - groundGreen) < 12 && std::abs(p[2] - groundBlue) < 12;
    }
    bool isBlack(int x, int y) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(rgb.constData()) + 3 * (y * width + x);
        return p[0] < 10 && p[1] < 10 && p[2] < 10;
    }
    // How many pixels of a rectangle pass a test.
    int count(const QRect& rect, const std::function<bool(int, int)>& test) const
    {
        int n = 0;
        const QRect inside = rect & QRect(0, 0, width, height);
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x)
                n += test(x, y) ? 1 : 0;
        }
        return n;
    }
};

enum class Compositor { none, picom };

class ShapedWindowsOnDesktopTest : public ::testing::TestWithParam<Compositor> {
protected:
    void SetUp() override
    {
        QStringList tools { "openbox", "xdotool", "xprop", "xwininfo", "import" };
        if (GetParam() == Compositor::picom)
            tools << "picom";
        const QString skip = appDesktopSkipReason(xvfb, bus, tools);
        if (!skip.isEmpty())
            GTEST_SKIP() << skip.toStdString();
        ASSERT_FALSE(xvfb.display.isEmpty()) << "Xvfb did not come up";
        x = std::make_unique<X11TestClient>(xvfb.display);
        ASSERT_TRUE(x->isOpen());
        paintGround();
        ASSERT_TRUE(startOpenbox(xvfb, environment())) << "openbox did not take the display";
        if (GetParam() == Compositor::picom) {
            xvfb.startClient(QStringLiteral("picom"), { "--backend", "xrender", "--no-fading-openclose" });
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return XGetSelectionOwner(x->display(), x->atom("_NET_WM_CM_S0")) != None; }, 10000))
                << "picom did not take the compositing manager's selection";
        }
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    }

    // A desktop window of one colour over the whole screen.
    void paintGround()
    {
        Display* display = x->display();
        const int screen = DefaultScreen(display);
        const unsigned long colour = (groundRed << 16) | (groundGreen << 8) | groundBlue;
        const Window ground = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
            unsigned(DisplayWidth(display, screen)), unsigned(DisplayHeight(display, screen)), 0, 0, colour);
        const Atom desktop = x->atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        XChangeProperty(display, ground, x->atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&desktop), 1);
        XMapWindow(display, ground);
        XSync(display, False);
    }

    QProcessEnvironment environment() const { return appDesktopEnvironment(xvfb, bus, home.path()); }

    QByteArray run(const char* program, const QStringList& arguments) const
    {
        return runDesktopTool(environment(), program, arguments);
    }

    ScreenPixels screen() const
    {
        const QByteArray ppm = run("import", { "-window", "root", "-depth", "8", "ppm:-" });
        ScreenPixels pixels;
        // "P6\n<width> <height>\n255\n" then the pixels.
        const QList<QByteArray> head = ppm.left(64).split('\n');
        if (head.size() < 3 || head[0] != "P6")
            return pixels;
        const QList<QByteArray> size = head[1].split(' ');
        pixels.width = size.value(0).toInt();
        pixels.height = size.value(1).toInt();
        const qsizetype start = head[0].size() + head[1].size() + head[2].size() + 3;
        pixels.rgb = ppm.mid(start);
        if (pixels.rgb.size() < qsizetype(3) * pixels.width * pixels.height)
            return ScreenPixels {};
        return pixels;
    }

    QRect geometryOf(const QByteArray& window) const { return desktopWindowGeometry(environment(), window); }

    // Whether the window is cut to a shape (xwininfo reports its extents).
    bool shaped(const QByteArray& window) const
    {
        return run("xwininfo", { "-shape", "-id", window }).contains("Window shape extents");
    }

    QByteArray visibleWindow(const char* name) const
    {
        return run("xdotool", { "search", "--onlyvisible", "--name", name }).trimmed().split('\n').value(0);
    }

    // A home whose missed card of yesterday prints as the app starts, on the
    // light classic paper, without sound.
    void seedMissedCard()
    {
        const double now = SystemClock().now();
        const QDate today = QDateTime::fromSecsSinceEpoch(qint64(now)).date();
        const double yesterdayNoon = QDateTime(today.addDays(-1), QTime(12, 0)).toSecsSinceEpoch();
        const QString folder = home.dataHome() + QStringLiteral("/Quorlane");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Database db(folder + QStringLiteral("/quorlane.sqlite"));
        ASSERT_TRUE(db.insertSession(
            QStringLiteral("com.microsoft.VSCode"), std::nullopt, yesterdayNoon, yesterdayNoon + 1800));
        ASSERT_TRUE(writeTextFile(home.configHome() + QStringLiteral("/Quorlane/settings.json"),
            QStringLiteral(R"({"onboarded": true, "installedAt": %1, "printSound": false, "paper": "classic"})")
                .arg(qint64(yesterdayNoon - 86400))
                .toUtf8()));
    }

    // The app's main window once the window manager shows it; empty when
    // none appears.
    QByteArray waitForMainWindow()
    {
        QByteArray main;
        (void)QTest::qWaitFor(
            [&] {
                for (const QByteArray& id :
                    run("xdotool", { "search", "--onlyvisible", "--class", "quorlane" }).split('\n')) {
                    if (!id.isEmpty() && run("xprop", { "-id", id, "WM_WINDOW_ROLE" }).contains("\"main\""))
                        main = id;
                }
                return !main.isEmpty();
            },
            20000);
        return main;
    }

    void launch()
    {
        app.setProcessEnvironment(environment());
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(QUORLANE_BINARY), { "--appearance", "light" });
        ASSERT_TRUE(app.waitForStarted(10000));
    }

    TemporaryHome home;
    // Tall enough for the panel of a small day's card to hang whole: its
    // height tells where the card ends.
    XvfbServer xvfb { "1600x1400x24" };
    PrivateBus bus;
    std::unique_ptr<X11TestClient> x;
    QProcess app;
};

TEST_P(ShapedWindowsOnDesktopTest, ThePrinterShowsTheDesktopThroughItsHolesAndFollowsTheWorkspace)
{
    seedMissedCard();
    launch();
    // The main window goes out of the way, so only the desktop lies behind
    // the printer.
    const QByteArray main = waitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << app.readAll().toStdString();
    run("xdotool", { "windowminimize", "--sync", main });
    QByteArray panel;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(panel = visibleWindow("^Quorlane printer$")).isEmpty(); }, 30000))
        << "no printer panel appeared\n"
        << app.readAll().toStdString();
    EXPECT_TRUE(run("xprop", { "-id", panel, "_NET_WM_DESKTOP" }).contains("4294967295")) << "on every workspace";
    EXPECT_TRUE(run("xprop", { "-id", panel, "_NET_WM_STATE" }).contains("_NET_WM_STATE_ABOVE"));
    EXPECT_EQ(shaped(panel), GetParam() == Compositor::none) << "cut to shape only without a compositing manager";

    // Fed out (a few seconds), the pointer away from the card.
    run("xdotool", { "mousemove", "10", "990" });
    QTest::qWait(4500);
    const QRect frame = geometryOf(panel);
    ASSERT_TRUE(frame.isValid());
    const double menuBarH = 24;
    const int cardHeight = int((frame.height() - menuBarH - 80) / 1.4);
    const QRect card(frame.center().x() - 180, frame.top() + int(menuBarH) + 6, 360, cardHeight);
    const ScreenPixels pixels = screen();
    ASSERT_GT(pixels.width, 0) << "no picture of the screen";
    const auto black = [&](int px, int py) { return pixels.isBlack(px, py); };
    const auto ground = [&](int px, int py) { return pixels.isGround(px, py); };

    // Beside the card and under the controls: the desktop, never black.
    const QRect left(frame.left() + 2, card.top() + 40, card.left() - frame.left() - 30, card.height() - 40);
    const QRect right(card.right() + 28, card.top() + 40, frame.right() - card.right() - 30, card.height() - 40);
    const QRect below(frame.left() + 2, card.bottom() + 80, frame.width() - 4, frame.bottom() - card.bottom() - 82);
    for (const QRect& whole : { left, right, below }) {
        const QRect band = whole & QRect(0, 0, pixels.width, pixels.height);
        EXPECT_EQ(pixels.count(band, black), 0) << "black beside or under the card";
        EXPECT_EQ(pixels.count(band, ground), band.width() * band.height()) << "the desktop shows through";
    }
    // The punch slots near the card's top and the gaps of its torn edge.
    EXPECT_GT(pixels.count(QRect(card.left() + 10, card.top() + 4, 340, 30), ground), 40) << "punch slots";
    const QRect teeth(card.left(), card.bottom() - 6, 360, 10);
    EXPECT_GT(pixels.count(teeth, ground), 100) << "torn edge";
    EXPECT_EQ(pixels.count(teeth, black), 0) << "black teeth";

    // The user goes to another workspace: the card is there.
    run("xdotool", { "set_desktop", "1" });
    ASSERT_TRUE(QTest::qWaitFor([&] { return run("xdotool", { "get_desktop" }).trimmed() == "1"; }, 5000));
    EXPECT_EQ(visibleWindow("^Quorlane printer$"), panel) << "the printer follows the workspace";
}

TEST_P(ShapedWindowsOnDesktopTest, ThePopoverShowsNoBlackBoxAroundItsPanel)
{
    ASSERT_TRUE(writeTextFile(home.configHome() + QStringLiteral("/Quorlane/settings.json"), R"({"onboarded": true})"));
    launch();
    const QByteArray main = waitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << app.readAll().toStdString();
    QTest::qWait(1500);
    const QByteArray before = run("xdotool", { "search", "--onlyvisible", "--pid", QString::number(app.processId()) });
    run("xdotool", { "windowactivate", "--sync", main, "key", "--clearmodifiers", "ctrl+j" });
    QByteArray popover;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QByteArray& id :
                run("xdotool", { "search", "--onlyvisible", "--pid", QString::number(app.processId()) }).split('\n')) {
                if (!id.isEmpty() && !before.contains(id))
                    popover = id;
            }
            return !popover.isEmpty();
        },
        10000))
        << "the Ask popover did not open";
    QTest::qWait(800);
    EXPECT_EQ(shaped(popover), GetParam() == Compositor::none);
    const QRect frame = geometryOf(popover);
    const QRect window = geometryOf(main);
    EXPECT_LE(frame.right() - 16, window.right() + 1) << "inside the main window";
    const ScreenPixels pixels = screen();
    ASSERT_GT(pixels.width, 0);
    // The window's corners and the margin round the panel show what lies
    // behind (the light main window), not black.
    const QRect corners[] = {
        QRect(frame.left(), frame.top(), 10, 10),
        QRect(frame.right() - 9, frame.top(), 10, 10),
        QRect(frame.left(), frame.bottom() - 9, 10, 10),
        QRect(frame.right() - 9, frame.bottom() - 9, 10, 10),
    };
    for (const QRect& corner : corners) {
        EXPECT_EQ(pixels.count(corner, [&](int px, int py) { return pixels.isBlack(px, py); }), 0)
            << "black at " << corner.x() << "," << corner.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Compositors, ShapedWindowsOnDesktopTest,
    ::testing::Values(Compositor::none, Compositor::picom), [](const ::testing::TestParamInfo<Compositor>& info) {
        return info.param == Compositor::picom ? std::string("picom") : std::string("noCompositor");
    });

} // namespace
