#include "ui/kit/FlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

FlowPlacement flowLayout(const QList<QSizeF>& sizes, qreal width, qreal spacing, std::optional<qreal> lineSpacing)
{
    const qreal lineGap = lineSpacing.value_or(spacing);
    FlowPlacement out;
    out.frames.reserve(sizes.size());
    qreal x = 0, y = 0, lineHeight = 0;
    for (const QSizeF& size : sizes) {
        const qreal w = size.width(), h = size.height();
        if (x > 0 && x + w > width) {
            y += lineHeight + lineGap;
            x = 0;
            lineHeight = 0;
        }
        out.frames.append(QRectF(x, y, w, h));
        x += w + spacing;
        lineHeight = std::max(lineHeight, h);
    }
    out.size = QSizeF(std::isfinite(width) ? width : x, y + lineHeight);
    return out;
}

FlowLayout::FlowLayout(QWidget* parent, qreal spacing, std::optional<qreal> lineSpacing)
    : QLayout(parent)
    , gap_(spacing)
    , lineGap_(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

int FlowLayout::count() const
{
    return static_cast<int>(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

QList<QLayoutItem*> FlowLayout::shownItems() const
{
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty())
            shown.append(item);
    return shown;
}

QList<QSizeF> FlowLayout::itemSizes() const
{
    QList<QSizeF> sizes;
    for (QLayoutItem* item : shownItems())
        sizes.append(QSizeF(item->sizeHint()));
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const FlowPlacement placed = flowLayout(itemSizes(), width - m.left() - m.right(), gap_, lineGap_);
    return static_cast<int>(std::ceil(placed.size.height())) + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    const FlowPlacement placed = flowLayout(itemSizes(), unboundedWidth, gap_, lineGap_);
    return QSize(static_cast<int>(std::ceil(placed.size.width())) + m.left() + m.right(),
        static_cast<int>(std::ceil(placed.size.height())) + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item; the height then follows the width.
    QSize widest;
    for (const QSizeF& size : itemSizes())
        widest = widest.expandedTo(size.toSize());
    const QMargins m = contentsMargins();
    return QSize(widest.width() + m.left() + m.right(), widest.height() + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem*> shown = shownItems();
    QList<QSizeF> sizes;
    for (QLayoutItem* item : shown)
        sizes.append(QSizeF(item->sizeHint()));
    const FlowPlacement placed = flowLayout(sizes, area.width(), gap_, lineGap_);
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown.at(i)->setGeometry(placed.frames.at(i).translated(area.topLeft()).toAlignedRect());
}
