#include "core/aiusage/FileFingerprint.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace AIUsageReader {

namespace {

    constexpr uint64_t prime1 = 0x9e3779b185ebca87;
    constexpr uint64_t prime2 = 0xc2b2ae3d27d4eb4f;
    constexpr uint64_t prime3 = 0x165667b19e3779f9;
    constexpr uint64_t prime4 = 0x85ebca77c2b2ae63;
    constexpr uint64_t prime5 = 0x27d4eb2f165667c5;

    uint64_t rotl(uint64_t x, int r)
    {
        return (x << r) | (x >> (64 - r));
    }

    uint64_t load64(const char* p)
    {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        // In the machine's byte order: a cache taken to a machine of the other
        // order only has its files read whole once.
        return v;
    }

    uint64_t round(uint64_t lane, uint64_t word)
    {
        return rotl(lane + word * prime2, 31) * prime1;
    }

} // namespace

void StreamHash::block(const char* data)
{
    for (int i = 0; i < 4; ++i)
        lanes_[i] = round(lanes_[i], load64(data + 8 * i));
}

void StreamHash::add(const char* data, size_t size)
{
    length_ += int64_t(size);
    if (pendingBytes_ > 0) {
        const size_t take = std::min(size, sizeof pending_ - pendingBytes_);
        std::memcpy(pending_ + pendingBytes_, data, take);
        pendingBytes_ += take;
        data += take;
        size -= take;
        if (pendingBytes_ < sizeof pending_)
            return;
        block(pending_);
        pendingBytes_ = 0;
    }
    for (; size >= sizeof pending_; data += sizeof pending_, size -= sizeof pending_)
        block(data);
    std::memcpy(pending_, data, size);
    pendingBytes_ = size;
}

uint64_t StreamHash::value() const
{
    uint64_t h = rotl(lanes_[0], 1) + rotl(lanes_[1], 7) + rotl(lanes_[2], 12) + rotl(lanes_[3], 18);
    for (const uint64_t lane : lanes_)
        h = (h ^ round(0, lane)) * prime1 + prime4;
    h += uint64_t(length_);
    size_t i = 0;
    for (; i + 8 <= pendingBytes_; i += 8)
        h = rotl(h ^ round(0, load64(pending_ + i)), 27) * prime1 + prime4;
    for (; i < pendingBytes_; ++i)
        h = rotl(h ^ (uint64_t(static_cast<unsigned char>(pending_[i])) * prime5), 11) * prime1;
    h ^= h >> 33;
    h *= prime2;
    h ^= h >> 29;
    h *= prime3;
    h ^= h >> 32;
    return h;
}

bool hashFileStart(int fd, int64_t length, StreamHash& hash)
{
    std::vector<char> chunk(size_t(1) << 18);
    int64_t done = 0;
    while (done < length) {
        const size_t wanted = size_t(std::min<int64_t>(int64_t(chunk.size()), length - done));
        const ssize_t got = ::pread(fd, chunk.data(), wanted, off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        hash.add(chunk.data(), size_t(got));
        done += got;
    }
    return true;
}

} // namespace AIUsageReader
