#include "core/recording/HeldJournal.h"

#include "core/recording/Database.h"
#include "core/seams/DataFolder.h"
#include "core/seams/Diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace HeldJournal {

namespace {

    const QString namePrefix = QStringLiteral("held-time-");
    // The first line of a file says what it is.
    const QString formatName = QStringLiteral("quorlane-held-time");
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

    // Keeps a file that could not be read whole for the user, out of the
    // next reads; empty when the rename was refused (it then stays as is).
    QString setAsideUnreadable(const QString& path)
    {
        QString target = path + QStringLiteral(".unreadable");
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = path + QStringLiteral(".unreadable-") + QString::number(n);
        return QFile::rename(path, target) ? target : QString();
    }

    // Leaves out the rows that lie outside [since, until]; what they held.
    struct Outside {
        int rows = 0;
        double seconds = 0;
    };
    Outside keepWithin(HeldTime& held, std::optional<double> since, double until)
    {
        Outside outside;
        held.changes.removeIf([&](const HeldTime::Change& change) {
            if (!change.held)
                return false;
            const bool within = (!since || change.held->start >= *since) && change.held->end <= until;
            if (!within) {
                ++outside.rows;
                outside.seconds += change.held->end - change.held->start;
            }
            return !within;
        });
        return outside;
    }

