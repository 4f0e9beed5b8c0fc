#pragma once

#include <QObject>

#include <optional>

// What the desktop says about how the app should look and move: its light or
// dark preference and whether it wants animations. Linux/ reads both from the
// desktop portal's settings; Fake/ sets them by hand.

enum class ColorSchemePreference {
    // The desktop states none (or there is no desktop service to ask); the
    // app then goes by the lightness of the window palette.
    noPreference,
    dark,
    light,
};

class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual ColorSchemePreference colorScheme() const = 0;
    // False when the desktop turned animations off, true when it has them
    // on; none when it has no such setting.
    virtual std::optional<bool> animationsEnabled() const = 0;

Q_SIGNALS:
    // Either value changed.
    void changed();
};
