#include "ui/kit/ChartTooltip.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Theme.h"

#include "ChartTestSupport.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

namespace M = ChartTooltipMetrics;

class ChartTooltipLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Widths below are measured: they mean something only in the fonts the card asks for.
        ASSERT_TRUE(familyResolved(chartTooltipFonts().title));
        ASSERT_TRUE(familyResolved(chartTooltipFonts().caption));
    }

    static ChartTooltip basic()
    {
        ChartTooltip t;
        t.title = QStringLiteral("Focus");
        t.value = QStringLiteral("1h 05m");
        t.accent = Qt::blue;
        return t;
    }

    static qreal lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }
};

const QString longCaption
    = QStringLiteral("Most of the afternoon went to the editor, with two long calls and a short walk in between them");

} // namespace

TEST_F(ChartTooltipLayoutTest, HeaderAndValueOnlyMakeAMinimumWidthCardWithoutDivider)
{
    const ChartTooltipLayout l = layoutChartTooltip(basic());
    EXPECT_EQ(l.size.width(), M::minimumWidth);
    EXPECT_FALSE(l.caption);
    EXPECT_FALSE(l.divider);
    EXPECT_TRUE(l.rows.isEmpty());
    EXPECT_EQ(l.titleText, QStringLiteral("FOCUS"));
    // Top padding, header, 6, value, bottom padding.
    const qreal header = std::max(10.0, lineHeight(chartTooltipFonts().title));
    EXPECT_NEAR(l.size.height(), std::ceil(10 + header + 6 + lineHeight(chartTooltipFonts().value) + 10), 0.01);
    // Content starts at the left padding; the bar is 3 x 10 and centred on the title.
    EXPECT_EQ(l.accentBar, QRectF(12, l.accentBar.top(), 3, 10));
    EXPECT_NEAR(l.accentBar.center().y(), l.title.center().y(), 0.01);
    EXPECT_EQ(l.title.left(), 12 + 3 + 6);
    EXPECT_EQ(l.value.left(), 12);
    EXPECT_NEAR(l.value.top(), 10 + header + 6, 0.01);
}

TEST_F(ChartTooltipLayoutTest, WidthFollowsTheContentOrIsFixed)
{
    const qreal captionLine = QFontMetricsF(chartTooltipFonts().caption).horizontalAdvance(longCaption);
    const qreal captionHeight = lineHeight(chartTooltipFonts().caption);

    // Without a width a long caption widens the card to its one-line width.
    ChartTooltip natural = basic();
    natural.caption = longCaption;
    const ChartTooltipLayout wide = layoutChartTooltip(natural);
    EXPECT_EQ(wide.size.width(), std::ceil(captionLine) + 2 * M::paddingX);
    ASSERT_TRUE(wide.caption);
    EXPECT_NEAR(wide.caption->height(), std::ceil(captionHeight), 1);
    EXPECT_NEAR(wide.caption->top(), wide.value.bottom() + 2, 0.01);

    // With one the caption wraps at it and the card grows downwards.
    ChartTooltip fixed = natural;
    fixed.width = 180;
    const ChartTooltipLayout narrow = layoutChartTooltip(fixed);
    EXPECT_EQ(narrow.size.width(), 180);
    ASSERT_TRUE(narrow.caption);
    EXPECT_EQ(narrow.caption->width(), 180 - 2 * M::paddingX);
    EXPECT_GE(narrow.caption->height(), 3 * captionHeight - 1);
    EXPECT_GT(narrow.size.height(), wide.size.height() + 2 * captionHeight - 1);

    // A fixed width below the minimum is kept too.
    ChartTooltip small = basic();
    small.width = 100;
    EXPECT_EQ(layoutChartTooltip(small).size.width(), 100);
}

