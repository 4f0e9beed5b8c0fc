#include "core/aiusage/DedupKeys.h"

#include <algorithm>
#include <bit>

namespace AIUsageReader {

uint64_t dedupKey(std::string_view text)
{
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

void appendDedupKeyText(std::string& out, uint64_t key)
{
    static const char hex[] = "0123456789abcdef";
    char digits[16];
    int n = 0;
    do {
        digits[n++] = hex[key & 15];
        key >>= 4;
    } while (key != 0);
    while (n > 0)
        out.push_back(digits[--n]);
}

std::string dedupKeyText(uint64_t key)
{
    std::string text;
    appendDedupKeyText(text, key);
    return text;
}

std::optional<uint64_t> dedupKeyFromText(std::string_view text)
{
    if (text.empty() || text.size() > 16)
        return std::nullopt;
    uint64_t key = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        key = (key << 4) | uint64_t(digit);
    }
    return key;
}

namespace {

    // The keys are already hashes, but of texts that share long prefixes; a final
    // mix spreads them over the table.
    size_t slotOf(uint64_t key, size_t mask)
    {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return size_t(key) & mask;
    }

} // namespace

KeySet::KeySet(size_t expected)
{
    reserve(expected);
}

void KeySet::reserve(size_t expected)
{
    // At most half full.
    const size_t wanted = std::bit_ceil(std::max<size_t>(16, expected * 2));
    if (wanted > slots_.size())
        rehash(wanted);
}

void KeySet::rehash(size_t slots)
{
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(slots, 0);
    const size_t mask = slots - 1;
    for (const uint64_t key : old) {
        if (key == 0)
            continue;
        size_t i = slotOf(key, mask);
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = key;
    }
}

bool KeySet::insert(uint64_t key)
{
    if (key == 0) {
        const bool added = !hasZero_;
        hasZero_ = true;
        return added;
    }
    if ((size_ + 1) * 2 > slots_.size())
        rehash(std::max<size_t>(16, slots_.size() * 2));
    const size_t mask = slots_.size() - 1;
    size_t i = slotOf(key, mask);
    while (slots_[i] != 0) {
        if (slots_[i] == key)
            return false;
        i = (i + 1) & mask;
    }
    slots_[i] = key;
    ++size_;
    return true;
}

bool KeySet::contains(uint64_t key) const
{
    if (key == 0)
        return hasZero_;
    if (slots_.empty())
        return false;
    const size_t mask = slots_.size() - 1;
    size_t i = slotOf(key, mask);
    while (slots_[i] != 0) {
        if (slots_[i] == key)
            return true;
        i = (i + 1) & mask;
    }
    return false;
}

} // namespace AIUsageReader
