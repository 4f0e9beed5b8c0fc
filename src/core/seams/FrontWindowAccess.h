#pragma once

#include <QObject>
#include <QString>

// A desktop that shows applications the front window only through a part of
// its own that the user must agree to turn on (GNOME Shell on Wayland needs
// our Shell extension). The first run asks for it and Settings keeps a row
// for it; desktops that need nothing of the user have none.
class FrontWindowAccess : public QObject {
    Q_OBJECT
public:
    enum class State {
        off, // not installed, or not turned on
        needsLogin, // turned on; the desktop loads it at the next login
        on, // the desktop reports the front window through it
    };

    using QObject::QObject;
    virtual State state() const = 0;
    // Installs the part and turns it on. False, with a plain reason, when
    // that failed; the state then stays as it was.
    virtual bool turnOn(QString* error) = 0;

Q_SIGNALS:
    void stateChanged();
};
