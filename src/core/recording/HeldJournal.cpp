#include "core/recording/HeldJournal.h"

#include "core/recording/Database.h"
#include "core/seams/DataFolder.h"
#include "core/seams/Diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace HeldJournal {

namespace {

    const QString namePrefix = QStringLiteral("held-time-");
    const QString nameSuffix = QStringLiteral(".json");
    // A journal is a few kilobytes; anything much larger is not one.
    constexpr qint64 largestJournal = 64 * 1024 * 1024;

    QJsonValue sessionJson(const std::optional<Session>& session)
    {
        if (!session)
            return QJsonValue::Null;
        return QJsonObject {
            { QStringLiteral("id"), QString::number(session->id) },
            { QStringLiteral("bundleID"), session->bundleID },
            { QStringLiteral("domain"), session->domain ? QJsonValue(*session->domain) : QJsonValue::Null },
            { QStringLiteral("start"), session->start },
            { QStringLiteral("end"), session->end },
        };
    }

    // False when the value is neither null nor a whole session.
    bool readSession(const QJsonValue& value, std::optional<Session>& out)
    {
        out.reset();
        if (value.isNull())
            return true;
        if (!value.isObject())
            return false;
        const QJsonObject o = value.toObject();
        const QJsonValue id = o.value(QStringLiteral("id"));
        const QJsonValue bundle = o.value(QStringLiteral("bundleID"));
        const QJsonValue domain = o.value(QStringLiteral("domain"));
        const QJsonValue start = o.value(QStringLiteral("start"));
        const QJsonValue end = o.value(QStringLiteral("end"));
        bool numeric = false;
        const qint64 rowId = id.toString().toLongLong(&numeric);
        if (!id.isString() || !numeric || rowId < 0 || !bundle.isString() || bundle.toString().isEmpty()
            || !(domain.isNull() || domain.isString()) || !start.isDouble() || !end.isDouble())
            return false;
        Session s { rowId, bundle.toString(), std::nullopt, start.toDouble(), end.toDouble() };
        if (domain.isString())
            s.domain = domain.toString();
        if (!std::isfinite(s.start) || !std::isfinite(s.end) || s.end < s.start)
            return false;
        out = s;
        return true;
    }

    bool saveFile(const QString& folder, const QString& name, const QByteArray& bytes, QString* error)
    {
        if (!makePrivateFolder(folder) || !QFileInfo(folder).isDir()) {
            if (error)
                *error = folder + QStringLiteral(": cannot be made");
            return false;
        }
        const QString path = QDir(folder).filePath(name);
        // Private from the first byte: the saved file keeps this one's mode.
        createPrivateFile(path);
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
            return true;
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        QFile::remove(path);
        return false;
    }

    // Keeps a file that is not a journal for the user, out of the next reads.
    QString setAsideUnreadable(const QString& path)
    {
        QString target = path + QStringLiteral(".unreadable");
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = path + QStringLiteral(".unreadable-") + QString::number(n);
        QFile::rename(path, target);
        return target;
    }

    // Writes one journal's rows and its identity in one transaction; the
    // seconds the store lacked, or none when the store refused.
    std::optional<double> writeIn(Database& db, const Parsed& journal, const Steps& steps)
    {
        db.forgetFailure();
        if (!db.beginTransaction()) {
            db.rollbackTransaction();
            return std::nullopt;
        }
        const auto fail = [&db]() -> std::optional<double> {
            db.rollbackTransaction();
            return std::nullopt;
        };
        const std::optional<bool> done = db.heldJournalWritten(journal.id);
        if (!done)
            return fail();
        if (*done) {
            db.rollbackTransaction();
            return 0.0;
        }
        for (auto it = journal.held.items.cbegin(); it != journal.held.items.cend(); ++it) {
            if (!db.ensureItem(it.key(), it.value()))
                return fail();
        }
        double seconds = 0;
        int row = 0;
        for (const HeldTime::Change& change : journal.held.changes) {
            std::optional<Session> meant;
            if (change.stored && change.stored->id > 0) {
                const std::optional<Session> found = db.liveSession(change.stored->id);
                if (db.failure())
                    return fail();
                // The very row the file meant, as far as the store can tell: a
                // store put in its place may hold another row under the id.
                if (found && found->bundleID == change.stored->bundleID && found->domain == change.stored->domain
                    && found->start == change.stored->start)
                    meant = found;
            }
            if (meant && change.held) {
                const Session& s = *change.held;
                if (!db.setStart(meant->id, s.start) || !db.setDomain(meant->id, s.domain)
                    || !db.setEnd(meant->id, s.end))
                    return fail();
                seconds += std::max(0.0, (s.end - s.start) - (meant->end - meant->start));
            } else if (meant) {
                if (!db.deleteSession(meant->id))
                    return fail();
            } else if (change.held) {
                const Session& s = *change.held;
                if (!db.insertSession(s.bundleID, s.domain, s.start, s.end))
                    return fail();
                seconds += s.end - s.start;
            }
            if (steps.afterRow)
                steps.afterRow(row);
            ++row;
        }
        if (!db.noteHeldJournalWritten(journal.id, journal.writtenAt) || !db.commitTransaction())
            return fail();
        return seconds;
    }

} // namespace

