#pragma once

#include "ui/kit/ChartTooltip.h"
#include "ui/kit/Theme.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// A small line chart of a run of values (a day's screen time over a week,
// say) with a read-out of the point under the pointer.

// What the line is measured against: the largest value, but at least 1.
double sparklineTop(const QList<double>& values);
// The points in a frame: spread evenly across the width, the largest value
// 2 pt below the top edge and zero at 90 % of the height plus 2 pt. A
// value that is no number or below zero is drawn as zero.
QList<QPointF> sparklinePoints(const QList<double>& values, QSizeF size);
// The point under the pointer at x: the nearest by position, the later one
// at the exact middle; none without labels or with fewer than two points.
std::optional<int> sparklineIndexAt(qsizetype count, bool hasLabels, double width, double x);

class Sparkline : public QWidget {
    Q_OBJECT
public:
    using Format = std::function<QString(double)>;

    explicit Sparkline(QWidget* parent = nullptr);

    void setValues(const QList<double>& values);
    const QList<double>& values() const { return values_; }
    void setColor(DynamicColor color);
    // One text per point (a day's date, say); without them the chart does
    // not answer the pointer.
    void setLabels(const std::optional<QStringList>& labels);
    // The read-out of a value; the duration text unless set.
    void setFormat(Format format);
    // The point highlighted when the chart first shows.
    void setInitialHover(std::optional<int> index);
    // What a screen reader calls the line before its figures ("Trend"
    // unless set): "Daily time, Mon 8 Dec to Sun 14 Dec: latest …".
    void setSpokenName(const QString& name);

    std::optional<int> hover() const { return hover_; }
    // The read-out of the point under the pointer: its label and its value's
    // text; none without a label for it.
    std::optional<std::pair<QString, QString>> readOut() const;
    // The read-out as a hover card.
    std::optional<ChartTooltip> tooltip() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void describe();
    void setHover(std::optional<int> hover);
    // Hands the read-out to the window's tip host, over the pointed point
    // (it may stand past the chart's ends).
    void publishTip();

    QList<double> values_;
    DynamicColor color_ { ThemeColor::accent };
    std::optional<QStringList> labels_;
    Format format_;
    std::optional<int> initialHover_;
    std::optional<int> hover_;
    bool shown_ = false;
    QString spokenName_ = QStringLiteral("Trend");
};
