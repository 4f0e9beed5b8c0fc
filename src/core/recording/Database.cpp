#include "core/recording/Database.h"

#include "core/recording/KeptDayCheck.h"
#include "core/seams/DataFolder.h"
#include "core/seams/Diagnostics.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Bookkeeping transactions open in this process, on any connection.
std::atomic<int> bookkeepingWrites { 0 };
// Waits of this process's connections for its own bookkeeping, so far: a
// bookkeeping transaction that sees it move since it began commits at once.
std::atomic<quint64> bookkeepingWaits { 0 };

quint32 bigEndian32(const unsigned char* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// What became of the file at path, which was the store with this device and
// inode: none while it still is, and whole as far as its header tells.
struct FileTrouble {
    QString reason;
    // The store's own file was damaged in place (else it was moved away or
    // something else took its place, and the store itself is whole).
    bool damaged = false;
};

// The file is read through the connection's own descriptor: opening and
// closing another one on the same file would drop every POSIX lock this
// process holds on it, and a store whose connection holds none looks closed
// to other programs, whose last close then checkpoints and deletes the log
// this connection still writes to.
// Is the data file shorter than its header's page count says? A checkpoint
// writes page 1 (with the new count) before the pages that lengthen the
// file, so a check between the two would mistake a checkpoint under way for
// damage; only a file that stays short while no checkpoint runs is cut short.
// `filePages` and `headerPages`, when given, take the whole pages the file
// holds and the pages its header counts.
bool shorterThanItsHeader(
    sqlite3_file* file, bool* unreadable, qint64* filePages = nullptr, qint64* headerPages = nullptr);

// Are the pages past the file's end, up to the header's count, all in the
// log, in frames no checkpoint has copied into the file yet? A checkpoint
// copies no page whose last change came after a reader's snapshot, so the
// file's first page (from before that snapshot) can count pages that grew
// the store while they are in the log alone: the file is then shorter than
// its header says, and the store is whole. Read from the log's shared index
// (its layout is part of SQLite's documented file format), which the
// connection has mapped already, and checked against the log itself; the
// caller holds the checkpoint lock.
//
// Only a checkpoint writes the header that counts the missing pages, and
// the index counts the frames it copied. A process that dies in that state
// leaves the file so, and the first connection after it rebuilds the index
// from the log with nothing counted as copied: every frame serves reads
// again until a checkpoint copies it. So nothing counted as copied proves
// damage only while the index has not been rebuilt since the file was left
// short: `rebuiltSince` says it may have been (the store was first looked at
// in this state, or is as it was then).
enum class InTheLog { yes, no, unsure };
InTheLog missingPagesAreInTheLog(
    sqlite3_file* file, sqlite3_file* log, qint64 filePages, qint64 headerPages, bool rebuiltSince);

// The checkpoint lock of the log's index: held, no connection of this
// process or another can checkpoint. False when it cannot be had now.
constexpr int checkpointLock = 1;
bool lockCheckpoints(sqlite3_file* file)
{
    return file->pMethods->iVersion >= 2 && file->pMethods->xShmLock
        && file->pMethods->xShmLock(file, checkpointLock, 1, SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE) == SQLITE_OK;
}

void unlockCheckpoints(sqlite3_file* file)
{
    file->pMethods->xShmLock(file, checkpointLock, 1, SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE);
}

// `file` and `log` are the connection's own handles on the store's file and
// its log, when it has them open; `shortAtFirstLook` the whole pages of a
// file found shorter than its header but whole when the store was first
// looked at.
std::optional<FileTrouble> inspectStoreFile(const QByteArray& path, std::pair<quint64, quint64> identity,
    sqlite3_file* file, sqlite3_file* log, std::optional<qint64> shortAtFirstLook)
{
    struct stat st { };
    if (::lstat(path.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return FileTrouble { QStringLiteral("its data file was moved or deleted") };
        return FileTrouble { QStringLiteral("its data file cannot be reached (")
            + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')') };
    }
    if (!S_ISREG(st.st_mode))
        return FileTrouble { QStringLiteral("its data file was replaced by something that is not a file") };
    if (quint64(st.st_dev) != identity.first || quint64(st.st_ino) != identity.second)
        return FileTrouble { QStringLiteral("its data file was replaced by another file") };
    if (!file || !file->pMethods)
        return std::nullopt;
    bool overwritten = false;
    if (!shorterThanItsHeader(file, &overwritten))
        return std::nullopt;
    if (overwritten)
        return FileTrouble { QStringLiteral("its data file was overwritten and is no longer a Quorlane store"), true };
    // Confirmed while no connection, of this process or another, can
    // checkpoint: the checkpoint lock is held for the whole copy.
    if (file->pMethods->iVersion < 2 || !file->pMethods->xShmLock)
        return FileTrouble { QStringLiteral("its data file was cut short"), true };
    if (!lockCheckpoints(file))
        return std::nullopt; // a checkpoint is under way: the next write asks again
    qint64 filePages = 0;
    qint64 headerPages = 0;
    bool shorter = shorterThanItsHeader(file, &overwritten, &filePages, &headerPages);
    if (shorter && !overwritten) {
        const bool rebuiltSince = shortAtFirstLook && filePages >= *shortAtFirstLook;
        const InTheLog inTheLog = missingPagesAreInTheLog(file, log, filePages, headerPages, rebuiltSince);
        if (inTheLog == InTheLog::unsure) {
            unlockCheckpoints(file);
            return std::nullopt;
        }
        shorter = inTheLog == InTheLog::no;
    }
    unlockCheckpoints(file);
    if (!shorter)
        return std::nullopt;
    if (overwritten)
        return FileTrouble { QStringLiteral("its data file was overwritten and is no longer a Quorlane store"), true };
    return FileTrouble { QStringLiteral("its data file was cut short"), true };
}

InTheLog missingPagesAreInTheLog(
    sqlite3_file* file, sqlite3_file* log, qint64 filePages, qint64 headerPages, bool rebuiltSince)
{
    if (file->pMethods->iVersion < 2 || !file->pMethods->xShmMap || headerPages <= filePages)
        return InTheLog::no;
    // The index lies in regions of 32 KiB. The first begins with two copies
    // of the header (the last valid frame at byte 16, the log's salts at
    // byte 32), then the checkpoint's progress (the frames copied into the
    // file, at byte 96); from byte 136 the page number of each frame
    // follows, 4,062 of them in the first region and 4,096 at the start of
    // each next one, all in the machine's byte order. The mapping is the
    // connection's own: it is not unmapped here.
    constexpr int regionSize = 32 * 1024;
    constexpr quint32 firstRegionFrames = 4062;
    constexpr quint32 regionFrames = 4096;
    const auto mapped = [file](int region) -> const volatile char*
    {
        volatile void* at = nullptr;
        if (file->pMethods->xShmMap(file, region, regionSize, 0, &at) != SQLITE_OK)
            return nullptr;
        return static_cast<const volatile char*>(at);
    };
    const auto word = [](const volatile char* region, qsizetype at) {
        quint32 value = 0;
        std::memcpy(&value, const_cast<const char*>(region) + at, sizeof value);
        return value;
    };
    const volatile char* first = mapped(0);
    if (!first)
        return InTheLog::no;
    // A writer changes the header's two copies one after the other: copies
    // that differ are a commit under way, and the next write asks again.
    char header[48];
    char second[48];
    std::memcpy(header, const_cast<const char*>(first), sizeof header);
    std::memcpy(second, const_cast<const char*>(first) + 48, sizeof second);
    if (std::memcmp(header, second, sizeof header) != 0)
        return InTheLog::unsure;
    const quint32 lastFrame = word(header, 16);
    const quint32 copied = word(first, 96);
    // Frames a checkpoint copied are read from the file, so only the rest
    // count. Each frame holds one page: more pages missing than frames left
    // to copy is a file that lost its end.
    if ((copied == 0 && !rebuiltSince) || lastFrame <= copied || headerPages - filePages > qint64(lastFrame - copied))
        return InTheLog::no;

    // The log itself must hold what the index says: an index of another
    // store, or one overwritten, would have reads served from frames that
    // hold something else. Its header gives the page size and the salts
    // every frame of the current log repeats; a frame's own header starts
    // with its page number. All big-endian on disk.
    unsigned char logHeader[32];
    sqlite3_int64 logSize = 0;
    if (!log || !log->pMethods || log->pMethods->xFileSize(log, &logSize) != SQLITE_OK
        || log->pMethods->xRead(log, logHeader, int(sizeof logHeader), 0) != SQLITE_OK)
        return InTheLog::no;
    const qint64 pageSize = bigEndian32(logHeader + 8);
    const qint64 frameSize = pageSize + 24;
    if (pageSize < 512 || pageSize > 65536 || qint64(sizeof logHeader) + qint64(lastFrame) * frameSize > logSize)
        return InTheLog::no;
    char indexSalts[8];
    std::memcpy(indexSalts, header + 32, sizeof indexSalts);
    if (std::memcmp(indexSalts, logHeader + 16, sizeof indexSalts) != 0)
        return InTheLog::no;

    // The latest frame of each missing page, and every frame of the first.
    std::vector<quint32> frameOf(size_t(headerPages - filePages), 0);
    std::vector<quint32> firstPageFrames;
    const volatile char* pages = first;
    int pagesRegion = 0;
    for (quint32 frame = 1; frame <= lastFrame; ++frame) {
        const quint32 index = frame - 1;
        const int region = index < firstRegionFrames ? 0 : 1 + int((index - firstRegionFrames) / regionFrames);
        if (region != pagesRegion) {
            pages = mapped(region);
            pagesRegion = region;
        }
        if (!pages)
            return InTheLog::no;
        const qsizetype at
            = region == 0 ? 136 + qsizetype(index) * 4 : qsizetype((index - firstRegionFrames) % regionFrames) * 4;
        const quint32 page = word(pages, at);
        if (page == 1)
            firstPageFrames.push_back(frame);
        if (frame > copied && page > filePages && page <= headerPages)
            frameOf[size_t(page - filePages - 1)] = frame;
    }
    for (qsizetype i = 0; i < qsizetype(frameOf.size()); ++i) {
        const quint32 frame = frameOf[size_t(i)];
        if (frame == 0)
            return InTheLog::no;
        unsigned char frameHeader[16];
        if (log->pMethods->xRead(
                log, frameHeader, int(sizeof frameHeader), qint64(sizeof logHeader) + qint64(frame - 1) * frameSize)
                != SQLITE_OK
            || bigEndian32(frameHeader) != quint32(filePages + 1 + i)
            || std::memcmp(frameHeader + 8, logHeader + 16, 8) != 0)
            return InTheLog::no;
    }

    // And the log must be this store's log. Another store's holds pages of
    // the same numbers, in frames as valid as these. But the file's first
    // page, which counts the pages past its end, was copied into the file
    // from one of this log's frames by the checkpoint that left it short: a
    // log without that very page is another's.
    std::vector<char> filePage(static_cast<size_t>(pageSize));
    std::vector<char> framePage(static_cast<size_t>(pageSize));
    if (file->pMethods->xRead(file, filePage.data(), int(pageSize), 0) != SQLITE_OK)
        return InTheLog::no;
    for (const quint32 frame : firstPageFrames) {
        if (log->pMethods->xRead(
                log, framePage.data(), int(pageSize), qint64(sizeof logHeader) + qint64(frame - 1) * frameSize + 24)
                == SQLITE_OK
            && framePage == filePage)
            return InTheLog::yes;
    }
    return InTheLog::no;
}

bool shorterThanItsHeader(sqlite3_file* file, bool* overwritten, qint64* filePages, qint64* headerPages)
{
    *overwritten = false;
    unsigned char header[100];
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK
        || file->pMethods->xRead(file, header, int(sizeof header), 0) != SQLITE_OK)
        return true;
    if (std::memcmp(header, "SQLite format 3", 16) != 0) {
        *overwritten = true;
        return true;
    }
    // The page count in the header holds while its "valid for" counter
    // matches the change counter; a file shorter than those pages lost its
    // end.
    const quint32 pageSizeField = (quint32(header[16]) << 8) | header[17];
    const qint64 pageSize = pageSizeField == 1 ? 65536 : pageSizeField;
    const quint32 changes = bigEndian32(header + 24);
    const quint32 pages = bigEndian32(header + 28);
    if (filePages)
        *filePages = pageSize > 0 ? qint64(size) / pageSize : 0;
    if (headerPages)
        *headerPages = pages;
    return bigEndian32(header + 92) == changes && qint64(pages) * pageSize > qint64(size);
}

