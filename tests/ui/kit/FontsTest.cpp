#include "ui/kit/Fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

namespace {

// Rows of ink a text leaves in an image: its drawn height in pixels.
int inkHeight(const QFont& font, const QString& text)
{
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(10, 150), text);
    }
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

} // namespace

TEST(Fonts, SharedFontsHaveTheirSizesWeightsAndFamilies)
{
    const struct {
        const char* name;
        const QFont& font;
        int size;
        QFont::Weight weight;
        bool monospaced;
    } cases[] = {
        { "title", Theme::titleFont(), 22, QFont::Bold, false },
        { "heading", Theme::headingFont(), 15, QFont::DemiBold, false },
        { "body", Theme::bodyFont(), 13, QFont::Normal, false },
        { "label", Theme::labelFont(), 11, QFont::DemiBold, false },
        { "heroFigure", Theme::heroFigureFont(), 56, QFont::Medium, true },
        { "figure", Theme::figureFont(), 20, QFont::Medium, true },
        { "number", Theme::numberFont(), 13, QFont::Normal, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.font.pixelSize(), c.size);
        EXPECT_EQ(c.font.weight(), c.weight);
        const QFontInfo info(c.font);
        ASSERT_TRUE(familyResolved(c.font)) << "resolved to " << info.family().toStdString();
        EXPECT_EQ(info.family(), QString::fromLatin1(c.monospaced ? monospacedFamily : systemFamily));
        EXPECT_EQ(info.pixelSize(), c.size);
        EXPECT_EQ(info.weight(), c.weight);
        EXPECT_EQ(c.font.styleStrategy() & QFont::PreferNoShaping, c.monospaced ? QFont::PreferNoShaping : 0);
    }
    EXPECT_TRUE(missingFontsNote().isEmpty()) << missingFontsNote().toStdString();
}

TEST(Fonts, SizesAreLogicalPixelsNeverPoints)
{
    // Fractional design sizes go to the next whole pixel (Qt draws whole
    // pixel sizes only); a point size would be scaled by the screen's DPI.
    const struct {
        qreal size;
        int pixels;
    } cases[] = { { 10.5, 11 }, { 11, 11 }, { 11.5, 12 }, { 12.5, 13 }, { 13, 13 }, { 28, 28 }, { 0, 1 }, { -3, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        for (const QFont& font : { systemFont(c.size, QFont::Medium), monoDigitFont(c.size) }) {
            EXPECT_EQ(font.pixelSize(), c.pixels);
            EXPECT_EQ(font.pointSize(), -1);
        }
    }
    // The drawn size follows the pixel size.
    EXPECT_LT(inkHeight(systemFont(12), "H"), inkHeight(systemFont(13), "H"));
    EXPECT_LT(inkHeight(systemFont(22), "H"), inkHeight(systemFont(56), "H"));
    EXPECT_NEAR(inkHeight(systemFont(56), "H"), 56 * 0.73, 2); // Inter's capitals are 0.73 em
}

TEST(Fonts, MonospacedTextKeepsEveryCharacterApart)
{
    // With shaping, JetBrains Mono swaps "--" and "->" for ligature glyphs;
    // without it every character keeps its own glyph and cell.
    const QFont font = monoDigitFont(13);
    const QRawFont raw = QRawFont::fromFont(font);
    const QFontMetricsF metrics(font);
    const qreal cell = metrics.horizontalAdvance(QLatin1Char('0'));
    for (const char* text : { "--:--", "->", "1:05", "0123456789" }) {
        SCOPED_TRACE(text);
        QTextLayout layout(QString::fromLatin1(text), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QList<quint32> shaped;
        for (const QGlyphRun& run : layout.glyphRuns())
            shaped += run.glyphIndexes();
        EXPECT_EQ(shaped, raw.glyphIndexesForString(QString::fromLatin1(text)));
        EXPECT_NEAR(metrics.horizontalAdvance(QLatin1String(text)), cell * qstrlen(text), 0.01);
    }
    EXPECT_TRUE(QFontInfo(font).fixedPitch());
}

TEST(Fonts, TabularDigitsKeepAFiguresWidth)
{
    const QFont font = systemFont(12, QFont::Medium);
    EXPECT_EQ(tabularTextWidth(font, "Sorting 11 of 12\u2026"), tabularTextWidth(font, "Sorting 40 of 80\u2026"));
    EXPECT_EQ(tabularTextWidth(font, "of"), QFontMetricsF(font).horizontalAdvance("of"));
    EXPECT_EQ(tabularTextWidth(font, QString()), 0);
}

// A figure keeps its size while it fits, shrinks a pixel at a time until it
// does, and stops at the smallest size it may take.
TEST(Fonts, AFigureShrinksToFitButNotBelowItsSmallest)
{
    const QFont font = monoDigitFont(26, QFont::Medium);
    const auto wide = [&](const QFont& f, const QString& text) { return QFontMetricsF(f).horizontalAdvance(text); };
    const QString figure = QStringLiteral("$1234.56");
    const qreal natural = wide(font, figure);

    EXPECT_EQ(fontToFit(font, figure, natural + 1, 18).pixelSize(), 26);
    const QFont smaller = fontToFit(font, figure, natural * 0.8, 18);
    EXPECT_LT(smaller.pixelSize(), 26);
    EXPECT_GE(smaller.pixelSize(), 18);
    EXPECT_LE(wide(smaller, figure), natural * 0.8);
    EXPECT_EQ(fontToFit(font, figure, 10, 18).pixelSize(), 18) << "never below the smallest";
}

// A note cut to a width ends at a word with an ellipsis; a first word too
// long for the width is cut inside; a text that fits is left whole.
TEST(Fonts, ANoteIsCutAtAWord)
{
    const QFont font = systemFont(11.5);
    const QFontMetricsF metrics(font);
    const QString note = QStringLiteral("Runs of 25m+ in Productivity apps");
    const struct {
        const char* name;
        QString text;
        qreal width;
        QString expected;
    } rows[] = {
        { "fits", note, metrics.horizontalAdvance(note) + 1, note },
        { "cut after a word", note, metrics.horizontalAdvance(QStringLiteral("Runs of 25m+ in Productivity ap\u2026")),
            QStringLiteral("Runs of 25m+ in Productivity\u2026") },
        { "one long word", QStringLiteral("Supercalifragilistic"),
            metrics.horizontalAdvance(QStringLiteral("Super\u2026")),
            metrics.elidedText(QStringLiteral("Supercalifragilistic"), Qt::ElideRight,
                metrics.horizontalAdvance(QStringLiteral("Super\u2026"))) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString shown = elidedAtWord(font, row.text, row.width);
        EXPECT_EQ(shown, row.expected);
        EXPECT_LE(metrics.horizontalAdvance(shown), row.width);
    }
}
