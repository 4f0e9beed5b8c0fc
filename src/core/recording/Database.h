#pragma once

#include "core/daymodel/DaySummary.h"
#include "core/daymodel/ItemCategory.h"
#include "core/daymodel/Records.h"
#include "core/daymodel/SessionSource.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class Database;

// One bound value of a statement's parameter list. Whole numbers, doubles,
// Booleans and texts bind as themselves; anything else (none, or a type the
// store has no binding for) binds SQL NULL.
class SqlValue {
public:
    enum class Kind { Null, Integer, Double, Boolean, Text };

    SqlValue() = default;
    SqlValue(std::nullptr_t) { }
    SqlValue(int v)
        : kind_(Kind::Integer)
        , integer_(v)
    {
    }
    SqlValue(long v)
        : kind_(Kind::Integer)
        , integer_(v)
    {
    }
    SqlValue(long long v)
        : kind_(Kind::Integer)
        , integer_(v)
    {
    }
    SqlValue(double v)
        : kind_(Kind::Double)
        , double_(v)
    {
    }
    SqlValue(bool v)
        : kind_(Kind::Boolean)
        , integer_(v ? 1 : 0)
    {
    }
    SqlValue(const QString& v)
        : kind_(Kind::Text)
        , text_(v.toUtf8())
    {
    }
    SqlValue(const char* v)
        : kind_(v ? Kind::Text : Kind::Null)
        , text_(v)
    {
    }
    template <typename T> SqlValue(const std::optional<T>& v)
    {
        if (v)
            *this = SqlValue(*v);
    }
    // A value of a type the store cannot bind: it binds NULL.
    static SqlValue unsupported() { return {}; }

    Kind kind() const { return kind_; }
    long long integer() const { return integer_; }
    double real() const { return double_; }
    const QByteArray& text() const { return text_; }

private:
    Kind kind_ = Kind::Null;
    long long integer_ = 0;
    double double_ = 0;
    QByteArray text_;
};

using SqlParams = std::vector<SqlValue>;

// Owns a prepared statement and finalizes it when it goes out of scope. A
// statement of the store's own connection reports a failed step to it.
class Statement {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* stmt, const Database* owner = nullptr)
        : stmt_(stmt)
        , owner_(owner)
    {
    }
    Statement(Statement&& other) noexcept
        : stmt_(other.stmt_)
        , owner_(other.owner_)
    {
        other.stmt_ = nullptr;
    }
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    // Steps once and returns SQLite's result code (SQLITE_ROW, SQLITE_DONE, an
    // error); SQLITE_MISUSE when the statement failed to prepare.
    int step();
    // Steps once; true while a row came back.
    bool next();

    bool isNull(int column) const;
    long long integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The column's text as UTF-8 bytes, unconverted.
    QByteArray utf8(int column) const;
    std::optional<QString> optionalText(int column) const;
    std::optional<double> optionalReal(int column) const;
    // The column as a finite number: none for NULL, text, a blob or an
    // infinite value, which would otherwise read as 0 or as infinity.
    std::optional<double> finiteReal(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    const Database* owner_ = nullptr;
};

// Seconds and number of rows of one item key in a window.
struct TotalAndCount {
    double seconds = 0;
    qint64 count = 0;

    bool operator==(const TotalAndCount& other) const { return seconds == other.seconds && count == other.count; }
};

// The outcome of erasing all recorded data.
struct EraseResult {
    enum class Status {
        // Every row is gone and the file no longer holds their bytes.
        Erased,
        // The rows are gone, but compacting the file failed, so their bytes
        // may linger in free pages until the next successful compaction.
        ErasedNotCompacted,
        // Nothing was deleted; every row is still there.
        Failed,
    };
    Status status = Status::Failed;
    // SQLite's message when something failed; empty otherwise.
    QString error;
    // The owner stopped it (the app quits) before it deleted anything.
    bool stopped = false;

    bool rowsDeleted() const { return status != Status::Failed; }
};

class Database;

