#include "platform/linux/LinuxDesktop.h"
#include "TestSupport.h"
#include "platform/DesktopServers.h"
#include "platform/linux/FakeLogind.h"
#include "platform/linux/X11TestClient.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name)
    {
        if (const char* old = std::getenv(name))
            saved_ = QByteArray(old);
        setenv(name, value.constData(), 1);
    }
    ~ScopedVariable()
    {
        if (saved_)
            setenv(name_, saved_->constData(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<QByteArray> saved_;
};

// The bundle the windowed app builds, on $DISPLAY and the buses named by the
// environment; the private bus stands in for the system bus.
TEST(LinuxDesktop, BuildsTheRealSeamsFromTheEnvironment)
{
    TemporaryHome home;
    XvfbServer xvfb;
    PrivateBus bus;
    if (!xvfb.skipReason.isEmpty())
        GTEST_SKIP() << xvfb.skipReason.toStdString();
    if (!bus.skipReason.isEmpty())
        GTEST_SKIP() << bus.skipReason.toStdString();
    ASSERT_FALSE(xvfb.display.isEmpty());
    ASSERT_FALSE(bus.address.isEmpty());
    FakeLogind logind(bus.address);
    ASSERT_TRUE(logind.ready());
    X11TestClient x(xvfb.display);
    x.activate(x.createWindow({ "google-chrome", "Google-chrome", 6101 }));

    const QByteArray address = bus.address.toUtf8();
    const ScopedVariable system("DBUS_SYSTEM_BUS_ADDRESS", address);
    const ScopedVariable session("DBUS_SESSION_BUS_ADDRESS", address);
    const ScopedVariable display("DISPLAY", xvfb.display);
    LinuxDesktop linux;
    ASSERT_TRUE(linux.hasDisplay());
    const Desktop desktop = linux.desktop();
    ASSERT_TRUE(desktop.workspace && desktop.idle && desktop.assertions && desktop.events && desktop.tabs);
    const auto front = desktop.workspace->frontmostApplication();
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->bundleID, QStringLiteral("com.google.Chrome"));
    EXPECT_EQ(front->pid, 6101);
    EXPECT_GE(desktop.idle->secondsSinceLastInput(), 0);
    EXPECT_TRUE(desktop.assertions->assertionsByProcess().has_value());

    QSignalSpy sleeping(desktop.events, &SessionEvents::sleeping);
    logind.emitSignal(
        FakeLogind::sessionPath, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
    EXPECT_TRUE(sleeping.wait(5000));
}

} // namespace
