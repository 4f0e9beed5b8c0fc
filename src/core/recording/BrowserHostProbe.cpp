#include "core/recording/BrowserHostProbe.h"

#include "core/seams/BrowserTabs.h"

#include <QMetaObject>

BrowserHostProbe::BrowserHostProbe(BrowserTabs* tabs, QObject* parent)
    : QObject(parent)
    , tabs_(tabs)
{
    // One thread: questions are answered strictly one after another.
    worker_.setMaxThreadCount(1);
    worker_.setObjectName(QStringLiteral("quorlane.browserprobe"));
}

BrowserHostProbe::~BrowserHostProbe()
{
    worker_.clear();
    worker_.waitForDone();
}

void BrowserHostProbe::probeHost(const QString& bundleID, Completion completion)
{
    BrowserTabs* tabs = tabs_;
    worker_.start([this, tabs, bundleID, completion = std::move(completion)]() mutable {
        std::optional<QString> host = tabs ? normalizedHost(tabs->frontTabHost(bundleID)) : std::nullopt;
        // Queued to this object: dropped unread if the probe is gone by
        // then (the destructor waits for this task, so `this` is alive here).
        QMetaObject::invokeMethod(
            this, [completion = std::move(completion), host = std::move(host)] { completion(host); },
            Qt::QueuedConnection);
    });
}

void BrowserHostProbe::waitForWorker()
{
    worker_.waitForDone();
}

const QSet<QString>& BrowserHostProbe::chromiumBrowsers()
{
    static const QSet<QString> set {
        QStringLiteral("com.google.Chrome"),
        QStringLiteral("com.google.Chrome.beta"),
        QStringLiteral("com.google.Chrome.dev"),
        QStringLiteral("com.google.Chrome.canary"),
        QStringLiteral("com.brave.Browser"),
        QStringLiteral("com.microsoft.edgemac"),
        QStringLiteral("com.vivaldi.Vivaldi"),
        QStringLiteral("org.chromium.Chromium"),
        QStringLiteral("com.operasoftware.Opera"),
    };
    return set;
}

bool BrowserHostProbe::isBrowser(const QString& bundleID)
{
    return chromiumBrowsers().contains(bundleID);
}

std::optional<QString> BrowserHostProbe::normalizedHost(const std::optional<QString>& host)
{
    if (!host || host->isEmpty())
        return std::nullopt;
    QString lower = host->toLower();
    if (lower.startsWith(QLatin1String("www.")))
        lower.remove(0, 4);
    if (lower.isEmpty())
        return std::nullopt;
    return lower;
}
