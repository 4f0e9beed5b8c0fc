#pragma once

#include "core/daymodel/DaySummary.h"
#include "ui/kit/DayStripLayout.h"
#include "ui/kit/FloatingTip.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

// One day from punch-in to punch-out as a row of category bars over a
// hatched ground (away time), with optional hour labels and legend.
// Pointing at the row outlines the stretch under the pointer, dims the
// other bars and shows the stretch's hover card above or below the row.
class DayStrip : public QWidget {
    Q_OBJECT
public:
    explicit DayStrip(QWidget* parent = nullptr);

    void setSummary(const DaySummary& summary);
    const DaySummary& summary() const { return summary_; }
    // The bar row's height.
    void setRowHeight(double height);
    void setShowsLegend(bool shows);
    void setShowsHours(bool shows);
    // The hover card hangs below the strip instead of standing above it.
    void setTooltipBelow(bool below);

    std::optional<Stretch> hover() const { return hover_; }
    // The hover card of the pointed stretch.
    std::optional<ChartTooltip> tooltip() const;
    double pointerX() const { return pointerX_; }

    // Where the parts lie at a width: the bar row, the hour row (empty when
    // not shown), the legend's entries.
    struct Parts {
        QRectF row;
        QRectF hours;
        QList<QRectF> legend;
    };
    Parts parts(double width) const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void changed();
    // Hands the card to the window's tip host, at the bar row's top or
    // bottom edge, moved along to follow the pointer inside the strip.
    void publishTip();
    // The bar row's layout and its two pictures (bars over the hatch, whole
    // and dimmed), made again only when the summary, the size or the
    // appearance changes: a pointer move repaints from them.
    void refreshRow(const QRectF& row);
    void paintRow(QPainter& painter, const QRectF& row, bool dimmed) const;

    DaySummary summary_;
    QList<StripLegendEntry> legend_;
    double rowHeight_ = 14;
    bool showsLegend_ = true;
    bool showsHours_ = true;
    bool tooltipBelow_ = false;

    std::optional<Stretch> hover_;
    double pointerX_ = 0;

    quint64 generation_ = 0;
    struct RowCache {
        quint64 generation = ~quint64(0);
        QSizeF size;
        Appearance appearance = Appearance::light;
        qreal pixelRatio = 0;
        DayStripLayout layout;
        QPixmap plain;
        QPixmap dimmed;
    } row_;
};
