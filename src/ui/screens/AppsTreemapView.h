#pragma once

#include "core/theme/Animation.h"
#include "ui/screens/AppsTreemap.h"

#include <QHash>

#include <QWidget>

#include <optional>

class PaintedButton;

// The treemap band above the list: one painted widget, 260 pt high, that
// lays its tiles out on every resize, tracks the tile under the pointer and
// publishes that tile's hover card. A click on an item tile reports its key;
// the More tile takes no clicks.
class AppsTreemapView : public QWidget {
    Q_OBJECT
public:
    explicit AppsTreemapView(AnimationDriver* driver = nullptr, QWidget* parent = nullptr);

    // New rows; with `animate` (a new range or category) the tiles move
    // from where they stood to their new places on a spring.
    void setRows(
        const QList<AppsRow>& visible, AppsRange range, const std::optional<QString>& selection, bool animate = false);

    const TreemapSection& section() const { return section_; }
    const QList<TreemapCell>& cells() const { return cells_; }
    std::optional<int> hovered() const { return hover_; }
    // How far an item's tile has risen toward its hover look (its shadow,
    // glow and edge): 0 at rest, 1 hovered, on a spring between.
    double lift(const QString& key) const;
    // The cell under a point; none between tiles.
    std::optional<int> cellAt(QPointF point) const;
    // Where a cell is drawn now: on its way from its old place while the
    // tiles move, else at its place.
    QRectF drawnFrame(const TreemapCell& cell) const;

    QSize sizeHint() const override;
    // The keyboard's stops over the item tiles, in the tiles' order.
    QList<PaintedButton*> tileButtons() const;

Q_SIGNALS:
    void tileClicked(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void relayout();
    void placeTileButtons();
    void setHover(std::optional<int> hover);
    QString hoveredKey() const;
    // The tile that loses the pointer settles back, the one that gains it
    // rises, each on the hover spring.
    void moveLift(const QString& from, const QString& to);
    void publishTip();
    void paintTile(QPainter& painter, const TreemapCell& cell) const;
    void paintMore(QPainter& painter, const TreemapCell& cell) const;
    QString cellKey(const TreemapCell& cell) const;

    TreemapSection section_;
    AppsRange range_ = AppsRange::today;
    std::optional<QString> selection_;
    QList<TreemapCell> cells_;
    std::optional<int> hover_;
    // Where the pointer is over the band, so a refresh finds the tile
    // under it again.
    std::optional<QPointF> pointer_;
    QHash<QString, AnimatedValue> lift_;
    bool lifting_ = false;
    AnimationDriver* driver_;
    // 0 at the old places, 1 at the new.
    AnimatedValue morph_ { 1 };
    QHash<QString, QRectF> from_;
    QList<PaintedButton*> tileButtons_;
};
