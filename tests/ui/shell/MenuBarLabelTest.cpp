#include "ui/shell/MenuBarLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/shell/TrayItem.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>

#include <cmath>

namespace {

// The pixel under a point of the label (points, y down).
QColor at(const QImage& image, qreal x, qreal y)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(x * ratio), int(y * ratio));
}

TEST(MenuBarLabelTest, DurationsAreSetInTheMonospacedDesignAndOtherTextsInTheSystemFont)
{
    const struct {
        const char* text;
        const char* family;
    } cases[] = {
        { "Paused", systemFamily },
        { "0m", monospacedFamily },
        { "<1m", monospacedFamily },
        { "59m", monospacedFamily },
        { "1h 05m", monospacedFamily },
        { "", systemFamily },
    };
    for (const auto& c : cases) {
        const QFont font = MenuBarLabel::font(c.text);
        EXPECT_EQ(QFontInfo(font).family(), QLatin1String(c.family)) << c.text;
        EXPECT_EQ(font.pixelSize(), 12) << c.text;
        EXPECT_EQ(font.weight(), QFont::Medium) << c.text;
    }
}

TEST(MenuBarLabelTest, EachTextIsDrawnOnceAndKept)
{
    const int before = MenuBarLabel::cachedCount();
    const QImage& first = MenuBarLabel::image("2h 10m", Appearance::light);
    const QImage& again = MenuBarLabel::image("2h 10m", Appearance::light);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(MenuBarLabel::cachedCount(), before + 1);

    // Another appearance is another picture; many more texts leave the
    // first where it was.
    EXPECT_NE(&MenuBarLabel::image("2h 10m", Appearance::dark), &first);
    for (int minutes = 0; minutes < 60; ++minutes)
        MenuBarLabel::image(QString::number(minutes) + "m", Appearance::light);
    EXPECT_EQ(&MenuBarLabel::image("2h 10m", Appearance::light), &first);
}

TEST(MenuBarLabelTest, TheLabelIsSixteenPointsHighAndAsWideAsGlyphGapAndText)
{
    for (const QString& text : { QString("0m"), QString("Paused"), QString("12h 59m"), QString() }) {
        const QImage& image = MenuBarLabel::image(text, Appearance::light);
        const qreal width = std::ceil(17 + QFontMetricsF(MenuBarLabel::font(text)).horizontalAdvance(text));
        EXPECT_EQ(image.deviceIndependentSize(), QSizeF(width, 16)) << text.toStdString();
    }
    EXPECT_EQ(MenuBarLabel::image(QString(), Appearance::light).deviceIndependentSize(), QSizeF(17, 16))
        << "an empty text leaves the glyph alone";
}

TEST(MenuBarLabelTest, TheCardHasFiveHolesABevelAndAFoldInInkOfTheAppearance)
{
    struct Probe {
        const char* what;
        qreal x, y;
        bool inked;
    };
    const Probe probes[] = {
        { "bottom row, left hole", 4.0, 10.6, false },
        { "bottom row, right hole", 7.6, 10.6, false },
        { "middle row, left hole", 4.0, 7.4, false },
        { "middle row, right hole", 7.6, 7.4, false },
        { "top row, left hole", 4.0, 4.2, false },
        { "top row, no hole at the right", 7.6, 4.2, true },
        { "card below the holes", 6.0, 13.0, true },
        { "card at the left edge", 1.5, 8.0, true },
        { "bevelled bottom-left corner", 0.6, 14.3, false },
        { "folded top-right corner", 11.2, 1.8, false },
        { "right of the glyph, in the gap", 14.0, 8.0, false },
    };
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        const QImage& image = MenuBarLabel::image("42m", appearance);
        for (const Probe& p : probes) {
            const QColor c = at(image, p.x, p.y);
            if (p.inked) {
                EXPECT_GT(c.alpha(), 200) << p.what;
                if (appearance == Appearance::light) {
                    EXPECT_LT(c.lightness(), 60) << p.what;
                } else {
                    EXPECT_GT(c.lightness(), 200) << p.what;
                }
            } else {
                EXPECT_LT(c.alpha(), 40) << p.what;
            }
        }
        // The text stands right of the gap.
        int textInk = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = int(17 * image.devicePixelRatio()); x < image.width(); ++x)
                textInk += image.pixelColor(x, y).alpha() > 200;
        }
        EXPECT_GT(textInk, 20);
    }
}

TEST(TrayItemTest, TheLabelSaysTodaysTimeOrPausedAndTheTooltipSaysItInWords)
{
    const struct {
        bool paused;
        double total;
        const char* label;
        const char* tip;
    } cases[] = {
        { false, 0, "0m", "Quorlane \u00B7 0m on screen today" },
        { false, 30, "<1m", "Quorlane \u00B7 <1m on screen today" },
        { false, 7500, "2h 05m", "Quorlane \u00B7 2h 05m on screen today" },
        { true, 7500, "Paused", "Quorlane \u00B7 recording paused" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrayItem::labelText(c.paused, c.total), QString::fromUtf8(c.label));
        EXPECT_EQ(TrayItem::toolTip(c.paused, c.total), QString::fromUtf8(c.tip));
    }
}

} // namespace