// The connection's own handles on the store's file and its log (none where
// it has not opened them).
struct OpenFiles {
    sqlite3_file* store = nullptr;
    sqlite3_file* log = nullptr;
};

OpenFiles openFiles(sqlite3* db)
{
    OpenFiles files;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &files.store) != SQLITE_OK)
        files.store = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &files.log) != SQLITE_OK)
        files.log = nullptr;
    return files;
}

// The whole pages of a store file found shorter than its header says while
// the log holds every page past its end, as a process that died after a
// checkpoint stopped at a reader's snapshot leaves it; none when the file
// holds every page it counts, or cannot be looked at now.
std::optional<qint64> shortButWhole(sqlite3* db)
{
    const OpenFiles files = openFiles(db);
    sqlite3_file* file = files.store;
    if (!file || !file->pMethods)
        return std::nullopt;
    bool overwritten = false;
    if (!shorterThanItsHeader(file, &overwritten) || overwritten || !lockCheckpoints(file))
        return std::nullopt;
    qint64 filePages = 0;
    qint64 headerPages = 0;
    std::optional<qint64> whole;
    if (shorterThanItsHeader(file, &overwritten, &filePages, &headerPages) && !overwritten
        && missingPagesAreInTheLog(file, files.log, filePages, headerPages, true) == InTheLog::yes)
        whole = filePages;
    unlockCheckpoints(file);
    return whole;
}

