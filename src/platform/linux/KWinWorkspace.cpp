#include "platform/linux/KWinWorkspace.h"

#include "core/seams/ApplicationId.h"
#include "core/seams/Diagnostics.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QTimer>

namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
constexpr int callTimeoutMs = 5000;

QDBusMessage scripting(const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        kwinService, QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), method);
    message.setArguments(arguments);
    return message;
}

} // namespace

KWinWorkspace::KWinWorkspace(QDBusConnection bus, DesktopEntries& entries, QObject* parent)
    : Workspace(parent)
    , bus_(std::move(bus))
    , entries_(entries)
{
    if (!bus_.isConnected()) {
        failure_ = Failure::noKWin;
        return;
    }
    registered_ = bus_.registerObject(QLatin1String(path), this, QDBusConnection::ExportScriptableSlots);
    if (!registered_ || !bus_.registerService(QLatin1String(applicationId))) {
        failure_ = Failure::nameTaken;
        writeDiagnosticLine(QStringLiteral("The name %1 is taken on the session bus: KWin cannot tell us the "
                                           "front window.")
                                .arg(QLatin1String(applicationId))
                                .toUtf8());
        return;
    }
    // KWin restarted (a crash, a new version): its scripts are gone.
    watcher_ = new QDBusServiceWatcher(kwinService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] {
        loaded_ = false;
        setSeeing(false);
        load();
    });
    load();
}

KWinWorkspace::~KWinWorkspace()
{
    unload();
    if (registered_) {
        bus_.unregisterObject(QLatin1String(path));
        bus_.unregisterService(QLatin1String(applicationId));
    }
}

void KWinWorkspace::load()
{
    QDBusConnectionInterface* busNames = bus_.interface();
    kwinOwner_ = busNames ? busNames->serviceOwner(kwinService).value() : QString();
    if (kwinOwner_.isEmpty()) {
        setFailure(Failure::noKWin);
        return;
    }
    if (!script_) {
        // KWin reads the file when the script starts; ours is private to us.
        script_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quorlane-kwin-XXXXXX.js"));
        QFile source(QStringLiteral(":/KWinScript/front-window.js"));
        if (!script_->open() || !source.open(QIODevice::ReadOnly) || script_->write(source.readAll()) < 0
            || !script_->flush()) {
            script_.reset();
            setFailure(Failure::refused);
            return;
        }
    }
    // A script of ours left behind by a run that did not end in order.
    bus_.call(scripting(QStringLiteral("unloadScript"), { QLatin1String(pluginName) }), QDBus::Block, callTimeoutMs);
    const QDBusReply<int> id
        = bus_.call(scripting(QStringLiteral("loadScript"), { script_->fileName(), QLatin1String(pluginName) }),
            QDBus::Block, callTimeoutMs);
    if (!id.isValid() || id.value() < 0) {
        writeDiagnosticLine(QStringLiteral("KWin did not load the front-window script: %1")
                                .arg(id.isValid() ? QStringLiteral("refused") : id.error().message())
                                .toUtf8());
        setFailure(Failure::refused);
        return;
    }
    loaded_ = true;
    const QDBusMessage started = bus_.call(scripting(QStringLiteral("start")), QDBus::Block, callTimeoutMs);
    if (started.type() == QDBusMessage::ErrorMessage) {
        writeDiagnosticLine(
            QStringLiteral("KWin did not start the front-window script: %1").arg(started.errorMessage()).toUtf8());
        setFailure(Failure::refused);
        return;
    }
    setFailure(Failure::none);
    QTimer::singleShot(firstReportMs, this, [this] {
        if (loaded_ && !seeing_)
            setFailure(Failure::silent);
    });
}

void KWinWorkspace::unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    bus_.call(scripting(QStringLiteral("unloadScript"), { QLatin1String(pluginName) }), QDBus::Block, callTimeoutMs);
}

void KWinWorkspace::Activated(
    const QString& resourceClass, const QString& resourceName, const QString& pid, const QString& desktopFileName)
{
    // Only KWin knows the active window; anyone else on the bus is refused.
    if (!calledFromDBus() || kwinOwner_.isEmpty() || message().service() != kwinOwner_) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only KWin reports the active window."));
        return;
    }
    bool numeric = false;
    const qint64 processId = pid.toLongLong(&numeric);
    std::optional<RunningApplication> app = applicationOf(
        { resourceClass, resourceName, numeric && processId > 0 ? processId : 0, desktopFileName }, entries_);
    const bool changed = app != front_ || !seeing_;
    front_ = std::move(app);
    if (!seeing_) {
        setSeeing(true);
        return; // setSeeing announced it
    }
    if (changed)
        Q_EMIT applicationActivated(front_);
}

void KWinWorkspace::setFailure(Failure failure)
{
    if (failure == failure_)
        return;
    failure_ = failure;
    Q_EMIT blindnessChanged();
}

void KWinWorkspace::setSeeing(bool seeing)
{
    if (seeing == seeing_)
        return;
    seeing_ = seeing;
    if (!seeing)
        front_.reset();
    Q_EMIT blindnessChanged();
    Q_EMIT applicationActivated(frontmostApplication());
}

std::optional<RunningApplication> KWinWorkspace::applicationOf(const KWinWindowFacts& facts, DesktopEntries& entries)
{
    if (facts.resourceClass.isEmpty() && facts.resourceName.isEmpty() && facts.desktopFileName.isEmpty()
        && facts.pid == 0)
        return std::nullopt;
    // KWin's desktop-file name plays the part of GTK's application id on
    // X11, its resource class and name those of WM_CLASS, so an application
    // is the same item on both.
    return entries.application({ facts.resourceName, facts.resourceClass, facts.desktopFileName, {} }, facts.pid);
}

std::optional<RunningApplication> KWinWorkspace::frontmostApplication() const
{
    if (!seeing_)
        return std::nullopt;
    return front_;
}

std::optional<QString> KWinWorkspace::applicationName(const QString& bundleID) const
{
    return entries_.applicationName(bundleID);
}

std::optional<QString> KWinWorkspace::blindness() const
{
    if (seeing_)
        return std::nullopt;
    switch (failure_) {
    case Failure::none:
        // Loaded; its first report is on its way.
        return std::nullopt;
    case Failure::noKWin:
        return QStringLiteral("KWin is not on the session bus, so the front window cannot be seen. Recording "
                              "starts when it is back.");
    case Failure::nameTaken:
        return QStringLiteral("Another program holds Quorlane's name on the session bus, so KWin cannot report "
                              "the front window. Quit it and open Quorlane again.");
    case Failure::refused:
    case Failure::silent:
        return QStringLiteral("KWin did not run Quorlane's window script, so the front window cannot be seen. "
                              "Open Quorlane again to retry.");
    }
    return std::nullopt;
}