TEST_F(ChartTooltipLayoutTest, RowsStartWithIconSwatchOrLabel)
{
    ChartTooltip t = basic();
    t.rows = {
        TipRow { {}, QColor(Qt::red), QStringLiteral("github.com"), QStringLiteral("GitHub"), QStringLiteral("42m") },
        TipRow { {}, QColor(Qt::green), std::nullopt, QStringLiteral("Social"), QStringLiteral("12m") },
        TipRow { {}, std::nullopt, std::nullopt, QStringLiteral("and 3 more"), QString() },
    };
    const ChartTooltipLayout l = layoutChartTooltip(t);
    ASSERT_TRUE(l.divider);
    EXPECT_NEAR(l.divider->top(), l.value.bottom() + 8, 0.01);
    EXPECT_EQ(l.divider->height(), 0.5);
    ASSERT_EQ(l.rows.size(), 3);

    // The icon wins over the colour.
    ASSERT_TRUE(l.rows[0].lead);
    EXPECT_TRUE(l.rows[0].leadIsIcon);
    EXPECT_EQ(l.rows[0].lead->size(), QSizeF(14, 14));
    EXPECT_EQ(l.rows[0].label.left(), 12 + 14 + 7);
    // The first row starts 8 under the divider; the icon is centred in it.
    const qreal text = std::max(lineHeight(chartTooltipFonts().rowLabel), lineHeight(chartTooltipFonts().rowValue));
    const qreal first = std::max(14.0, text);
    EXPECT_NEAR(l.rows[0].lead->center().y(), l.divider->bottom() + 8 + first / 2, 0.01);

    ASSERT_TRUE(l.rows[1].lead);
    EXPECT_FALSE(l.rows[1].leadIsIcon);
    EXPECT_EQ(l.rows[1].lead->size(), QSizeF(7, 7));
    EXPECT_EQ(l.rows[1].label.left(), 12 + 7 + 7);
    EXPECT_NEAR(l.rows[1].lead->center().y(), l.rows[1].label.center().y(), 0.01);

    EXPECT_FALSE(l.rows[2].lead);
    EXPECT_EQ(l.rows[2].label.left(), 12);

    // Rows are 6 apart; the card ends 10 below the last; values end at the right padding.
    EXPECT_NEAR(l.rows[1].label.center().y() - l.rows[0].label.center().y(), first / 2 + 6 + text / 2, 0.01);
    EXPECT_NEAR(l.size.height(), std::ceil(l.rows[2].label.center().y() + text / 2 + 10), 0.01);
    for (const ChartTooltipRowLayout& r : l.rows)
        EXPECT_NEAR(r.value.right(), l.size.width() - 12, 0.01);
}

TEST_F(ChartTooltipLayoutTest, ALabelTooLongForAFixedWidthIsCutShortNotTheValue)
{
    ChartTooltip t = basic();
    t.width = 150;
    t.rows = { TipRow { {}, QColor(Qt::red), std::nullopt,
        QStringLiteral("A very long project name that cannot possibly fit"), QStringLiteral("3h 20m") } };
    const ChartTooltipLayout l = layoutChartTooltip(t);
    const ChartTooltipRowLayout& r = l.rows.first();
    EXPECT_TRUE(r.labelText.endsWith(QChar(0x2026)));
    EXPECT_EQ(r.value.width(), QFontMetricsF(chartTooltipFonts().rowValue).horizontalAdvance(QStringLiteral("3h 20m")));
    // At least the flexible space's 16 and the spacing on both its sides lie between them.
    EXPECT_GE(r.value.left() - r.label.right(), 7 + 16 + 7 - 0.01);
    EXPECT_EQ(l.size.width(), 150);
}

TEST_F(ChartTooltipLayoutTest, CaretSitsOnTheEdgeTowardsTheAnchorAndOnlyItMoves)
{
    struct Case {
        bool caretUp;
        qreal caretX;
    };
    const Case cases[] = { { false, 0 }, { false, 30 }, { true, 0 }, { true, -25 } };
    const ChartTooltipLayout plain = layoutChartTooltip(basic());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "caretUp " << c.caretUp << " caretX " << c.caretX);
        ChartTooltip t = basic();
        t.caretUp = c.caretUp;
        t.caretX = c.caretX;
        const ChartTooltipLayout l = layoutChartTooltip(t);
        EXPECT_EQ(l.size, plain.size);
        EXPECT_EQ(l.title, plain.title);
        EXPECT_EQ(l.value, plain.value);
        EXPECT_EQ(l.caretCentre.x(), l.size.width() / 2 + c.caretX);
        EXPECT_EQ(l.caretCentre.y(), c.caretUp ? -4.5 : l.size.height() + 4.5);
        EXPECT_EQ(l.caretAngle, c.caretUp ? 225 : 45);
    }
}

