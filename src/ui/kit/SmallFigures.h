#pragma once

#include "core/theme/Animation.h"
#include "ui/kit/Theme.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class AnimationDriver;

// The kit's small pieces that screens set into their layouts: a progress
// ring, a punch chip, a labelled figure, a screen's title row and the note
// an empty screen shows.

// How much of the ring is drawn: the progress held to 0 … 1 (no number
// draws nothing).
double progressFraction(double progress);

// A circular gauge: the track, and over it the progress from 12 o'clock
// clockwise, in the colour's gradient with round ends. A new progress
// springs to its place.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(QWidget* parent = nullptr, AnimationDriver* driver = nullptr);

    // A change springs to its place after `delay` seconds on the ring's
    // animation clock.
    void setProgress(double progress, double delay = 0);
    double progress() const { return progress_; }
    // Where the drawn progress is now (it moves after a change).
    double shownProgress() const { return shown_.value(); }
    void setColor(DynamicColor color);
    void setLineWidth(double width);
    // The circle the stroke runs along: inside the widget by half the line
    // width, so the ring stays within its frame.
    QRectF ringRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimationDriver& driver_;
    double progress_ = 0;
    AnimatedValue shown_;
    DynamicColor color_ { ThemeColor::accent };
    double lineWidth_ = 6;
};

// "HH:mm" of an instant, "--:--" without one.
QString punchChipTime(std::optional<double> time);

// A label and a clock time in a capsule: "IN 08:12". A screen reader hears
// "In 08:12", or "In: none yet" without a time.
class PunchChip : public QWidget {
    Q_OBJECT
public:
    explicit PunchChip(const QString& label, std::optional<double> time, QWidget* parent = nullptr);

    void setTime(std::optional<double> time);
    QString timeText() const { return punchChipTime(time_); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();
    QString label_;
    std::optional<double> time_;
};

// A figure with a small upper-case label over it and an optional note
// under it.
class StatFigure : public QWidget {
    Q_OBJECT
public:
    StatFigure(const QString& label, const QString& value, const std::optional<QString>& note = std::nullopt,
        QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setNote(const std::optional<QString>& note);

    // The type of the value and the note and the room between the lines;
    // the defaults suit a figure among others in a row, a tile sets its own.
    struct Look {
        std::optional<QFont> value;
        std::optional<QFont> note;
        double spacing = 6;
    };
    void setLook(const Look& look);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();
    QString label_;
    QString value_;
    std::optional<QString> note_;
    Look look_;
};

// A screen's title row: the title with an optional subtitle under it, and
// a trailing view at the far end, level with the title.
class ScreenHeader : public QWidget {
    Q_OBJECT
public:
    ScreenHeader(const QString& title, const std::optional<QString>& subtitle, QWidget* trailing = nullptr,
        QWidget* parent = nullptr);

    void setSubtitle(const std::optional<QString>& subtitle);
    QWidget* trailing() const { return trailing_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTrailing();

    QString title_;
    std::optional<QString> subtitle_;
    QPointer<QWidget> trailing_;
};

// What a screen says when it has nothing to show: a large symbol, a title
// and a short message, centred, the message wrapped at 320 pt.
class EmptyNote : public QWidget {
    Q_OBJECT
public:
    EmptyNote(const QString& symbol, const QString& title, const QString& message, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QString message() const { return message_; }

    // Where the three parts go at a width.
    struct Parts {
        QRectF symbol;
        QRectF title;
        QRectF message;
        double height = 0;
    };
    Parts parts(double width) const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QString title_;
    QString message_;
};
