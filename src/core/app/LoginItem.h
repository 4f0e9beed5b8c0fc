#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Start at login through an XDG autostart entry: the session starts every
// file in $XDG_CONFIG_HOME/autostart that is not hidden or disabled.
namespace LoginItem {

// $XDG_CONFIG_HOME/autostart/quorlane.desktop (~/.config when the variable is
// unset or not absolute).
QString autostartPath();

// True when our autostart file is there and not disabled (Hidden=true or
// X-GNOME-Autostart-enabled=false turn an entry off).
bool isEnabled();

// Writes our autostart file atomically (on) or removes it (off). On failure
// returns false with the reason in `error`; the previous state is kept.
bool setEnabled(bool on, const QString& executable, QString* error = nullptr);

// The autostart entry that starts `executable`.
QByteArray desktopEntry(const QString& executable);

// The Exec value for a command line: each argument quoted where the Desktop
// Entry rules require it, '%' doubled, then the string escapes applied.
// Arguments holding control characters other than tab and line feed cannot
// be written; none is returned for them.
std::optional<QString> execValue(const QStringList& commandLine);

} // namespace LoginItem