// What lies at the store's path before anything opens it.
struct LaidOut {
    enum class Main { absent, empty, foreign, store };
    Main main = Main::absent;
    // A log with something in it lies beside the file.
    bool log = false;
};

bool startsLikeAStore(const QByteArray& path)
{
    // Read through SQLite's own file layer: where another connection of
    // this process has the file open, closing a descriptor of our own would
    // drop that connection's locks, while SQLite's layer keeps them.
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return true;
    std::vector<char> handle(size_t(vfs->szOsFile), 0);
    auto* file = reinterpret_cast<sqlite3_file*>(handle.data());
    // The layer may read parameters after the name: end it with several NULs.
    QByteArray name = path;
    name.append(4, '\0');
    int flags = 0;
    if (vfs->xOpen(vfs, name.constData(), file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &flags) != SQLITE_OK) {
        if (file->pMethods)
            file->pMethods->xClose(file);
        // What cannot be read here is left to SQLite to report.
        return true;
    }
    char header[16] = {};
    const int rc = file->pMethods->xRead(file, header, int(sizeof header), 0);
    file->pMethods->xClose(file);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        return true;
    return rc == SQLITE_OK && std::memcmp(header, "SQLite format 3", 16) == 0;
}

LaidOut lookAt(const QByteArray& path)
{
    LaidOut laid;
    struct stat st { };
    if (::stat((path + "-wal").constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        laid.log = true;
    if (::stat(path.constData(), &st) != 0)
        return laid;
    // A folder or a device is SQLite's to refuse.
    if (!S_ISREG(st.st_mode)) {
        laid.main = LaidOut::Main::store;
        return laid;
    }
    if (st.st_size == 0)
        laid.main = LaidOut::Main::empty;
    else if (laid.log && !startsLikeAStore(path))
        laid.main = LaidOut::Main::foreign;
    else
        laid.main = LaidOut::Main::store;
    return laid;
}

// Why SQLite must not open what lies there; none when it may. SQLite deletes
// the log of an empty file when it opens it, and an empty file with no log
// is a store that lost everything, never one to start afresh in silently.
std::optional<QString> notToBeOpened(const LaidOut& laid)
{
    switch (laid.main) {
    case LaidOut::Main::empty:
        return laid.log ? QStringLiteral("its data file is empty and its log lies beside it")
                        : QStringLiteral("its data file is empty");
    case LaidOut::Main::foreign:
        return QStringLiteral("its data file is not a Quorlane store and its log lies beside it");
    case LaidOut::Main::absent:
        if (laid.log)
            return QStringLiteral("its data file is missing and its log lies beside it");
        return std::nullopt;
    case LaidOut::Main::store:
        return std::nullopt;
    }
    return std::nullopt;
}

// Moves a file to a name nothing has yet; false (errno set) when it cannot.
bool moveWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a second name, then the old one goes.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

} // namespace

StoreOpening StoreOpening::prepare(const QString& path, double now)
{
    StoreOpening opening;
    const QByteArray native = QFile::encodeName(path);
    const LaidOut laid = lookAt(native);
    if (laid.main == LaidOut::Main::empty && !laid.log) {
        // Nothing in it to keep; the fresh store takes its place.
        ::unlink(native.constData());
        opening.found = Found::empty;
        opening.reason = QStringLiteral("its data file was empty");
        return opening;
    }
    if (!notToBeOpened(laid))
        return opening;
    switch (laid.main) {
    case LaidOut::Main::empty:
        opening.reason = QStringLiteral("its data file was empty while its log lay beside it");
        break;
    case LaidOut::Main::foreign:
        opening.reason = QStringLiteral("its data file was not a Quorlane store while its log lay beside it");
        break;
    default:
        opening.reason = QStringLiteral("its data file was missing while its log lay beside it");
        break;
    }

    const QFileInfo info(path);
    const QString stamp = QDateTime::fromSecsSinceEpoch(qint64(now)).toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QString stem = info.completeBaseName() + QStringLiteral("-set-aside-") + stamp;
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // The log goes under a name of its own: beside a data file of the same
    // name (as "-wal") the first program to open that file would take the
    // log for its own, and drop it when the file is empty.
    const QString logSuffix = QStringLiteral(".wal");
    const QStringList names { suffix, suffix + QStringLiteral("-wal"), suffix + QStringLiteral("-shm"), logSuffix };
    // The first name whose set is free: an earlier set is never replaced.
    QString kept;
    for (int n = 1; kept.isEmpty(); ++n) {
        const QString candidate
            = info.dir().filePath(stem + (n > 1 ? QLatin1Char('-') + QString::number(n) : QString()));
        if (std::none_of(names.cbegin(), names.cend(), [&](const QString& name) {
                return QFileInfo::exists(candidate + name) || QFileInfo(candidate + name).isSymLink();
            }))
            kept = candidate;
    }
    const auto setAside = [&](const QByteArray& from, const QString& to) {
        if (moveWithoutReplacing(from, QFile::encodeName(to))) {
            ::chmod(QFile::encodeName(to).constData(), 0600);
            opening.keptAs.append(QFileInfo(to).fileName());
            return true;
        }
        opening.found = Found::setAsideFailed;
        opening.reason = QStringLiteral("its data file could not be set aside (")
            + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')');
        return false;
    };
    // The data file first when it holds anything (someone's file in the
    // store's place, say); then the log, whose shared-memory index is only
    // ever made from the log again. Should a move fail half way, what is
    // left is set aside by the next start as well: a data file that is
    // empty or not a store is never opened with a log it does not own.
    struct stat st { };
    if (::lstat(native.constData(), &st) == 0) {
        if (st.st_size > 0 || !S_ISREG(st.st_mode)) {
            if (!setAside(native, kept + suffix))
                return opening;
        } else {
            ::unlink(native.constData());
        }
    }
    const QString keptLog = kept + logSuffix;
    if (!setAside(native + "-wal", keptLog))
        return opening;
    ::unlink((native + "-shm").constData());
    opening.found = Found::setAside;
    // What the log holds comes back into the fresh store when it can.
    if (const std::optional<Recovered> back = recoverFromLog(keptLog, path)) {
        opening.recoveredSessions = back->sessions;
        opening.recoveredSeconds = back->seconds;
    }
    return opening;
}

