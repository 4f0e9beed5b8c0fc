// End to end: the built app's main window as it first comes up on the
// screens people have, under openbox: whole within the work area, its
// title bar included, from the first moment it shows, not only once it has
// learnt its frame and moved.
#include "TestSupport.h"
#include "platform/DesktopServers.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct ScreenCase {
    const char* name;
    const char* screen; // as Xvfb takes it
    const char* scale; // QT_SCALE_FACTOR
};

void PrintTo(const ScreenCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowOpensWholeTest : public ::testing::TestWithParam<ScreenCase> { };

// The numbers of a tool's output line that begins with `label`.
QList<int> numbersAfter(const QByteArray& output, const char* label)
{
    QList<int> numbers;
    for (const QByteArray& line : output.split('\n')) {
        const qsizetype at = line.indexOf(label);
        if (at < 0)
            continue;
        const QString rest = QString::fromUtf8(line.mid(at + qsizetype(qstrlen(label))));
        for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("-?\\d+")).globalMatch(rest))
            numbers.append(m.captured().toInt());
        break;
    }
    return numbers;
}

TEST_P(WindowOpensWholeTest, TheFirstPlaceTheWindowShowsAtIsWithinTheWorkArea)
{
    const ScreenCase& c = GetParam();
    TemporaryHome home;
    XvfbServer xvfb(c.screen);
    PrivateBus bus;
    const QString skip = appDesktopSkipReason(xvfb, bus, { "openbox", "xdotool", "xprop", "xwininfo" });
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    ASSERT_FALSE(xvfb.display.isEmpty()) << "Xvfb did not come up";
    QProcessEnvironment environment = appDesktopEnvironment(xvfb, bus, home.path());
    ASSERT_TRUE(startOpenbox(xvfb, environment)) << "openbox did not take the display";
    // The manager publishes the work area a moment after it takes the screen.
    QList<int> area;
    (void)QTest::qWaitFor(
        [&] {
            area = numbersAfter(runDesktopTool(environment, "xprop", { "-root", "_NET_WORKAREA" }), "_NET_WORKAREA");
            return area.size() >= 4;
        },
        20000);
    ASSERT_GE(area.size(), 4);
    const QRect workArea(area[0], area[1], area[2], area[3]);

    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.scale));
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(QUORLANE_BINARY), {});
    ASSERT_TRUE(app.waitForStarted(10000));

    // Looked at again and again, as fast as the tools answer, from before it
    // maps: the first sight of the main window (its window role).
    QRect first;
    QList<int> frame;
    const QDeadlineTimer deadline(60000);
    while (first.isNull() && !deadline.hasExpired() && app.state() == QProcess::Running) {
        for (const QByteArray& id :
            runDesktopTool(environment, "xdotool", { "search", "--onlyvisible", "--class", "quorlane" }).split('\n')) {
            const QString window = QString::fromLatin1(id.trimmed());
            if (window.isEmpty()
                || !runDesktopTool(environment, "xprop", { "-id", window, "WM_WINDOW_ROLE" }).contains("\"main\""))
                continue;
            const QByteArray info = runDesktopTool(environment, "xwininfo", { "-id", window });
            const QList<int> x = numbersAfter(info, "Absolute upper-left X:");
            const QList<int> y = numbersAfter(info, "Absolute upper-left Y:");
            const QList<int> w = numbersAfter(info, "Width:");
            const QList<int> h = numbersAfter(info, "Height:");
            frame = numbersAfter(
                runDesktopTool(environment, "xprop", { "-id", window, "_NET_FRAME_EXTENTS" }), "_NET_FRAME_EXTENTS");
            if (!x.isEmpty() && !y.isEmpty() && !w.isEmpty() && !h.isEmpty())
                first = QRect(x[0], y[0], w[0], h[0]);
            break;
        }
    }
    ASSERT_FALSE(first.isNull()) << "no main window showed\n" << app.readAll().toStdString();
    ASSERT_EQ(frame.size(), 4) << "openbox frames it";
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    const QRect outer = first.adjusted(-frame[0], -frame[2], frame[1], frame[3]);
    EXPECT_TRUE(workArea.contains(outer))
        << "the window " << first.width() << "x" << first.height() << " at " << first.x() << "," << first.y()
        << " with its frame " << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height()
        << " in the work area " << workArea.width() << "x" << workArea.height();
    EXPECT_GE(outer.top(), workArea.top()) << "the title bar on the screen";
    app.terminate();
    app.waitForFinished(20000);
}

// The window's default size does not fit these: it opens at the top of the
// screen, where a title bar put above it would be off the screen.
INSTANTIATE_TEST_SUITE_P(ScreensPeopleHave, WindowOpensWholeTest,
    ::testing::Values(ScreenCase { "laptop_1366x768", "1366x768x24", "1" },
        ScreenCase { "monitor_2560x1440_at_2", "2560x1440x24", "2" },
        ScreenCase { "monitor_1920x1080_at_2", "1920x1080x24", "2" }),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

} // namespace
