#include "platform/linux/DesktopChannels.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

const QStringList sway17 { QStringLiteral("wl_seat"), QStringLiteral("zwlr_foreign_toplevel_manager_v1"),
    QStringLiteral("org_kde_kwin_idle") };
const QStringList sway18 { QStringLiteral("wl_seat"), QStringLiteral("zwlr_foreign_toplevel_manager_v1"),
    QStringLiteral("org_kde_kwin_idle"), QStringLiteral("ext_idle_notifier_v1") };
const QStringList plasma { QStringLiteral("wl_seat"), QStringLiteral("org_kde_kwin_idle"),
    QStringLiteral("ext_idle_notifier_v1") };
const QStringList bare { QStringLiteral("wl_seat"), QStringLiteral("xdg_wm_base") };

TEST(DesktopChannels, FollowTheSessionAndTheCompositor)
{
    using F = FrontWindowChannel;
    using I = IdleChannel;
    struct Case {
        const char* name;
        SessionFacts facts;
        DesktopChannels expected;
    };
    const Case cases[] = {
        { "X11 session", { "x11", "XFCE", false, {} }, { F::x11, I::x11 } },
        // A nested compositor in an X11 session does not make it Wayland.
        { "X11 session, Wayland socket", { "x11", "GNOME", true, sway18 }, { F::x11, I::x11 } },
        { "nothing said, no Wayland", { "", "", false, {} }, { F::x11, I::x11 } },
        { "sway 1.8", { "wayland", "sway", true, sway18 }, { F::wlroots, I::extIdleNotify } },
        { "sway 1.7", { "wayland", "", true, sway17 }, { F::wlroots, I::kdeIdle } },
        // A compositor started from a console: the session says tty.
        { "sway from a console", { "tty", "", true, sway17 }, { F::wlroots, I::kdeIdle } },
        { "Hyprland, no session type", { "", "Hyprland", true, sway18 }, { F::wlroots, I::extIdleNotify } },
        { "Plasma", { "wayland", "KDE", true, plasma }, { F::kwin, I::extIdleNotify } },
        { "GNOME", { "wayland", "GNOME", true, bare }, { F::gnome, I::mutterIdleMonitor } },
        { "Ubuntu's GNOME", { "wayland", "ubuntu:GNOME", true, bare }, { F::gnome, I::mutterIdleMonitor } },
        // No window list: blind rather than XWayland's partial view.
        { "unknown compositor", { "wayland", "Weston", true, bare }, { F::none, I::none } },
        { "Wayland session, compositor unreachable", { "wayland", "", false, {} }, { F::none, I::none } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopChannels chosen = chooseDesktopChannels(c.facts);
        EXPECT_EQ(chosen.front, c.expected.front);
        EXPECT_EQ(chosen.idle, c.expected.idle);
    }
}

TEST(DesktopChannels, OwnWindowsStayOnXWaylandUnlessTheUserChose)
{
    struct Case {
        const char* name;
        SessionFacts facts;
        QByteArray platform;
    };
    const Case cases[] = {
        { "X11 session", { "x11", "", false, {}, true, {} }, {} },
        { "Wayland with XWayland", { "wayland", "sway", true, {}, true, {} }, "xcb" },
        { "Wayland without XWayland", { "wayland", "sway", true, {}, false, {} }, {} },
        { "the user's own choice", { "wayland", "sway", true, {}, true, "wayland" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ownWindowsPlatform(c.facts), c.platform);
    }
}

} // namespace
