#pragma once

#include <cstddef>
#include <cstdint>

// What a read carried on from an offset checks first: that the file is still
// the one read before and still holds, before the offset, the bytes read then.
// A tool that rewrites its history in place, or a file put in another's
// place, would otherwise keep the figures of bytes that are no longer there.
namespace AIUsageReader {

struct FileFingerprint {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t hash = 0; // StreamHash of the bytes from the start up to the offset read to
    friend bool operator==(const FileFingerprint&, const FileFingerprint&) = default;
};

// A 64-bit hash of a byte stream fed in pieces: the same bytes give the same
// value however they are cut. Four lanes of eight bytes each, so it keeps up
// with reading a file from the page cache.
class StreamHash {
public:
    void add(const char* data, size_t size);
    uint64_t value() const;
    int64_t length() const { return length_; }

private:
    void block(const char* data);

    uint64_t lanes_[4] = { 0x60ea27eeadc0b5d6, 0xc2b2ae3d27d4eb4f, 0x0000000000000000, 0x61c8864e7a143579 };
    char pending_[32] = {};
    size_t pendingBytes_ = 0;
    int64_t length_ = 0;
};

// Feeds `hash` the open file's first `length` bytes; false when fewer could be
// read (the file was cut short meanwhile).
bool hashFileStart(int fd, int64_t length, StreamHash& hash);

} // namespace AIUsageReader
