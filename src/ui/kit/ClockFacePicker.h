#pragma once

#include "ui/kit/ClockFaceLayout.h"

#include <QWidget>

#include <optional>

// A time picker drawn as a clock face: drag the hour or the minute hand,
// click the AM/PM label to switch the half of the day, or use the arrow
// keys (a minute) and Page Up / Page Down (an hour). Every change is handed
// on at once.
class ClockFacePicker : public QWidget {
    Q_OBJECT
public:
    explicit ClockFacePicker(int minutes, QWidget* parent = nullptr);

    int minutes() const { return minutes_; }
    // Shows a time set elsewhere (no signal).
    void setMinutes(int minutes);

    // The face's centre and radius in the widget, and the AM/PM label's box.
    QPointF centre() const;
    double radius() const;
    QRectF halfLabelRect() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void minutesPicked(int minutes);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pick(int minutes);

    int minutes_;
    std::optional<ClockFace::Hand> held_;
};