QStringList folders()
{
    return { dataFolderPath(), stateFolderPath() };
}

QByteArray toJson(const HeldTime& held, const QString& id, double now)
{
    QJsonObject items;
    for (auto it = held.items.cbegin(); it != held.items.cend(); ++it)
        items.insert(it.key(), it.value());
    QJsonArray changes;
    for (const HeldTime::Change& change : held.changes)
        changes.append(QJsonObject { { QStringLiteral("stored"), sessionJson(change.stored) },
            { QStringLiteral("held"), sessionJson(change.held) } });
    const QJsonObject root {
        { QStringLiteral("id"), id },
        { QStringLiteral("writtenAt"), now },
        { QStringLiteral("items"), items },
        { QStringLiteral("changes"), changes },
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<Parsed> fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    Parsed parsed;
    parsed.id = root.value(QStringLiteral("id")).toString();
    parsed.writtenAt = root.value(QStringLiteral("writtenAt")).toDouble(-1);
    const QJsonValue items = root.value(QStringLiteral("items"));
    const QJsonValue changes = root.value(QStringLiteral("changes"));
    if (parsed.id.isEmpty() || !std::isfinite(parsed.writtenAt) || parsed.writtenAt < 0 || !items.isObject()
        || !changes.isArray())
        return std::nullopt;
    const QJsonObject itemMap = items.toObject();
    for (auto it = itemMap.constBegin(); it != itemMap.constEnd(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        parsed.held.items.insert(it.key(), it.value().toString());
    }
    for (const QJsonValue& value : changes.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        HeldTime::Change change;
        if (!readSession(value.toObject().value(QStringLiteral("stored")), change.stored)
            || !readSession(value.toObject().value(QStringLiteral("held")), change.held))
            return std::nullopt;
        parsed.held.changes.append(change);
    }
    return parsed;
}

std::optional<QString> write(const HeldTime& held, double now, QString* error)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray bytes = toJson(held, id, now);
    const QString name = namePrefix + id + nameSuffix;
    QStringList errors;
    for (const QString& folder : folders()) {
        QString why;
        if (saveFile(folder, name, bytes, &why))
            return QDir(folder).filePath(name);
        errors << why;
    }
    if (error)
        *error = errors.join(QStringLiteral("; "));
    return std::nullopt;
}

bool canWrite()
{
    const QString name = QStringLiteral(".held-time-check");
    for (const QString& folder : folders()) {
        if (saveFile(folder, name, QByteArrayLiteral("a check that a held-time file can be written\n"), nullptr)) {
            QFile::remove(QDir(folder).filePath(name));
            return true;
        }
    }
    return false;
}

Replay replay(Database& db, const QStringList& where, const Steps& steps)
{
    Replay result;
    QList<std::pair<QString, Parsed>> journals;
    for (const QString& folder : where) {
        const QFileInfoList files = QDir(folder).entryInfoList(
            { namePrefix + QLatin1Char('*') + nameSuffix }, QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& info : files) {
            const QString path = info.absoluteFilePath();
            // A quit that died before its file was saved leaves it empty.
            if (info.size() == 0) {
                QFile::remove(path);
                continue;
            }
            QFile file(path);
            std::optional<Parsed> parsed;
            if (info.size() <= largestJournal && file.open(QIODevice::ReadOnly))
                parsed = fromJson(file.readAll());
            file.close();
            if (!parsed) {
                result.unreadable << setAsideUnreadable(path);
                continue;
            }
            journals.append({ path, *parsed });
        }
    }
    std::stable_sort(journals.begin(), journals.end(),
        [](const auto& a, const auto& b) { return a.second.writtenAt < b.second.writtenAt; });

    for (const auto& [path, journal] : journals) {
        const std::optional<double> seconds = writeIn(db, journal, steps);
        if (!seconds) {
            result.waiting << path;
            continue;
        }
        if (steps.afterCommit)
            steps.afterCommit();
        QFile::remove(path);
        result.seconds += *seconds;
        ++result.written;
    }
    db.forgetBusy();
    return result;
}

} // namespace HeldJournal
