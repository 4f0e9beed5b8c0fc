// End to end: the built app's main window as it first comes up on the
// screens people have. Under openbox, which tells a window's frame before
// the window maps: whole within the work area, its title bar included, from
// the first moment it shows, not only once it has learnt its frame and
// moved. Under fluxbox, which offers that request but leaves it unanswered
// and tells the frame only once it has framed the window: whole once
// framed, with nothing done to it, whatever came first, the frame or the
// focus; and a window the user then moves stays where the user put it.
#include "TestSupport.h"
#include "platform/DesktopServers.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

struct ScreenCase {
    const char* name;
    const char* screen; // as Xvfb takes it
    const char* scale; // QT_SCALE_FACTOR
    const char* manager; // the window manager's program
};

void PrintTo(const ScreenCase& c, std::ostream* os)
{
    *os << c.name;
}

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

// The main window as the X server shows it: its own box and the frame the
// manager put round it (_NET_FRAME_EXTENTS: left, right, top, bottom; none
// while it is not framed).
struct Sight {
    QByteArray id;
    QRect window;
    QList<int> frame;

    QRect outer() const
    {
        return frame.size() == 4 ? window.adjusted(-frame[0], -frame[2], frame[1], frame[3]) : window;
    }
};

std::ostream& operator<<(std::ostream& os, const Sight& s)
{
    const QRect o = s.outer();
    return os << "the window " << s.window.width() << "x" << s.window.height() << " at " << s.window.x() << ","
              << s.window.y() << " with its frame " << o.x() << "," << o.y() << " " << o.width() << "x" << o.height();
}

class WindowOpensWholeTest : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override
    {
        const ScreenCase& c = GetParam();
        const QString skip = appDesktopSkipReason(xvfb, bus, { c.manager, "xdotool", "xprop", "xwininfo" });
        if (!skip.isEmpty())
            GTEST_SKIP() << skip.toStdString();
        ASSERT_FALSE(xvfb.display.isEmpty()) << "Xvfb did not come up";
        environment = appDesktopEnvironment(xvfb, bus, home.path());
        ASSERT_TRUE(startWindowManager(xvfb, environment, QString::fromLatin1(c.manager)))
            << c.manager << " did not take the display";
        // The manager publishes the work area a moment after it takes the
        // screen (fluxbox once its toolbar stands).
        const bool toolbar = qstrcmp(c.manager, "fluxbox") == 0;
        const int screenHeight = QString::fromLatin1(c.screen).section(QLatin1Char('x'), 1, 1).toInt();
        QList<int> area;
        (void)QTest::qWaitFor(
            [&] {
                area
                    = numbersAfter(runDesktopTool(environment, "xprop", { "-root", "_NET_WORKAREA" }), "_NET_WORKAREA");
                return area.size() >= 4 && (!toolbar || area[3] < screenHeight);
            },
            20000);
        ASSERT_GE(area.size(), 4);
        workArea = QRect(area[0], area[1], area[2], area[3]);

        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.scale));
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(QUORLANE_BINARY), {});
        ASSERT_TRUE(app.waitForStarted(10000));
    }

    void TearDown() override
    {
        app.terminate();
        app.waitForFinished(20000);
    }

    // The main window (its window role) as it shows now; none while it
    // does not.
    std::optional<Sight> look() const
    {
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
            if (x.isEmpty() || y.isEmpty() || w.isEmpty() || h.isEmpty())
                return std::nullopt;
            return Sight { id.trimmed(), QRect(x[0], y[0], w[0], h[0]),
                numbersAfter(runDesktopTool(environment, "xprop", { "-id", window, "_NET_FRAME_EXTENTS" }),
                    "_NET_FRAME_EXTENTS") };
        }
        return std::nullopt;
    }

    TemporaryHome home;
    XvfbServer xvfb { GetParam().screen };
    PrivateBus bus;
    QProcessEnvironment environment;
    QRect workArea;
    QProcess app;
};

class OpensWholeUnderAManagerThatAnswersAhead : public WindowOpensWholeTest { };