// Lets the owner stop an erase under way from another thread, for as long as
// it has deleted nothing for good. Deleting years of sessions takes seconds;
// once the deletes are committed, what is left (compacting a store that
// holds nothing any more) is quick, and runs to its end.
class EraseStop {
public:
    // True when the erase ends with nothing deleted, every row as it was;
    // false when its deletes were committed already and it runs on.
    bool stop(const Database& erasing);

private:
    friend class Database;
    // The erase about to commit: false when stop() came first.
    bool commit();

    enum State { open, committing, stopped };
    std::atomic<int> state_ { open };
};

// What lay at the store's path when the app that owns the store was about to
// open it (StoreOpening::prepare).
struct StoreOpening {
    enum class Found {
        // A store, or nothing yet: it opens as it is.
        store,
        // An empty file with no log beside it: nothing to keep, so it was
        // removed and a fresh store begins.
        empty,
        // A file that is empty or not a store (or none at all) while a log
        // lies beside it: SQLite would drop that log on opening, so the file
        // and its log were moved aside under a dated name.
        setAside,
        // The same, but moving them aside failed: the store is not opened.
        setAsideFailed,
    };
    Found found = Found::store;
    // Why the file was set aside, in words for the user ("its data file was
    // empty"); the system's message when that failed.
    QString reason;
    // The names the files were kept under in the data folder: the data file
    // as it was found (when it held anything), then its log under a name
    // of its own (".wal"), which no opening of a database ever touches.
    QStringList keptAs;
    // What the log brought back: its sessions, read on a copy that gives the
    // log a data file to belong to, became the fresh store when that copy
    // was whole (and held any). Zero when nothing could be brought back.
    qint64 recoveredSessions = 0;
    double recoveredSeconds = 0;

    // Looks at the file and its -wal before SQLite opens anything. Only the
    // process that owns the store (the windowed app, which holds the
    // single-instance lock) may call this: it moves files. The kept files
    // are private to the user and never take the place of an earlier set.
    static StoreOpening prepare(const QString& path, double now);

    // Reads what a store's log holds without its data file: on a copy in a
    // private folder, beside a data file of one empty page (so SQLite takes
    // the first page, and every other the log holds, from the log). When the
    // copy is whole (integrity_check) and holds sessions, it is written to
    // `into` (which must not exist) and what it holds is returned.
    struct Recovered {
        qint64 sessions = 0;
        double seconds = 0;
    };
    static std::optional<Recovered> recoverFromLog(const QString& log, const QString& into);
};

// A connection to the app's SQLite file, open for the life of its owner.
// The app's own connection lives on the window's thread; the store worker
// has a second one (openSecond) on its thread, and the agents' server one of
// its own. Each object is used by one thread at a time.
class Database : public SessionSource {
public:
    // The data folder, created on first use.
    static QString folder();
    // folder() + "/quorlane.sqlite".
    static QString path();

    // Opens (creating when missing, 0600) the file, switches it to WAL and
    // creates the schema. A file that cannot be opened ends the process with
    // "Cannot open database at <path>". A file that opens but cannot be read
    // (not a database, damaged, locked by another process for longer than
    // busyTimeoutMs, in a folder where its companions cannot be made) is
    // left exactly as it is, and the failure is kept. An empty file, and a
    // file that is not a store while a log lies beside it, are not opened
    // at all (opening would drop the log): every read and write fails with
    // why, until the app that owns the store sets them aside.
    explicit Database(const QString& path, int busyTimeoutMs = defaultBusyTimeoutMs);

    // How a connection that must not create the store opens: the agents'
    // server reads what the app recorded and never makes a file of its own.
    // Where no store lies at the path yet, the connection reads an empty
    // store of its own in memory (every read comes back empty, nothing
    // fails) until reopenIfRecorded() finds one.
    enum class Missing { create, readNothing };
    Database(const QString& path, int busyTimeoutMs, Missing missing);
    // Opens the store at the path once the app has made it (or set aside
    // what kept it from being opened): true when the connection reads the
    // file from now on, having read something else until now. What a reader
    // kept of the earlier store is then to be read afresh.
    bool reopenIfRecorded();
    // Reads an empty store in memory while the file is not there yet.
    bool waitingForStore() const { return waitingForStore_; }

