#include "platform/linux/DesktopEntries.h"

#include "core/seams/RegularFile.h"
#include "platform/linux/DesktopAliases.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>

#include <cstdlib>
#include <system_error>

namespace {

// The escapes a desktop-entry value may hold.
QString unescapeValue(const QString& value)
{
    if (!value.contains(QLatin1Char('\\')))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        default:
            out += next;
        }
    }
    return out;
}

// The Name[...] keys for a locale, most specific first, as the desktop-entry
// rules match them: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang.
QStringList localeKeys(const QByteArray& locale)
{
    QString text = QString::fromLatin1(locale);
    QString modifier;
    if (const qsizetype at = text.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = text.mid(at + 1);
        text.truncate(at);
    }
    if (const qsizetype dot = text.indexOf(QLatin1Char('.')); dot >= 0)
        text.truncate(dot);
    QString lang = text;
    QString country;
    if (const qsizetype underscore = text.indexOf(QLatin1Char('_')); underscore >= 0) {
        lang = text.left(underscore);
        country = text.mid(underscore + 1);
    }
    QStringList keys;
    if (lang.isEmpty() || lang == QLatin1String("C") || lang == QLatin1String("POSIX"))
        return keys;
    const auto key = [](const QString& inner) { return QStringLiteral("Name[%1]").arg(inner); };
    if (!country.isEmpty() && !modifier.isEmpty())
        keys << key(lang + QLatin1Char('_') + country + QLatin1Char('@') + modifier);
    if (!country.isEmpty())
        keys << key(lang + QLatin1Char('_') + country);
    if (!modifier.isEmpty())
        keys << key(lang + QLatin1Char('@') + modifier);
    keys << key(lang);
    return keys;
}

QString joinedKey(const WindowFacts& facts)
{
    return facts.wmInstance + QChar(0x1f) + facts.wmClass + QChar(0x1f) + facts.gtkApplicationId + QChar(0x1f)
        + facts.flatpakId;
}

} // namespace

DesktopEntries::DesktopEntries(QStringList dataDirs, QByteArray locale)
    : dataDirs_(std::move(dataDirs))
    , localeKeys_(localeKeys(locale))
{
}

QStringList DesktopEntries::standardDataDirs()
{
    QStringList dirs;
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    if (!home.isEmpty())
        dirs << QString::fromLocal8Bit(home);
    else
        dirs << QDir::homePath() + QStringLiteral("/.local/share");
    QByteArray system = qgetenv("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = "/usr/local/share/:/usr/share/";
    for (const QByteArray& dir : system.split(':')) {
        if (!dir.isEmpty())
            dirs << QString::fromLocal8Bit(dir);
    }
    return dirs;
}

QByteArray DesktopEntries::messagesLocale()
{
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value;
    }
    return "C";
}

QList<QDateTime> DesktopEntries::folderTimes() const
{
    QList<QDateTime> times;
    for (const QString& dir : dataDirs_)
        times << QFileInfo(dir + QStringLiteral("/applications")).lastModified();
    return times;
}

void DesktopEntries::readAhead()
{
    if (scanned_ || readingAhead_.valid())
        return;
    auto copy = std::make_shared<DesktopEntries>(*this);
    try {
        readingAhead_ = std::async(std::launch::async, [copy] {
            copy->scanIfChanged();
            return std::shared_ptr<const DesktopEntries>(copy);
        }).share();
    } catch (const std::system_error&) {
        // No thread to be had: the first lookup reads the folders.
    }
}

void DesktopEntries::scanIfChanged()
{
    if (readingAhead_.valid()) {
        const std::shared_ptr<const DesktopEntries> read = readingAhead_.get();
        readingAhead_ = {};
        if (!scanned_)
            *this = *read;
    }
    // An application installed while we run shows up at the next change of
    // the front window: a folder's modification time tells us to look again.
    const QList<QDateTime> times = folderTimes();
    if (scanned_ && times == scannedTimes_)
        return;
    scannedTimes_ = times;
    scanned_ = true;
    scan();
}

