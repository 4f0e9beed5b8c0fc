// Every statement the app runs on its own store. Each one is prepared, bound,
// stepped and finalized before the operation returns; a statement that fails
// to prepare has already printed its "SQL error:" line and yields the empty
// result.

#include "core/recording/Database.h"

#include "core/recording/DaySessions.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

QList<Session> readSessions(Statement st)
{
    QList<Session> out;
    while (st.next()) {
        Session s;
        s.id = st.integer(0);
        s.bundleID = st.text(1);
        s.domain = st.optionalText(2);
        s.start = st.real(3);
        s.end = st.real(4);
        out.append(std::move(s));
    }
    return out;
}

// Runs a write to its end; false when it failed to prepare or to step.
bool finished(Statement st)
{
    return st.step() == SQLITE_DONE;
}

std::optional<double> readOptionalDouble(Statement st)
{
    if (!st.next())
        return std::nullopt;
    return st.optionalReal(0);
}

} // namespace

// The bound "start > from - longest - 1" can never drop a row of the window:
// a row with end > from started at end - length >= end - longest > from -
// longest. The extra second absorbs rounding. On an empty table the longest
// length is NULL and, like the plain read, nothing comes back.
#define QL_LOWER_BOUND(from) " AND start > " from " - (SELECT MAX(end - start) FROM session) - 1"

// A row that ends before it starts (another program can write one) is no
// part of any window on any read, as it adds nothing to a day's summary:
// neither seconds nor a visit.
const Database::WindowReads Database::plainReads {
    "SELECT id, bundle_id, domain, MAX(start, ?1), MIN(end, ?2) FROM session\n"
    "WHERE end > ?1 AND start < ?2 AND end >= start AND device = 'mac' ORDER BY start, id",
    "SELECT id, bundle_id, domain, MAX(start, ?2), MIN(end, ?3) FROM session\n"
    "WHERE COALESCE(domain, bundle_id) = ?1 AND end > ?2 AND start < ?3 AND end >= start ORDER BY start",
    "SELECT COALESCE(domain, bundle_id), SUM(MIN(end, ?2) - MAX(start, ?1)) FROM session\n"
    "WHERE end > ?1 AND start < ?2 AND end >= start AND device = 'mac' GROUP BY 1",
    "SELECT COALESCE(domain, bundle_id), MIN(end, ?2) - MAX(start, ?1) FROM session\n"
    "WHERE end > ?1 AND start < ?2 AND end >= start AND device = 'mac'",
};

const Database::WindowReads Database::indexedReads {
    "SELECT id, bundle_id, domain, MAX(start, ?1), MIN(end, ?2) FROM session\n"
    "WHERE end > ?1 AND start < ?2 AND end >= start AND device = 'mac'" QL_LOWER_BOUND("?1") " ORDER BY start, id",
    "SELECT id, bundle_id, domain, MAX(start, ?2), MIN(end, ?3) FROM session\n"
    "WHERE COALESCE(domain, bundle_id) = ?1 AND end > ?2 AND start < ?3 AND end >= start" QL_LOWER_BOUND(
        "?2") " ORDER BY start",
    "SELECT COALESCE(domain, bundle_id), SUM(MIN(end, ?2) - MAX(start, ?1)) FROM session\n"
    "WHERE end > ?1 AND start < ?2 AND end >= start AND device = 'mac'" QL_LOWER_BOUND("?1") " GROUP BY 1",
    "SELECT COALESCE(domain, bundle_id), MIN(end, ?2) - MAX(start, ?1) FROM session\n"
    "WHERE end > ?1 AND start < ?2 AND end >= start AND device = 'mac'" QL_LOWER_BOUND("?1"),
};

QList<Session> Database::sessions(double from, double to) const
{
    return sessions(from, to, indexedReads);
}

QList<Session> Database::sessions(double from, double to, const WindowReads& reads) const
{
    return readSessions(prepare(reads.sessions, { from, to }));
}

QList<Session> Database::keySessions(const QString& key, double from, double to, const WindowReads& reads) const
{
    return readSessions(prepare(reads.keySessions, { key, from, to }));
}

