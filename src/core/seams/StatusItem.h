#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <optional>

// The app's item in a panel host that the app serves itself (a
// StatusNotifierItem on Linux): a symbolic icon by name, which the host
// recolours for its panel, a text beside it where the host shows one, a
// tooltip and a menu. Linux/ serves it over D-Bus; a test drives the host's
// side.

struct StatusMenuEntry {
    int id = 0; // above 0
    QString label; // plain text; empty for a separator
    bool separator = false;
    bool enabled = true;
    // A check mark; none for an entry that is no toggle.
    std::optional<bool> checked;

    bool operator==(const StatusMenuEntry&) const = default;
};

struct StatusItemState {
    QString iconName; // a symbolic icon of the theme path
    QString iconThemePath; // the folder that holds it
    QString label; // beside the icon, where the host shows labels
    QString labelGuide; // the widest label expected, so the host keeps its room
    QString title; // the item's name
    QString toolTip; // one line under the title
    QList<StatusMenuEntry> menu;

    bool operator==(const StatusItemState&) const = default;
};

class StatusItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether a host shows the item now.
    virtual bool shown() const = 0;
    virtual void setState(const StatusItemState& state) = 0;

Q_SIGNALS:
    void shownChanged();
    // The item was clicked; the point is where, on the screen, when the host
    // tells (else null).
    void activated(const QPoint& at);
    void menuTriggered(int id);
    // The host is about to show the menu: a moment to bring it up to date.
    void menuAboutToShow();
};
