#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

class BrowserTabs;

// Asks a browser for the web host of its front tab. The question goes to one
// worker thread, one question at a time in the order asked, because a
// browser may take a while to answer; the answer comes back on the thread
// that owns the probe (the main thread).
class BrowserHostProbe : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const std::optional<QString>& host)>;

    // tabs may be null: every answer is then none.
    explicit BrowserHostProbe(BrowserTabs* tabs, QObject* parent = nullptr);
    // Drops the questions not yet asked and waits for the one under way;
    // no completion runs after this.
    ~BrowserHostProbe() override;

    // Asks for the host of the front tab of the browser with this bundle
    // identifier. The completion runs later on the probe's thread with the
    // normalised host, or none.
    void probeHost(const QString& bundleID, Completion completion);

    // Blocks until every question asked so far has been answered by the
    // worker (the completions are then queued, not yet run). For tests.
    void waitForWorker();

    // Chromium-family browsers, asked for the active tab of the front window:
    // the ones whose state the desktop's BrowserTabs can read.
    static const QSet<QString>& chromiumBrowsers();
    // In that set (exact text equality).
    static bool isBrowser(const QString& bundleID);

    // The host as stored: lower case, with one leading "www." dropped. None
    // for none or an empty host.
    static std::optional<QString> normalizedHost(const std::optional<QString>& host);

private:
    BrowserTabs* tabs_;
    QThreadPool worker_;
};
