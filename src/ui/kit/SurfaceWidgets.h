#pragma once

#include <QColor>
#include <QWidget>

class QVBoxLayout;

// Containers that give their children the screens' surfaces.

// An opaque card: the surface fill with its sheen and a hairline border.
// Its content goes in contentLayout(), a vertical stack with the padding on
// every edge and no spacing of its own.
class PaperPanel : public QWidget {
    Q_OBJECT
public:
    explicit PaperPanel(qreal radius = 20, int padding = 20, QWidget* parent = nullptr);

    qreal radius() const { return radius_; }
    QVBoxLayout* contentLayout() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius_;
    QVBoxLayout* content_;
};

// A floating glass panel with its highlight rim. The rim lies over the
// children and lets every click through to them.
class GlassPanel : public QWidget {
    Q_OBJECT
public:
    explicit GlassPanel(qreal radius, QColor tint = Qt::transparent, QWidget* parent = nullptr);

    qreal radius() const { return radius_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    qreal radius_;
    QColor tint_;
    QWidget* rim_ = nullptr;
};

// A one-point hairline standing between two side-by-side parts of a screen
// (the content and a side panel).
class VerticalRule : public QWidget {
    Q_OBJECT
public:
    explicit VerticalRule(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The same across a column: a one-point hairline between the parts of a
// panel or popover.
class HorizontalRule : public QWidget {
    Q_OBJECT
public:
    explicit HorizontalRule(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The window's background glow, behind a screen's content. The glows'
// picture is kept until the size, the pixel ratio or the appearance changes:
// the gradients cost milliseconds, copying the picture a fraction of that.
class ScreenBloom : public QWidget {
    Q_OBJECT
public:
    explicit ScreenBloom(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