namespace {

class ChartTooltipPixels : public ::testing::TestWithParam<Appearance> { };

} // namespace

TEST_P(ChartTooltipPixels, SurfaceCaretAndAccentBar)
{
    ScopedAppearance scoped(GetParam());
    const QColor surface = Theme::color(ThemeColor::tipFill);
    for (const bool caretUp : { false, true }) {
        SCOPED_TRACE(caretUp);
        ChartTooltip t;
        t.title = QStringLiteral("Tue");
        t.value = QStringLiteral("4h 12m");
        t.accent = QColor(255, 0, 0);
        t.caretUp = caretUp;
        t.caretX = 30;
        const ChartTooltipLayout l = layoutChartTooltip(t);
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QPointF origin(100, 100);
        {
            QPainter p(&image);
            paintChartTooltip(p, t, l, origin);
        }
        const QRectF card(origin, l.size);
        // The plain surface below the sheen, away from text.
        EXPECT_EQ(pixelUnder(image, QPointF(card.right() - 8, card.bottom() - 5)).rgb(), surface.rgb());
        // The accent bar.
        EXPECT_EQ(pixelUnder(image, origin + l.accentBar.center()).rgb(), QColor(255, 0, 0).rgb());
        // Three points beyond the edge, the caret stands under its own x,
        // and nothing but a faint shadow under the card's centre.
        const qreal beyond = caretUp ? card.top() - 3 : card.bottom() + 3;
        const QColor caret = pixelUnder(image, QPointF(card.center().x() + 30, beyond));
        EXPECT_EQ(caret.alpha(), 255);
        EXPECT_EQ(caret.rgb(), surface.rgb());
        EXPECT_LT(pixelUnder(image, QPointF(card.center().x() - 20, beyond)).alpha(), 128);
    }
}

// A card the host moved along or to the other side of its point turns its
// caret back onto the point, as far as its corners let it go.
TEST_P(ChartTooltipPixels, AnAimedCardTurnsItsCaretOntoItsPoint)
{
    ScopedAppearance scoped(GetParam());
    const QColor surface = Theme::color(ThemeColor::tipFill);
    ChartTooltip t;
    t.title = QStringLiteral("Tue");
    t.value = QStringLiteral("4h 12m");
    t.accent = QColor(255, 0, 0);
    t.width = 200;
    const TipViewPtr view = makeTipView(t);
    EXPECT_EQ(view->aimed(0, false), nullptr) << "nothing to turn";
    const struct {
        const char* name;
        qreal shift;
        bool caretUp;
        qreal caretX;
    } cases[] = {
        { "flipped below its point", 0, true, 0 },
        { "moved right of its point", -40, false, -40 },
        { "moved left and flipped", 50, true, 50 },
        { "past the corner", 500, false, 100 - M::caretInset },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TipViewPtr aimed = view->aimed(c.shift, c.caretUp);
        ASSERT_TRUE(aimed);
        EXPECT_TRUE(aimed->pointsAtAnchor());
        EXPECT_EQ(aimed->size(), view->size());
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QPointF origin(100, 100);
        {
            QPainter p(&image);
            aimed->paint(p, origin);
        }
        const QRectF card(origin, aimed->size());
        const qreal beyond = c.caretUp ? card.top() - 3 : card.bottom() + 3;
        const QColor caret = pixelUnder(image, QPointF(card.center().x() + c.caretX, beyond));
        EXPECT_EQ(caret.alpha(), 255);
        EXPECT_EQ(caret.rgb(), surface.rgb());
        // Nothing but shadow on the other edge.
        const qreal other = c.caretUp ? card.bottom() + 3 : card.top() - 3;
        EXPECT_LT(pixelUnder(image, QPointF(card.center().x() + c.caretX, other)).alpha(), 128);
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, ChartTooltipPixels, ::testing::Values(Appearance::light, Appearance::dark),
    [](const auto& info) { return info.param == Appearance::dark ? "dark" : "light"; });
