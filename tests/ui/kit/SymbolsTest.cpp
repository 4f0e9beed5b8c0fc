#include "ui/kit/Symbols.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

namespace {

// Every symbol name the views draw: screens, cards, panels, buttons,
// settings rows, tiles, badges and the Ask suggestions.
const char* const viewSymbols[] = {
    "arrow.clockwise",
    "arrow.down",
    "arrow.down.right",
    "arrow.down.to.line",
    "arrow.left.arrow.right",
    "arrow.right",
    "arrow.up",
    "arrow.up.right",
    "bell.badge",
    "bubble.left.and.bubble.right",
    "bubble.left.and.text.bubble.right",
    "calendar",
    "chart.bar.xaxis",
    "checkmark",
    "checkmark.circle.fill",
    "chevron.down",
    "chevron.left",
    "chevron.left.forwardslash.chevron.right",
    "chevron.right",
    "circle.hexagongrid.fill",
    "clock",
    "clock.arrow.circlepath",
    "clock.fill",
    "creditcard",
    "cup.and.saucer.fill",
    "doc.on.doc",
    "doc.plaintext",
    "doc.plaintext.fill",
    "dock.rectangle",
    "dollarsign.circle.fill",
    "ellipsis",
    "exclamationmark.triangle",
    "eye.fill",
    "eye.slash",
    "eye.slash.fill",
    "flame",
    "flame.fill",
    "folder",
    "folder.fill",
    "gearshape",
    "gearshape.fill",
    "globe",
    "hand.raised.fill",
    "hourglass",
    "leaf",
    "link",
    "lock.fill",
    "lock.open",
    "moon.stars",
    "moon.zzz.fill",
    "number",
    "pause.fill",
    "play.fill",
    "play.rectangle",
    "power",
    "printer",
    "printer.fill",
    "puzzlepiece.extension",
    "rectangle.stack",
    "rosette",
    "scope",
    "sidebar.trailing",
    "speaker.wave.2.fill",
    "square.and.arrow.up",
    "square.and.pencil",
    "square.grid.2x2",
    "sun.max",
    "terminal",
    "trash",
    "waveform.path.ecg",
    "xmark",
};

// The glyph the font gives a text once shaped (a Material icon's name is a
// ligature that shapes into the icon).
QList<quint32> shapedGlyphs(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns())
        glyphs += run.glyphIndexes();
    return glyphs;
}

struct Ink {
    int pixels = 0;
    QRect bounds;
};

Ink inkOf(const QImage& image)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 100) {
                ++ink.pixels;
                ink.bounds |= QRect(x, y, 1, 1);
            }
    return ink;
}

QImage drawn(const char* name, qreal size, QFont::Weight weight = QFont::Normal, QColor color = Qt::black)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawSymbol(p, QRectF(0, 0, 64, 64), QString::fromLatin1(name), size, color, weight);
    return image;
}

} // namespace

TEST(Symbols, TheFontIsInstalled)
{
    const QFont font = symbolFont(13);
    EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(symbolFamily));
}

TEST(Symbols, EveryNameTheViewsUseIsInTheTableAndDraws)
{
    QFont ligatures(QString::fromLatin1(symbolFamily));
    ligatures.setPixelSize(24);
    const QRawFont raw = QRawFont::fromFont(ligatures);
    ASSERT_TRUE(raw.isValid());
    for (const char* name : viewSymbols) {
        SCOPED_TRACE(name);
        const SymbolEntry* entry = findSymbol(QString::fromLatin1(name));
        ASSERT_NE(entry, nullptr) << "add it to the symbol table";
        const QString codePoint(QChar(entry->codePoint));
        ASSERT_TRUE(raw.supportsCharacter(QChar(entry->codePoint)));
        // The readable Material name and the code point are the same icon.
        const QList<quint32> byCodePoint = raw.glyphIndexesForString(codePoint);
        ASSERT_EQ(byCodePoint.size(), 1);
        EXPECT_EQ(shapedGlyphs(QString::fromLatin1(entry->material), ligatures), byCodePoint) << entry->material;
        EXPECT_GT(inkOf(drawn(name, 24)).pixels, 20);
    }
}

TEST(Symbols, TableHoldsOnlyNamesTheViewsUse)
{
    // A name nobody draws is a leftover; keep the table and the views' list
    // the same set.
    for (const SymbolEntry& entry : symbolTable()) {
        bool used = false;
        for (const char* name : viewSymbols)
            used = used || qstrcmp(name, entry.name) == 0;
        EXPECT_TRUE(used) << entry.name;
    }
}

TEST(Symbols, UnknownNamesDrawNothing)
{
    for (const char* name : { "", "printer.fil", "Printer.fill", "ask.dial", "print" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(findSymbol(QString::fromLatin1(name)), nullptr);
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        EXPECT_FALSE(drawSymbol(p, QRectF(0, 0, 32, 32), QString::fromLatin1(name), 13, Qt::black));
        p.end();
        EXPECT_EQ(inkOf(image).pixels, 0);
    }
}

TEST(Symbols, DrawsCentredAtTheTextSizeInItsColour)
{
    const struct {
        qreal size;
        QFont::Weight weight;
    } cases[] = { { 11, QFont::Normal }, { 13, QFont::DemiBold }, { 20, QFont::Normal }, { 28, QFont::Light },
        { 30, QFont::Bold } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // A filled circle: its ink is round, so its centre is the box's.
        const QImage image = drawn("checkmark.circle.fill", c.size, c.weight, QColor(0x1F, 0x3F, 0xE0));
        const Ink ink = inkOf(image);
        const QPointF centre = QRectF(ink.bounds).center();
        EXPECT_NEAR(centre.x(), 32, 1.0);
        EXPECT_NEAR(centre.y(), 32, 1.0);
        // About as tall as text of that size.
        EXPECT_NEAR(ink.bounds.height(), c.size, c.size * 0.2 + 1.5);
        // Solid where it is not an antialiased edge, in the colour given.
        int solid = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255) {
                    ++solid;
                    EXPECT_EQ(image.pixel(x, y), QColor(0x1F, 0x3F, 0xE0).rgba()) << x << "," << y;
                }
        EXPECT_GT(solid, ink.pixels / 3);
    }
    // Kept pictures are told apart by colour, weight and size.
    for (QColor color : { QColor(Qt::red), QColor(Qt::blue), QColor(Qt::red) })
        for (QFont::Weight weight : { QFont::Normal, QFont::Bold }) {
            const QImage image = drawn("flame.fill", 20, weight, color);
            int solid = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    if (qAlpha(image.pixel(x, y)) == 255) {
                        ++solid;
                        EXPECT_EQ(image.pixel(x, y), color.rgba());
                    }
            EXPECT_GT(solid, 20);
        }
    // A turned painter still draws the symbol, about its box's centre.
    {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.translate(32, 32);
        p.rotate(90);
        drawSymbol(p, QRectF(-32, -32, 64, 64), u"checkmark.circle.fill", 20, Qt::black, QFont::DemiBold);
        p.end();
        const QPointF centre = QRectF(inkOf(image).bounds).center();
        EXPECT_NEAR(centre.x(), 32, 1.5);
        EXPECT_NEAR(centre.y(), 32, 1.5);
    }
    // Heavier weights leave more ink than the regular one.
    EXPECT_GT(
        inkOf(drawn("chevron.left", 13, QFont::Bold)).pixels, inkOf(drawn("chevron.left", 13, QFont::Normal)).pixels);
}