    // A second connection to the very file `first` opened, for another
    // thread: it never creates a file, runs no schema of its own and never
    // ends the process; none, with why in `error`, when the file at the path
    // is not (or no longer) the one `first` has open, or cannot be opened.
    static std::unique_ptr<Database> openSecond(const Database& first, QString* error = nullptr);
    // Closes the connection; SQLite folds the write-ahead log back into the
    // file when the last connection goes.
    ~Database() override;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Prepares a statement and binds the parameters, position i to index
    // i + 1. On failure writes one "SQL error: <message> <sql>" line and
    // returns an empty Statement.
    Statement prepare(const char* sql, const SqlParams& params = {}) const;
    Statement prepare(const QByteArray& sql, const SqlParams& params = {}) const;

    // Runs a script with sqlite3_exec; returns SQLite's result code.
    int exec(const char* sql) const;

    // How long statements wait for another program's lock from now on.
    // A lock held by the app's own bookkeeping (below) is waited for
    // whatever this says: it is short by design, and refusing the recorder
    // because of it would be a false alarm.
    void setBusyTimeout(int ms);
    int busyTimeout() const { return busyTimeoutMs_; }

    // --- The app's own bookkeeping (the kept day totals): write
    // transactions that hold the file's write lock only for a moment
    // (DayTotals::Pacing), so neither the recorder nor another program that
    // waits for the file is refused because of them. While one is open, the
    // other connections of this process wait for it rather than give up.

    // BEGIN IMMEDIATE; false when the store refused it.
    bool beginBookkeeping();
    // COMMIT; false (and rolled back) when it did not go through.
    bool commitBookkeeping();
    void rollbackBookkeeping();
    // How long the last bookkeeping transaction held the lock: from its
    // taking to its release at the commit (the copy of the log into the
    // file that may follow holds no write lock and is not counted).
    std::chrono::microseconds lastBookkeepingHold() const { return lastBookkeepingHold_; }
    // How long a connection waits at most for the app's own bookkeeping
    // before it counts the lock as another program's.
    static constexpr int ownBookkeepingWaitMs = 1000;
    // Inside a bookkeeping transaction: has another connection of this
    // process waited for the lock since it began? The bookkeeping then
    // commits what it has at once, between two of its statements, and goes
    // on in a commit of its own after the pause, so the waiter waits for
    // one statement at most, never for a whole commit.
    bool bookkeepingWaitedFor() const;

    // --- Copying the log into the file (a checkpoint). After a commit that
    // leaves the log at checkpointPages or more, the connection copies it,
    // as SQLite's automatic checkpoint would, on the thread that committed;
    // the copy writes and flushes the file and takes as long as the disk
    // does, though it holds no write lock. A connection on the window's
    // thread leaves it to a connection of its own thread (the store
    // worker's), which calls checkpoint() when the log grew.
    static constexpr int checkpointPages = 1000;
    void setCheckpointsAfterCommit(bool on) { checkpointsAfterCommit_ = on; }
    // The log's pages after this connection's latest commit (0 before any).
    int logPagesAtLastCommit() const { return logPages_; }
    // Copies into the file what the log holds, as far as no reader still
    // needs it; waits for no one (a PASSIVE checkpoint).
    void checkpoint();

    // Stops the statement this connection is running, from any thread, also
    // one that waits for another program's lock; until forgetInterrupt(),
    // every wait for a lock gives up at once.
    void interrupt() const;
    void forgetInterrupt() const { interrupting_ = false; }

    // How long a statement waits for another process to let go of the file
    // before it fails with "database is locked".
    static constexpr int defaultBusyTimeoutMs = 5000;
    // The windowed app's store runs on the thread that draws the window, so
    // it waits no longer than a moment: a write another program holds off
    // fails at once and the recorder keeps its time until the file is free.
    static constexpr int windowBusyTimeoutMs = 20;

