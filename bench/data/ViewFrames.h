#pragma once

class QImage;
class QString;
class QWidget;

// What the programs that draw (…ViewsBench) share.

// Draws a widget once into a picture of its size on white, as its first
// frame on screen would be drawn by the raster paint engine.
void drawFrame(QWidget& widget);

// Saves a picture as folder/name and says so; false when it cannot be
// written.
bool savePicture(const QImage& picture, const QString& folder, const QString& name);

// Whether the shared animation driver jumps every animation to its end, so
// a frame shows the settled view rather than the first step of a grow-in.
enum class BenchMotion { asIs, reduced };

// The body of a drawing program's main: the offscreen platform unless one
// is named, the application, the motion; then `--pictures <folder>` writes
// the program's pictures (where it has any) instead of running the
// benchmarks.
int runViewsBenchmarks(
    int argc, char** argv, BenchMotion motion, bool (*writePictures)(const QString& folder) = nullptr);
