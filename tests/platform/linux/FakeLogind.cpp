#include "FakeLogind.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMutexLocker>
#include <QTest>

namespace {

const QString sentinelPath = QStringLiteral("/org/quorlane/test/Sentinel");
const QString sentinelInterface = QStringLiteral("org.quorlane.test.Sentinel");
const QString sentinelName = QStringLiteral("Marker");

// Takes note when the marker with its token arrives.
class SentinelReceiver : public QObject {
    Q_OBJECT
public:
    explicit SentinelReceiver(QString token)
        : token_(std::move(token))
    {
    }
    bool arrived() const { return arrived_; }

public Q_SLOTS:
    void marker(const QString& token)
    {
        if (token == token_)
            arrived_ = true;
    }

private:
    QString token_;
    bool arrived_ = false;
};

} // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const Inhibitor& inhibitor)
{
    argument.beginStructure();
    argument << inhibitor.what << inhibitor.who << inhibitor.why << inhibitor.mode << inhibitor.uid << inhibitor.pid;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Inhibitor& inhibitor)
{
    argument.beginStructure();
    argument >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> inhibitor.uid >> inhibitor.pid;
    argument.endStructure();
    return argument;
}

const QString FakeLogind::sessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");

FakeLogind::FakeLogind(const QString& busAddress)
    : connectionName_(QStringLiteral("fake-logind-%1").arg(quintptr(this)))
{
    qDBusRegisterMetaType<Inhibitor>();
    qDBusRegisterMetaType<QList<Inhibitor>>();
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName_);
    ready_ = bus.isConnected() && bus.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), this)
        && bus.registerService(QStringLiteral("org.freedesktop.login1"));
    thread_.start();
    moveToThread(&thread_);
}

FakeLogind::~FakeLogind()
{
    thread_.quit();
    thread_.wait();
    QDBusConnection::disconnectFromBus(connectionName_);
}

void FakeLogind::setInhibitors(const QList<Inhibitor>& inhibitors)
{
    QMutexLocker lock(&mutex_);
    inhibitors_ = inhibitors;
}

void FakeLogind::setFailing(bool failing)
{
    QMutexLocker lock(&mutex_);
    failing_ = failing;
}

void FakeLogind::emitSignal(
    const QString& path, const QString& interface, const QString& name, const QVariantList& arguments)
{
    emitBusSignal(QDBusConnection(connectionName_), path, interface, name, arguments);
}

bool FakeLogind::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    QMutexLocker lock(&mutex_);
    if (failing_) {
        connection.send(message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("no")));
        return true;
    }
    if (message.member() == QLatin1String("ListInhibitors")) {
        connection.send(message.createReply(QVariant::fromValue(inhibitors_)));
        return true;
    }
    if (message.member() == QLatin1String("GetSessionByPID") || message.member() == QLatin1String("GetSession")) {
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath))));
        return true;
    }
    return false;
}

void emitBusSignal(const QDBusConnection& bus, const QString& path, const QString& interface, const QString& name,
    const QVariantList& arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
    signal.setArguments(arguments);
    bus.send(signal);
    roundTripToBus(bus);
}

void roundTripToBus(const QDBusConnection& bus)
{
    // The bus handles one connection's messages in order: once it answers,
    // everything sent before has been handled.
    bus.interface()->serviceOwner(QStringLiteral("org.freedesktop.DBus"));
}

bool waitForBusSentinel(const QDBusConnection& from, QDBusConnection to)
{
    // A token of its own, so that the marker of an earlier wait that timed
    // out cannot end this one.
    static int sent = 0;
    const QString token = QString::number(++sent);
    SentinelReceiver receiver(token);
    if (!to.connect(QString(), sentinelPath, sentinelInterface, sentinelName, &receiver, SLOT(marker(QString))))
        return false;
    roundTripToBus(to); // the match rule is in place before the marker leaves
    emitBusSignal(from, sentinelPath, sentinelInterface, sentinelName, { token });
    const bool arrived = QTest::qWaitFor([&] { return receiver.arrived(); }, 5000);
    to.disconnect(QString(), sentinelPath, sentinelInterface, sentinelName, &receiver, SLOT(marker(QString)));
    return arrived;
}

#include "FakeLogind.moc"