void Database::forEachSessionSpan(double from, double to, const std::function<void(double start, double end)>& f) const
{
    // The rows and order of the session read, with only the two columns
    // taken: over a year the ids and texts cost more than the walk itself.
    Statement st = prepare(
        "SELECT MAX(start, ?1), MIN(end, ?2) FROM session\n"
        "WHERE end > ?1 AND start < ?2 AND end >= start AND device = 'mac'" QL_LOWER_BOUND("?1") " ORDER BY start",
        { from, to });
    while (st.next())
        f(st.real(0), st.real(1));
}

bool Database::forEachKeyedSession(
    double from, double to, const std::function<void(qint64 id, QByteArrayView key, double start, double end)>& f) const
{
    // A row that starts in the window can end before it starts.
    Statement st = prepare("SELECT id, COALESCE(domain, bundle_id), start, end FROM session\n"
                           "WHERE (end > ?1 OR start >= ?1) AND start < ?2 AND device = 'mac'" QL_LOWER_BOUND("?1"),
        { from, to });
    int rc = st.step();
    for (; rc == SQLITE_ROW; rc = st.step()) {
        // The text before its length: asking for the text may convert it.
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
        f(st.integer(0), QByteArrayView(key, sqlite3_column_bytes(st.get(), 1)), st.real(2), st.real(3));
    }
    return rc == SQLITE_DONE;
}

namespace {

// The rows of a window beside the kept days, each with whether it starts at
// or after ?3: a row that began earlier was already counted by the day
// before the window's part.
const char* const sessionTileRows
    = "SELECT COALESCE(domain, bundle_id), MIN(end, ?2) - MAX(start, ?1), start >= ?3 FROM session\n"
      "WHERE end > ?1 AND start < ?2 AND end >= start AND device = 'mac'" QL_LOWER_BOUND("?1");

// The sessions of [?1, ?2) that start before ?3, clipped: those before the
// kept days, or the whole window's when none serve.
const char* const sessionsBefore
    = "SELECT id, COALESCE(domain, bundle_id), MAX(start, ?1), MIN(end, ?2) FROM session\n"
      "WHERE end > ?1 AND start < ?3 AND end >= start AND device = 'mac'" QL_LOWER_BOUND("?1") " ORDER BY start, id";
// Those that start at or after ?3: the sessions after the kept days.
const char* const sessionsFrom
    = "SELECT id, COALESCE(domain, bundle_id), start, MIN(end, ?2) FROM session\n"
      "WHERE end > ?1 AND start >= ?3 AND start < ?2 AND end >= start AND device = 'mac' ORDER BY start, id";
// The kept days of [?1, ?2) in order, each with its sessions (NULL when the
// day has none kept).
const char* const keptDaySessions = "SELECT s.day_start, s.day_end, d.rowid FROM day_span s LEFT JOIN day_sessions "
                                    "d ON d.day_start = s.day_start\n"
                                    "WHERE s.day_start >= ?1 AND s.day_end <= ?2 ORDER BY s.day_start";

// A kept day's sessions value read into a buffer that serves every day of
// a read: a column read would take fresh memory for each day's value, and
// the process hands it back and asks again, a cost that a fresh process
// pays page by page.
class DayValues {
public:
    explicit DayValues(sqlite3* db)
        : db_(db)
    {
    }
    ~DayValues()
    {
        if (blob_)
            sqlite3_blob_close(blob_);
    }
    DayValues(const DayValues&) = delete;
    DayValues& operator=(const DayValues&) = delete;

