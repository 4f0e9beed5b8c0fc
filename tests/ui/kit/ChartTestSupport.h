#pragma once

#include "core/seams/Clock.h"
#include "core/theme/Animation.h"
#include "ui/kit/Theme.h"

#include <QColor>
#include <QImage>
#include <QPointF>

class QWidget;

// Helpers for the chart tests: render a widget onto a known ground, read
// pixels back, compare colours with a tolerance for antialiasing, and move
// a pointer over a widget without a window system.

// The widget drawn onto an image filled with `ground`.
QImage renderOnto(QWidget& widget, const QColor& ground);
QColor pixelUnder(const QImage& image, QPointF point);
// The largest difference of the three channels.
int colourDistance(const QColor& a, const QColor& b);
// `over` at an opacity on an opaque `under`.
QColor blended(const QColor& over, qreal opacity, const QColor& under);
// Pointer moves and leaves, delivered straight to the widget.
void movePointer(QWidget& widget, QPointF at);
void leavePointer(QWidget& widget);

// A driver on a clock of its own with motion reduced: views and tip hosts
// show their end states at once.
struct StillMotion {
    explicit StillMotion(double now = 0);
    FakeClock clock;
    AnimationDriver driver;
};

// Name of a table row by appearance, for TEST_P.
const char* appearanceName(Appearance appearance);

// A colour within a few levels of another (antialiasing, gradients).
#define EXPECT_COLOUR_NEAR(actual, wanted, tolerance)                                                                  \
    EXPECT_LE(colourDistance((actual), (wanted)), (tolerance))                                                         \
        << "got " << (actual).name().toStdString() << " wanted " << (wanted).name().toStdString()
