#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The local model server's address as the user types it in Settings. Ask
// only ever talks to this computer: the address must name a loopback host
// (localhost, 127.x.x.x or ::1) over http or https, so nothing recorded can
// leave the machine through it.
namespace LoopbackAddress {

struct Check {
    // The server's base address, with "http://" added when the user left
    // the scheme out; none when refused or empty.
    std::optional<QUrl> url;
    // Why the address was refused, in words for the user; empty otherwise.
    QString refusal;
};

// Empty text is no address at all (nothing refused).
Check check(const QString& address);

// localhost, an IPv4 address in 127.0.0.0/8 written as four decimal
// numbers, ::1, or an IPv4-mapped 127 address; nothing else.
bool isLoopbackHost(const QString& host);

} // namespace LoopbackAddress