    // The value of the row; none when it cannot be read as bytes.
    std::optional<QByteArrayView> read(qint64 row)
    {
        const int rc = blob_ ? sqlite3_blob_reopen(blob_, row)
                             : sqlite3_blob_open(db_, "main", "day_sessions", "sessions", row, 0, &blob_);
        if (rc != SQLITE_OK)
            return std::nullopt;
        const int bytes = sqlite3_blob_bytes(blob_);
        if (bytes > buffer_.size())
            buffer_.resize(bytes);
        if (sqlite3_blob_read(blob_, buffer_.data(), bytes, 0) != SQLITE_OK)
            return std::nullopt;
        return QByteArrayView(buffer_.constData(), bytes);
    }

private:
    sqlite3* db_;
    sqlite3_blob* blob_ = nullptr;
    QByteArray buffer_;
};

// The item keys of one read, numbered in order of first sight.
class ReadKeys {
public:
    int number(QByteArrayView utf8)
    {
        const QByteArray probe = QByteArray::fromRawData(utf8.data(), utf8.size());
        const auto found = numbers_.constFind(probe);
        if (found != numbers_.cend())
            return *found;
        const int n = int(texts_.size());
        numbers_.insert(QByteArray(utf8.data(), utf8.size()), n);
        texts_.push_back(QString::fromUtf8(utf8.data(), utf8.size()));
        return n;
    }
    const QString* text(int n) const { return &texts_[std::size_t(n)]; }

private:
    QHash<QByteArray, int> numbers_;
    std::vector<QString> texts_;
};

// Hands on each row of a statement of id, key, start and end.
void eachRow(Statement st, ReadKeys& keys, const std::function<void(const SessionRow&)>& f)
{
    while (st.next()) {
        // The text before its length: asking for the text may convert it.
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
        const int n = keys.number(QByteArrayView(key, sqlite3_column_bytes(st.get(), 1)));
        f(SessionRow { st.integer(0), n, keys.text(n), st.real(2), st.real(3) });
    }
}

// The figures of the kept days in [?1, ?2), one row per day and key.
const char* const keptDayRows = "SELECT key, seconds, rows, carried, day_start > ?1 FROM day_total\n"
                                "WHERE day_start >= ?1 AND day_start < ?2";

} // namespace

#undef QL_LOWER_BOUND

// The kept days, the change log and the sessions around them come from the
// same commit when read under one.
Database::ReadSnapshot::ReadSnapshot(const Database& db)
    : db_(db)
    , own_(sqlite3_get_autocommit(db.db_) && db.prepare("BEGIN").step() == SQLITE_DONE)
    , held_(own_ || !sqlite3_get_autocommit(db.db_))
{
}

Database::ReadSnapshot::~ReadSnapshot()
{
    if (own_)
        db_.prepare("COMMIT").step();
}

bool Database::hasDayTotals() const
{
    if (dayTotalsSeen_)
        return true;
    Statement st = prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                           "AND name IN ('day_total', 'day_span', 'day_mark', 'day_sessions', 'day_check')");
    dayTotalsSeen_ = st.next() && st.integer(0) == 5;
    return dayTotalsSeen_;
}

std::optional<Database::KeptDays> Database::keptDaysWithin(double from, double to) const
{
    if (!(from < to) || !hasDayTotals())
        return std::nullopt;
    const auto run = [this](double a, double b) -> std::optional<KeptDays> {
        Statement st = prepare("SELECT MIN(s.day_start), MAX(s.day_end), SUM(s.day_end - s.day_start), "
                               "COUNT(*) = COUNT(c.day_start) FROM day_span s\n"
                               "LEFT JOIN day_check c ON c.day_start = s.day_start "
                               "WHERE s.day_start >= ?1 AND s.day_end <= ?2",
            { a, b });
        if (!st.next() || st.isNull(0))
            return std::nullopt;
        const KeptDays days { st.real(0), st.real(1) };
        // The days are kept as one run without gaps; a run with holes was
        // not made here and is not trusted, nor days kept without the
        // prints that tell whether they still agree with the sessions.
        if (st.real(2) != days.end - days.start || st.integer(3) == 0)
            return std::nullopt;
        return days;
    };
    // Most short windows hold no whole kept day: they stop here.
    std::optional<KeptDays> days = run(from, to);
    if (!days)
        return std::nullopt;
    Statement mark = prepare("SELECT change_mark FROM day_mark");
    if (!mark.next())
        return std::nullopt;
    const std::optional<SessionChanges> changes = sessionChangesSince(mark.integer(0));
    if (!changes)
        return std::nullopt;
    // A changed row reaches only days that end after its start.
    if (changes->earliestStart && *changes->earliestStart < days->end)
        days = run(from, std::min(to, *changes->earliestStart));
    return days;
}

