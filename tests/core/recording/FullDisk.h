#pragma once

// While installed, every SQLite file opened goes through a thin layer over
// the system's own file access that can fail each write with SQLITE_FULL,
// as a disk with no space left does, or with an input/output error, as a
// file system that takes no part of SQLite's writes does; reads go on.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Writes fail while full; space returns with false.
    void setFull(bool full);
    bool full() const;
    // Writes fail with SQLITE_IOERR_WRITE and the system's EIO while true.
    void setBroken(bool broken);
};