    // --- Failures. Reads that fail come back empty, which looks just like an
    // empty record; so the first statement that fails to prepare or to step
    // leaves SQLite's message here (from the opening on), until
    // forgetFailure().
    std::optional<QString> failure() const { return failure_; }
    void forgetFailure() const { failure_.reset(); }
    // Forgets earlier failures and makes one small read of the file; the
    // failure when even that does not succeed.
    std::optional<QString> checkReadable() const;
    // Why the latest statement that failed did, in words for the user: "the
    // disk is full" when the file could not grow, else SQLite's message.
    QString lastFailureReason() const { return lastFailure_; }
    // Is the file at the path still the store this connection opened, and
    // whole as far as its header tells? None, or why not in words for the
    // user ("its data file was moved or deleted"). Every write asks first and
    // is refused while there is a reason, so nothing is ever written into a
    // file that took the store's place or into a store that was cut short or
    // overwritten; a store damaged in place no longer gets its log copied in
    // when the connection closes.
    std::optional<QString> fileProblem() const;
    // Where the wait for another program's lock is short (the window's
    // store), a write that found the store locked makes every later write
    // fail at once, without waiting again, until this is called: the
    // recorder does at each tick, so the thread waits once per tick at most.
    void forgetBusy() const { busy_ = false; }
    // While the owner has another connection rewrite the store (erasing it),
    // every write of this one is refused at once, with `reason` as the
    // failure, and nothing it would write lands before that rewrite ends.
    // None lets writes through again.
    void holdWrites(const std::optional<QString>& reason) { writesHeld_ = reason; }
    bool writesHeld() const { return writesHeld_.has_value(); }

    // --- Session reads. A window is [from, to): a row belongs to it when
    // end > from and start < to, and comes back clipped to it.

    // The statement texts of the four windowed reads. With only the index on
    // start, "end > from AND start < to" walks every row that started before
    // the window's end, i.e. the whole history for a recent day. `indexedReads`
    // (what the reads run by default) add a redundant lower bound: no row can
    // start earlier than from minus the longest stored session, which the
    // index on (end - start) yields at once, so the start index reads only
    // the window. `plainReads` are the same reads without the bound; both
    // return the same rows in the same order.
    struct WindowReads {
        const char* sessions;
        const char* keySessions;
        const char* totals;
        const char* totalsWithCounts;
    };
    static const WindowReads indexedReads;
    static const WindowReads plainReads;

    // Sessions of the window, ascending start.
    QList<Session> sessions(double from, double to) const override;
    QList<Session> sessions(double from, double to, const WindowReads& reads) const;
    // Sessions of one item key in the window, ascending start.
    QList<Session> keySessions(
        const QString& key, double from, double to, const WindowReads& reads = indexedReads) const;
    // Item key → clipped seconds in the window.
    QHash<QString, double> totals(double from, double to) const override;
    QHash<QString, double> totals(double from, double to, const WindowReads& reads) const;
    // Item key → clipped seconds and number of rows in the window.
    QHash<QString, TotalAndCount> totalsWithCounts(
        double from, double to, const WindowReads& reads = indexedReads) const;
    // The first recorded moment of any source; none for an empty table.
    std::optional<double> firstStart() const;
    // The first moment recorded live.
    std::optional<double> firstLiveStart() const;
    // Number of rows imported from the system's usage history.
    qint64 screenTimeCount() const;
    // The live row of that id as stored, unclipped; none when there is
    // none (or the read failed: failure() tells).
    std::optional<Session> liveSession(qint64 id) const;
    // Calls f with the clipped start and end of each session in the window,
    // ascending start: the session read without its texts, for sums over
    // many days.
    void forEachSessionSpan(double from, double to, const std::function<void(double start, double end)>& f) const;
    // The rows of sessions(from, to), each key's text read once: the whole
    // kept days of the window (keptDaysWithin) come from their kept
    // sessions, the rest from the session table.
    void forEachSession(double from, double to, const std::function<void(const SessionRow&)>& f) const override;