QHash<QByteArray, TotalAndCount> Database::keyTotals(
    double from, double to, const std::optional<KeptDays>& kept, const WindowReads& reads) const
{
    // Summed here rather than by GROUP BY: over a long window (all time)
    // SQLite's sorter costs as much again as reading the rows, while a
    // hash of the few hundred keys costs next to nothing.
    QHash<QByteArray, TotalAndCount> byKey;
    if (!kept) {
        Statement st = prepare(reads.totalsWithCounts, { from, to });
        while (st.next()) {
            TotalAndCount& entry = byKey[st.utf8(0)];
            entry.seconds += st.real(1);
            entry.count += 1;
        }
        return byKey;
    }
    // The window in three parts: sessions before the kept days, the kept
    // days, sessions after them. A row over a border counts in the first
    // part it reaches.
    const auto addSessions = [&](double a, double b, double countFrom) {
        Statement st = prepare(sessionTileRows, { a, b, countFrom });
        while (st.next()) {
            TotalAndCount& entry = byKey[st.utf8(0)];
            entry.seconds += st.real(1);
            entry.count += st.integer(2);
        }
    };
    const bool head = from < kept->start;
    if (head)
        addSessions(from, kept->start, -std::numeric_limits<double>::infinity());
    // Summed here too, for the same reason: a year of kept days is some
    // 70,000 rows. A row that began before its day was counted by the day
    // before as well, or by the sessions before the run.
    Statement days = prepare(keptDayRows, { kept->start, kept->end });
    while (days.next()) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(days.get(), 0));
        const QByteArray probe = QByteArray::fromRawData(key, sqlite3_column_bytes(days.get(), 0));
        auto entry = byKey.find(probe);
        if (entry == byKey.end())
            entry = byKey.insert(QByteArray(probe.constData(), probe.size()), {});
        entry->seconds += days.real(1);
        entry->count += days.integer(2) - (head || days.integer(4) ? days.integer(3) : 0);
    }
    if (kept->end < to)
        addSessions(kept->end, to, kept->end);
    return byKey;
}

void Database::forEachSession(double from, double to, const std::function<void(const SessionRow&)>& f) const
{
    ReadSnapshot snapshot(*this);
    ReadKeys keys;
    const std::optional<KeptDays> kept = keptDaysWithin(from, to);
    if (!kept) {
        eachRow(prepare(sessionsBefore, { from, to, to }), keys, f);
        return;
    }
    // Sessions that start before the kept days (those from before the
    // window clipped to it), the kept days' own, then those that start
    // after them, which is the session read's order.
    eachRow(prepare(sessionsBefore, { from, to, kept->start }), keys, f);
    double readTo = kept->start;
    Statement days = prepare(keptDaySessions, { kept->start, kept->end });
    DayValues values(db_);
    std::vector<int> numbers;
    while (days.next()) {
        if (days.real(0) != readTo)
            break;
        // A day whose sessions are missing or not whole is read, with all
        // after it, from the session table.
        const std::optional<QByteArrayView> value = days.isNull(2) ? std::nullopt : values.read(days.integer(2));
        const std::optional<DaySessions::Decoded> day = value ? DaySessions::Decoded::from(*value) : std::nullopt;
        if (!day)
            break;
        numbers.clear();
        for (const QByteArrayView key : day->keys())
            numbers.push_back(keys.number(key));
        for (qsizetype i = 0; i < day->rowCount(); ++i) {
            const DaySessions::Row row = day->row(i);
            // As the window's read gives it: a session that ends before the
            // window begins, or before it starts itself, is no part of it,
            // and a session ends with the window.
            if (!(row.end > from) || row.end < row.start)
                continue;
            const int n = numbers[row.key];
            f(SessionRow { row.id, n, keys.text(n), row.start, std::min(row.end, to) });
        }
        readTo = days.real(1);
    }
    eachRow(prepare(sessionsFrom, { from, to, readTo }), keys, f);
}

QHash<QString, double> Database::totals(double from, double to) const
{
    return totals(from, to, indexedReads);
}

