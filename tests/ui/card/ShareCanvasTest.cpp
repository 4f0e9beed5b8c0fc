#include "ui/card/ShareCanvas.h"
#include "ui/card/ShareBackdrop.h"

#include "TestSupport.h"
#include "gallery/CardDays.h"
#include "ui/kit/Theme.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

namespace {

ShareStyle styleOf(ShareSize size, bool headline, const QString& caption)
{
    ShareStyle style;
    style.size = size;
    style.headline = headline;
    style.caption = caption;
    return style;
}

TEST(ShareCanvas, TheCardFitsItsHeightAndWidthBudgets)
{
    const struct {
        const char* name;
        ShareStyle style;
        QSizeF card;
        qreal scale;
    } cases[] = {
        // Story 640: headline 150 and caption 54 leave 436; a 1000-high
        // card shrinks to fit them.
        { "story, headline, caption", styleOf(ShareSize::story, true, "x"), { 360, 1000 }, 436.0 / 1000 },
        { "story, headline, no caption", styleOf(ShareSize::story, true, ""), { 360, 1000 }, 456.0 / 1000 },
        { "story, no headline, caption", styleOf(ShareSize::story, false, "x"), { 360, 1000 }, 524.0 / 1000 },
        { "post, headline, caption", styleOf(ShareSize::post, true, "x"), { 360, 1000 }, (450.0 - 112 - 54) / 1000 },
        { "post, no headline, no caption", styleOf(ShareSize::post, false, ""), { 360, 1000 },
            (450.0 - 62 - 34) / 1000 },
        // Short cards are held to 296 points across.
        { "a short card is held to 296 wide", styleOf(ShareSize::story, false, ""), { 360, 300 }, 296.0 / 360 },
        // A card that fits is never enlarged.
        { "never enlarged", styleOf(ShareSize::story, false, ""), { 200, 100 }, 1 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(shareCardScale(c.style, c.card), c.scale) << c.name;
}

class ShareCanvasLayoutTest : public ::testing::Test {
protected:
    FixedTimeZone zone { "Europe/Berlin" };
};

TEST_F(ShareCanvasLayoutTest, TheTopRowOnlyOnAStoryWithATopItem)
{
    DaySummary day = typicalCardDay();
    ASSERT_FALSE(day.lines.isEmpty());
    ShareStyle style;
    style.shareCopy = true;
    const ShareCanvasLayout story = layoutShareCanvas(day, style, { 360, 900 });
    ASSERT_TRUE(story.topText) << "also on a share copy";
    EXPECT_TRUE(story.topText->text.startsWith(QStringLiteral("mostly ") + day.lines.first().name));
    EXPECT_TRUE(story.topText->text.endsWith(QString::number(day.switches) + QStringLiteral(" app switches")));

    style.size = ShareSize::post;
    EXPECT_FALSE(layoutShareCanvas(day, style, { 360, 900 }).topText);

    // Every line hidden: no top item, no row, and the accent for the glow.
    style.size = ShareSize::story;
    for (const Line& line : day.lines)
        day.hiddenKeys.insert(line.key);
    EXPECT_EQ(shareTopLine(day), std::nullopt);
    EXPECT_FALSE(layoutShareCanvas(day, style, { 360, 900 }).topText);
    EXPECT_EQ(shareTint(day), Theme::color(ThemeColor::accent, Appearance::light));

    DaySummary hiddenFirst = typicalCardDay();
    hiddenFirst.hiddenKeys.insert(hiddenFirst.lines.first().key);
    EXPECT_EQ(shareTopLine(hiddenFirst)->key, hiddenFirst.lines.at(1).key);
}

// The top item's row, in every format, with names of every length: the
// icon and the row lie inside the image, a long name gives way and the
// count is read whole.
TEST_F(ShareCanvasLayoutTest, TheTopRowFitsTheImageAndKeepsItsCountWhole)
{
    const struct {
        const char* name;
        QString top;
        qint64 switches;
    } cases[] = {
        { "a short name", QStringLiteral("Figma"), 214 },
        { "a long web host", QStringLiteral("analytics.dashboards.eu-west.internal.example-corporation.co.uk"), 1234 },
        { "a long name in words", QStringLiteral("Visual Studio Code \u2014 Insiders Edition for the Whole Team"),
            98765 },
        { "one unbroken word", QString(120, QLatin1Char('w')), 1 },
    };
    for (const auto& c : cases) {
        DaySummary day = typicalCardDay();
        day.lines.first().name = c.top;
        day.switches = c.switches;
        const QString count = QStringLiteral(" \u00b7 ") + QString::number(c.switches)
            + (c.switches == 1 ? QStringLiteral(" app switch") : QStringLiteral(" app switches"));
        for (const ShareSize size : ShareSizes::all()) {
            for (const bool headline : { true, false }) {
                SCOPED_TRACE(testing::Message()
                    << c.name << ", " << ShareSizes::rawValue(size).toStdString() << (headline ? ", headline" : ""));
                const ShareCanvasLayout l = layoutShareCanvas(day, styleOf(size, headline, QString()), { 360, 900 });
                ASSERT_EQ(l.topText.has_value(), size == ShareSize::story && headline);
                if (!l.topText)
                    continue;
                ASSERT_TRUE(l.topIcon);
                const QRectF image(QPointF(0, 0), l.size);
                EXPECT_TRUE(image.contains(*l.topIcon));
                // The words as drawn, measured in their own font, within the image.
                const qreal drawn = QFontMetricsF(l.topText->font).horizontalAdvance(l.topText->text);
                const QRectF words(l.topText->rect.left() + (l.topText->rect.width() - drawn) / 2,
                    l.topText->rect.top(), drawn, l.topText->rect.height());
                EXPECT_TRUE(image.contains(words)) << words.left() << " to " << words.right();
                EXPECT_LE(l.topIcon->right(), words.left());
                EXPECT_TRUE(l.topText->text.startsWith(QStringLiteral("mostly ")));
                EXPECT_TRUE(l.topText->text.endsWith(count)) << l.topText->text.toStdString();
                if (c.top.size() < 10) {
                    EXPECT_EQ(l.topText->text, QStringLiteral("mostly ") + c.top + count) << "a short name stays whole";
                }
            }
        }
    }
}

TEST_F(ShareCanvasLayoutTest, TheColumnStacksInsideTheCanvas)
{
    const DaySummary day = typicalCardDay();
    for (const ShareSize size : ShareSizes::all()) {
        for (const bool headline : { true, false }) {
            ShareStyle style = styleOf(size, headline, QStringLiteral("Printed every evening"));
            const ShareCanvasLayout l = layoutShareCanvas(day, style, { 360, 820 });
            const std::string name = ShareSizes::rawValue(size).toStdString() + (headline ? " headline" : "");
            EXPECT_EQ(l.size, QSizeF(ShareSizes::canvasSize(size))) << name;
            EXPECT_NEAR(l.logo.left(), 22, 1e-9) << name;
            EXPECT_NEAR(l.date.rect.right(), 360 - 22, 1e-9) << name;
            EXPECT_GE(l.logo.top(), 20 - 1e-9) << name;
            EXPECT_EQ(l.total.has_value(), headline) << name;
            const qreal aboveCard = headline ? l.total->rect.bottom() : l.logo.bottom();
            EXPECT_LE(aboveCard, l.card.top() + 1e-9) << name;
            ASSERT_TRUE(l.caption) << name;
            EXPECT_LE(l.card.bottom(), l.caption->rect.top() + 1e-9) << name;
            EXPECT_NEAR(l.host.rect.bottom(), l.size.height() - 18, 1e-6) << name;
            EXPECT_NEAR(l.card.center().x(), 180, 1e-9) << name;
            EXPECT_LE(l.card.width(), shareCardMaxWidth + 1e-9) << name;
        }
    }
}

TEST_F(ShareCanvasLayoutTest, InkShadowTiltDateAndCaption)
{
    DaySummary day = typicalCardDay();
    ShareStyle style;
    style.background = ShareBackground::linen;
    style.caption = QStringLiteral("Printed every evening");
    ShareCanvasLayout l = layoutShareCanvas(day, style, { 360, 900 });
    EXPECT_EQ(l.ink, QColor(29, 28, 26));
    EXPECT_DOUBLE_EQ(l.shadowOpacity, 0.28);
    EXPECT_DOUBLE_EQ(l.cardAngle, -3);
    EXPECT_EQ(l.date.text, QStringLiteral("FRI 07 MAR 2025"));
    ASSERT_TRUE(l.caption);
    EXPECT_EQ(l.caption->text, QStringLiteral("PRINTED EVERY EVENING"));

    style.background = ShareBackground::grid;
    style.tilt = false;
    style.caption.clear();
    l = layoutShareCanvas(day, style, { 360, 900 });
    EXPECT_EQ(l.ink, QColor(Qt::white));
    EXPECT_DOUBLE_EQ(l.shadowOpacity, 0.55);
    EXPECT_DOUBLE_EQ(l.cardAngle, 0);
    EXPECT_FALSE(l.caption);

    // Without a punch-in the date is the day's start: a day that starts
    // on the Thursday reads Thursday.
    day.punchIn.reset();
    day.dayStart = localTime(2025, 3, 6);
    EXPECT_EQ(layoutShareCanvas(day, style, { 360, 900 }).date.text, QStringLiteral("THU 06 MAR 2025"));

    // A caption far too long shrinks, then is cut, but stays on its line.
    style.caption = QString(400, QLatin1Char('w'));
    l = layoutShareCanvas(day, style, { 360, 900 });
    ASSERT_TRUE(l.caption);
    EXPECT_LE(l.caption->rect.width(), 360 - 44 + 1e-9);
    EXPECT_LT(l.caption->text.size(), 400);
}

TEST(ShareBackdrop, RecipesFollowTheWidthAndTheGridStopsShortOfTheEdges)
{
    // Lines at 0, 18, …; none on the right or bottom edge itself.
    const QList<QLineF> lines = shareGridLines({ 36, 54 });
    ASSERT_EQ(lines.size(), 2 + 3);
    EXPECT_EQ(lines.first(), QLineF(0, 0, 0, 54));
    EXPECT_EQ(lines.at(1), QLineF(18, 0, 18, 54));
    EXPECT_EQ(lines.at(2), QLineF(0, 0, 36, 0));
    EXPECT_EQ(lines.last(), QLineF(0, 36, 36, 36));
    EXPECT_TRUE(shareGridLines({ 0, 10 }).isEmpty());

    // Icon, oval and beam follow both sides; glow radii are multiples of
    // the width only (the painter multiplies them).
    EXPECT_EQ(shareIconRect({ 360, 640 }), QRectF(0.92 * 360 - 162, 64 - 162, 324, 324));
    EXPECT_EQ(shareSpotlightOval({ 100, 200 }).center(), QPointF(50, 84));
    const QPolygonF beam = shareBeam(QRectF(0, 0, 100, 200));
    EXPECT_EQ(beam.at(0), QPointF(38, 0));
    EXPECT_EQ(beam.at(2), QPointF(110, 170));
    EXPECT_EQ(beam.at(3), QPointF(-10, 170)) << "wider than the backdrop at its foot";

    const ShareBackdropLook app = shareBackdropLook(ShareBackground::app, Qt::red);
    ASSERT_EQ(app.glows.size(), 2);
    EXPECT_EQ(app.glows.first().color, QColor(Qt::red));
    EXPECT_TRUE(app.icon);
    EXPECT_EQ(shareBackdropLook(ShareBackground::aurora, Qt::red).glows.size(), 4);
    const ShareBackdropLook linen = shareBackdropLook(ShareBackground::linen, Qt::red);
    EXPECT_EQ(linen.grainMode, QPainter::CompositionMode_Multiply);
    EXPECT_EQ(linen.grain, QColor(Qt::black));
    EXPECT_TRUE(shareBackdropLook(ShareBackground::grid, Qt::red).grid);
    EXPECT_TRUE(shareBackdropLook(ShareBackground::spotlight, Qt::red).glows.isEmpty());
}

} // namespace
