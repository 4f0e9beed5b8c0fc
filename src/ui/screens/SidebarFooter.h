#pragma once

#include "ui/screens/SidebarFooterLayout.h"

#include <QPixmap>
#include <QWidget>

class AppModel;
class Clock;
class LiveDot;
class PaintedButton;
class RollingFigure;
struct ScreenServices;

// The status panel pinned at the foot of the sidebar: whether the recorder
// is running, today's time on screen, how far the logical day has run and
// since when the user has been on the clock, with the pause and resume
// button. It has no timer of its own: the model's refreshes redraw it.
class SidebarFooter : public QWidget {
    Q_OBJECT
public:
    explicit SidebarFooter(const ScreenServices& services, QWidget* parent = nullptr);

    SidebarFooterState state() const;
    SidebarFooterLayout footerLayout() const;
    // The line heights, and the height of the blindness text (if any) at
    // the panel's inner width for a footer of this width.
    static SidebarFooterMetrics metrics(const SidebarFooterState& state, qreal width);
    LiveDot* dot() const { return dot_; }
    // Today's total, rolling its digits when it changes.
    RollingFigure* totalFigure() const { return total_; }
    // The pause and resume button, for the keyboard and screen readers.
    PaintedButton* pauseButton() const { return pause_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void refresh();
    void paintPanel(QPainter& painter) const;

    AppModel& model_;
    const Clock& clock_;
    LiveDot* dot_ = nullptr;
    PaintedButton* pause_ = nullptr;
    RollingFigure* total_ = nullptr;
    // The panel as last drawn: the live dot pulses over it many times a
    // second, and each of its frames repaints what lies beneath.
    QPixmap picture_;
};
