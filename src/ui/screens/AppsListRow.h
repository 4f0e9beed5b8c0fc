#pragma once

#include "core/theme/ThemePalette.h"
#include "ui/screens/AppsRows.h"

#include <QRectF>
#include <QWidget>

#include <optional>

class Sparkline;

// One line of the Apps & Sites list: rank, icon, name and category, a
// 14-day sparkline, visits in the range, the time in the range over a bar
// against the list's top figure, and an hourglass when the item has a daily
// limit (red once today's use reaches it).

namespace AppsListMetrics {
inline constexpr double rowHeight = 52;
inline constexpr double padding = 14;
inline constexpr double spacing = 14;
inline constexpr double rankWidth = 22;
inline constexpr double sparkWidth = 84;
inline constexpr double sparkHeight = 22;
inline constexpr double visitsWidth = 54;
inline constexpr double timeWidth = 120;
inline constexpr double iconSize = 26;
inline constexpr double cornerRadius = 12;
} // namespace AppsListMetrics

struct AppsListRowInput {
    AppsRow row;
    int rank = 1;
    double top = 1; // the seconds a full bar stands for
    AppsRange range = AppsRange::today;
    std::optional<qint64> limit; // minutes
    bool selected = false;
    bool hover = false;
};

struct AppsListRowLayout {
    QSizeF size;
    std::optional<ThemeColor> background; // accentSoft, or track while hovered
    qreal backgroundOpacity = 1;
    QRectF rank;
    QString rankText;
    QRectF icon;
    bool glow = false; // the tint's glow behind the icon
    QRectF name;
    QString nameText; // elided
    std::optional<QRectF> hiddenMark;
    QRectF swatch;
    ThemeColor categoryColor = ThemeColor::otherColor;
    QRectF categoryLine;
    QString categoryText; // "Social · Website"
    QRectF spark;
    QRectF visits;
    QString visitsText; // "12×"
    std::optional<QRectF> badge; // the hourglass
    bool over = false;
    QString badgeTip;
    QRectF time;
    QString timeText;
    ThemeColor timeColor = ThemeColor::ink;
    QRectF track;
    QRectF fill; // grows from the right edge
};

// The fill of the share bar: at least 3 pt, the row's share of `top`
// (taken as at least 1) of the track.
double appsShareBarWidth(double seconds, double top);

// Where the sparkline stands in a row of a width: the same as the
// layout's, without measuring a text (a row placing its sparkline on each
// resize, as the column narrows, measures nothing).
QRectF appsListRowSpark(double width);
AppsListRowLayout layoutAppsListRow(const AppsListRowInput& input, double width);

// The list's column titles, where the row puts its columns.
struct AppsListHeaderLayout {
    QRectF rank, name, spark, visits, time;
    QString timeTitle; // upper-cased
};
AppsListHeaderLayout layoutAppsListHeader(AppsRange range, double width);

class AppsListRow : public QWidget {
    Q_OBJECT
public:
    AppsListRow(const AppsListRowInput& input, const QStringList& sparkLabels, QWidget* parent = nullptr);

    const AppsListRowInput& input() const { return input_; }
    // New figures for the same item, drawn in place: the row keeps its hover
    // and any tip it shows.
    void setInput(const AppsListRowInput& input, const QStringList& sparkLabels);
    AppsListRowLayout currentLayout() const { return layoutAppsListRow(input_, width()); }
    Sparkline* sparkline() const { return spark_; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void describe();
    void setUpSpark(const QStringList& sparkLabels);

    AppsListRowInput input_;
    Sparkline* spark_;
};
