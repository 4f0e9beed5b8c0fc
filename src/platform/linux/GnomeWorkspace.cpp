#include "platform/linux/GnomeWorkspace.h"

#include "platform/linux/GnomeExtension.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

GnomeWorkspace::GnomeWorkspace(QDBusConnection bus, DesktopEntries& entries, GnomeExtension& extension, QObject* parent)
    : Workspace(parent)
    , bus_(std::move(bus))
    , entries_(entries)
    , extension_(extension)
{
    connect(&extension_, &FrontWindowAccess::stateChanged, this, [this] {
        if (blind_)
            Q_EMIT blindnessChanged();
    });
    if (!bus_.isConnected())
        return;
    // Subscribed by the Shell's name: the bus delivers only what the Shell's
    // own connection emits.
    bus_.connect(QLatin1String(service), QLatin1String(path), QLatin1String(interface), QStringLiteral("Changed"), this,
        SLOT(onChanged(QString, QString, QString, uint, QString)));
    watcher_ = new QDBusServiceWatcher(QLatin1String(service), bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString&, const QString&, const QString& owner) {
            if (owner.isEmpty()) {
                take({});
                setBlind(true);
            } else {
                ask();
            }
        });
    ask();
}

GnomeWorkspace::~GnomeWorkspace() = default;

void GnomeWorkspace::ask()
{
    QDBusMessage question = QDBusMessage::createMethodCall(
        QLatin1String(service), QLatin1String(path), QLatin1String(interface), QStringLiteral("Get"));
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(question, 5000), this);
    const quint64 number = ++asked_;
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, number](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (number == asked_)
            onReply(finished);
    });
}

void GnomeWorkspace::onReply(QDBusPendingCallWatcher* call)
{
    const QDBusPendingReply<QString, QString, QString, uint, QString> reply = *call;
    if (reply.isError()) {
        take({});
        setBlind(true);
        return;
    }
    take({ reply.argumentAt<0>(), reply.argumentAt<1>(), reply.argumentAt<2>(), reply.argumentAt<3>() });
    setBlind(false);
}

void GnomeWorkspace::onChanged(
    const QString& appId, const QString& wmClass, const QString& wmInstance, uint pid, const QString&)
{
    // A signal is news from the extension: any question still out is older.
    ++asked_;
    take({ appId, wmClass, wmInstance, pid });
    setBlind(false);
}

void GnomeWorkspace::take(const GnomeWindowFacts& facts)
{
    std::optional<RunningApplication> app = applicationOf(facts, entries_);
    if (app == front_)
        return;
    front_ = std::move(app);
    if (!blind_)
        Q_EMIT applicationActivated(front_);
}

void GnomeWorkspace::setBlind(bool blind)
{
    extension_.setRunning(!blind);
    if (blind == blind_)
        return;
    blind_ = blind;
    if (blind)
        extension_.reread();
    Q_EMIT blindnessChanged();
    // What was in front while we could not see is news now.
    Q_EMIT applicationActivated(frontmostApplication());
}

std::optional<RunningApplication> GnomeWorkspace::applicationOf(const GnomeWindowFacts& facts, DesktopEntries& entries)
{
    if (facts.appId.isEmpty() && facts.wmClass.isEmpty() && facts.wmInstance.isEmpty() && facts.pid == 0)
        return std::nullopt;
    // The Shell's application id plays the part of GTK's application id on
    // X11, the window class the part of WM_CLASS, so an application is the
    // same item on both.
    return entries.application({ facts.wmInstance, facts.wmClass, facts.appId, {} }, facts.pid);
}

std::optional<RunningApplication> GnomeWorkspace::frontmostApplication() const
{
    if (blind_)
        return std::nullopt;
    return front_;
}

std::optional<QString> GnomeWorkspace::applicationName(const QString& bundleID) const
{
    return entries_.applicationName(bundleID);
}

std::optional<QString> GnomeWorkspace::blindness() const
{
    if (!blind_)
        return std::nullopt;
    if (extension_.state() == FrontWindowAccess::State::needsLogin)
        return QStringLiteral("GNOME loads the Quorlane extension at your next login. Log out and back in to "
                              "start recording.");
    return QStringLiteral("GNOME does not show apps which window is in front. Turn on the Quorlane extension in "
                          "Settings to start recording.");
}