std::optional<StoreOpening::Recovered> StoreOpening::recoverFromLog(const QString& log, const QString& into)
{
    QFile wal(log);
    if (!wal.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = wal.read(32);
    wal.close();
    if (header.size() < 32)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(header.constData());
    const quint32 magic = bigEndian32(bytes);
    const quint32 pageSize = bigEndian32(bytes + 8);
    if ((magic != 0x377f0682 && magic != 0x377f0683) || pageSize < 512 || pageSize > 65536
        || (pageSize & (pageSize - 1)) != 0)
        return std::nullopt;
    // A private copy: the log as it was kept is never read in place.
    QTemporaryDir copy(QFileInfo(into).dir().filePath(QStringLiteral(".recovering-XXXXXX")));
    if (!copy.isValid())
        return std::nullopt;
    const QString data = copy.filePath(QStringLiteral("store.sqlite"));
    if (!QFile::copy(log, data + QStringLiteral("-wal")))
        return std::nullopt;
    {
        // One page of zeros: SQLite opens the log of a file that is not
        // empty, and reads every page the log holds from there.
        QFile file(data);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(pageSize))
            return std::nullopt;
    }
    sqlite3* db = nullptr;
    const auto done = [&db] { sqlite3_close_v2(db); };
    if (sqlite3_open_v2(QFile::encodeName(data).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        done();
        return std::nullopt;
    }
    const auto one = [&db](const char* sql, auto read) {
        sqlite3_stmt* st = nullptr;
        const bool row = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
        if (row)
            read(st);
        sqlite3_finalize(st);
        return row;
    };
    bool whole = false;
    one("PRAGMA integrity_check", [&](sqlite3_stmt* st) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        whole = text && std::strcmp(text, "ok") == 0;
    });
    Recovered back;
    if (!whole
        || !one("SELECT COUNT(*), TOTAL(MAX(end - start, 0)) FROM session",
            [&](sqlite3_stmt* st) {
                back.sessions = sqlite3_column_int64(st, 0);
                back.seconds = sqlite3_column_double(st, 1);
            })
        || back.sessions == 0) {
        done();
        return std::nullopt;
    }
    // The fresh store is the copy, written whole and private.
    const QByteArray target = QFile::encodeName(into);
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        done();
        return std::nullopt;
    }
    ::close(fd);
    sqlite3_stmt* vacuum = nullptr;
    bool written = sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &vacuum, nullptr) == SQLITE_OK
        && sqlite3_bind_text(vacuum, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT) == SQLITE_OK
        && sqlite3_step(vacuum) == SQLITE_DONE;
    sqlite3_finalize(vacuum);
    done();
    if (!written) {
        ::unlink(target.constData());
        return std::nullopt;
    }
    return back;
}

