#include "ui/screens/CardsLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// The strip's 14 pt paddings, the selected thumbnail's 8 pt lift and 18 pt below.
constexpr double pagerHeight = cardsThumbHeight + 2 * 14 + 8 + 18;
constexpr double stripPadding = 22;
constexpr double thumbSpacing = 8;
constexpr double cellHeight = 36;
constexpr double gridGap = 4;

double stripContent(int count)
{
    return count <= 0 ? 0 : 2 * stripPadding + count * cardsThumbWidth + (count - 1) * thumbSpacing;
}

} // namespace

double cardsStripScrollFor(int i, int count, double stripWidth)
{
    const double content = stripContent(count);
    // Thumbnail i sits at position count − 1 − i: the oldest on the left.
    const double centre = stripPadding + (count - 1 - i) * (cardsThumbWidth + thumbSpacing) + cardsThumbWidth / 2;
    return std::clamp(centre - stripWidth / 2, 0.0, std::max(0.0, content - stripWidth));
}

CardsLayout layoutCards(const CardsLayoutInput& in)
{
    CardsLayout l;
    const double width = in.size.width();
    const double height = in.size.height();
    l.main = QRectF(0, 0, std::max(0.0, width - cardsSideWidth - 1), height);
    l.side = QRectF(width - cardsSideWidth, 0, cardsSideWidth, height);

    // Header: 32 pt from the leading, trailing and top edges.
    l.title = QRectF(l.main.left() + 32, 32, l.main.width() - 64, 28);
    l.subtitle = QRectF(l.title.left(), l.title.bottom() + 4, l.title.width(), 18);
    const double belowHeader = l.subtitle.bottom();

    l.empty = in.cardCount == 0 && !in.preview;
    if (l.empty) {
        l.emptyNote = QRectF(l.main.left(), belowHeader + 40, l.main.width(), 200);
    } else {
        l.pager = in.cardCount >= 2;
        const double cx = l.main.center().x();
        l.stackArea = QRectF(l.main.left(), belowHeader, l.main.width(),
            std::max(0.0, height - (l.pager ? pagerHeight : 0) - belowHeader));
        // 24 pt above the cards and 40 below; neighbours hang 46 pt lower.
        l.stackContentHeight = 24 + in.frontHeight + cardsPeekDrop + 40;
        l.front = QRectF(cx - cardsFaceWidth / 2, belowHeader + 24 - in.stackScroll, cardsFaceWidth, in.frontHeight);
        // The glow hangs 260 pt below the stack's centre.
        l.glow = QRectF(0, 0, 760, 520);
        l.glow.moveCenter(l.front.center() + QPointF(0, 260));
        if (!in.preview) {
            if (in.index + 1 < in.cardCount)
                l.olderPeek = l.front.translated(-cardsPeekShift, cardsPeekDrop);
            if (in.index >= 1 && in.index - 1 < in.cardCount)
                l.newerPeek = l.front.translated(cardsPeekShift, cardsPeekDrop);
            l.tonight = in.index == 0;
            if (l.tonight)
                l.newerPeek
                    = QRectF(l.front.left() + cardsPeekShift, l.front.top() + cardsPeekDrop, cardsFaceWidth, 640);
        }
        if (l.pager) {
            const double rowTop = height - pagerHeight;
            const double content = stripContent(in.cardCount);
            const double stripWidth = std::min({ content, cardsStripMaxWidth, std::max(0.0, l.main.width() - 120) });
            l.stripContentWidth = content;
            const double rowWidth = stripWidth + 2 * (28 + 12);
            const double left = cx - rowWidth / 2;
            const double stripTop = rowTop;
            const double stripHeight = cardsThumbHeight + 28;
            l.olderButton = QRectF(left, stripTop + stripHeight / 2 - 14, 28, 28);
            l.strip = QRectF(left + 40, stripTop, stripWidth, stripHeight);
            l.newerButton = QRectF(l.strip.right() + 12, l.olderButton.top(), 28, 28);
            for (int i = 0; i < in.cardCount; ++i) {
                const double x = l.strip.left() + stripPadding
                    + (in.cardCount - 1 - i) * (cardsThumbWidth + thumbSpacing) - in.stripScroll;
                l.thumbnails.append(QRectF(x, stripTop + 14, cardsThumbWidth, cardsThumbHeight));
            }
        }
    }

    // Side column: 24 pt padding, calendar, divider, detail. Laid out from
    // the column's top, then scrolled as a whole.
    const QRectF inner = l.side.adjusted(24, 24, -24, -24);
    l.monthTitle = QRectF(inner.left(), inner.top(), inner.width() - 64, 28);
    l.forwardButton = QRectF(inner.right() - 28, inner.top(), 28, 28);
    l.backButton = QRectF(l.forwardButton.left() - 32, inner.top(), 28, 28);
    const double gridTop = l.monthTitle.bottom() + 12;
    const double column = (inner.width() - 6 * gridGap) / 7;
    for (int c = 0; c < 7; ++c)
        l.weekdayLabels.append(QRectF(inner.left() + c * (column + gridGap), gridTop, column, 18));
    const double cellsTop = gridTop + 18 + gridGap;
    double bottom = cellsTop;
    for (int n = 1; n <= in.days; ++n) {
        const int slot = in.leadingBlanks + n - 1;
        const QRectF cell(inner.left() + (slot % 7) * (column + gridGap),
            cellsTop + (slot / 7) * (cellHeight + gridGap), column, cellHeight);
        l.dayCells.append(cell);
        bottom = cell.bottom();
    }
    l.legend = QRectF(inner.left(), bottom + 12, inner.width(), 14);
    l.divider = QRectF(inner.left(), l.legend.bottom() + 24, inner.width(), 1);
    // The detail: its title (28) and subtitle (18, 4 under it), the
    // figures 16 under those and the buttons 16 under the figures.
    const double detailTop = l.divider.bottom() + 24;
    l.figures = QRectF(inner.left(), detailTop + 28 + 4 + 18 + 16, inner.width(), std::max(0.0, in.figuresHeight));
    l.actions = QRectF(inner.left(), l.figures.bottom() + 16, inner.width(), std::max(0.0, in.actionsHeight));
    l.sideContentHeight = l.actions.bottom() + 24 - l.side.top();
    l.detail = QRectF(inner.left(), detailTop, inner.width(),
        std::max(l.actions.bottom() - detailTop, inner.bottom() - l.divider.bottom() - 24));

    l.sideScroll = std::clamp(in.sideScroll, 0.0, std::max(0.0, l.sideContentHeight - l.side.height()));
    if (l.sideScroll > 0) {
        const QPointF up(0, -l.sideScroll);
        for (QRectF* r : { &l.monthTitle, &l.forwardButton, &l.backButton, &l.legend, &l.divider, &l.detail, &l.figures,
                 &l.actions })
            r->translate(up);
        for (QList<QRectF>* list : { &l.weekdayLabels, &l.dayCells })
            for (QRectF& r : *list)
                r.translate(up);
    }
    return l;
}
