#include "core/seams/Settings.h"

#include "core/seams/DataFolder.h"
#include "core/seams/RegularFile.h"
#include "core/seams/SettingKeys.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

namespace {

// Settings come to a few kilobytes (the longest entry is a list of 400
// notification identifiers); a file far larger is not settings, and reading
// it would only cost time and memory.
constexpr qint64 largestSettingsFile = 1024 * 1024;

// A settings document: empty, or one JSON object.
bool parseSettings(const QByteArray& bytes, QSettings::SettingsMap* map)
{
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    if (map) {
        const QJsonObject object = doc.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            map->insert(it.key(), it.value().toVariant());
    }
    return true;
}

bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    if (device.size() > largestSettingsFile)
        return false;
    return parseSettings(device.readAll(), &map);
}

// Whether the file at the path reads as settings; a missing file does.
bool readableSettings(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (file.size() > largestSettingsFile || !file.open(QIODevice::ReadOnly))
        return false;
    return parseSettings(file.readAll(), nullptr);
}

// Moves an unreadable settings file aside, beside the new one; the path it
// now has, or none when it could not be moved.
std::optional<QString> setAside(const QString& path)
{
    const QString stem = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString target = stem;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target))
        return std::nullopt;
    return target;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

} // namespace

std::optional<bool> Settings::boolValue(const QString& key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<qint64> Settings::intValue(const QString& key) const
{
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return static_cast<qint64>(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> Settings::doubleValue(const QString& key) const
{
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v.toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<QString> Settings::stringValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

std::optional<QStringList> Settings::stringListValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList out;
        for (const QVariant& item : v.toList()) {
            if (item.typeId() != QMetaType::QString)
                return std::nullopt;
            out.append(item.toString());
        }
        return out;
    }
    return std::nullopt;
}

bool Settings::get(const SettingKey<bool>& key) const
{
    return boolValue(key.name).value_or(key.fallback);
}

int Settings::get(const SettingKey<int>& key) const
{
    const std::optional<qint64> stored = intValue(key.name);
    return stored && *stored >= key.lowest && *stored <= key.highest ? static_cast<int>(*stored) : key.fallback;
}

double Settings::get(const SettingKey<double>& key) const
{
    return doubleValue(key.name).value_or(key.fallback);
}

QString Settings::get(const SettingKey<QString>& key) const
{
    return stringValue(key.name).value_or(key.fallback);
}

QStringList Settings::get(const SettingKey<QStringList>& key) const
{
    return stringListValue(key.name).value_or(key.fallback);
}

struct FileSettings::Impl {
    QString path;
    // Made only while the path holds a regular file or nothing: QSettings
    // reads it the ordinary way, and a FIFO there would hold it for good.
    std::unique_ptr<QSettings> store;
    // The settings of this run while something else is at the path, which is
    // left as it is.
    QVariantMap memory;

    explicit Impl(const QString& p)
        : path(p)
    {
        if (!isRegularFileOrAbsent(path))
            return;
        // Writing the defaults over a file that did not read would lose the
        // user's settings for good; it is kept under a name of its own.
        std::optional<QString> setAsidePath;
        if (!readableSettings(path)) {
            setAsidePath = setAside(path);
            // A file that cannot even be moved is left alone: this run keeps
            // its settings in memory.
            if (!setAsidePath)
                return;
            createPrivateFile(path);
        }
        store = std::make_unique<QSettings>(path, jsonFormat());
        // Kept in the new file until the user has been told, whichever
        // start found the old one.
        if (setAsidePath) {
            store->setValue(SettingKeys::unreadableSettingsKeptAt.name, *setAsidePath);
            store->sync();
        }
    }

    // The file's store, checked at every use: what is at the path may change
    // while the app runs.
    QSettings* file() const { return store && isRegularFileOrAbsent(path) ? store.get() : nullptr; }
};

FileSettings::FileSettings(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::setPermissions(
        QFileInfo(path).absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // QSettings saves a new file with the default mode (readable by all); one
    // that exists already keeps its mode.
    createPrivateFile(path);
    d = std::make_unique<Impl>(path);
}

FileSettings::~FileSettings()
{
    sync();
}

QVariant FileSettings::value(const QString& key) const
{
    QSettings* file = d->file();
    if (!file)
        return d->memory.value(key);
    // Re-read the file when another process changed it.
    file->sync();
    return file->value(key);
}

void FileSettings::setValue(const QString& key, const QVariant& value)
{
    if (QSettings* file = d->file())
        file->setValue(key, value);
    else
        d->memory.insert(key, value);
    sync();
}

void FileSettings::remove(const QString& key)
{
    if (QSettings* file = d->file())
        file->remove(key);
    else
        d->memory.remove(key);
    sync();
}

QStringList FileSettings::keys() const
{
    QSettings* file = d->file();
    if (!file)
        return d->memory.keys();
    file->sync();
    return file->allKeys();
}

void FileSettings::sync()
{
    QSettings* file = d->file();
    if (!file)
        return;
    file->sync();
    if (QFile::exists(d->path))
        QFile::setPermissions(d->path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString FileSettings::path() const
{
    return d->path;
}

std::optional<QString> FileSettings::setAsidePath() const
{
    const QString kept = get(SettingKeys::unreadableSettingsKeptAt);
    return kept.isEmpty() ? std::nullopt : std::optional<QString>(kept);
}

QString FileSettings::defaultPath()
{
    return configHome() + QStringLiteral("/Quorlane/settings.json");
}
