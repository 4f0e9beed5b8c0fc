#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Start at login through an XDG autostart entry: the session starts every
// file in $XDG_CONFIG_HOME/autostart that is not hidden or disabled.
namespace LoginItem {

// $XDG_CONFIG_HOME/autostart/<application id>.desktop (~/.config when the
// variable is unset or not absolute).
QString autostartPath();

// True when our autostart file is there and not disabled (Hidden=true or
// X-GNOME-Autostart-enabled=false turn an entry off).
bool isEnabled();

// Writes our autostart file atomically (on) or removes it (off). On failure
// returns false with the reason in `error`; the previous state is kept.
bool setEnabled(bool on, const QString& executable, QString* error = nullptr);

// The autostart entry that starts `executable`.
QByteArray desktopEntry(const QString& executable);

// The command line an Exec value runs: the string escapes undone, then the
// quoting rules ("%%" reads as "%"). None when the value is malformed (an
// open quote, a field code).
std::optional<QStringList> execArguments(const QString& value);

// The program our autostart entry starts; none without an entry or when its
// Exec cannot be read.
std::optional<QString> registeredExecutable();

// Whether a binary is an installed copy: it sits in the bin folder of a
// prefix whose share folder holds our desktop entry, where the desktop finds
// it (a build folder holds no such entry).
bool isInstalledCopy(const QString& executable);

// What a start did to the login entry.
enum class Follow {
    off, // no entry: nothing to follow
    current, // the entry names the running binary already
    rewritten, // the entry now names the running binary
    keptInstalled, // the running binary is not installed and the entry names an installed copy that exists
    failed, // the entry should have been rewritten and could not be
};

struct FollowResult {
    Follow outcome = Follow::off;
    // The program the entry starts afterwards.
    QString executable;
};

// Keeps the entry on the binary that runs, so it never points into a folder
// that was cleaned or moved: a start rewrites an entry that names another
// copy, unless this copy is not installed while the entry names an
// installed one that still exists (a run from the build folder leaves the
// installed copy in charge of the login).
FollowResult followRunningCopy(const QString& running);

// The Exec value for a command line: each argument quoted where the Desktop
// Entry rules require it, '%' doubled, then the string escapes applied.
// Arguments holding control characters other than tab and line feed cannot
// be written; none is returned for them.
std::optional<QString> execValue(const QStringList& commandLine);

} // namespace LoginItem