    // --- Session writes. Each write returns whether it went through; on
    // false the store is as it was before.

    // Inserts a row; yields its id only when the insert really happened, so
    // a caller that got none can never update or delete an older row by
    // mistake. The live tracker passes end == start.
    std::optional<qint64> insertSession(const QString& bundleID, const std::optional<QString>& domain, double start,
        double end, const char* source = liveSource);
    bool setEnd(qint64 id, double end);
    bool setStart(qint64 id, double start);
    bool setDomain(qint64 id, const std::optional<QString>& domain);
    bool deleteSession(qint64 id);
    // Removes every imported row; live rows stay.
    bool clearImportedSessions();
    // The importer's transaction around its delete and inserts.
    bool beginTransaction();
    bool commitTransaction();
    // Undoes everything since beginTransaction().
    void rollbackTransaction();

    static constexpr const char* liveSource = "live";
    static constexpr const char* screenTimeSource = "screentime";

    // --- Items. The writes return whether they went through.

    // Key → item: each row of the item table (a NULL category or any text
    // but the four raw ones reads as other, a NULL name as the key), and
    // each web host recorded without a row, named by itself with its
    // built-in category. Every key recorded as a session's domain is a
    // website; every other key an application, whatever its form. So a key
    // that is not here names an application.
    QHash<QString, ItemInfo> items() const;
    // The keys recorded as a session's domain: the websites.
    QSet<QString> websiteKeys() const;
    // Its statement: from each host to the next through the index on
    // domain, as many steps as there are hosts, not one per session.
    static const char* const websiteKeysRead;
    // Adds the item with its built-in category; an existing row is kept as is.
    bool ensureItem(const QString& key, const QString& name, ItemKind kind);
    bool setCategory(ItemCategory category, const QString& key);
    // Rows the last finished write changed; an UPDATE that matched nothing
    // went through with 0.
    int changedRows() const;
    bool setHidden(bool hidden, const QString& key);

    // --- Cards. The writes return whether they went through.

    // Highest number first; a row whose summary does not decode is skipped.
    QList<CardRecord> cards() const;
    // The stored card of a day key.
    std::optional<CardRecord> card(const QString& day) const;
    // One more than the highest stored number; 1 for an empty table.
    qint64 nextCardNumber() const;
    // Stores (or replaces) the card of summary.day.
    bool saveCard(const DaySummary& summary, std::optional<double> printedAt);
    bool markPrinted(const QString& day, double now);

    // One card row as stored, its summary's JSON text undecoded (a view that
    // lives until the callback returns).
    struct RawCardRow {
        QString day;
        qint64 number = 0;
        std::optional<double> printedAt;
        QByteArrayView summaryJson;
    };
    // Calls f with each row that has a summary, highest number first.
    void forEachCardRow(const std::function<void(const RawCardRow&)>& f) const;

    // Cards are large and hardly ever change, so a reader that keeps them
    // asks for the card table's version and reads the rows again only when it
    // moved. This connection's card writes are counted by temporary triggers;
    // another connection's are seen in what the table holds, in figures that
    // any insert, delete or replace of a row moves, and any change of its
    // number, print time or summary's length, whether that program's
    // triggers ran or not. Only those figures are read, never the summaries'
    // text: SQLite knows their lengths from the rows' headers.
    struct CardTableVersion {
        qint64 ownWrites = 0;
        qint64 rows = 0;
        qint64 lastRowid = 0;
        double rowids = 0;
        double numbers = 0;
        double printedAt = 0;
        double summaryBytes = 0;
        bool operator==(const CardTableVersion&) const = default;
    };
    // Installs the triggers; false when they could not be made. Temporary
    // objects live in this connection only and never reach the file.
    bool watchCardWrites();
    // None until watchCardWrites() succeeded, or when a read fails. The
    // table's figures are read again only when this connection wrote a card
    // or another connection committed anything since the last call (the
    // store's worker does after most refreshes while the recorder writes).
    std::optional<CardTableVersion> cardTableVersion() const;

