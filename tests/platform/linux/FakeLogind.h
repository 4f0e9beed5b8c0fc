#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QVariantList>

// One entry of logind's ListInhibitors: a(ssssuu).
struct Inhibitor {
    QString what, who, why, mode;
    uint uid = 0;
    uint pid = 0;
};
Q_DECLARE_METATYPE(Inhibitor)

// logind's manager as the desktop layer sees it, on a private bus: it owns
// org.freedesktop.login1, lists inhibitors, names the login session and emits
// logind's signals. It answers from a thread of its own, because the code
// under test calls it blocking from the main thread.
class FakeLogind : public QDBusVirtualObject {
public:
    explicit FakeLogind(const QString& busAddress);
    ~FakeLogind() override;

    static const QString sessionPath;

    bool ready() const { return ready_; }
    void setInhibitors(const QList<Inhibitor>& inhibitors);
    void setFailing(bool failing);

    // Emits a signal from logind's connection; returns once the bus routed it.
    void emitSignal(
        const QString& path, const QString& interface, const QString& name, const QVariantList& arguments = {});

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QString connectionName_;
    QThread thread_;
    bool ready_ = false;
    QMutex mutex_;
    QList<Inhibitor> inhibitors_;
    bool failing_ = false;
};

// Returns once the bus has handled every message the connection sent before:
// a match rule that a connect() asked for is then in place, a signal routed.
void roundTripToBus(const QDBusConnection& bus);

// Emits a signal on a connection; returns once the bus routed it.
void emitBusSignal(const QDBusConnection& bus, const QString& path, const QString& interface, const QString& name,
    const QVariantList& arguments = {});

// Sends a marker signal from one connection and waits until another has
// delivered it. The bus routes signals in the order it receives them and a
// connection delivers them in the order they came, so once the marker is in,
// every signal routed to `to` before it has been handled: a check that
// nothing else arrived holds from then on. False when the marker did not come
// within five seconds.
bool waitForBusSentinel(const QDBusConnection& from, QDBusConnection to);
