// The frame a window manager will put round a window, asked before the
// window is mapped: against openbox on a display of its own, and where no
// manager answers.
#include "platform/linux/X11FrameExtents.h"

#include "platform/DesktopServers.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11TestClient.h"

#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

QProcessEnvironment displayEnvironment(const XvfbServer& xvfb)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(xvfb.display));
    return environment;
}

} // namespace

TEST(X11FrameExtents, TheManagersAnswerIsTheFrameTheWindowIsMappedWith)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        GTEST_SKIP() << "openbox is not installed";
    XvfbServer xvfb("1366x768x24");
    if (!xvfb.skipReason.isEmpty())
        GTEST_SKIP() << xvfb.skipReason.toStdString();
    ASSERT_FALSE(xvfb.display.isEmpty()) << "Xvfb did not come up";
    ASSERT_TRUE(startOpenbox(xvfb, displayEnvironment(xvfb))) << "openbox did not take the display";
    X11TestClient client(xvfb.display);
    X11Connection x(xvfb.display);
    ASSERT_TRUE(x.isOpen());

    const unsigned long window = client.createWindow({ "quorlane", "Quorlane", 0 });
    const std::optional<QMargins> ahead = frameExtentsAhead(x, window, 10s);
    ASSERT_TRUE(ahead.has_value()) << "openbox offers the request and answers it";
    EXPECT_GT(ahead->top(), ahead->bottom()) << "a title bar on top";
    EXPECT_GE(ahead->left(), 0);

    // Mapped, the window gets that very frame.
    client.map(window);
    std::optional<QList<unsigned long>> framed;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            framed = x.longProperty(window, x.atom("WM_STATE"), x.atom("WM_STATE"));
            return framed.has_value();
        },
        10000))
        << "openbox manages the window";
    const auto extents = x.longProperty(window, x.atom("_NET_FRAME_EXTENTS"), x.atom("CARDINAL"));
    ASSERT_TRUE(extents && extents->size() == 4);
    EXPECT_EQ(*ahead, QMargins(int(extents->at(0)), int(extents->at(2)), int(extents->at(1)), int(extents->at(3))));
}

// Without a manager to ask, or a display, the frame is not known: nothing is
// waited for.
TEST(X11FrameExtents, WithoutAManagerOrADisplayNoFrameIsKnown)
{
    XvfbServer xvfb;
    if (!xvfb.skipReason.isEmpty())
        GTEST_SKIP() << xvfb.skipReason.toStdString();
    ASSERT_FALSE(xvfb.display.isEmpty()) << "Xvfb did not come up";
    X11TestClient client(xvfb.display);
    X11Connection bare(xvfb.display);
    const unsigned long window = client.createWindow({ "quorlane", "Quorlane", 0 });
    EXPECT_FALSE(frameExtentsAhead(bare, window, 30s).has_value()) << "no window manager";

    X11Connection none(":nodisplay");
    EXPECT_FALSE(frameExtentsAhead(none, 1, 30s).has_value()) << "no display";
}
