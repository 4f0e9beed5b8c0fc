#pragma once

#include "core/daymodel/DaySummary.h"
#include "core/theme/Animation.h"
#include "ui/kit/ChartTooltip.h"
#include "ui/kit/Theme.h"

#include <QImage>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class RollingFigure;
struct DayTiles;

// The Today screen's small painted pieces: the share rows of a breakdown,
// the figure tiles, the large tiles of the top apps, the comparison chip,
// the symbol badge and the away swatch.

// The deep-work ring's hover card: how far the day is toward the 3 h stamp.
ChartTooltip stampProgressTip(const DayTiles& tiles);

// How a breakdown row's swatch is filled: a category colour, or the away
// hatch.
using SwatchPainter = std::function<void(QPainter&, const QRectF&)>;
SwatchPainter colourSwatch(ThemeColor color);
SwatchPainter hatchSwatch();

// A labelled share bar: the swatch, the title over an optional subtitle,
// the time and its percent, and under them a bar that grows in once.
class BreakdownRow : public QWidget {
    Q_OBJECT
public:
    BreakdownRow(const QString& title, const std::optional<QString>& subtitle, double seconds, double of, bool muted,
        SwatchPainter swatch, AnimationDriver* driver = nullptr, QWidget* parent = nullptr);

    double share() const;
    QString percent() const;
    const QString& title() const { return title_; }
    double seconds() const { return seconds_; }
    // Fresh figures of the same row: the bar keeps its growth.
    void setFigures(double seconds, double of);
    // The bar's fill width in a track of `width`: at least a 4 pt stub.
    double barWidth(double width) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString title_;
    std::optional<QString> subtitle_;
    double seconds_;
    double of_;
    bool muted_;
    SwatchPainter swatch_;
    AnimationDriver& driver_;
    AnimatedValue grown_;
    bool appeared_ = false;
};

// A figure tile: the label and the accessory on top, the value, and a
// one-line note, on the paper panel.
class StatTile : public QWidget {
    Q_OBJECT
public:
    StatTile(const QString& label, const QString& value, const QString& note, QWidget* accessory,
        AnimationDriver* driver = nullptr, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    // The figure the value shows, or rolls to.
    const QString& value() const;
    const QString& note() const { return note_; }
    RollingFigure* valueFigure() const { return value_; }
    // Fresh figures: a changed value rolls its digits up.
    void setFigures(const QString& value, const QString& note);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize accessorySize() const;
    void describe();

    QString label_;
    RollingFigure* value_;
    QString note_;
    QWidget* accessory_;
};

// One of the top three apps or sites: its icon with a glow in its tint, its
// rank, name, visits and category, its time and share, and a bar.
class AppHeroTile : public QWidget {
    Q_OBJECT
public:
    AppHeroTile(const Line& line, int rank, double total, AnimationDriver* driver = nullptr, QWidget* parent = nullptr);

    const Line& line() const { return line_; }
    double share() const { return line_.seconds / total_; }
    // Fresh figures in the same place of the list: the hover stays.
    void setLine(const Line& line, double total);
    // Room around the tile for its hover shadow, inside the widget: the
    // row that holds the tiles lets them reach into its gaps.
    static QMargins shadowRoom();
    // The tile itself, inside the widget.
    QRectF tileRect() const;
    // How lit the tile is by the pointer, 0 to 1: the glow behind the icon
    // brightens with it.
    double hover() const { return hover_.value(); }
    bool hoverMoving() const { return hover_.isAnimating(); }
    // The hover shadow alone, with the widget's top-left at `at`: where the
    // shadow reaches past the row, the column under the row draws it.
    void paintHoverShadow(QPainter& painter, QPointF at);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHover(bool hover);
    void makeTileShadow(const QRectF& tile, const QColor& tint);
    void makeIconShadow(const QRectF& tile, const QColor& tint);
    QRectF shadedTile() const;

    Line line_;
    int rank_;
    double total_;
    AnimationDriver& driver_;
    AnimatedValue hover_;
    // The hover shadow in the tint and the icon's drop shadow, blurred once
    // per size (and tint): the hover shadow only once the pointer comes.
    struct Shadows {
        QString tileKey;
        QImage tile;
        QString iconKey;
        QImage icon;
        QPointF iconAt;
    } shadows_;
};

// An arrow and a short comparison in an accent capsule.
class ComparisonChipView : public QWidget {
    Q_OBJECT
public:
    ComparisonChipView(const QString& text, bool up, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setComparison(const QString& text, bool up);
    bool up() const { return up_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool up_;
};

// A swatch as a widget, for a legend.
class SwatchView : public QWidget {
    Q_OBJECT
public:
    explicit SwatchView(SwatchPainter swatch, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SwatchPainter swatch_;
};

// A painted square: a symbol on the accent tint, or the away hatch.
class SymbolBadge : public QWidget {
    Q_OBJECT
public:
    // An empty symbol draws the hatch.
    explicit SymbolBadge(const QString& symbol, QWidget* parent = nullptr);
    // A badge of another size: its side, corner radius and symbol size.
    SymbolBadge(const QString& symbol, qreal side, qreal radius, qreal textSize, QWidget* parent = nullptr);
    QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    qreal radius_ = 9;
    qreal textSize_ = 13;
};
