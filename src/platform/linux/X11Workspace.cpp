#include "platform/linux/X11Workspace.h"

#include "core/seams/RegularFile.h"
#include "platform/linux/X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QIODevice>
#include <QMetaObject>
#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

#include <unistd.h>

namespace {

QString localHostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

} // namespace

X11Workspace::X11Workspace(X11Connection& connection, DesktopEntries& entries, QString procRoot, QObject* parent)
    : Workspace(parent)
    , x_(connection)
    , entries_(entries)
    , procRoot_(std::move(procRoot))
{
    if (!x_.isOpen())
        return;
    XSelectInput(x_.display(), x_.rootWindow(), PropertyChangeMask);
    XFlush(x_.display());
    notifier_ = new QSocketNotifier(x_.fileDescriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11Workspace::onReadable);
    // Another reader of the same connection (the idle time's query, a
    // property read) takes the events that arrived before its reply off the
    // socket into Xlib's queue, where the socket's notifier never sees them:
    // a switch made just then would wait for the next event to be noticed.
    // They are looked at before the event loop next sleeps.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &X11Workspace::handleQueuedEvents);
    lookForManager();
    last_ = frontmostApplication();
    watchWindow(activeWindow());
}

X11Workspace::~X11Workspace() = default;

void X11Workspace::onReadable()
{
    handleEvents();
    // A dead connection stays readable (end of file) for ever.
    if (!x_.isOpen())
        notifier_->setEnabled(false);
}

void X11Workspace::handleQueuedEvents()
{
    // Looks at the queue alone: no reading from the socket, no round trip.
    if (x_.isOpen() && XEventsQueued(x_.display(), QueuedAlready) > 0)
        handleEvents();
}

void X11Workspace::handleEvents()
{
    const unsigned long root = x_.rootWindow();
    const unsigned long activeAtom = x_.atom("_NET_ACTIVE_WINDOW");
    const unsigned long identityAtoms[]
        = { XA_WM_CLASS, x_.atom("_NET_WM_PID"), x_.atom("_GTK_APPLICATION_ID"), x_.atom("_NET_WM_WINDOW_TYPE") };
    const unsigned long managerAtoms[] = { x_.atom("_NET_SUPPORTING_WM_CHECK"), x_.atom("_NET_SUPPORTED") };
    bool changed = false;
    bool manager = false;
    x_.drainEvents([&](unsigned long window, unsigned long atom) {
        if (window == root && atom == activeAtom) {
            changed = true;
            manager = manager || !managerNamesActive_;
        } else if (window == root
            && std::find(std::begin(managerAtoms), std::end(managerAtoms), atom) != std::end(managerAtoms)) {
            manager = true;
        } else if (window == managerCheck_ && window != 0 && atom == None) {
            // The window manager went away.
            manager = true;
            changed = true;
        } else if (window == watched_ && window != root) {
            // The active window went away, or it named itself only now (some
            // applications set WM_CLASS after their window is mapped).
            if (atom == None
                || std::find(std::begin(identityAtoms), std::end(identityAtoms), atom) != std::end(identityAtoms))
                changed = true;
        }
    });
    if (manager) {
        const bool before = managerNamesActive_;
        lookForManager();
        changed = changed || before != managerNamesActive_;
    }
    if (!changed)
        return;
    watchWindow(activeWindow());
    std::optional<RunningApplication> app = frontmostApplication();
    if (app == last_)
        return;
    last_ = app;
    Q_EMIT applicationActivated(app);
}

void X11Workspace::watchWindow(unsigned long window)
{
    if (window == watched_)
        return;
    Display* display = x_.display();
    if (watched_ != 0) {
        XSelectInput(display, watched_, NoEventMask);
        x_.takeError(); // the window may be gone already
    }
    watched_ = window;
    if (window != 0)
        XSelectInput(display, window, PropertyChangeMask | StructureNotifyMask);
    XFlush(display);
}

void X11Workspace::lookForManager()
{
    if (!x_.isOpen())
        return;
    const unsigned long root = x_.rootWindow();
    const unsigned long checkAtom = x_.atom("_NET_SUPPORTING_WM_CHECK");
    x_.takeError();
    // A running manager keeps a window of its own that names itself in the
    // same property; a root that names a window which is gone, or does not
    // name itself, was left by a manager that ended.
    unsigned long check = 0;
    bool stale = false;
    if (const auto named = x_.longProperty(root, checkAtom, XA_WINDOW); named && !named->isEmpty()) {
        const auto own = x_.longProperty(named->first(), checkAtom, XA_WINDOW);
        if (x_.takeError() == 0 && own && !own->isEmpty() && own->first() == named->first())
            check = named->first();
        else
            stale = true;
    }
    bool names = false;
    if (check != 0) {
        const auto supported = x_.longProperty(root, x_.atom("_NET_SUPPORTED"), XA_ATOM);
        names = supported && supported->contains(x_.atom("_NET_ACTIVE_WINDOW"));
    } else if (!stale) {
        // A manager that keeps no check window still counts when it names
        // the active window.
        names = x_.longProperty(root, x_.atom("_NET_ACTIVE_WINDOW"), XA_WINDOW).has_value();
    }
    if (check != managerCheck_) {
        // The window the last manager left is usually gone; its events, if
        // any come, are not asked about. The new one may go between the
        // read and this request: its error is taken here, where it is
        // ours, rather than whenever the connection next reads.
        if (check != 0 && check != watched_) {
            XSelectInput(x_.display(), check, StructureNotifyMask);
            XSync(x_.display(), False);
            x_.takeError();
        }
        managerCheck_ = check;
    }
    if (names == managerNamesActive_)
        return;
    managerNamesActive_ = names;
    Q_EMIT blindnessChanged();
}

