#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <limits>

// A stored setting: its key in the settings file and what a read gives when
// the key is absent or holds something of another type.
template <typename T> struct SettingKey {
    QLatin1String name;
    T fallback;
};

// A whole number; a stored number outside [lowest, highest] reads as the
// fallback too.
template <> struct SettingKey<int> {
    QLatin1String name;
    int fallback;
    int lowest;
    int highest;
};

// Every setting the app keeps, with its default. The names are the stored
// format: users' settings files hold them, so they never change.
namespace SettingKeys {

// The hour at which a logical day ends and the next begins.
inline constexpr SettingKey<int> dayEndsAt { QLatin1String("dayEndsAt"), 0, 0, 23 };
// Minutes after the calendar midnight of the logical day at which the day's
// card prints: a time of day, as the print-time pickers set it; anything
// else would show as a clock that does not exist ("99:00").
inline constexpr SettingKey<int> printMinutes { QLatin1String("printMinutes"), 1080, 0, 24 * 60 - 1 };
// The card paper: "classic", anything else is carbon.
inline const SettingKey<QString> paper { QLatin1String("paper"), QStringLiteral("carbon") };
inline constexpr SettingKey<bool> showInDock { QLatin1String("showInDock"), true };
inline constexpr SettingKey<bool> onboarded { QLatin1String("onboarded"), false };
// The moment the app first ran (Unix seconds); none until the first read.
inline constexpr SettingKey<double> installedAt { QLatin1String("installedAt"),
    std::numeric_limits<double>::quiet_NaN() };
// The first-run flow's page, kept so a restart comes back to it; any
// number that names no page opens the first.
inline constexpr SettingKey<int> onboardingStep { QLatin1String("onboardingStep"), 0, 0, 4 };
// The first-run flow restarted the app to read the usage history again:
// it imports as soon as it is back on its history page.
inline constexpr SettingKey<bool> importAfterRelaunch { QLatin1String("importAfterRelaunch"), false };
// Recording stopped by the user.
inline constexpr SettingKey<bool> paused { QLatin1String("paused"), false };
// Whether browser tabs are recorded by their site.
inline constexpr SettingKey<bool> websiteNames { QLatin1String("websiteNames"), false };
// Animations end at once.
inline constexpr SettingKey<bool> reduceMotion { QLatin1String("reduceMotion"), false };
// The AI plan-limit alerts; only a stored false turns them off.
inline constexpr SettingKey<bool> aiLimitAlerts { QLatin1String("aiLimitAlerts"), true };
// Whether the printer ticks while it prints and rips when the card is torn
// off.
inline constexpr SettingKey<bool> printSound { QLatin1String("printSound"), true };
// The address of the update feed; none: updates are not checked.
inline const SettingKey<QString> updateFeed { QLatin1String("updateFeed"), QString() };
// The local model server that Ask, the briefs and the sorter talk to, as an
// address ("http://127.0.0.1:8080"); none: the model is off. Only an address
// on this computer is ever used.
inline const SettingKey<QString> modelServer { QLatin1String("modelServer"), QString() };
// The model to ask the server for; none: the first one it lists.
inline const SettingKey<QString> modelName { QLatin1String("modelName"), QString() };
// The main window's sidebar width in points, as the user dragged its edge.
inline constexpr SettingKey<int> sidebarWidth { QLatin1String("sidebarWidth"), 220, 200, 260 };
// The notification identifiers used so far, oldest first.
inline const SettingKey<QStringList> notifiedIDs { QLatin1String("notifiedIDs"), QStringList() };
// The notifications kept for a later moment: a list of maps.
inline const SettingKey<QVariantList> pendingNotifications { QLatin1String("pendingNotifications"), QVariantList() };
// One key per AI tool: this prefix followed by the tool's raw value, holding
// the monthly US dollars the user pays for that tool's plan; 0 or absent:
// the plan's list price.
inline constexpr SettingKey<double> planPrice { QLatin1String("planPrice."), 0 };

// The share image's options, read and written by the share composer only.
// "share.size": "story" or "post"; anything else is a story.
inline const SettingKey<QString> shareSize { QLatin1String("share.size"), QStringLiteral("story") };
// One of the six backdrops by its raw value; anything else is "midnight".
inline const SettingKey<QString> shareBackground { QLatin1String("share.background"), QStringLiteral("midnight") };
// "classic" or "carbon"; anything else (or nothing) is the card paper.
inline const SettingKey<QString> sharePaper { QLatin1String("share.paper"), QString() };
inline constexpr SettingKey<bool> shareTilt { QLatin1String("share.tilt"), true };
inline constexpr SettingKey<bool> shareHeadline { QLatin1String("share.headline"), true };
// The shared card lists categories instead of app and site names.
inline constexpr SettingKey<bool> shareCopy { QLatin1String("shareCopy"), false };
// The caption line; a stored empty text means no caption line.
inline const SettingKey<QString> shareCaption { QLatin1String("share.caption"),
    QStringLiteral("Screen time for Mac, printed every evening") };

// Where an unreadable settings file was moved, until the window app has
// said so: a start that shows no window (the MCP server) may be the one
// that found it.
inline const SettingKey<QString> unreadableSettingsKeptAt { QLatin1String("unreadableSettingsKeptAt"), QString() };

// How many months before the current one the printed cards' calendar
// opens on; for looking at older months while developing.
inline constexpr SettingKey<int> debugMonthsBack { QLatin1String("debugMonthsBack"), 0, 0, 1200 };

} // namespace SettingKeys