// The names of the stored format keep the words they were given, although
// the app runs on Linux: columns and their values (bundle_id, device 'mac'),
// settings keys, the JSON fields of card summaries and of the AI cache, and
// the reverse-DNS identifiers that applications are recorded under and that
// key the built-in category table (Linux terminals as com.apple.Terminal).
// They name the format, not the platform; renaming them would only break
// what has been stored.
// Inside a trigger, last_insert_rowid() is the change row just added.
#define QL_TRIM_CHANGES "DELETE FROM session_change WHERE seq <= last_insert_rowid() - 4096;"
// The triggers that log every change of the session table, whoever writes
// it. The start of each changed row goes in (the earlier one when a start
// moved). INSERT OR REPLACE (and the shell's .import with it) deletes the
// row it replaces without firing the delete trigger unless the writer turned
// recursive triggers on, so the replaced row's start is logged before the
// insert.
#define QL_CHANGE_TRIGGERS                                                                                             \
    "CREATE TRIGGER IF NOT EXISTS session_inserted AFTER INSERT ON session BEGIN "                                     \
    "INSERT INTO session_change (start) VALUES (NEW.start); " QL_TRIM_CHANGES " END;"                                  \
    "CREATE TRIGGER IF NOT EXISTS session_updated AFTER UPDATE ON session BEGIN "                                      \
    "INSERT INTO session_change (start) VALUES (MIN(OLD.start, NEW.start)); " QL_TRIM_CHANGES " END;"                  \
    "CREATE TRIGGER IF NOT EXISTS session_deleted AFTER DELETE ON session BEGIN "                                      \
    "INSERT INTO session_change (start) VALUES (OLD.start); " QL_TRIM_CHANGES " END;"                                  \
    "CREATE TRIGGER IF NOT EXISTS session_replaced BEFORE INSERT ON session "                                          \
    "WHEN EXISTS (SELECT 1 FROM session WHERE id = NEW.id) BEGIN "                                                     \
    "INSERT INTO session_change (start) SELECT start FROM session WHERE id = NEW.id; " QL_TRIM_CHANGES " END;"

const char* const Database::schemaScript
    = "CREATE TABLE IF NOT EXISTS session ("
      "id INTEGER PRIMARY KEY, "
      "bundle_id TEXT NOT NULL, "
      "domain TEXT, "
      "start REAL NOT NULL, "
      "end REAL NOT NULL, "
      "source TEXT NOT NULL DEFAULT 'live', "
      "device TEXT NOT NULL DEFAULT 'mac');"
      "CREATE INDEX IF NOT EXISTS session_start ON session(start);"
      // Serves MAX(end - start) for the lower bound of the windowed reads.
      "CREATE INDEX IF NOT EXISTS session_length ON session(end - start);"
      "CREATE TABLE IF NOT EXISTS item ("
      "key TEXT PRIMARY KEY, "
      "name TEXT, "
      "category TEXT, "
      "hidden INTEGER NOT NULL DEFAULT 0);"
      "CREATE TABLE IF NOT EXISTS card ("
      "day TEXT PRIMARY KEY, "
      "number INTEGER NOT NULL, "
      "printed_at REAL, "
      "summary TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS budget (target TEXT PRIMARY KEY, minutes INTEGER NOT NULL);"
      // Every refresh asks for the next card's number and for how many rows
      // were imported: without these each of them reads the whole table,
      // a card's summary a day and every session of the years recorded.
      "CREATE INDEX IF NOT EXISTS card_number ON card(number);"
      "CREATE INDEX IF NOT EXISTS session_imported ON session(source) WHERE source = 'screentime';"
      // The hosts, so the set of keys recorded as websites is read without
      // walking the sessions (Database::websiteKeys). Made once in a store
      // of an earlier version, from what it holds.
      "CREATE INDEX IF NOT EXISTS session_domain ON session(domain) WHERE domain IS NOT NULL;"
      // The start of each changed session row (the earlier one when a start
      // moved), so a reader that keeps figures of a long period can tell how
      // far back a change reaches, whoever wrote it. Only the latest changes
      // are kept, numbered without gaps, so a reader whose mark fell out of
      // the log sees the gap. The newest row is never trimmed, so numbers
      // only grow.
      "CREATE TABLE IF NOT EXISTS session_change (seq INTEGER PRIMARY KEY, start REAL NOT NULL);" QL_CHANGE_TRIGGERS
      // The schema's version when the log was last found whole (the
      // triggers in place): see keepChangeLogWhole.
      "CREATE TABLE IF NOT EXISTS session_change_schema (id INTEGER PRIMARY KEY CHECK (id = 1), "
      "schema_version INTEGER NOT NULL);"
      // Files of time held at a quit that were written in, by the identity
      // each file carries: one found again is only removed.
      "CREATE TABLE IF NOT EXISTS held_journal (id TEXT PRIMARY KEY, written_at REAL NOT NULL);"
      // Per-day totals of finished logical days (DayTotals): per day and item
      // key the seconds clipped to the day, the rows that overlap it and how
      // many of those began before it (so a run of days counts a row once).
      // day_span lists the kept days, also those without a row; day_mark
      // holds the change-log mark they stand for and the day-end hour and
      // time zone they were made for.
      "CREATE TABLE IF NOT EXISTS day_total ("
      "day_start REAL NOT NULL, "
      "key TEXT NOT NULL, "
      "seconds REAL NOT NULL, "
      "rows INTEGER NOT NULL, "
      "carried INTEGER NOT NULL, "
      "PRIMARY KEY (day_start, key)) WITHOUT ROWID;"
      "CREATE TABLE IF NOT EXISTS day_span (day_start REAL PRIMARY KEY, day_end REAL NOT NULL) WITHOUT ROWID;"
      "CREATE TABLE IF NOT EXISTS day_mark ("
      "id INTEGER PRIMARY KEY CHECK (id = 1), "
      "change_mark INTEGER NOT NULL, "
      "day_ends_at INTEGER NOT NULL, "
      "time_zone TEXT NOT NULL);"
      // Beside each kept day's totals, the sessions that start in it, in one
      // value (DaySessions), for reads that need the sessions themselves.
      // They go with the day's span row whoever drops it, so a program that
      // keeps only the totals never leaves a day's old sessions behind.
      // A table with row ids: a key found through its own small index,
      // never by comparing keys stored beside values that spill over many
      // pages, which SQLite would read whole for each comparison.
      "CREATE TABLE IF NOT EXISTS day_sessions (day_start REAL PRIMARY KEY, sessions BLOB NOT NULL);"
      "CREATE TRIGGER IF NOT EXISTS day_span_dropped AFTER DELETE ON day_span BEGIN "
      "DELETE FROM day_sessions WHERE day_start = OLD.day_start; END;"
      // Each kept day's prints (KeptDayCheck): of the session rows that
      // start in it, and of its own rows. What the change log never hears
      // of (a write with the triggers off, a row a REPLACE deleted, a hand
      // edit of the kept tables) shows as a day whose print differs.
      "CREATE TABLE IF NOT EXISTS day_check (day_start REAL PRIMARY KEY, sessions INTEGER NOT NULL, "
      "kept INTEGER NOT NULL) WITHOUT ROWID;";

