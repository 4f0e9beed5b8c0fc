#include "ui/screens/SettingsFigures.h"

#include "core/ask/AskChat.h"
#include "core/base/Counts.h"
#include "core/base/Formatters.h"
#include "core/base/LinuxWording.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/BrowserHostProbe.h"
#include "core/seams/Desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace SettingsFigures {

double nextCardDate(double now, int printMinutes)
{
    const QDate today = localDateTime(now).date();
    const double todays = LogicalDay::atMinutes(today, printMinutes);
    if (todays > now)
        return todays;
    return LogicalDay::atMinutes(today.addDays(1), printMinutes);
}

QString nextCardText(double next, double now)
{
    const double seconds = next - now;
    const qint64 m = std::isfinite(seconds) ? qint64(std::trunc(seconds / 60)) : 0;
    if (m < 0)
        return QStringLiteral("in 0m");
    if (m < 60)
        return formatPattern("in %lldm", m);
    return formatPattern("in %lldh %02lldm", m / 60, m % 60);
}

QString printTimeText(int minutes)
{
    const int inDay = ((minutes % 1440) + 1440) % 1440;
    return QLocale::c().toString(QTime(inDay / 60, inDay % 60), printTimeFormat());
}

QString printTimeFormat()
{
    return QStringLiteral("h:mm AP");
}

QString trackingSubtitle(bool paused, bool blind)
{
    if (paused)
        return QStringLiteral("Paused. Nothing is recorded.");
    return blind ? QStringLiteral("Can\u2019t see the front window. Nothing is recorded.")
                 : QStringLiteral("Recording the front app.");
}

QString extensionSubtitle(FrontWindowAccess::State state)
{
    switch (state) {
    case FrontWindowAccess::State::off:
        return QStringLiteral("Lets Quorlane see which window is in front");
    case FrontWindowAccess::State::needsLogin:
        return QStringLiteral("Turned on. Log out and back in to load it.");
    case FrontWindowAccess::State::on:
        return QStringLiteral("On. Quorlane sees the front window.");
    }
    return QString();
}

QStringList browserCandidates()
{
    // Chromium is the browser most Linux desktops ship, so it comes along
    // with the well-known ones.
    return { QStringLiteral("com.apple.Safari"), QStringLiteral("com.google.Chrome"),
        QStringLiteral("org.chromium.Chromium"), QStringLiteral("company.thebrowser.Browser"),
        QStringLiteral("company.thebrowser.dia"), QStringLiteral("com.brave.Browser"),
        QStringLiteral("com.microsoft.edgemac"), QStringLiteral("com.vivaldi.Vivaldi") };
}

QStringList installedBrowsers(const Workspace* workspace)
{
    QStringList found;
    if (!workspace)
        return found;
    for (const QString& id : browserCandidates()) {
        // Only browsers whose front tab the recorder can read.
        if (BrowserHostProbe::isBrowser(id) && workspace->applicationName(id))
            found << id;
    }
    return found;
}

QString browserCaption(bool websiteNames, qsizetype installed)
{
    if (!websiteNames)
        return QStringLiteral("Browsers count as one app");
    return formatPattern("Splitting %lld browsers into sites", qint64(installed));
}

QString historySubtitle(qint64 importedRows)
{
    if (importedRows < 1)
        return linuxWording(QStringLiteral("About four weeks macOS already kept."));
    return formatCount(importedRows, QStringLiteral("session")) + QStringLiteral(" brought in.");
}

QString importButtonTitle(qint64 importedRows)
{
    return importedRows < 1 ? QStringLiteral("Import") : QStringLiteral("Import again");
}

QList<ItemInfo> hiddenItems(const ItemTable& items)
{
    QList<ItemInfo> hidden;
    for (const ItemInfo& item : items) {
        if (item.hidden)
            hidden << item;
    }
    // Plain comparison of the normalised names: "B" before "a".
    std::sort(hidden.begin(), hidden.end(), [](const ItemInfo& a, const ItemInfo& b) {
        const QString x = a.name.normalized(QString::NormalizationForm_C);
        const QString y = b.name.normalized(QString::NormalizationForm_C);
        return x != y ? x < y : a.key < b.key;
    });
    return hidden;
}

