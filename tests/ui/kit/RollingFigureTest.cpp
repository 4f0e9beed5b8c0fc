#include "ui/kit/RollingFigure.h"

#include "core/seams/Clock.h"
#include "core/theme/Animation.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Theme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// The glyphs as "c:from>to" for a compact comparison.
QStringList described(const QList<RollingGlyph>& glyphs)
{
    QStringList out;
    for (const RollingGlyph& g : glyphs)
        out << QStringLiteral("%1:%2>%3").arg(g.text).arg(g.from).arg(g.to);
    return out;
}

// The rows of ink in the figure's picture, top to bottom.
int firstInkRow(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 40)
                return y;
    return -1;
}

QImage picture(RollingFigure& figure)
{
    QImage image(figure.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    figure.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(RollingFigure, CharactersPairFromTheEndAndOnlyChangedOnesRoll)
{
    const struct {
        const char* from;
        const char* to;
        QStringList glyphs;
    } cases[] = {
        { "3h 05m", "3h 06m", { "m:5>5", "5:4>-1", "6:-1>4", "0:3>3", " :2>2", "h:1>1", "3:0>0" } },
        { "9m", "10m", { "m:1>2", "9:0>-1", "0:-1>1", "1:-1>0" } },
        { "", "5m", { "m:-1>1", "5:-1>0" } },
        { "12 items", "9 items",
            { "s:7>6", "m:6>5", "e:5>4", "t:4>3", "i:3>2", " :2>1", "2:1>-1", "9:-1>0", "1:0>-1" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(described(rollingGlyphs(QString::fromUtf8(c.from), QString::fromUtf8(c.to))), c.glyphs);
    }
}

TEST(RollingFigure, TheFirstFigureStandsAndANewOneRollsUpAndEndsOnIt)
{
    FakeClock clock(1000);
    AnimationDriver driver(clock);
    RollingFigure figure(driver, monoDigitFont(22, QFont::Medium), ThemeColor::ink);
    figure.setText(QStringLiteral("1h 05m"));
    EXPECT_FALSE(figure.isRolling());
    EXPECT_DOUBLE_EQ(figure.progress(), 1);
    figure.resize(figure.sizeHint().width() + 20, 40);
    const int restingTop = firstInkRow(picture(figure));
    ASSERT_GE(restingTop, 0);

    figure.setText(QStringLiteral("1h 06m"));
    EXPECT_EQ(figure.text(), "1h 06m");
    EXPECT_TRUE(figure.isRolling());
    EXPECT_DOUBLE_EQ(figure.progress(), 0);
    clock.advance(0.1);
    // Mid-roll the leaving digit has risen above the line's ink.
    EXPECT_GT(figure.progress(), 0);
    EXPECT_LT(figure.progress(), 1);
    EXPECT_LT(firstInkRow(picture(figure)), restingTop);
    clock.advance(2);
    EXPECT_FALSE(figure.isRolling());
    EXPECT_DOUBLE_EQ(figure.progress(), 1);
    EXPECT_EQ(firstInkRow(picture(figure)), restingTop);

    // The same figure again moves nothing; with motion reduced a new one
    // stands at once.
    figure.setText(QStringLiteral("1h 06m"));
    EXPECT_FALSE(figure.isRolling());
    driver.setReduceMotion(true);
    figure.setText(QStringLiteral("1h 07m"));
    EXPECT_FALSE(figure.isRolling());
    EXPECT_DOUBLE_EQ(figure.progress(), 1);
    EXPECT_EQ(figure.text(), "1h 07m");
}