QHash<QString, double> Database::totals(double from, double to, const WindowReads& reads) const
{
    QHash<QString, double> out;
    if (&reads == &indexedReads) {
        ReadSnapshot snapshot(*this);
        if (const std::optional<KeptDays> kept = keptDaysWithin(from, to)) {
            const QHash<QByteArray, TotalAndCount> byKey = keyTotals(from, to, kept, reads);
            out.reserve(byKey.size());
            for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
                out.insert(QString::fromUtf8(it.key()), it.value().seconds);
            return out;
        }
    }
    Statement st = prepare(reads.totals, { from, to });
    while (st.next())
        out[st.text(0)] += st.real(1);
    return out;
}

QHash<QString, TotalAndCount> Database::totalsWithCounts(double from, double to, const WindowReads& reads) const
{
    QHash<QByteArray, TotalAndCount> byKey;
    if (&reads == &indexedReads) {
        ReadSnapshot snapshot(*this);
        byKey = keyTotals(from, to, keptDaysWithin(from, to), reads);
    } else {
        byKey = keyTotals(from, to, std::nullopt, reads);
    }
    QHash<QString, TotalAndCount> out;
    out.reserve(byKey.size());
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        out.insert(QString::fromUtf8(it.key()), it.value());
    return out;
}

std::optional<double> Database::firstStart() const
{
    return readOptionalDouble(prepare("SELECT MIN(start) FROM session"));
}

std::optional<double> Database::firstLiveStart() const
{
    return readOptionalDouble(prepare("SELECT MIN(start) FROM session WHERE source = 'live'"));
}

qint64 Database::screenTimeCount() const
{
    Statement st = prepare("SELECT COUNT(*) FROM session WHERE source = 'screentime'");
    return st.next() ? st.integer(0) : 0;
}

std::optional<qint64> Database::insertSession(
    const QString& bundleID, const std::optional<QString>& domain, double start, double end, const char* source)
{
    Statement st = prepare("INSERT INTO session (bundle_id, domain, start, end, source) VALUES (?, ?, ?, ?, ?)",
        { bundleID, domain, start, end, source });
    // sqlite3_last_insert_rowid would still name the previous row after a
    // failed insert; only a finished step makes the id ours.
    if (st.step() != SQLITE_DONE)
        return std::nullopt;
    return sqlite3_last_insert_rowid(db_);
}

bool Database::setEnd(qint64 id, double end)
{
    return finished(prepare("UPDATE session SET end = ? WHERE id = ?", { end, id }));
}

bool Database::setStart(qint64 id, double start)
{
    return finished(prepare("UPDATE session SET start = ? WHERE id = ?", { start, id }));
}

bool Database::setDomain(qint64 id, const std::optional<QString>& domain)
{
    return finished(prepare("UPDATE session SET domain = ? WHERE id = ?", { domain, id }));
}

bool Database::deleteSession(qint64 id)
{
    return finished(prepare("DELETE FROM session WHERE id = ?", { id }));
}

bool Database::clearImportedSessions()
{
    return exec("DELETE FROM session WHERE source = 'screentime'") == SQLITE_OK;
}

bool Database::beginTransaction()
{
    return exec("BEGIN") == SQLITE_OK;
}

bool Database::commitTransaction()
{
    return exec("COMMIT") == SQLITE_OK;
}