TEST_P(OpensWholeUnderAManagerThatAnswersAhead, TheFirstPlaceTheWindowShowsAtIsWithinTheWorkArea)
{
    // Looked at again and again, as fast as the tools answer, from before it
    // maps: the first sight of the main window.
    std::optional<Sight> first;
    const QDeadlineTimer deadline(60000);
    while (!first && !deadline.hasExpired() && app.state() == QProcess::Running)
        first = look();
    ASSERT_TRUE(first) << "no main window showed\n" << app.readAll().toStdString();
    ASSERT_EQ(first->frame.size(), 4) << GetParam().manager << " frames it";
    EXPECT_TRUE(workArea.contains(first->outer()))
        << *first << " in the work area " << workArea.width() << "x" << workArea.height();
    EXPECT_GE(first->outer().top(), workArea.top()) << "the title bar on the screen";
}

// The window's default size does not fit these: it opens at the top of the
// screen, where a title bar put above it would be off the screen.
INSTANTIATE_TEST_SUITE_P(ScreensPeopleHave, OpensWholeUnderAManagerThatAnswersAhead,
    ::testing::Values(ScreenCase { "laptop_1366x768", "1366x768x24", "1", "openbox" },
        ScreenCase { "monitor_2560x1440_at_2", "2560x1440x24", "2", "openbox" },
        ScreenCase { "monitor_1920x1080_at_2", "1920x1080x24", "2", "openbox" }),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

class HeldWholeUnderAManagerThatFramesLate : public WindowOpensWholeTest { };

TEST_P(HeldWholeUnderAManagerThatFramesLate, OnceFramedTheWindowStandsWithinTheWorkAreaAndThenWhereTheUserPutsIt)
{
    // Nothing is done to the window: the app gives itself the focus as it
    // opens, and the manager frames it when it frames it.
    std::optional<Sight> seen;
    const bool whole = QTest::qWaitFor(
        [&] {
            seen = look();
            return seen && seen->frame.size() == 4 && workArea.contains(seen->outer());
        },
        60000);
    ASSERT_TRUE(seen) << "no main window showed\n" << app.readAll().toStdString();
    ASSERT_TRUE(whole) << *seen << " in the work area " << workArea.width() << "x" << workArea.height()
                       << (seen->frame.size() == 4 ? "" : " (not framed)") << app.readAll().toStdString();
    EXPECT_GT(seen->frame[2], 0) << "a title bar on top";
    EXPECT_GE(seen->window.height(), workArea.height() * 3 / 4) << "as tall as the screen leaves it, nearly";

    // On a busy machine the app may hear of its frame a moment after the
    // window stands whole: a person's move comes once it has stood still.
    QRect standing = seen->outer();
    QDeadlineTimer still(1000);
    (void)QTest::qWaitFor(
        [&] {
            if (const std::optional<Sight> now = look(); now && now->outer() != standing) {
                standing = now->outer();
                still.setRemainingTime(1000);
            }
            return still.hasExpired();
        },
        20000);
    seen = look();
    ASSERT_TRUE(seen && workArea.contains(seen->outer())) << "the window left the work area as it settled";

    // The user moves it down, its foot past the screen's; the focus coming
    // back to it afterwards (what used to fit the window) leaves it there.
    const QRect fitted = seen->outer();
    const QByteArray id = seen->id;
    const QPoint asked = fitted.topLeft() + QPoint(0, workArea.height() / 4);
    runDesktopTool(environment, "xdotool",
        { "windowmove", "--sync", QString::fromLatin1(id), QString::number(asked.x()), QString::number(asked.y()) });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            seen = look();
            return seen && seen->outer().top() > fitted.top() + workArea.height() / 8;
        },
        20000))
        << "the move did not take";
    const QPoint moved = seen->outer().topLeft();
    ASSERT_FALSE(workArea.contains(seen->outer())) << *seen;
    runDesktopTool(environment, "xdotool", { "windowactivate", "--sync", QString::fromLatin1(id) });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return runDesktopTool(environment, "xdotool", { "getactivewindow" }).trimmed() == id; }, 20000));
    // The app hears of it a moment later: it is given the time a fit would
    // take, to see that none comes.
    const bool fitAgain = QTest::qWaitFor(
        [&] {
            seen = look();
            return seen && seen->outer().topLeft() != moved;
        },
        2000);
    EXPECT_FALSE(fitAgain) << "moved from " << moved.x() << "," << moved.y() << " again";
}

INSTANTIATE_TEST_SUITE_P(ScreensPeopleHave, HeldWholeUnderAManagerThatFramesLate,
    ::testing::Values(ScreenCase { "laptop_1366x768_fluxbox", "1366x768x24", "1", "fluxbox" },
        ScreenCase { "monitor_1920x1080_at_2_fluxbox", "1920x1080x24", "2", "fluxbox" }),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

} // namespace
