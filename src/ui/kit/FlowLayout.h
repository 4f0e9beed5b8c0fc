#pragma once

#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <limits>
#include <optional>

// Items left to right at their ideal sizes, starting a new line when the
// next one would cross the right edge. Lines are left- and top-aligned; an
// item wider than the width stays first on its own line and runs past the
// edge; nothing is shrunk or stretched.

inline constexpr qreal unboundedWidth = std::numeric_limits<qreal>::infinity();

struct FlowPlacement {
    // The size the items need: the given width (when bounded) by the lines'
    // height. With an unbounded width everything is one line and the width
    // is the items' widths plus one spacing after each, the last included.
    QSizeF size;
    // Each item's frame, from a top-left corner at (0, 0).
    QList<QRectF> frames;
};

// lineSpacing: the gap between lines; none means `spacing`.
FlowPlacement flowLayout(
    const QList<QSizeF>& sizes, qreal width, qreal spacing, std::optional<qreal> lineSpacing = std::nullopt);

// The same rule as a Qt layout: its height follows the width it is given,
// and each widget keeps its size hint.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, qreal spacing = 6, std::optional<qreal> lineSpacing = std::nullopt);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // The items that take part (hidden widgets do not) and their sizes.
    QList<QLayoutItem*> shownItems() const;
    QList<QSizeF> itemSizes() const;

    QList<QLayoutItem*> items_;
    qreal gap_;
    std::optional<qreal> lineGap_;
};