void Database::rollbackTransaction()
{
    // Undoing writes nothing to the file, so it is never refused.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

QHash<QString, ItemInfo> Database::items() const
{
    QHash<QString, ItemInfo> out;
    const QSet<QString> websites = websiteKeys();
    Statement st = prepare("SELECT key, name, category, hidden FROM item");
    while (st.next()) {
        ItemInfo item;
        item.key = st.text(0);
        if (out.contains(item.key))
            continue; // the first row of a key wins
        item.name = st.isNull(1) ? item.key : st.text(1);
        item.category = st.isNull(2) ? ItemCategory(ItemCategory::other)
                                     : ItemCategory::fromRawValue(st.text(2)).value_or(ItemCategory::other);
        item.hidden = st.integer(3) != 0;
        item.kind = websites.contains(item.key) ? ItemKind::website : ItemKind::app;
        out.insert(item.key, item);
    }
    // A host whose row was never written (the store refused it, or another
    // program recorded the session) is still a site: readers that find no
    // item for a key take it for an application.
    for (const QString& host : websites) {
        if (!out.contains(host))
            out.insert(host,
                ItemInfo { host, host, ItemCategory::defaultFor(host, ItemKind::website), false, ItemKind::website });
    }
    return out;
}

const char* const Database::websiteKeysRead
    = "WITH RECURSIVE host(name) AS (\n"
      "SELECT MIN(domain) FROM session WHERE domain IS NOT NULL\n"
      "UNION ALL SELECT (SELECT MIN(domain) FROM session WHERE domain > host.name) FROM host\n"
      "WHERE host.name IS NOT NULL)\n"
      "SELECT name FROM host WHERE name IS NOT NULL";

QSet<QString> Database::websiteKeys() const
{
    // A store this connection could not bring up to date (a read-only file
    // of an earlier version) has no index on hosts: there each step from one
    // host to the next would walk every session, so one walk serves instead.
    const bool indexed = prepare("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'session_domain'").next();
    QSet<QString> out;
    Statement st = prepare(indexed ? websiteKeysRead : "SELECT DISTINCT domain FROM session WHERE domain IS NOT NULL");
    while (st.next())
        out.insert(st.text(0));
    return out;
}

bool Database::ensureItem(const QString& key, const QString& name, ItemKind kind)
{
    return finished(prepare("INSERT OR IGNORE INTO item (key, name, category) VALUES (?, ?, ?)",
        { key, name, ItemCategory::defaultFor(key, kind).rawValue() }));
}

bool Database::setCategory(ItemCategory category, const QString& key)
{
    return finished(prepare("UPDATE item SET category = ? WHERE key = ?", { category.rawValue(), key }));
}

int Database::changedRows() const
{
    return db_ ? sqlite3_changes(db_) : 0;
}

bool Database::setHidden(bool hidden, const QString& key)
{
    return finished(prepare("UPDATE item SET hidden = ? WHERE key = ?", { hidden, key }));
}

namespace {

// Calls f with each row of a statement that selects day, number, printed_at
// and summary, leaving out rows without a summary.
void eachCardRow(Statement& st, const std::function<void(const Database::RawCardRow&)>& f)
{
    while (st.next()) {
        if (st.isNull(3))
            continue;
        Database::RawCardRow row;
        row.day = st.text(0);
        row.number = st.integer(1);
        row.printedAt = st.optionalReal(2);
        // The text before its length: asking for the text may convert it.
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 3));
        row.summaryJson = QByteArrayView(text, sqlite3_column_bytes(st.get(), 3));
        f(row);
    }
}

// An undecodable card is none; the caller leaves it out.
std::optional<CardRecord> decodedCard(const Database::RawCardRow& row)
{
    std::optional<DaySummary> summary = DaySummary::fromJson(row.summaryJson.toByteArray());
    if (!summary)
        return std::nullopt;
    CardRecord card;
    card.day = row.day;
    card.number = row.number;
    card.printedAt = row.printedAt;
    card.summary = std::move(*summary);
    return card;
}

} // namespace

void Database::forEachCardRow(const std::function<void(const RawCardRow&)>& f) const
{
    Statement st = prepare("SELECT day, number, printed_at, summary FROM card ORDER BY number DESC");
    eachCardRow(st, f);
}

QList<CardRecord> Database::cards() const
{
    QList<CardRecord> out;
    forEachCardRow([&out](const RawCardRow& row) {
        // An undecodable card is left out, the others still come back.
        if (std::optional<CardRecord> card = decodedCard(row))
            out.append(std::move(*card));
    });
    return out;
}

std::optional<CardRecord> Database::card(const QString& day) const
{
    // The day is the table's key: one row at most, found by its index rather
    // than by decoding every card (a year of them takes a good part of a
    // second).
    Statement st = prepare("SELECT day, number, printed_at, summary FROM card WHERE day = ?", { day });
    std::optional<CardRecord> found;
    eachCardRow(st, [&found](const RawCardRow& row) { found = decodedCard(row); });
    return found;
}

qint64 Database::nextCardNumber() const
{
    Statement st = prepare("SELECT COALESCE(MAX(number), 0) + 1 FROM card");
    return st.next() ? st.integer(0) : 1;
}

