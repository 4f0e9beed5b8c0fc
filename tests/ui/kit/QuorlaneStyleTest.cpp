#include "ui/kit/QuorlaneStyle.h"

#include "PixelProbe.h"

#include <QIcon>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <climits>

TEST(QuorlaneStyle, TheThumbFollowsThePositionAndStaysInsideTheBar)
{
    const struct {
        const char* name;
        int length, minimum, maximum, pageStep, position;
        ScrollThumb thumb;
    } cases[] = {
        { "nothing to scroll: the whole bar", 400, 0, 0, 400, 0, { 0, 400 } },
        { "half in view, at the top", 400, 0, 400, 400, 0, { 0, 200 } },
        { "half in view, at the end", 400, 0, 400, 400, 400, { 200, 200 } },
        { "half in view, halfway", 400, 0, 400, 400, 200, { 100, 200 } },
        { "a long page: the thumb keeps its minimum", 400, 0, 100000, 400, 50000, { 184, 32 } },
        { "a position past the end is held at the end", 400, 0, 400, 400, 900, { 200, 200 } },
        { "a position before the start is held at the start", 400, 100, 500, 400, -50, { 0, 200 } },
        { "a bar shorter than the minimum thumb", 20, 0, 1000, 10, 1000, { 0, 20 } },
        { "no length", 0, 0, 100, 10, 50, { 0, 0 } },
        { "a range at the ends of int does not overflow", 400, INT_MIN, INT_MAX, 1, INT_MAX, { 368, 32 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScrollThumb thumb = scrollThumb(c.length, c.minimum, c.maximum, c.pageStep, c.position, 32);
        EXPECT_EQ(thumb.start, c.thumb.start);
        EXPECT_EQ(thumb.length, c.thumb.length);
        EXPECT_GE(thumb.start, 0);
        EXPECT_LE(thumb.start + thumb.length, std::max(c.length, 0));
    }
}

TEST(QuorlaneStyle, AScrollBarIsAThinThumbWithoutArrowsOrGutter)
{
    QuorlaneStyle style;
    QScrollBar bar(Qt::Vertical);
    bar.setStyle(&style);
    bar.setRange(0, 400);
    bar.setPageStep(400);
    bar.resize(style.pixelMetric(QStyle::PM_ScrollBarExtent), 400);
    EXPECT_EQ(bar.width(), 10);

    // Arrow buttons take no room: the thumb spans the upper half exactly.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = Qt::Vertical;
    option.minimum = 0;
    option.maximum = 400;
    option.pageStep = 400;
    option.sliderPosition = 0;
    EXPECT_TRUE(style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, &bar).isEmpty());
    EXPECT_EQ(
        style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar), QRect(0, 0, 10, 200));

    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bar.render(&image, {}, {}, QWidget::RenderFlags());
    // The thumb is drawn in its middle; beside it and below it stays clear.
    EXPECT_GT(pixelAt(image, 5, 100).alpha(), 0);
    EXPECT_EQ(pixelAt(image, 0, 100).alpha(), 0);
    EXPECT_EQ(pixelAt(image, 5, 300).alpha(), 0);
}

// The menu bar's overflow button asks for its icon when the bar is built; the
// icon is made when it is first drawn, and is then the stock one.
TEST(QuorlaneStyle, TheOverflowIconIsTheStockOneWhenDrawn)
{
    QuorlaneStyle style;
    QStyle* fusion = style.baseStyle();
    for (const QStyle::StandardPixmap icon :
        { QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton }) {
        const QIcon deferred = style.standardIcon(icon);
        const QIcon stock = fusion->standardIcon(icon);
        EXPECT_FALSE(deferred.isNull());
        EXPECT_EQ(deferred.actualSize(QSize(16, 16)), stock.actualSize(QSize(16, 16)));
        EXPECT_EQ(deferred.pixmap(16, 16).toImage(), stock.pixmap(16, 16).toImage());
    }
    // Every other icon is asked of the stock style at once.
    EXPECT_EQ(style.standardIcon(QStyle::SP_DialogOkButton).pixmap(16, 16).toImage(),
        fusion->standardIcon(QStyle::SP_DialogOkButton).pixmap(16, 16).toImage());
}
