#pragma once

#include <QWidget>

// The small status dot of live recording: accent while recording, grey
// otherwise, with a ring that pulses out of it while it is live.
class LiveDot : public QWidget {
    Q_OBJECT
public:
    explicit LiveDot(QWidget* parent = nullptr);

    bool active() const { return active_; }
    void setActive(bool active);

    QSize sizeHint() const override { return QSize(14, 14); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool active_ = false;
};
