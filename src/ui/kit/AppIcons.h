#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPainterPath>

// The app's icons as files for the desktop's icon theme, drawn from the same
// logo and glyph the views paint: the full-colour icon (an SVG and PNGs of
// the usual sizes) and the symbolic glyphs a tray host recolours for its
// panel. Names follow the application id.
namespace AppIcons {

// SVG path data ("M … L … C … Z") for a path, in its own coordinates.
QByteArray svgPathData(const QPainterPath& path);

// The full-colour icon on a 128 x 128 canvas.
QByteArray appIconSvg();
// A glyph on a 16 x 16 canvas in the symbolic grey (even-odd holes kept),
// as tray hosts that take an icon by name recolour it for their panel.
QByteArray symbolicSvg(const QPainterPath& glyph);
// The tray glyph, and the paused card for while recording is paused.
QByteArray symbolicSvg();
QByteArray pausedSymbolicSvg();

// The PNG sizes installed beside the SVG.
QList<int> pngSizes();
// The icon rendered at `side` pixels from its SVG.
QImage renderedAppIcon(int side);

// The window icon: the installed one from the icon theme, else the same
// picture rendered here (a run from the build folder).
QIcon windowIcon();

// Writes every file into `folder` as an icon theme lays them out
// (hicolor/scalable/apps/<id>.svg, hicolor/<n>x<n>/apps/<id>.png,
// hicolor/symbolic/apps/<id>-symbolic.svg and <id>-paused-symbolic.svg).
// False with the reason in `error` when a file cannot be written.
bool writeIconTheme(const QString& folder, QString* error);

} // namespace AppIcons