std::optional<QString> X11Workspace::blindness() const
{
    if (managerNamesActive_)
        return std::nullopt;
    return QStringLiteral("No window manager on this display says which window is in front, so no time is being "
                          "recorded. Recording starts as soon as one does.");
}

unsigned long X11Workspace::activeWindow() const
{
    if (!x_.isOpen())
        return 0;
    // Asked again while blind: a manager that has just started may not have
    // been heard of yet.
    if (!managerNamesActive_)
        const_cast<X11Workspace*>(this)->lookForManager();
    if (!managerNamesActive_)
        return 0;
    const auto value = x_.longProperty(x_.rootWindow(), x_.atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    return value && !value->isEmpty() ? value->first() : 0;
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() const
{
    auto app = applicationOf(activeWindow());
    // Replies may have brought events along; the socket will not wake us for
    // those, so look at them once we are back in the event loop.
    if (x_.isOpen() && XEventsQueued(x_.display(), QueuedAlready) > 0)
        QMetaObject::invokeMethod(const_cast<X11Workspace*>(this), &X11Workspace::handleEvents, Qt::QueuedConnection);
    return app;
}

QList<RunningApplication> X11Workspace::runningApplications() const
{
    QList<RunningApplication> apps;
    if (!x_.isOpen())
        return apps;
    const auto windows = x_.longProperty(x_.rootWindow(), x_.atom("_NET_CLIENT_LIST"), XA_WINDOW);
    if (!windows)
        return apps;
    for (const unsigned long window : *windows) {
        const std::optional<RunningApplication> app = applicationOf(window);
        if (app && !app->bundleID.isEmpty() && !apps.contains(*app))
            apps.append(*app);
    }
    return apps;
}

std::optional<QString> X11Workspace::applicationName(const QString& bundleID) const
{
    return entries_.applicationName(bundleID);
}

qint64 X11Workspace::windowProcessId(unsigned long window) const
{
    if (window == 0)
        return 0;
    const auto pid = x_.longProperty(window, x_.atom("_NET_WM_PID"), XA_CARDINAL);
    if (!pid || pid->isEmpty())
        return 0;
    // A client of another machine has a process id that means nothing here.
    if (const auto machine = x_.textProperty(window, "WM_CLIENT_MACHINE")) {
        if (QString::fromLocal8Bit(*machine) != localHostName())
            return 0;
    }
    return static_cast<qint64>(pid->first());
}

std::optional<RunningApplication> X11Workspace::applicationOf(unsigned long window) const
{
    if (window == 0 || !x_.isOpen())
        return std::nullopt;
    x_.takeError();

    // The desktop and the panels are not applications.
    if (const auto types = x_.longProperty(window, x_.atom("_NET_WM_WINDOW_TYPE"), XA_ATOM)) {
        for (const unsigned long type : *types) {
            if (type == x_.atom("_NET_WM_WINDOW_TYPE_DESKTOP") || type == x_.atom("_NET_WM_WINDOW_TYPE_DOCK"))
                return std::nullopt;
        }
    }
    // A stale _NET_ACTIVE_WINDOW: the window is already destroyed.
    if (x_.takeError() == BadWindow)
        return std::nullopt;

    unsigned long source = window;
    auto wmClass = x_.byteProperty(window, XA_WM_CLASS, XA_STRING);
    if (!wmClass) {
        // A dialog without a class of its own belongs to its main window.
        const auto owner = x_.longProperty(window, XA_WM_TRANSIENT_FOR, XA_WINDOW);
        if (owner && !owner->isEmpty() && owner->first() != 0) {
            source = owner->first();
            wmClass = x_.byteProperty(source, XA_WM_CLASS, XA_STRING);
        }
    }
    WindowFacts facts;
    if (wmClass) {
        // Two NUL-terminated texts: instance, class.
        const QList<QByteArray> parts = wmClass->split('\0');
        facts.wmInstance = parts.value(0).isEmpty() ? QString() : QString::fromLocal8Bit(parts.value(0));
        facts.wmClass = parts.value(1).isEmpty() ? QString() : QString::fromLocal8Bit(parts.value(1));
    }
    if (const auto gtkId = x_.byteProperty(source, x_.atom("_GTK_APPLICATION_ID"), x_.atom("UTF8_STRING")))
        facts.gtkApplicationId = QString::fromUtf8(*gtkId);

    RunningApplication app;
    app.pid = windowProcessId(source);
    if (x_.takeError() == BadWindow)
        return std::nullopt;
    if (app.pid > 0)
        facts.flatpakId = flatpakIdOf(app.pid);

    if (facts == WindowFacts {})
        return app; // a window that says nothing about its application
    const ApplicationIdentity identity = entries_.identify(facts);
    app.bundleID = identity.bundleID;
    app.localizedName = identity.localizedName;
    return app;
}

QString X11Workspace::flatpakIdOf(qint64 pid) const
{
    // A sandboxed process sees its metadata at /.flatpak-info.
    // The process decides what lies there; only a regular file is read.
    std::optional<QByteArray> contents
        = readRegularFile(QStringLiteral("%1/%2/root/.flatpak-info").arg(procRoot_).arg(pid), 1024 * 1024);
    if (!contents)
        return {};
    QBuffer info(&*contents);
    info.open(QIODevice::ReadOnly);
    bool inApplication = false;
    for (int lines = 0; !info.atEnd() && lines < 200; ++lines) {
        const QByteArray line = info.readLine(4096).trimmed();
        if (line.startsWith('[')) {
            inApplication = line == "[Application]";
            continue;
        }
        if (inApplication && line.startsWith("name="))
            return QString::fromUtf8(line.mid(5)).trimmed();
    }
    return {};
}
