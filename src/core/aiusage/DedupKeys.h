#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace AIUsageReader {

// The de-duplication key of a request: the 64-bit FNV-1a hash of its text's
// UTF-8 bytes. Held as the number; written as lower-case hexadecimal without
// leading zeros only in the cache file ("e71fa2190541574b" for "abc").
uint64_t dedupKey(std::string_view text);
std::string dedupKeyText(uint64_t key);
void appendDedupKeyText(std::string& out, uint64_t key);
// The key a text of up to 16 hexadecimal digits stands for; none otherwise.
std::optional<uint64_t> dedupKeyFromText(std::string_view text);

// A compact set of keys: open addressing over a flat array of 64-bit values,
// about 16 bytes per key, so a million keys stay small and quick to test.
class KeySet {
public:
    KeySet() = default;
    explicit KeySet(size_t expected);

    // True when the key was not in the set yet.
    bool insert(uint64_t key);
    bool contains(uint64_t key) const;
    size_t size() const { return size_ + (hasZero_ ? 1 : 0); }
    void reserve(size_t expected);

private:
    void rehash(size_t slots);

    std::vector<uint64_t> slots_; // 0 marks a free slot; the key 0 is kept aside
    size_t size_ = 0;
    bool hasZero_ = false;
};

} // namespace AIUsageReader
