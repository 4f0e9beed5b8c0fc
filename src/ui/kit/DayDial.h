#pragma once

#include "core/daymodel/DaySummary.h"
#include "core/theme/Animation.h"
#include "ui/kit/DayDialLayout.h"
#include "ui/kit/FloatingTip.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <optional>

class AnimationDriver;

// One day as a 24-hour clock face: the segments as coloured arcs on a ring,
// hour ticks, the print time's printer, today's now marker, and in the
// middle the day's total and punch times. Pointing at the ring highlights
// the segment or away gap under the pointer and shows its hover card. On
// first showing the face is uncovered clockwise from the top.
class DayDial : public QWidget {
    Q_OBJECT
public:
    explicit DayDial(QWidget* parent = nullptr, AnimationDriver* driver = nullptr);

    void setSummary(const DaySummary& summary);
    const DaySummary& summary() const { return summary_; }
    // The print time, in minutes after midnight.
    void setPrintMinutes(int minutes);
    // Only today's dial shows the now marker.
    void setToday(bool today);
    // The dial is square, this many points on each side.
    void setDialSize(double size);
    double dialSize() const { return size_; }

    std::optional<Stretch> hover() const { return hover_; }
    // The hover card of the stretch under the pointer; none off the ring.
    std::optional<ChartTooltip> tooltip() const;
    QPointF pointer() const { return pointer_; }
    // How much of the face is uncovered, 0 to 1.
    double revealed() const { return reveal_.value(); }
    // The instant the now marker shows: taken when the dial is made and then
    // every 30 seconds, so the marker moves even when nothing else changes.
    double timelineNow() const { return now_; }
    // What the 30-second timer does; tests call it after moving the clock.
    void advanceTimeline();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateLayout();
    void setHover(const std::optional<Stretch>& hover);
    // Hands the hover card to the window's tip host: 6 pt above the
    // pointer, or nothing when no stretch is pointed at.
    void publishTip();
    const QPixmap& face();
    void paintHover(QPainter& painter) const;
    void paintNowMarker(QPainter& painter) const;
    void paintCentre(QPainter& painter) const;

    AnimationDriver& driver_;
    DaySummary summary_;
    int printMinutes_ = 18 * 60;
    bool isToday_ = false;
    double size_ = 320;
    DayDialLayout layout_;

    // The face without the pointer's highlight and the now marker, drawn
    // once per layout and appearance.
    QPixmap face_;
    quint64 layoutGeneration_ = 0;
    quint64 faceGeneration_ = ~quint64(0);
    Appearance faceAppearance_ = Appearance::light;

    std::optional<Stretch> hover_;
    // The stretch the highlight shows, which stays while it fades out.
    std::optional<Stretch> shownHover_;
    QPointF pointer_;
    TipViewPtr tip_;
    AnimatedValue highlight_;
    AnimatedValue reveal_;
    AnimatedValue total_;
    bool drawn_ = false;

    QTimer timeline_;
    double now_ = 0;
};
