// The compositing watch against a real manager: picom starting and stopping
// on a display of its own while the watch runs.
#include "platform/linux/X11Compositing.h"

#include "platform/DesktopServers.h"

#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

TEST(X11CompositingWatch, FollowsAManagerThatStartsAndStops)
{
    if (QStandardPaths::findExecutable(QStringLiteral("picom")).isEmpty())
        GTEST_SKIP() << "picom is not installed";
    XvfbServer xvfb;
    if (!xvfb.skipReason.isEmpty())
        GTEST_SKIP() << xvfb.skipReason.toStdString();
    ASSERT_FALSE(xvfb.display.isEmpty()) << "Xvfb did not come up";

    X11CompositingWatch watch(xvfb.display);
    EXPECT_FALSE(watch.running()) << "no manager yet";
    int changes = 0;
    QObject::connect(&watch, &Compositing::runningChanged, [&] { ++changes; });

    QProcess* picom = xvfb.startClient(QStringLiteral("picom"), { "--backend", "xrender" });
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.running(); }, 10000)) << "picom took the selection";
    EXPECT_EQ(changes, 1);

    picom->terminate();
    picom->waitForFinished(5000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watch.running(); }, 10000)) << "picom let it go";
    EXPECT_EQ(changes, 2);
}

TEST(X11CompositingWatch, WithoutADisplayNoManagerRuns)
{
    X11CompositingWatch watch(":nodisplay");
    EXPECT_FALSE(watch.running());
}
