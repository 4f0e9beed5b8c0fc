#pragma once

#include <QString>

#include <optional>

// What a browser shows in front: the web host of the page in the selected tab
// of its most recently active window. Only the host ever leaves an
// implementation; paths, queries and titles stay inside it.
class BrowserTabs {
public:
    virtual ~BrowserTabs() = default;
    // The host part of the front tab's URL as the browser keeps it (any
    // case); none when the browser is not known here, its state cannot be
    // read, it has no window, or the URL has no host (an empty tab, a local
    // file). Runs on a worker thread, never the main thread, and may take a
    // while: implementations are safe to call from any thread.
    virtual std::optional<QString> frontTabHost(const QString& bundleID) const = 0;
};
