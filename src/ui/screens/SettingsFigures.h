#pragma once

#include "core/aiusage/AIModels.h"
#include "core/app/AppModel.h"
#include "core/seams/FrontWindowAccess.h"
#include "core/seams/LanguageModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Workspace;

// The figures and texts the Settings cards show, worked out from the model,
// the store and the data folder when the screen is shown or the model
// changes (never while painting).
namespace SettingsFigures {

// --- Printer card.
// The next moment the clock of a calendar day shows the print time: today's
// when it is still ahead, else tomorrow's. The clock time, not a count of
// seconds after midnight, so it holds on daylight-saving days too.
double nextCardDate(double now, int printMinutes);
// "in 42m", "in 3h 05m", "in 0m" for a moment less than a minute away.
QString nextCardText(double next, double now);
// The print time on a 12-hour clock in English: 1080 is "6:00 PM".
QString printTimeText(int minutes);
// The pattern of that text, in the POSIX locale; the popover's time field
// reads the time in the same form.
QString printTimeFormat();

// --- Tracking card.
// blind: the desktop cannot show us the front window.
QString trackingSubtitle(bool paused, bool blind = false);
// The GNOME extension's row (and the first run's page): what it does or
// what it waits for, and the button that turns it on, shown only while off.
QString extensionSubtitle(FrontWindowAccess::State state);
inline constexpr char extensionButton[] = "Turn On";
// The browsers whose front tab the recorder reads, in the row's order.
QStringList browserCandidates();
// Those installed here (the desktop knows their application).
QStringList installedBrowsers(const Workspace* workspace);
QString browserCaption(bool websiteNames, qsizetype installed);

// --- Screen Time history card.
QString historySubtitle(qint64 importedRows);
QString importButtonTitle(qint64 importedRows);

// --- Hidden-from-cards card: the hidden items by name, capitals first.
QList<ItemInfo> hiddenItems(const ItemTable& items);
QString hiddenSubtitle(bool none);

// --- Privacy card.
// The sizes of the files directly in the folder (hidden ones too, no
// sub-folders); 0 when it cannot be listed.
qint64 folderBytes(const QString& folder);
QString byteCountText(qint64 bytes);
// The first recorded day ("Fri 7 Mar"), or "today" with nothing recorded.
QString keptSinceText(std::optional<double> firstStart);

// --- AI card.
// "Claude Code · Max 20x".
QString planTitle(const AIPlan& plan);
QString planCaption(const AIPlan& plan);
// The price field's placeholder: the list price in whole dollars, else "0".
QString planPlaceholder(const AIPlan& plan);
// What a price field shows for a stored price: "%g" above 0, else nothing.
QString priceFieldText(double stored);

// --- Model server row.
// The address as its field shows it: without the "http://" that is added
// when it is kept, so the field holds the whole address.
QString serverFieldText(const QString& stored);
// What the row says about the server at `shown` (as the field shows it):
// that it is being checked, the models it offers, or why Ask cannot use it.
QString serverStatusText(
    const QString& shown, bool checking, ModelAvailability availability, const QStringList& models, bool callsTools);

// --- About block: "Quorlane 1.2.0"; "1.0" without a version.
QString versionText(const QString& applicationVersion);

} // namespace SettingsFigures
