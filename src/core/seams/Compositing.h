#pragma once

#include <QObject>

// Whether a compositing manager draws the desktop. With one, a window's clear
// pixels let what lies behind show through; without one the X server shows
// them black, so see-through windows cut themselves to their outline.
// Linux/ watches the X selection the manager owns; Fake/ is set by hand.
class Compositing : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool running() const = 0;

Q_SIGNALS:
    // A manager started or stopped.
    void runningChanged();
};
