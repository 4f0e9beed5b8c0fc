#pragma once

#include <QPainterPath>
#include <QString>

// The tray item's symbolic icons, for hosts that take an icon by name and
// recolour it for their panel: the punched card while recording and the
// paused card, as one-colour SVGs in a folder of our own that the item hands
// the host as its icon theme path.
namespace TrayIcons {

// The icons' names: the application id followed by "-symbolic" and
// "-paused-symbolic", the suffix that asks a host to recolour them.
QString recordingName();
QString pausedName();

// Writes both icons into `folder` (flat, and under hicolor/scalable/status
// for hosts that look there) and returns the folder; empty when they could
// not be written.
QString write(const QString& folder);

} // namespace TrayIcons