QString hiddenSubtitle(bool none)
{
    return none ? QStringLiteral("Hide anything from Apps & Sites.")
                : QStringLiteral("Still counted; folded into \u201c+ N more\u201d.");
}

qint64 folderBytes(const QString& folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return 0;
    qint64 sum = 0;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link's own size says nothing about what the folder holds.
        if (entry.isSymLink() || !entry.isFile())
            continue;
        sum += std::max<qint64>(entry.size(), 0);
    }
    return sum;
}

QString byteCountText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString keptSinceText(std::optional<double> firstStart)
{
    if (!firstStart || !std::isfinite(*firstStart))
        return QStringLiteral("today");
    return formatShortDay(localDateTime(*firstStart).date());
}

QString planTitle(const AIPlan& plan)
{
    return plan.tool.displayName() + QStringLiteral(" \u00b7 ") + plan.name;
}

QString planCaption(const AIPlan& plan)
{
    if (!plan.monthlyUSD || !std::isfinite(*plan.monthlyUSD))
        return QStringLiteral("Enter what you pay a month to compare");
    const double price = *plan.monthlyUSD;
    const QString written = price >= 100 ? formatPattern("$%.0f", price) : formatPattern("$%.2f", price);
    return QStringLiteral("List price ") + written + QStringLiteral(" a month. Change it if you pay less or more");
}

QString planPlaceholder(const AIPlan& plan)
{
    if (!plan.monthlyUSD || !std::isfinite(*plan.monthlyUSD))
        return QStringLiteral("0");
    return formatPattern("%.0f", *plan.monthlyUSD);
}

QString priceFieldText(double stored)
{
    if (!std::isfinite(stored) || !(stored > 0))
        return QString();
    return formatPattern("%g", stored);
}

QString serverFieldText(const QString& stored)
{
    const QString scheme = QStringLiteral("http://");
    return stored.startsWith(scheme, Qt::CaseInsensitive) ? stored.mid(scheme.size()) : stored;
}

QString serverStatusText(
    const QString& shown, bool checking, ModelAvailability availability, const QStringList& models, bool callsTools)
{
    if (checking)
        return QStringLiteral("Checking %1\u2026").arg(shown);
    switch (availability) {
    case ModelAvailability::notSet:
        return QString();
    case ModelAvailability::unreachable:
        return QStringLiteral("Nothing answers at %1. Start the server, or check the address.").arg(shown);
    case ModelAvailability::loading:
        return QStringLiteral("The server at %1 answers and is still loading its model.").arg(shown);
    case ModelAvailability::lowMemory:
        return QStringLiteral("The server at %1 answers but is short of memory.").arg(shown);
    case ModelAvailability::notModelServer:
        return QStringLiteral("The server at %1 answers but is not a model server. Check the address.").arg(shown);
    case ModelAvailability::available:
        break;
    }
    if (!callsTools)
        return AskChat::noToolsText();
    if (models.isEmpty())
        return QStringLiteral("The server at %1 answers but lists no model.").arg(shown);
    // A server with many models names the first few.
    constexpr qsizetype named = 3;
    QStringList names = models.mid(0, named);
    if (models.size() > named)
        names.append(formatCount(models.size() - named, QStringLiteral("more"), QStringLiteral("more")));
    if (models.size() == 1)
        return QStringLiteral("Answering at %1 with %2.").arg(shown, models.first());
    return QStringLiteral("Answering at %1 with %2: %3.")
        .arg(shown, formatCount(models.size(), QStringLiteral("model")), formatList(names));
}

QString versionText(const QString& applicationVersion)
{
    return QStringLiteral("Quorlane ") + (applicationVersion.isEmpty() ? QStringLiteral("1.0") : applicationVersion);
}

} // namespace SettingsFigures