    // Moves with every change to the file: this connection's own writes
    // (SQLite's count of changed rows) and every commit of another connection
    // (its data version). A reader that keeps what it read from the store
    // reads again only when this moved. None when the read fails.
    struct StoreVersion {
        qint64 ownChanges = 0;
        qint64 otherCommits = 0;
        bool operator==(const StoreVersion&) const = default;
    };
    std::optional<StoreVersion> storeVersion() const;

    // The store logs the start of every session row that is inserted,
    // changed or deleted, by any program. A reader that keeps figures of
    // sessions takes the log's mark before it reads them, and later asks what
    // changed since: if no row changed, its figures stand; else they stand
    // for every moment before the earliest start.
    struct SessionChanges {
        // The mark to ask from next time.
        qint64 mark = 0;
        // The earliest start of a row changed since; none when none changed.
        std::optional<double> earliestStart;
    };
    // The log's mark now; none when the store has no log or the read failed.
    std::optional<qint64> sessionChangeMark() const;
    // What changed after `mark`; none when that cannot be told (the log no
    // longer reaches back to it, the store has none, or the session table's
    // schema changed since the log was last found whole): read everything
    // again.
    std::optional<SessionChanges> sessionChangesSince(qint64 mark) const;
    // The log sees every write only while the session table has its
    // triggers. Another program that rebuilt the table (copy, drop, rename)
    // or dropped the triggers wrote rows the log never saw; the schema's
    // version then differs from the one noted when the log was last found
    // whole. This puts the triggers back, logs one change that reaches back
    // before everything (so every reader reads afresh) and notes the
    // version. False when the store refused it; true when nothing was to do.
    bool keepChangeLogWhole();
    // Logs a change that reaches back to `start`, as the triggers log a
    // row's, for a change found some other way; inside the caller's write
    // transaction. False when the store refused it.
    bool noteSessionChange(double start);

    // --- Per-day totals kept with the store. DayTotals::keep makes them;
    // totals() and totalsWithCounts() (with indexedReads) read the whole
    // kept days of a window from them and the rest from the sessions.

    // The store has the tables of the kept days (and of their sessions); an
    // older store that was opened where its schema could not be brought up
    // to date has not.
    bool hasDayTotals() const;
    // A read of several statements that sees one state of the file while
    // it lives; inside a caller's transaction, that one's.
    class ReadSnapshot {
    public:
        explicit ReadSnapshot(const Database& db);
        ~ReadSnapshot();
        ReadSnapshot(const ReadSnapshot&) = delete;
        ReadSnapshot& operator=(const ReadSnapshot&) = delete;
        // False when none could be begun.
        bool held() const { return held_; }

    private:
        const Database& db_;
        bool own_;
        bool held_;
    };
    // The run of kept days that lies inside [from, to) and still stands for
    // the sessions: every kept day that ends at or before the earliest
    // start changed since they were made. None when no such day lies in the
    // window or when the change log cannot tell.
    struct KeptDays {
        double start = 0;
        double end = 0;
    };
    std::optional<KeptDays> keptDaysWithin(double from, double to) const;
    // The store's data version (PRAGMA data_version, which moves with every
    // other connection's commit) at which DayTotals::keep last found the
    // kept days to agree with the sessions on this connection.
    std::optional<qint64> keptDaysCheckedAt() const { return keptDaysCheckedAt_; }
    void noteKeptDaysChecked(std::optional<qint64> version) { keptDaysCheckedAt_ = version; }
    // Calls f with the id, item key (UTF-8, valid until f returns), start
    // and end of each session row that overlaps the window or starts in it
    // (whatever its end), unclipped and in no particular order. False when
    // the read failed.
    bool forEachKeyedSession(double from, double to,
        const std::function<void(qint64 id, QByteArrayView key, double start, double end)>& f) const;

    // --- Held time brought back from a file: the file's identity is noted
    // in the same transaction as its rows, so it is never written in twice.
    // None when the read fails.
    std::optional<bool> heldJournalWritten(const QString& id) const;
    bool noteHeldJournalWritten(const QString& id, double at);