bool Database::saveCard(const DaySummary& summary, std::optional<double> printedAt)
{
    const std::optional<QByteArray> json = summary.toJson();
    const QString text = json ? QString::fromUtf8(*json) : QStringLiteral("{}");
    return finished(prepare("INSERT OR REPLACE INTO card (day, number, printed_at, summary) VALUES (?, ?, ?, ?)",
        { summary.day, summary.number, printedAt, text }));
}

bool Database::markPrinted(const QString& day, double now)
{
    return finished(prepare("UPDATE card SET printed_at = ? WHERE day = ?", { now, day }));
}

bool Database::watchCardWrites()
{
    // Triggers count every card write made through this connection; other
    // connections' commits show in SQLite's data version.
    cardWatch_ = exec("CREATE TEMP TABLE IF NOT EXISTS card_writes (n INTEGER NOT NULL);"
                      "INSERT INTO card_writes SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM card_writes);"
                      "CREATE TEMP TRIGGER IF NOT EXISTS card_inserted AFTER INSERT ON main.card "
                      "BEGIN UPDATE card_writes SET n = n + 1; END;"
                      "CREATE TEMP TRIGGER IF NOT EXISTS card_updated AFTER UPDATE ON main.card "
                      "BEGIN UPDATE card_writes SET n = n + 1; END;"
                      "CREATE TEMP TRIGGER IF NOT EXISTS card_deleted AFTER DELETE ON main.card "
                      "BEGIN UPDATE card_writes SET n = n + 1; END;")
        == SQLITE_OK;
    return cardWatch_;
}

std::optional<Database::CardTableVersion> Database::cardTableVersion() const
{
    if (!cardWatch_)
        return std::nullopt;
    Statement writes = prepare("SELECT n FROM temp.card_writes");
    if (!writes.next())
        return std::nullopt;
    const qint64 ownWrites = writes.integer(0);
    // Read before the table: a commit that lands after it moves the data
    // version, and the next ask reads the table again.
    Statement data = prepare("PRAGMA data_version");
    if (!data.next())
        return std::nullopt;
    const qint64 dataVersion = data.integer(0);
    if (cardVersion_ && cardVersion_->ownWrites == ownWrites && cardDataVersion_ == dataVersion)
        return cardVersion_;

    CardTableVersion version;
    version.ownWrites = ownWrites;
    Statement rows = prepare("SELECT rowid, number, printed_at FROM card");
    // A blob handle on the summary parses the row's header, where its length
    // is, and reads none of the text spread over the row's overflow pages.
    sqlite3_blob* summary = nullptr;
    int rc = rows ? SQLITE_OK : SQLITE_ERROR;
    while (rc == SQLITE_OK && (rc = rows.step()) == SQLITE_ROW) {
        const qint64 rowid = rows.integer(0);
        ++version.rows;
        version.lastRowid = std::max(version.lastRowid, rowid);
        version.rowids += double(rowid);
        version.numbers += rows.real(1);
        version.printedAt += rows.real(2);
        rc = summary ? sqlite3_blob_reopen(summary, rowid)
                     : sqlite3_blob_open(db_, "main", "card", "summary", rowid, 0, &summary);
        if (rc == SQLITE_OK)
            version.summaryBytes += sqlite3_blob_bytes(summary);
    }
    sqlite3_blob_close(summary);
    // A failed read, or a table another program made anew without row ids:
    // the rows are read every time.
    if (rc != SQLITE_DONE)
        return std::nullopt;
    cardVersion_ = version;
    cardDataVersion_ = dataVersion;
    return version;
}

std::optional<Database::StoreVersion> Database::storeVersion() const
{
    Statement st = prepare("PRAGMA data_version");
    if (!st.next())
        return std::nullopt;
    return StoreVersion { sqlite3_total_changes64(db_), st.integer(0) };
}

std::optional<qint64> Database::sessionChangeMark() const
{
    // A store opened where the log could not be made has none; asking the
    // missing table would leave a failure behind.
    Statement table = prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'session_change'");
    if (!table.next())
        return std::nullopt;
    Statement st = prepare("SELECT COALESCE(MAX(seq), 0) FROM session_change");
    if (!st.next())
        return std::nullopt;
    return st.integer(0);
}

