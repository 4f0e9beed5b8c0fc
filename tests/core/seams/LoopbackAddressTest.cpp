#include "core/seams/LoopbackAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(LoopbackAddress, OnlyThisComputersOwnAddressesAreTaken)
{
    const struct {
        const char* typed;
        const char* kept; // nullptr: refused
    } cases[] = {
        { "http://127.0.0.1:8080", "http://127.0.0.1:8080" },
        { "127.0.0.1:8080", "http://127.0.0.1:8080" },
        { "  localhost:11434/v1 ", "http://localhost:11434/v1" },
        { "https://LOCALHOST:8443", "https://localhost:8443" },
        { "http://127.1.2.3", "http://127.1.2.3" },
        { "http://[::1]:8080", "http://[::1]:8080" },
        { "http://[0:0:0:0:0:0:0:1]:8080", "http://[::1]:8080" },
        { "http://[::ffff:127.0.0.1]:1", "http://[::ffff:127.0.0.1]:1" },
        { "http://10.0.0.5:8080", nullptr },
        { "http://192.168.1.2", nullptr },
        { "http://example.com", nullptr },
        { "http://localhost.example.com", nullptr },
        { "http://127.0.0.1.nip.io", nullptr },
        // Other spellings of a loopback address are kept in the one spelling
        // every client reads the same way.
        { "http://0x7f.0.0.1", "http://127.0.0.1" },
        { "http://0177.0.0.1", "http://127.0.0.1" },
        { "http://2130706433", "http://127.0.0.1" },
        { "http://0x0a.0.0.1", nullptr },
        { "http://user@127.0.0.1:8080", nullptr },
        { "http://127.0.0.1@evil.example", nullptr },
        { "ftp://127.0.0.1", nullptr },
        { "file:///etc/passwd", nullptr },
        { "http://[::2]", nullptr },
        { "http://127.0.0.1:8080/?next=http://x", nullptr },
    };
    for (const auto& c : cases) {
        const LoopbackAddress::Check check = LoopbackAddress::check(QString::fromUtf8(c.typed));
        if (c.kept) {
            ASSERT_TRUE(check.url.has_value()) << c.typed << ": " << check.refusal.toStdString();
            EXPECT_EQ(check.url->toString(), c.kept) << c.typed;
            EXPECT_TRUE(check.refusal.isEmpty()) << c.typed;
        } else {
            EXPECT_FALSE(check.url.has_value()) << c.typed;
            EXPECT_TRUE(check.refusal.contains("this computer")) << c.typed;
        }
    }
}

TEST(LoopbackAddress, NoAddressIsNeitherKeptNorRefused)
{
    for (const char* typed : { "", "   " }) {
        const LoopbackAddress::Check check = LoopbackAddress::check(typed);
        EXPECT_FALSE(check.url.has_value());
        EXPECT_TRUE(check.refusal.isEmpty());
    }
}

} // namespace