void DesktopEntries::scan()
{
    entries_.clear();
    byWMClass_.clear();
    byWMClassFolded_.clear();
    byIdFolded_.clear();
    cache_.clear();
    QSet<QString> seen; // ids already decided by a folder of higher priority, hidden ones included
    for (const QString& dataDir : dataDirs_) {
        const QString root = QDir(dataDir + QStringLiteral("/applications")).absolutePath();
        QDirIterator it(root, { QStringLiteral("*.desktop") }, QDir::Files | QDir::Readable,
            QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = path.mid(root.size() + 1);
            id.chop(8); // ".desktop"
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id))
                continue;
            seen.insert(id);

            // Regular files only: a FIFO here would stop the scan for good.
            std::optional<QByteArray> contents = readRegularFile(path, 1024 * 1024);
            if (!contents)
                continue;
            QBuffer file(&*contents);
            file.open(QIODevice::ReadOnly);
            bool inMainGroup = false;
            bool application = false;
            bool hidden = false;
            QString name;
            QString localizedName;
            int localizedRank = localeKeys_.size();
            QString wmClass;
            QString icon;
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine()).trimmed();
                if (line.startsWith(QLatin1Char('['))) {
                    if (inMainGroup)
                        break;
                    inMainGroup = line == QLatin1String("[Desktop Entry]");
                    continue;
                }
                if (!inMainGroup || line.startsWith(QLatin1Char('#')))
                    continue;
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                if (eq <= 0)
                    continue;
                const QString key = line.left(eq).trimmed();
                const QString value = unescapeValue(line.mid(eq + 1).trimmed());
                if (key == QLatin1String("Type"))
                    application = value == QLatin1String("Application");
                else if (key == QLatin1String("Hidden"))
                    hidden = value == QLatin1String("true");
                else if (key == QLatin1String("Name"))
                    name = value;
                else if (key == QLatin1String("StartupWMClass"))
                    wmClass = value;
                else if (key == QLatin1String("Icon"))
                    icon = value;
                else if (key.startsWith(QLatin1String("Name["))) {
                    const qsizetype rank = localeKeys_.indexOf(key);
                    if (rank >= 0 && rank < localizedRank) {
                        localizedRank = static_cast<int>(rank);
                        localizedName = value;
                    }
                }
            }
            // A hidden entry deletes the application under that id, also from
            // the folders of lower priority (already marked as seen).
            if (hidden || !application)
                continue;
            Entry entry { localizedName.isEmpty() ? name : localizedName, wmClass, icon };
            entries_.insert(id, entry);
            byIdFolded_.insert(id.toLower(), id);
            if (!wmClass.isEmpty()) {
                if (!byWMClass_.contains(wmClass))
                    byWMClass_.insert(wmClass, id);
                if (!byWMClassFolded_.contains(wmClass.toLower()))
                    byWMClassFolded_.insert(wmClass.toLower(), id);
            }
        }
    }
}

std::optional<QString> DesktopEntries::findDesktopId(const WindowFacts& facts) const
{
    // An explicit application id first: GTK's, then the sandbox's.
    for (const QString& id : { facts.gtkApplicationId, facts.flatpakId }) {
        if (!id.isEmpty() && entries_.contains(id))
            return id;
    }
    // The desktop file that claims the window class.
    for (const QString& wmClass : { facts.wmClass, facts.wmInstance }) {
        if (!wmClass.isEmpty()) {
            if (const auto it = byWMClass_.constFind(wmClass); it != byWMClass_.constEnd())
                return *it;
        }
    }
    // <class>.desktop, exactly and then without case; then a claim without case.
    for (const QString& wmClass : { facts.wmClass, facts.wmInstance }) {
        if (!wmClass.isEmpty() && entries_.contains(wmClass))
            return wmClass;
    }
    for (const QString& wmClass : { facts.wmClass, facts.wmInstance }) {
        if (wmClass.isEmpty())
            continue;
        if (const auto it = byIdFolded_.constFind(wmClass.toLower()); it != byIdFolded_.constEnd())
            return *it;
        if (const auto it = byWMClassFolded_.constFind(wmClass.toLower()); it != byWMClassFolded_.constEnd())
            return *it;
    }
    return std::nullopt;
}