namespace {

std::optional<qint64> schemaVersion(const Database& db)
{
    Statement st = db.prepare("PRAGMA schema_version");
    if (!st.next())
        return std::nullopt;
    return st.integer(0);
}

// The schema's version noted when the change log was last found whole;
// none before the first time (or when the read failed).
std::optional<qint64> wholeLogSchemaVersion(const Database& db)
{
    Statement st = db.prepare("SELECT schema_version FROM session_change_schema WHERE id = 1");
    if (!st.next())
        return std::nullopt;
    return st.integer(0);
}

} // namespace

std::optional<Database::SessionChanges> Database::sessionChangesSince(qint64 mark) const
{
    const std::optional<qint64> now = sessionChangeMark();
    // A log behind the mark belongs to another store.
    if (!now || *now < mark)
        return std::nullopt;
    // The table was rebuilt or its triggers dropped since the log was last
    // found whole: rows may have changed that the log never saw.
    const std::optional<qint64> noted = wholeLogSchemaVersion(*this);
    if (!noted || noted != schemaVersion(*this))
        return std::nullopt;
    if (*now == mark)
        return SessionChanges { mark, std::nullopt };
    Statement st = prepare("SELECT MIN(seq), MIN(start) FROM session_change WHERE seq > ?", { mark });
    // Changes since the mark were trimmed away (or erased): the log has a gap.
    if (!st.next() || st.isNull(0) || st.integer(0) != mark + 1)
        return std::nullopt;
    return SessionChanges { *now, st.real(1) };
}

QHash<QString, qint64> Database::budgets() const
{
    QHash<QString, qint64> out;
    Statement st = prepare("SELECT target, minutes FROM budget");
    while (st.next()) {
        const QString key = st.text(0);
        if (!out.contains(key))
            out.insert(key, st.integer(1));
    }
    return out;
}

bool Database::setBudget(const QString& key, qint64 minutes)
{
    return finished(
        prepare("INSERT INTO budget (target, minutes) VALUES (?, ?) ON CONFLICT(target) DO UPDATE SET minutes = "
                "excluded.minutes",
            { key, minutes }));
}

bool Database::clearBudget(const QString& key)
{
    return finished(prepare("DELETE FROM budget WHERE target = ?", { key }));
}

std::optional<Session> Database::liveSession(qint64 id) const
{
    Statement st
        = prepare("SELECT id, bundle_id, domain, start, end FROM session WHERE id = ? AND source = 'live'", { id });
    if (!st.next())
        return std::nullopt;
    return Session { st.integer(0), st.text(1), st.optionalText(2), st.real(3), st.real(4) };
}

std::optional<bool> Database::heldJournalWritten(const QString& id) const
{
    Statement st = prepare("SELECT COUNT(*) FROM held_journal WHERE id = ?", { id });
    if (st.step() != SQLITE_ROW)
        return std::nullopt;
    return st.integer(0) > 0;
}

bool Database::noteHeldJournalWritten(const QString& id, double at)
{
    return finished(prepare("INSERT INTO held_journal (id, written_at) VALUES (?, ?)", { id, at }));
}

bool Database::keepChangeLogWhole()
{
    const std::optional<qint64> version = schemaVersion(*this);
    if (!version)
        return false;
    if (wholeLogSchemaVersion(*this) == version)
        return true;
    if (!beginBookkeeping())
        return false;
    // Triggers a rebuilt table lost come back (making them moves the
    // version, which is read again after), and one change reaching back
    // before every row tells every reader that kept figures to read afresh.
    bool ok = exec(changeLogTriggers) == SQLITE_OK && noteSessionChange(-1e308);
    const std::optional<qint64> now = ok ? schemaVersion(*this) : std::nullopt;
    ok = now
        && finished(
            prepare("INSERT OR REPLACE INTO session_change_schema (id, schema_version) VALUES (1, ?)", { *now }));
    if (!ok) {
        rollbackBookkeeping();
        return false;
    }
    return commitBookkeeping();
}

bool Database::noteSessionChange(double start)
{
    // The log keeps its latest 4,096 changes, as the triggers trim it.
    return finished(prepare("INSERT INTO session_change (start) VALUES (?)", { start }))
        && finished(prepare("DELETE FROM session_change WHERE seq <= last_insert_rowid() - 4096"));
}
