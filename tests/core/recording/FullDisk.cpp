#include "FullDisk.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

std::atomic<bool> diskFull { false };
std::atomic<bool> diskBroken { false };
// The error of the last write refused as broken, for SQLite to ask.
thread_local int lastError = 0;
sqlite3_vfs* systemVfs = nullptr;
sqlite3_vfs fullDiskVfs;

// Our file: the system's file object follows it in the same allocation.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f)->real;
}

int xClose(sqlite3_file* f)
{
    return real(f)->pMethods->xClose(real(f));
}
int xRead(sqlite3_file* f, void* out, int n, sqlite3_int64 at)
{
    return real(f)->pMethods->xRead(real(f), out, n, at);
}
int xWrite(sqlite3_file* f, const void* in, int n, sqlite3_int64 at)
{
    if (diskFull)
        return SQLITE_FULL;
    if (diskBroken) {
        lastError = EIO;
        return SQLITE_IOERR_WRITE;
    }
    return real(f)->pMethods->xWrite(real(f), in, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}
int xUnlock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out)
{
    return real(f)->pMethods->xFetch(real(f), at, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p)
{
    return real(f)->pMethods->xUnfetch(real(f), at, p);
}

const sqlite3_io_methods fileMethods
    = { 3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
          xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch };

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = systemVfs->xOpen(systemVfs, name, file->real, flags, outFlags);
    // A file the system could not open has no methods and is not closed.
    file->base.pMethods = file->real->pMethods ? &fileMethods : nullptr;
    return rc;
}

int xGetLastError(sqlite3_vfs*, int n, char* text)
{
    if (lastError != 0)
        return std::exchange(lastError, 0);
    return systemVfs->xGetLastError(systemVfs, n, text);
}

} // namespace

FullDisk::FullDisk()
{
    systemVfs = sqlite3_vfs_find(nullptr);
    fullDiskVfs = *systemVfs;
    fullDiskVfs.zName = "quorlane-full-disk";
    fullDiskVfs.szOsFile = static_cast<int>(sizeof(File)) + systemVfs->szOsFile;
    fullDiskVfs.xOpen = xOpen;
    fullDiskVfs.xGetLastError = xGetLastError;
    fullDiskVfs.pNext = nullptr;
    diskFull = false;
    diskBroken = false;
    sqlite3_vfs_register(&fullDiskVfs, 1);
}

FullDisk::~FullDisk()
{
    sqlite3_vfs_unregister(&fullDiskVfs);
    sqlite3_vfs_register(systemVfs, 1);
    diskFull = false;
    diskBroken = false;
}

void FullDisk::setFull(bool full)
{
    diskFull = full;
}

bool FullDisk::full() const
{
    return diskFull;
}

void FullDisk::setBroken(bool broken)
{
    diskBroken = broken;
}