WindowFacts DesktopEntries::appIdFacts(const QString& appId)
{
    WindowFacts facts;
    facts.wmClass = appId;
    if (appId.contains(QLatin1Char('.')))
        facts.gtkApplicationId = appId;
    return facts;
}

ApplicationIdentity DesktopEntries::identifyAppId(const QString& appId)
{
    return identify(appIdFacts(appId));
}

RunningApplication DesktopEntries::application(const WindowFacts& facts, qint64 pid)
{
    RunningApplication app;
    app.pid = pid;
    if (facts == WindowFacts {})
        return app;
    const ApplicationIdentity identity = identify(facts);
    app.bundleID = identity.bundleID;
    app.localizedName = identity.localizedName;
    return app;
}

ApplicationIdentity DesktopEntries::identify(const WindowFacts& facts)
{
    scanIfChanged();
    const QString key = joinedKey(facts);
    if (const auto it = cache_.constFind(key); it != cache_.constEnd())
        return *it;

    ApplicationIdentity identity;
    const std::optional<QString> desktopId = findDesktopId(facts);
    QString linuxId;
    if (desktopId) {
        linuxId = *desktopId;
        const Entry& entry = entries_[*desktopId];
        if (!entry.name.isEmpty())
            identity.localizedName = entry.name;
    } else if (!facts.gtkApplicationId.isEmpty()) {
        linuxId = facts.gtkApplicationId;
    } else if (!facts.flatpakId.isEmpty()) {
        linuxId = facts.flatpakId;
    } else if (!facts.wmClass.isEmpty()) {
        linuxId = facts.wmClass.toLower();
    } else {
        linuxId = facts.wmInstance.toLower();
    }

    identity.bundleID = linuxId;
    for (const QString& name : { linuxId, facts.wmClass, facts.wmInstance }) {
        if (name.isEmpty())
            continue;
        if (const QString known = DesktopAliases::wellKnownIdentifier(name); !known.isEmpty()) {
            identity.bundleID = known;
            break;
        }
    }
    // Without a desktop file the window class is the best name there is.
    if (!identity.localizedName && !identity.bundleID.isEmpty()) {
        const QString wmName = !facts.wmClass.isEmpty() ? facts.wmClass : facts.wmInstance;
        if (!wmName.isEmpty())
            identity.localizedName = wmName;
    }
    cache_.insert(key, identity);
    return identity;
}

const DesktopEntries::Entry* DesktopEntries::findEntry(const QString& bundleID)
{
    if (bundleID.isEmpty())
        return nullptr;
    scanIfChanged();
    if (const auto it = entries_.constFind(bundleID); it != entries_.constEnd())
        return &*it;
    // A well-known application: any of its Linux names that is installed.
    for (const QString& linuxName : DesktopAliases::linuxNames(bundleID)) {
        if (const auto id = byIdFolded_.constFind(linuxName); id != byIdFolded_.constEnd())
            return &*entries_.constFind(*id);
    }
    return nullptr;
}

std::optional<QString> DesktopEntries::applicationName(const QString& bundleID)
{
    const Entry* entry = findEntry(bundleID);
    if (!entry || entry->name.isEmpty())
        return std::nullopt;
    return entry->name;
}

std::optional<QString> DesktopEntries::applicationIcon(const QString& bundleID)
{
    const Entry* entry = findEntry(bundleID);
    if (!entry || entry->icon.isEmpty())
        return std::nullopt;
    return entry->icon;
}

DesktopEntries& DesktopEntries::shared()
{
    static DesktopEntries entries;
    return entries;
}