    // Writes one journal's rows and its identity in one transaction; the
    // seconds the store lacked, or none when the store refused. `before`
    // says the store had its rows already (a copy or a link of a journal
    // written now or at an earlier start).
    std::optional<double> writeIn(Database& db, const Parsed& journal, const Steps& steps, bool& before)
    {
        before = false;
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
            before = true;
            return 0.0;
        }
        // A host the store has as a session's domain is a site, whatever an
        // earlier version's file could say of it.
        const QSet<QString> hosts = db.websiteKeys();
        for (auto it = journal.held.items.cbegin(); it != journal.held.items.cend(); ++it) {
            const ItemKind kind = hosts.contains(it.key()) ? ItemKind::website : it->kind;
            if (!db.ensureItem(it.key(), it->name, kind))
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
    QJsonArray websites;
    for (auto it = held.items.cbegin(); it != held.items.cend(); ++it) {
        items.insert(it.key(), it->name);
        if (it->kind == ItemKind::website)
            websites.append(it.key());
    }
    const QJsonObject head {
        { QStringLiteral("format"), formatName },
        { QStringLiteral("id"), id },
        { QStringLiteral("writtenAt"), now },
        { QStringLiteral("items"), items },
        { QStringLiteral("websites"), websites },
        { QStringLiteral("rows"), held.changes.size() },
    };
    QByteArray out = QJsonDocument(head).toJson(QJsonDocument::Compact) + '\n';
    for (const HeldTime::Change& change : held.changes)
        out += QJsonDocument(QJsonObject { { QStringLiteral("stored"), sessionJson(change.stored) },
                                 { QStringLiteral("held"), sessionJson(change.held) } })
                   .toJson(QJsonDocument::Compact)
            + '\n';
    return out;
}

std::optional<Parsed> fromJson(const QByteArray& json)
{
    const qsizetype firstEnd = json.indexOf('\n');
    const QJsonDocument first = QJsonDocument::fromJson(firstEnd < 0 ? json : json.left(firstEnd));
    if (!first.isObject())
        return std::nullopt;
    const QJsonObject root = first.object();
    Parsed parsed;
    parsed.id = root.value(QStringLiteral("id")).toString();
    parsed.writtenAt = root.value(QStringLiteral("writtenAt")).toDouble(-1);
    const QJsonValue items = root.value(QStringLiteral("items"));
    if (parsed.id.isEmpty() || !std::isfinite(parsed.writtenAt) || parsed.writtenAt < 0 || !items.isObject())
        return std::nullopt;
    const QJsonObject itemMap = items.toObject();
    for (auto it = itemMap.constBegin(); it != itemMap.constEnd(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        parsed.held.items.insert(it.key(), { it.value().toString(), ItemKind::app });
    }
    const QJsonValue websites = root.value(QStringLiteral("websites"));
    if (!websites.isUndefined() && !websites.isArray())
        return std::nullopt;
    // A file of an earlier version names no websites: its items that its
    // rows carry as a host are.
    const auto markWebsites = [&parsed, &websites] {
        const auto mark = [&parsed](const QString& key) {
            if (const auto it = parsed.held.items.find(key); it != parsed.held.items.end())
                it->kind = ItemKind::website;
        };
        if (websites.isArray()) {
            for (const QJsonValue& key : websites.toArray())
                mark(key.toString());
            return;
        }
        for (const HeldTime::Change& change : std::as_const(parsed.held.changes)) {
            for (const std::optional<Session>& session : { change.stored, change.held }) {
                if (session && session->domain)
                    mark(*session->domain);
            }
        }
    };
    // One row: false when the value is not one.
    const auto readChange = [&parsed](const QJsonValue& value) {
        HeldTime::Change change;
        if (!value.isObject() || !readSession(value.toObject().value(QStringLiteral("stored")), change.stored)
            || !readSession(value.toObject().value(QStringLiteral("held")), change.held))
            return false;
        parsed.held.changes.append(change);
        return true;
    };

    // The single object of earlier versions: whole, or not a journal.
    if (root.value(QStringLiteral("format")).isUndefined()) {
        const QJsonValue changes = root.value(QStringLiteral("changes"));
        if (!changes.isArray())
            return std::nullopt;
        for (const QJsonValue& value : changes.toArray()) {
            if (!readChange(value))
                return std::nullopt;
        }
        parsed.rowsMeant = int(parsed.held.changes.size());
        markWebsites();
        return parsed;
    }
    const double rows = root.value(QStringLiteral("rows")).toDouble(-1);
    if (root.value(QStringLiteral("format")).toString() != formatName || !(rows >= 0 && rows <= 1e7))
        return std::nullopt;
    parsed.rowsMeant = int(rows);
    // A row a line; one cut short or spoilt is passed over and makes the
    // file less than whole.
    int spoilt = 0;
    for (qsizetype from = firstEnd < 0 ? json.size() : firstEnd + 1; from < json.size();) {
        qsizetype end = json.indexOf('\n', from);
        if (end < 0)
            end = json.size();
        const QByteArray line = json.mid(from, end - from);
        from = end + 1;
        if (line.trimmed().isEmpty())
            continue;
        if (!readChange(QJsonDocument::fromJson(line).object()))
            ++spoilt;
    }
    parsed.whole = spoilt == 0 && parsed.held.changes.size() == parsed.rowsMeant;
    markWebsites();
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
    static const QByteArray text = QByteArrayLiteral("a check that a held-time file can be written\n");
    const QString name = QStringLiteral(".held-time-check-") + QString::number(QCoreApplication::applicationPid());
    for (const QString& folder : folders()) {
        if (!makePrivateFolder(folder))
            continue;
        // A file of a block's worth is what a full disk or a read-only folder
        // refuses; no flush is needed to find that out.
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        const bool wrote = ::write(fd, text.constData(), size_t(text.size())) == text.size();
        ::close(fd);
        ::unlink(path.constData());
        if (wrote)
            return true;
    }
    return false;
}

Replay replay(Database& db, const QStringList& where, const Steps& steps, std::optional<double> recordingSince)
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
                result.unreadable.append({ info.fileName(), setAsideUnreadable(path), 0, 0 });
                continue;
            }
            journals.append({ path, *parsed });
        }
    }
    std::stable_sort(journals.begin(), journals.end(),
        [](const auto& a, const auto& b) { return a.second.writtenAt < b.second.writtenAt; });

    // The earliest the app can have recorded anything. Only a journal is
    // held against it: with none, the store is not asked.
    std::optional<double> since = recordingSince;
    if (const std::optional<double> first = journals.isEmpty() ? std::nullopt : db.firstLiveStart();
        first && (!since || *first < *since))
        since = first;
    db.forgetFailure();
    for (auto& [path, journal] : journals) {
        const Outside outside = keepWithin(journal.held, since, journal.writtenAt);
        bool before = false;
        const std::optional<double> seconds = writeIn(db, journal, steps, before);
        if (!seconds) {
            result.waiting << path;
            continue;
        }
        if (steps.afterCommit)
            steps.afterCommit();
        // Rows left out are said for the journal whose rows went in now; a
        // copy of it, or one written in before, left nothing out this time.
        if (!before && outside.rows > 0) {
            result.outsideRows += outside.rows;
            result.outsideSeconds += outside.seconds;
            result.outsideFiles << QFileInfo(path).fileName();
        }
        // What could not be read stays for the user; its identity in the
        // store keeps what was read from going in twice.
        if (journal.whole)
            QFile::remove(path);
        else
            result.unreadable.append({ QFileInfo(path).fileName(), setAsideUnreadable(path),
                int(journal.held.changes.size()), journal.rowsMeant });
        result.seconds += *seconds;
        ++result.written;
    }
    db.forgetBusy();
    return result;
}

} // namespace HeldJournal
