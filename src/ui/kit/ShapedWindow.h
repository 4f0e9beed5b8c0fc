#pragma once

#include <QObject>
#include <QPointer>
#include <QRegion>

#include <functional>

class Compositing;
class QImage;
class QPainterPath;
class QWidget;

// The one way a window that is not a rectangle is drawn: popovers, the
// printer panel and any later window of the kind. The window always has an
// alpha channel. With a compositing manager its clear pixels let the desktop
// show through. Without one the X server would show them black, so the
// window is cut to its outline as an X shape, made from the same path (or
// picture) the paint uses: rounded corners, arrows, holes and torn edges are
// cut, not painted. A cut window leaves out its soft shadows, which need
// see-through pixels, and paints its fills opaque. It follows a manager
// that starts or stops while the app runs.
class ShapedWindow : public QObject {
    Q_OBJECT
public:
    // What the window shows, in its own coordinates.
    using Outline = std::function<QRegion()>;

    // Attaches to the top-level `window` and lives as long as it does.
    ShapedWindow(QWidget* window, Outline outline);

    // True while no compositing manager runs and the window is cut to its
    // outline: its paint then leaves the soft shadows out.
    bool cut() const { return cut_; }
    // The outline changed: cuts the window again when it is cut.
    void reshape();
    // The region last cut (empty while not cut).
    QRegion region() const { return region_; }

    // Where the manager's comings and goings are read, for every shaped
    // window of the process; set once at start. Without one a manager is
    // taken to run (and nothing is cut), as when drawing offscreen.
    static void setCompositing(Compositing* compositing);
    static bool compositingRunning();

    // The pixels a path covers (their centres inside it) within a size.
    static QRegion regionOf(const QPainterPath& path, const QSize& size);
    // The pixels of a picture whose alpha is at least `minAlpha`, in points
    // (the picture's pixel ratio taken out): at one half a soft shadow drawn
    // into it stays out and the paper is in; near 255 the smoothed edge
    // pixels stay out too, which would show dark without a manager.
    static QRegion opaqueRegionOf(const QImage& picture, int minAlpha = 128);

Q_SIGNALS:
    // The window was cut or uncut; it repaints itself.
    void cutChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QWidget* window_;
    Outline outline_;
    bool cut_ = false;
    QRegion region_;
};
