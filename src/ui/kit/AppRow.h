#pragma once

#include "core/daymodel/DaySummary.h"

#include <QRectF>
#include <QString>
#include <QWidget>

// One app or site of a day in a list: its icon, its name (with a mark when
// it is hidden from cards), a bar of its time against the longest row, how
// many times it was used and its time.

inline constexpr double appRowHeight = 36;
inline constexpr double appRowIconSize = 20;
inline constexpr double appRowNameWidth = 170;
inline constexpr double appRowCountWidth = 48;
inline constexpr double appRowTimeWidth = 64;

// The bar's length on a track: the row's share of the longest row's time,
// never shorter than 3 pt nor longer than the track.
double appRowBarWidth(double trackWidth, double seconds, double maxSeconds);
// "12×".
QString appRowCount(qint64 qty);

struct AppRowLayout {
    QRectF icon;
    QRectF name; // the name as drawn, elided to fit
    QString nameText;
    std::optional<QRectF> hiddenMark;
    QRectF track;
    QRectF bar;
    QRectF count;
    QString countText;
    QRectF time;
    QString timeText;
};
AppRowLayout layoutAppRow(const Line& line, double maxSeconds, bool hidden, double width);

class AppRow : public QWidget {
    Q_OBJECT
public:
    AppRow(const Line& line, double maxSeconds, QWidget* parent = nullptr);

    const Line& line() const { return line_; }
    // Fresh figures in the same place of a list: the hover stays.
    void setLine(const Line& line, double maxSeconds);
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    void setHidden(bool hidden);
    bool isItemHidden() const { return hidden_; }
    bool hover() const { return hover_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Line line_;
    double maxSeconds_ = 0;
    bool selected_ = false;
    bool hidden_ = false;
    bool hover_ = false;
};
