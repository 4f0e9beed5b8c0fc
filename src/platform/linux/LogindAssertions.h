#pragma once

#include "core/seams/Desktop.h"

#include <QDBusConnection>
#include <QString>

#include <functional>

// Display-sleep assertions on Linux: idle inhibitors held through logind
// (on the system bus, with the holder's process id) and, where the desktop
// offers them, through GNOME's session manager (on the session bus, naming
// the holder's window, which windowProcess turns into a process id).
class LogindAssertions final : public DisplaySleepAssertions {
public:
    LogindAssertions(
        QDBusConnection systemBus, QDBusConnection sessionBus, std::function<qint64(quint32)> windowProcess = {});

    std::optional<QMap<qint64, QList<QVariantMap>>> assertionsByProcess() const override;

private:
    bool addLogindInhibitors(QMap<qint64, QList<QVariantMap>>& out) const;
    bool addSessionManagerInhibitors(QMap<qint64, QList<QVariantMap>>& out) const;

    QDBusConnection system_;
    QDBusConnection session_;
    std::function<qint64(quint32)> windowProcess_;
};
