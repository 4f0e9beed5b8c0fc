#pragma once

#include "core/seams/StatusItem.h"

#include <QDBusConnection>
#include <QString>

class QDBusServiceWatcher;

// The app's StatusNotifierItem (org.kde.StatusNotifierItem), served by the
// app itself on the session bus with its menu as com.canonical.dbusmenu, and
// registered with the panel's org.kde.StatusNotifierWatcher. Served by us,
// not by the toolkit's tray, because only so can the item carry a label
// (XAyatanaLabel, which GNOME's AppIndicator extension and Ayatana hosts
// show beside the icon) and an icon by name that the host recolours for its
// panel. The item is shown while a watcher with a host has taken it; it
// registers again whenever a watcher (re)appears.
class DBusStatusItem final : public StatusItem {
    Q_OBJECT
public:
    // `id` is the item's Id and the prefix of the bus name it owns.
    explicit DBusStatusItem(
        const QString& id, QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~DBusStatusItem() override;

    bool shown() const override { return shown_; }
    void setState(const StatusItemState& state) override;
    const StatusItemState& state() const { return state_; }

    // The bus name the item is served under, as handed to the watcher.
    QString serviceName() const { return service_; }
    static constexpr const char* itemPath = "/StatusNotifierItem";
    static constexpr const char* menuPath = "/MenuBar";

    // What the host asks of the item and its menu (the adaptors call these).
    QString id() const { return id_; }
    unsigned menuRevision() const { return menuRevision_; }
    void activate(int x, int y);
    void menuEvent(int id, const QString& event);

private Q_SLOTS:
    void askWhetherHosted();

private:
    void registerWithWatcher();
    void setShown(bool shown);

    QString id_;
    QDBusConnection bus_;
    QString service_;
    StatusItemState state_;
    unsigned menuRevision_ = 1;
    bool shown_ = false;
    QObject* item_;
    QObject* menu_;
    class ItemAdaptor* itemAdaptor_ = nullptr;
    class MenuAdaptor* menuAdaptor_ = nullptr;
    QDBusServiceWatcher* watcher_;
};