const char* const Database::changeLogTriggers = QL_CHANGE_TRIGGERS;

#undef QL_CHANGE_TRIGGERS
#undef QL_TRIM_CHANGES

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        if (stmt_)
            sqlite3_finalize(stmt_);
        stmt_ = other.stmt_;
        owner_ = other.owner_;
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
}

int Statement::step()
{
    if (!stmt_)
        return SQLITE_MISUSE;
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && owner_)
        owner_->noteFailure();
    return rc;
}

bool Statement::next()
{
    return step() == SQLITE_ROW;
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

long long Statement::integer(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

QString Statement::text(int column) const
{
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!chars)
        return {};
    return QString::fromUtf8(chars, sqlite3_column_bytes(stmt_, column));
}

QByteArray Statement::utf8(int column) const
{
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!chars)
        return {};
    return QByteArray(chars, sqlite3_column_bytes(stmt_, column));
}

std::optional<QString> Statement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

std::optional<double> Statement::optionalReal(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return real(column);
}

std::optional<double> Statement::finiteReal(int column) const
{
    const int type = sqlite3_column_type(stmt_, column);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return std::nullopt;
    const double value = real(column);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

QString Database::folder()
{
    return dataFolder();
}

QString Database::path()
{
    return folder() + QStringLiteral("/quorlane.sqlite");
}

Database::Database(const QString& path, int busyTimeoutMs)
    : Database(path, busyTimeoutMs, Missing::create)
{
}

Database::Database(const QString& path, int busyTimeoutMs, Missing missing)
{
    nativePath_ = QFile::encodeName(path);
    busyTimeoutMs_ = busyTimeoutMs;
    open(path, missing);
}

void Database::open(const QString& path, Missing missing)
{
    const QByteArray& native = nativePath_;
    if (!native.isEmpty()) {
        const LaidOut laid = lookAt(native);
        if (missing == Missing::readNothing && laid.main == LaidOut::Main::absent && !laid.log) {
            // Nothing recorded yet: an empty store of its own, so every
            // read answers as an empty record would, and no file is made.
            waitingForStore_ = true;
            sqlite3_open(":memory:", &db_);
            sqlite3_busy_handler(db_, &Database::onBusy, this);
            sqlite3_exec(db_, schemaScript, nullptr, nullptr, nullptr);
            return;
        }
        unusable_ = notToBeOpened(laid);
        if (unusable_) {
            // A connection of its own that holds nothing, so every part of
            // the class has one to ask; the file itself is never opened.
            sqlite3_open(":memory:", &db_);
            failure_ = unusable_;
            lastFailure_ = *unusable_;
            return;
        }
    }
    // Create a new file private to the user before SQLite opens it; SQLite
    // gives its -wal and -shm companions the same mode.
    if (!native.isEmpty() && missing == Missing::create) {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    const int flags = SQLITE_OPEN_READWRITE | (missing == Missing::create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(native.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QByteArray message = "Cannot open database at " + path.toUtf8();
        std::fprintf(stderr, "%s\n", message.constData());
        std::fflush(stderr);
        std::exit(EXIT_FAILURE);
    }
    sqlite3_busy_handler(db_, &Database::onBusy, this);
    KeptDayCheck::addFunctions(db_);
    watchCommits();
    // Switching the journal and creating tables are writes: a file that
    // cannot even be read is someone's data or a damaged record, and stays
    // untouched.
    if (checkReadable())
        return;
    struct stat st { };
    std::optional<std::pair<quint64, quint64>> identity;
    if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode))
        identity = std::make_pair(quint64(st.st_dev), quint64(st.st_ino));
    // A store damaged in place (cut short, overwritten) is found before
    // anything writes: the opening's own writes would land in its log, and
    // reads would take whatever that log holds (another store's pages, say)
    // for the store. It is read no further, and its file and log stay as
    // they are for the user. A new, empty file is no damage.
    if (identity && st.st_size > 0) {
        identity_ = identity;
        shortAtFirstLook_ = shortButWhole(db_);
        const std::optional<QString> problem = fileProblem();
        identity_.reset();
        if (problem && keepsLog_) {
            sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_close_v2(db_);
            sqlite3_open(":memory:", &db_);
            identity_ = identity;
            unusable_ = problem;
            failure_ = problem;
            lastFailure_ = *problem;
            return;
        }
    }
    if (exec("PRAGMA journal_mode = WAL") != SQLITE_OK || exec(schemaScript) != SQLITE_OK) {
        noteFailure();
        notMade_ = lastFailure_;
        return;
    }
    // From here on the file is known to be this store; whatever later takes
    // its place is not written to.
    identity_ = identity;
    // A process that died in the middle of a checkpoint's work can leave the
    // file shorter than its header, the rest in the log: the store is whole,
    // and the log is folded in at once rather than at the next checkpoint.
    if (!shortAtFirstLook_ && identity_)
        shortAtFirstLook_ = shortButWhole(db_);
    if (shortAtFirstLook_ && missing == Missing::create) {
        writeDiagnosticLine("Quorlane's data file holds fewer pages than it counts and its log holds the rest: the "
                            "log is folded in");
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    // Only the app that records seals the log: another reader would only
    // race it. A store that refuses the write now is sealed later by the
    // kept days' upkeep.
    if (missing == Missing::create)
        keepChangeLogWhole();
    forgetFailure();
}

bool Database::reopenIfRecorded()
{
    if ((!waitingForStore_ && !unusable_) || nativePath_.isEmpty())
        return false;
    const LaidOut laid = lookAt(nativePath_);
    // Still nothing there, or a file the app has yet to make a store of (or
    // to set aside): the connection reads what it read.
    if ((laid.main == LaidOut::Main::absent && !laid.log) || notToBeOpened(laid))
        return false;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    waitingForStore_ = false;
    unusable_.reset();
    notMade_.reset();
    shortAtFirstLook_.reset();
    identity_.reset();
    keepsLog_ = false;
    failure_.reset();
    lastFailure_.clear();
    busy_ = false;
    open(QFile::decodeName(nativePath_), Missing::readNothing);
    return true;
}

std::unique_ptr<Database> Database::openSecond(const Database& first, QString* error)
{
    const auto fail = [error](const QString& why) -> std::unique_ptr<Database> {
        if (error)
            *error = why;
        return nullptr;
    };
    if (!first.identity_)
        return fail(QStringLiteral("the store is not open"));
    if (first.unusable_)
        return fail(*first.unusable_);
    // Looked at before SQLite opens anything: a log beside a file that took
    // the store's place must not be read into it.
    if (const std::optional<FileTrouble> trouble
        = inspectStoreFile(first.nativePath_, *first.identity_, nullptr, nullptr, std::nullopt))
        return fail(trouble->reason);
    std::unique_ptr<Database> second(new Database());
    second->nativePath_ = first.nativePath_;
    second->identity_ = first.identity_;
    second->shortAtFirstLook_ = first.shortAtFirstLook_;
    // Never SQLITE_OPEN_CREATE: a store that went away since the first
    // opening is not made anew here.
    const int rc = sqlite3_open_v2(second->nativePath_.constData(), &second->db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        return fail(
            second->db_ ? QString::fromUtf8(sqlite3_errmsg(second->db_)) : QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_busy_handler(second->db_, &Database::onBusy, second.get());
    KeptDayCheck::addFunctions(second->db_);
    second->watchCommits();
    if (const std::optional<QString> unreadable = second->checkReadable())
        return fail(*unreadable);
    // The very file the first connection has: what stands at the path now
    // (and, read through SQLite, what this connection opened). The first
    // connection says what became of it; this one only declines.
    const OpenFiles files = openFiles(second->db_);
    if (const std::optional<FileTrouble> trouble
        = inspectStoreFile(second->nativePath_, *second->identity_, files.store, files.log, second->shortAtFirstLook_))
        return fail(trouble->reason);
    // This connection writes only what can be made again from the sessions
    // (the kept days): a power cut may take its last commits, never the
    // file's consistency, and its commits wait on no disk flush while they
    // hold the lock.
    sqlite3_exec(second->db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    return second;
}

void Database::watchCommits()
{
    sqlite3_wal_hook(db_, &Database::onCommitted, this);
}

int Database::onCommitted(void* self, sqlite3* db, const char* name, int pages)
{
    auto* connection = static_cast<Database*>(self);
    connection->committedAt_ = std::chrono::steady_clock::now();
    connection->logPages_ = pages;
    // The write lock is released here: a connection that waits for it from
    // now on waits for whoever takes it next, not for our bookkeeping, also
    // while the copy below runs.
    if (std::exchange(connection->inBookkeeping_, false))
        --bookkeepingWrites;
    if (pages >= checkpointPages && connection->checkpointsAfterCommit_)
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

void Database::checkpoint()
{
    if (unusable_ || !identity_)
        return;
    // Never into a file that was damaged or took the store's place: what
    // the log holds of the store stays there for the user.
    const OpenFiles files = openFiles(db_);
    if (inspectStoreFile(nativePath_, *identity_, files.store, files.log, shortAtFirstLook_))
        return;
    int log = 0;
    int copied = 0;
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied) == SQLITE_OK)
        logPages_ = log;
}

bool Database::bookkeepingWaitedFor() const
{
    return inBookkeeping_ && bookkeepingWaits.load() != waitsAtBookkeeping_;
}

int Database::onBusy(void* self, int count)
{
    auto* db = static_cast<Database*>(self);
    if (count == 0) {
        db->waitedForOthersMs_ = 0;
        db->waitedMs_ = 0;
        db->othersWaits_ = 0;
    }
    // A wait for a lock is no statement SQLite can stop: this one can.
    if (db->interrupting_.load())
        return 0;
    // The app's own bookkeeping lets go at its next statement once it sees
    // someone wait: wait for it whatever the timeout, a second at most.
    if (bookkeepingWrites.load() > 0 && db->waitedMs_ < ownBookkeepingWaitMs) {
        ++bookkeepingWaits;
        db->waitedMs_ += sqlite3_sleep(1);
        return 1;
    }
    // Otherwise as SQLite's own timeout does: short sleeps first, then
    // longer ones, until the timeout is spent. Counted from this
    // connection's first wait for another program, not from its first wait
    // for anyone: after some waits for our own bookkeeping, SQLite's count
    // would begin at the long sleeps and try the lock only once or twice in
    // a short timeout.
    static constexpr int delays[] = { 1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100 };
    const int remaining = db->busyTimeoutMs_ - db->waitedForOthersMs_;
    if (remaining <= 0)
        return 0;
    const int step
        = std::min(delays[std::min<std::size_t>(std::size_t(db->othersWaits_++), std::size(delays) - 1)], remaining);
    sqlite3_sleep(step);
    db->waitedForOthersMs_ += step;
    db->waitedMs_ += step;
    return 1;
}

std::optional<QString> Database::fileProblem() const
{
    if (!identity_)
        return std::nullopt;
    // Found damaged as it was opened: it stays so for this connection.
    if (unusable_)
        return unusable_;
    const OpenFiles files = openFiles(db_);
    const std::optional<FileTrouble> trouble
        = inspectStoreFile(nativePath_, *identity_, files.store, files.log, shortAtFirstLook_);
    if (trouble.has_value() != fileLost_) {
        fileLost_ = trouble.has_value();
        writeDiagnosticLine(fileLost_ ? "Quorlane stops writing: " + trouble->reason.toUtf8()
                                      : QByteArray("Quorlane's data file is in place again"));
        // A store moved elsewhere is whole only with its log, which stays at
        // the old path (SQLite does not copy it in when it closes a file that
        // was renamed, and a new store there would take it as its own): it
        // is copied into the store, wherever that is now, and emptied.
        if (fileLost_ && !trouble->damaged)
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    // Closing the last connection copies the log into the file it opened:
    // right for a store moved elsewhere (the log then goes, as always), never
    // for one damaged in place, whose log stays beside it for the user.
    const bool keepLog = trouble && trouble->damaged;
    if (keepLog != keepsLog_) {
        keepsLog_ = keepLog;
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, keepLog ? 1 : 0, nullptr);
    }
    return trouble ? std::optional<QString>(trouble->reason) : std::nullopt;
}

void Database::setBusyTimeout(int ms)
{
    busyTimeoutMs_ = ms;
}

bool Database::beginBookkeeping()
{
    if (exec("BEGIN IMMEDIATE") != SQLITE_OK) {
        rollbackTransaction();
        return false;
    }
    // Marked once the lock is ours: a wait for another program's lock is
    // never mistaken for a wait for our own.
    inBookkeeping_ = true;
    waitsAtBookkeeping_ = bookkeepingWaits.load();
    ++bookkeepingWrites;
    bookkeepingBegan_ = std::chrono::steady_clock::now();
    return true;
}

bool Database::commitBookkeeping()
{
    committedAt_.reset();
    const bool committed = exec("COMMIT") == SQLITE_OK;
    lastBookkeepingHold_ = std::chrono::duration_cast<std::chrono::microseconds>(
        committedAt_.value_or(std::chrono::steady_clock::now()) - bookkeepingBegan_);
    if (!committed)
        rollbackTransaction();
    if (std::exchange(inBookkeeping_, false))
        --bookkeepingWrites;
    return committed;
}

void Database::rollbackBookkeeping()
{
    rollbackTransaction();
    if (std::exchange(inBookkeeping_, false))
        --bookkeepingWrites;
}

void Database::interrupt() const
{
    interrupting_ = true;
    sqlite3_interrupt(db_);
}

bool Database::refuseWrite() const
{
    if (writesHeld_) {
        lastFailure_ = *writesHeld_;
        if (!failure_)
            failure_ = lastFailure_;
        return true;
    }
    // A store another program holds was found locked: a write waited once;
    // every later one fails at once until the owner tries again.
    if (busy_) {
        lastFailure_ = QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY));
        if (!failure_)
            failure_ = lastFailure_;
        return true;
    }
    const std::optional<QString> problem = fileProblem();
    if (!problem)
        return false;
    lastFailure_ = *problem;
    if (!failure_)
        failure_ = *problem;
    return true;
}

Database::~Database()
{
    if (inBookkeeping_)
        --bookkeepingWrites;
    // close_v2 waits for any statement still alive instead of failing.
    sqlite3_close_v2(db_);
}

void Database::noteFailure() const
{
    QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    const int extended = sqlite3_extended_errcode(db_);
    // SQLite's "disk I/O error" names no cause; the system's error does.
    if (const int system = sqlite3_system_errno(db_); (extended & 0xff) == SQLITE_IOERR && system != 0)
        message += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(system)) + QLatin1Char(')');
    // A table missing because the opening could not make it: the cause is
    // what stopped the opening, not the table.
    if (notMade_ && (extended & 0xff) == SQLITE_ERROR)
        message = *notMade_;
    // A full disk (or a file at its size limit) is the one failure a user
    // can mend, so it is said plainly.
    lastFailure_ = (extended & 0xff) == SQLITE_FULL ? QStringLiteral("the disk is full") : message;
    // Only a lock another program holds: a stale snapshot of this
    // connection's own (SQLITE_BUSY_SNAPSHOT) clears with the next statement.
    if (extended == SQLITE_BUSY && busyTimeoutMs_ < defaultBusyTimeoutMs)
        busy_ = true;
    // The first failure is the cause; later ones mostly follow from it.
    if (!failure_)
        failure_ = message;
}

std::optional<QString> Database::checkReadable() const
{
    forgetFailure();
    prepare("SELECT COUNT(*) FROM sqlite_master").step();
    return failure_;
}

Statement Database::prepare(const QByteArray& sql, const SqlParams& params) const
{
    return prepare(sql.constData(), params);
}

Statement Database::prepare(const char* sql, const SqlParams& params) const
{
    if (unusable_) {
        lastFailure_ = *unusable_;
        if (!failure_)
            failure_ = unusable_;
        return Statement();
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        noteFailure();
        // A statement stopped on purpose (the worker held for an erase) is
        // no fault of the statement's.
        if (sqlite3_errcode(db_) != SQLITE_INTERRUPT)
            writeDiagnosticLine(QByteArray("SQL error: ") + sqlite3_errmsg(db_) + ' ' + sql);
        if (stmt)
            sqlite3_finalize(stmt);
        return Statement();
    }
    if (!sqlite3_stmt_readonly(stmt) && refuseWrite()) {
        sqlite3_finalize(stmt);
        return Statement();
    }
    int index = 1;
    for (const SqlValue& value : params) {
        switch (value.kind()) {
        case SqlValue::Kind::Integer:
        case SqlValue::Kind::Boolean:
            sqlite3_bind_int64(stmt, index, value.integer());
            break;
        case SqlValue::Kind::Double:
            sqlite3_bind_double(stmt, index, value.real());
            break;
        case SqlValue::Kind::Text:
            sqlite3_bind_text(
                stmt, index, value.text().constData(), static_cast<int>(value.text().size()), SQLITE_TRANSIENT);
            break;
        case SqlValue::Kind::Null:
            sqlite3_bind_null(stmt, index);
            break;
        }
        ++index;
    }
    return Statement(stmt, this);
}

int Database::exec(const char* sql) const
{
    // Scripts are the transactions and the importer's delete: writes.
    if (unusable_) {
        lastFailure_ = *unusable_;
        if (!failure_)
            failure_ = unusable_;
        return SQLITE_CANTOPEN;
    }
    if (refuseWrite())
        return SQLITE_CANTOPEN;
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}