    // --- Daily limits. The writes return whether they went through.

    // Item key → minutes.
    QHash<QString, qint64> budgets() const;
    bool setBudget(const QString& key, qint64 minutes);
    bool clearBudget(const QString& key);

    // --- Erasing.

    // Deletes every session, item, card and daily limit in one transaction,
    // each delete checked, and then compacts the file (VACUUM, then a WAL
    // checkpoint that truncates the log) so the erased data really leaves the
    // disk. A failed delete rolls everything back, and so does `stop` until
    // the deletes are committed.
    EraseResult eraseRecordedData(EraseStop* stop = nullptr);

    static const char* const schemaScript;
    // The part of it that makes the change log's triggers.
    static const char* const changeLogTriggers;

private:
    friend class Statement;
    Database() = default;
    void noteFailure() const;
    // Runs one statement to its end; false (with SQLite's message) on failure.
    bool runToEnd(const char* sql, QString* error);

    // The windowed totals of [from, to) from the sessions alone, or read
    // through the kept days `kept` where they lie inside the window.
    QHash<QByteArray, TotalAndCount> keyTotals(
        double from, double to, const std::optional<KeptDays>& kept, const WindowReads& reads) const;

    // Refuses a write while fileProblem() gives a reason, leaving it as the
    // failure; true when refused.
    bool refuseWrite() const;

    // Opens the file at nativePath_ (or the empty store in memory) and
    // brings its schema up to date; the constructors' common part.
    void open(const QString& path, Missing missing);
    static int onBusy(void* self, int count);
    // After every commit, once the write lock is released: notes the moment
    // and, past a thousand pages of log, copies it into the file as SQLite's
    // own automatic checkpoint would.
    static int onCommitted(void* self, sqlite3* db, const char* name, int pages);
    void watchCommits();

    sqlite3* db_ = nullptr;
    int busyTimeoutMs_ = defaultBusyTimeoutMs;
    // Milliseconds this connection waited in the current wait for a lock
    // that was not the app's own bookkeeping, and in all.
    int waitedForOthersMs_ = 0;
    int waitedMs_ = 0;
    // Waits for another program's lock in the current wait.
    int othersWaits_ = 0;
    bool checkpointsAfterCommit_ = true;
    int logPages_ = 0;
    bool waitingForStore_ = false;
    bool inBookkeeping_ = false;
    quint64 waitsAtBookkeeping_ = 0;
    mutable std::atomic<bool> interrupting_ { false };
    std::chrono::steady_clock::time_point bookkeepingBegan_;
    std::optional<std::chrono::steady_clock::time_point> committedAt_;
    std::chrono::microseconds lastBookkeepingHold_ { 0 };
    mutable bool busy_ = false;
    std::optional<QString> writesHeld_;
    QByteArray nativePath_;
    // The device and inode of the store once it opened and could be read.
    std::optional<std::pair<quint64, quint64>> identity_;
    // The whole pages of the store's file when it was first looked at, had
    // it fewer than its header counts while the log held the rest.
    std::optional<qint64> shortAtFirstLook_;
    mutable bool fileLost_ = false;
    mutable bool keepsLog_ = false;
    mutable std::optional<QString> failure_;
    mutable QString lastFailure_;
    bool cardWatch_ = false;
    // The card table's version at the last ask, and SQLite's data version it
    // was read at: no other connection committed while that still holds.
    mutable std::optional<CardTableVersion> cardVersion_;
    mutable qint64 cardDataVersion_ = 0;
    // The kept days' tables were found; they are never dropped.
    mutable bool dayTotalsSeen_ = false;
    std::optional<qint64> keptDaysCheckedAt_;
    // Why the file was not opened at all; every statement fails with it.
    std::optional<QString> unusable_;
    // Why the opening could not make the tables (a file system that refuses
    // SQLite's writes): what every statement that then finds a table
    // missing is said to have failed of.
    std::optional<QString> notMade_;
};
