#include "ui/kit/Symbols.h"

#include "core/app/AppModelTestSupport.h"
#include "core/theme/Animation.h"
#include "ui/kit/Theme.h"
#include "ui/screens/RootView.h"
#include "ui/screens/ScreenServices.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>

#include <cmath>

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

namespace {

// The installed package's copies of the symbol font, and two other fonts.
const char* const packageTTF = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
const char* const packageWOFF2 = "/usr/share/fonts/woff/material-design-icons-iconfont/MaterialIcons-Regular.woff2";
const char* const packageWOFF = "/usr/share/fonts/woff/material-design-icons-iconfont/MaterialIcons-Regular.woff";
const char* const otherTTF = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const otherOTF = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";
const char* const thirdTTF = "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf";

// How symbols were drawn before they were drawn from the font's file:
// through the family's name, the rest alike.
void drawThroughTheFamily(QPainter& painter, const QRectF& box, const SymbolEntry& entry, qreal textSize,
    const QColor& color, QFont::Weight weight)
{
    const QFont font = symbolFont(textSize);
    const qreal side = font.pixelSize();
    const qreal outline = weight >= QFont::Bold ? textSize * 0.07 : weight >= QFont::DemiBold ? textSize * 0.045 : 0;
    const QString text(QChar(entry.codePoint));
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    const auto draw = [&](QPainter& p, const QPointF& baseline) {
        p.setRenderHint(QPainter::Antialiasing);
        if (outline > 0) {
            p.translate(baseline);
            p.setPen(QPen(color, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(color);
            p.drawPath(path);
        } else {
            p.setFont(font);
            p.setPen(color);
            p.drawText(baseline, text);
        }
    };
    if (painter.transform().type() > QTransform::TxTranslate) {
        const qreal descent = QFontMetricsF(font, painter.device()).descent();
        painter.save();
        draw(painter, QPointF(box.center().x() - side / 2, box.center().y() + side / 2 - descent));
        painter.restore();
        return;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    const int margin = static_cast<int>(std::ceil(outline)) + 1;
    QImage image(QSize(side + 2 * margin, side + 2 * margin) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        draw(p, QPointF(margin, margin + side - QFontMetricsF(font, &image).descent()));
    }
    const QPointF topLeft(box.center().x() - side / 2 - margin, box.center().y() - side / 2 - margin);
    const QPointF device = painter.transform().map(topLeft) * ratio;
    const QPointF snapped(std::round(device.x()) / ratio, std::round(device.y()) / ratio);
    painter.drawImage(painter.transform().inverted().map(snapped), image);
}

} // namespace

// Where only the symbol font bears its family's name, symbols drawn from its
// file look as they did when drawn through the name: every symbol, at text
// sizes, weights, light and dark colours, pixel ratios and painters' turns.
TEST(Symbols, FromTheFontsFileTheyDrawThePixelsTheFamilyDrew)
{
    // The family here is the symbol font, and its file the plain one.
    const QRawFont family = QRawFont::fromFont(symbolFont(13));
    for (const SymbolEntry& entry : symbolTable())
        ASSERT_TRUE(family.supportsCharacter(QChar(entry.codePoint))) << entry.name;
    EXPECT_EQ(symbolFontFile(), QString::fromLatin1(packageTTF));

    const struct {
        const char* name;
        qreal ratio;
        QTransform transform;
    } painters[] = {
        { "on whole pixels", 1, {} },
        { "moved by a fraction", 1, QTransform::fromTranslate(0.3, 0.6) },
        { "at a ratio of 1.25", 1.25, QTransform::fromTranslate(0.5, 0) },
        { "at a ratio of 2", 2, {} },
        { "turned", 1, QTransform().translate(32, 32).rotate(90).translate(-32, -32) },
        { "turned at a ratio of 2", 2, QTransform().translate(32, 32).rotate(30).translate(-32, -32) },
        { "scaled", 1, QTransform().translate(32, 32).scale(1.5, 1.5).translate(-32, -32) },
    };
    const QColor colors[] = { QColor(0x1D, 0x1D, 0x1F), QColor(0xF2, 0xF2, 0xF7), QColor(0x4F, 0x6B, 0xED, 0xC0) };
    for (const auto& painter : painters) {
        SCOPED_TRACE(painter.name);
        for (const qreal size : { 11.0, 13.0, 20.0, 28.0 })
            for (const QFont::Weight weight : { QFont::Normal, QFont::DemiBold, QFont::Bold })
                for (const QColor& color : colors)
                    for (const SymbolEntry& entry : symbolTable()) {
                        const auto picture = [&](bool fromFile) {
                            QImage image(QSize(64, 64) * painter.ratio, QImage::Format_ARGB32_Premultiplied);
                            image.setDevicePixelRatio(painter.ratio);
                            image.fill(Qt::transparent);
                            QPainter p(&image);
                            p.setTransform(painter.transform);
                            const QRectF box(20, 20, 24, 24);
                            if (fromFile)
                                drawSymbol(p, box, QString::fromLatin1(entry.name), size, color, weight);
                            else
                                drawThroughTheFamily(p, box, entry, size, color, weight);
                            return image;
                        };
                        ASSERT_EQ(picture(true), picture(false)) << entry.name << " at " << size << ", weight "
                                                                 << weight << ", " << qPrintable(color.name());
                    }
    }
}

namespace {

// The check below runs the test program again under a fontconfig of its own:
// the toolkit reads the fonts once for the process.
const char* const fontsVariable = "QUORLANE_SYMBOLS_FONT";
const char* const picturesVariable = "QUORLANE_SYMBOLS_PICTURES";

// The window as a fresh model shows it past the first run, in one
// appearance, and where its sidebar draws its symbols (the AI row draws a
// dial of its own).
struct WindowPicture {
    QImage image;
    QList<QRect> symbols;
};

WindowPicture windowPicture(AppModel& model, const Clock& clock, Appearance appearance)
{
    model.setOnboarded(true);
    Theme::setAppearance(appearance);
    AnimationDriver animation { clock };
    ScreenServices services { model, clock, animation };
    RootView view { services };
    view.resize(1220, 800);
    view.show();
    WindowPicture picture { view.grab().toImage(), {} };
    for (const RootLayout::Row& row : view.rootLayout().rows) {
        if (row.screen != Screen::ai)
            picture.symbols.append(row.iconBox.toAlignedRect().adjusted(-2, -2, 2, 2));
    }
    Theme::setAppearance(Appearance::light);
    return picture;
}

// Where an image holds any ink at all.
QRect inkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Draws every symbol of the table and the window under the configuration
// that FONTCONFIG_FILE names: the symbols must be the glyphs of the real
// font, from the file named in `fontsVariable`; the window's pictures go to
// the folder in `picturesVariable`.
class SymbolsInAProcessOfTheirOwn : public AppModelFixture {
public:
    void TestBody() override
    {
        const QString expected = qEnvironmentVariable(fontsVariable);
        const QString pictures = qEnvironmentVariable(picturesVariable);
        // What the toolkit takes the family for, for the output of a failure.
        const QRawFont family = QRawFont::fromFont(symbolFont(13));
        std::printf("the family draws from %s %s\n", qPrintable(family.familyName()),
            family.supportsCharacter(QChar(0xe8b8)) ? "(the symbols)" : "(another font)");
        EXPECT_EQ(symbolFontFile(), expected);
        // Each symbol's ink is its glyph in the real font, pixel for pixel.
        for (const qreal size : { 13.0, 24.0 }) {
            const QRawFont real(QString::fromLatin1(packageTTF), symbolFont(size).pixelSize());
            ASSERT_TRUE(real.isValid());
            for (const SymbolEntry& entry : symbolTable()) {
                SCOPED_TRACE(entry.name);
                const QImage symbol = drawn(entry.name, size, QFont::Normal, QColor(0xE8, 0xE8, 0xEA));
                const QImage glyph = real.alphaMapForGlyph(
                    real.glyphIndexesForString(QString(QChar(entry.codePoint))).value(0), QRawFont::PixelAntialiasing);
                const QRect symbolInk = inkBounds(symbol);
                const QRect glyphInk = inkBounds(glyph);
                ASSERT_FALSE(glyphInk.isEmpty());
                ASSERT_EQ(symbolInk.size(), glyphInk.size()) << "at " << size;
                for (int y = 0; y < glyphInk.height(); ++y)
                    for (int x = 0; x < glyphInk.width(); ++x)
                        ASSERT_EQ(qAlpha(symbol.pixel(symbolInk.topLeft() + QPoint(x, y))),
                            qAlpha(glyph.pixel(glyphInk.topLeft() + QPoint(x, y))))
                            << "at " << size << ": " << x << "," << y;
            }
        }
        for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
            const QString file = pictures + (appearance == Appearance::light ? "/light.png" : "/dark.png");
            EXPECT_TRUE(windowPicture(*model, desk.clock, appearance).image.save(file));
        }
    }
};

[[maybe_unused]] const bool registered = [] {
    if (qEnvironmentVariableIsEmpty(fontsVariable))
        return false;
    testing::RegisterTest("SymbolsInAProcessOfTheirOwn", "DrawTheRealGlyphs", nullptr, nullptr, __FILE__, __LINE__,
        []() -> AppModelFixture* { return new SymbolsInAProcessOfTheirOwn; });
    return true;
}();

// Rules fontconfig applies as it reads a font into its caches: other fonts
// take the symbol font's family and style, or all its names.
QByteArray renamed(std::initializer_list<const char*> families, bool allNames)
{
    QByteArray rules;
    for (const char* family : families) {
        rules += QByteArray("<match target=\"scan\"><test name=\"family\"><string>") + family
            + "</string></test><edit name=\"family\" mode=\"assign\"><string>Material Icons</string></edit>"
              "<edit name=\"style\" mode=\"assign\"><string>Regular</string></edit>";
        if (allNames)
            rules += "<edit name=\"postscriptname\" mode=\"assign\"><string>MaterialIcons-Regular</string></edit>"
                     "<edit name=\"fontversion\" mode=\"assign\"><int>66650</int></edit>";
        rules += "</match>";
    }
    return rules;
}

class SymbolsBesideAnotherFontOfTheirName : public AppModelFixture { };

} // namespace

// Another font that bears the symbol font's family (an older build installed
// by hand, any font a fontconfig rule renames) may be the one the toolkit
// takes the name for, depending on the files' names and folders: the
// symbols still draw the real font's glyphs, alone and in the sidebar.
TEST_F(SymbolsBesideAnotherFontOfTheirName, EverySymbolAndTheSidebarDrawTheRealGlyphs)
{
    struct Copy {
        const char* source;
        const char* path; // in the fonts' folder
    };
    const struct {
        const char* name;
        QList<Copy> copies;
        QByteArray rules;
        const char* drawnFrom; // the copy the symbols are drawn from
    } cases[] = {
        { "the WOFF2 after a TrueType font of its family", { { otherTTF, "a.ttf" }, { packageWOFF2, "b.woff2" } },
            renamed({ "DejaVu Sans" }, false), "b.woff2" },
        { "the WOFF2 before a TrueType font of all its names", { { packageWOFF2, "a.woff2" }, { otherTTF, "b.ttf" } },
            renamed({ "DejaVu Sans" }, true), "a.woff2" },
        { "the WOFF2 beside an OpenType font of all its names, in folders of their own",
            { { otherOTF, "a/Other.otf" }, { packageWOFF2, "b/Icons.woff2" } }, renamed({ "Inter" }, true),
            "b/Icons.woff2" },
        { "the WOFF2 between fonts of its family",
            { { otherTTF, "a.ttf" }, { packageWOFF2, "m.woff2" }, { otherOTF, "y.otf" }, { thirdTTF, "z.ttf" } },
            renamed({ "DejaVu Sans", "Inter", "JetBrains Mono" }, false), "m.woff2" },
        { "the package's files after fonts of all their names",
            { { otherTTF, "a.ttf" }, { otherOTF, "b.otf" }, { thirdTTF, "c.ttf" }, { packageTTF, "d.ttf" },
                { packageWOFF, "e.woff" }, { packageWOFF2, "f.woff2" } },
            renamed({ "DejaVu Sans", "Inter", "JetBrains Mono" }, true), "d.ttf" },
        { "the package's files before fonts of all their names",
            { { packageTTF, "a.ttf" }, { packageWOFF, "b.woff" }, { packageWOFF2, "c.woff2" }, { otherOTF, "x.otf" },
                { otherTTF, "y.ttf" }, { thirdTTF, "z.ttf" } },
            renamed({ "DejaVu Sans", "Inter", "JetBrains Mono" }, true), "a.ttf" },
    };
    // The window as this process draws it, with the machine's fonts.
    const WindowPicture here[]
        = { windowPicture(*model, desk.clock, Appearance::light), windowPicture(*model, desk.clock, Appearance::dark) };
    ASSERT_FALSE(here[0].symbols.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString fonts = dir.path() + QStringLiteral("/fonts");
        for (const Copy& copy : c.copies) {
            const QString to = fonts + '/' + QString::fromUtf8(copy.path);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()) && QFile::copy(QString::fromUtf8(copy.source), to))
                << copy.source;
        }
        QFile config(dir.path() + QStringLiteral("/fonts.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // The system's rules come too: they say how glyphs are rendered.
        config.write("<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts.toUtf8() + "</dir><cachedir>"
            + dir.path().toUtf8() + "/cache</cachedir><include ignore_missing=\"yes\">/etc/fonts/conf.d</include>"
            + c.rules + "</fontconfig>\n");
        config.close();

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
        environment.insert(QString::fromLatin1(fontsVariable), fonts + '/' + QString::fromUtf8(c.drawnFrom));
        environment.insert(QString::fromLatin1(picturesVariable), dir.path());
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=SymbolsInAProcessOfTheirOwn.*") });
        ASSERT_TRUE(program.waitForFinished(120000));
        const QByteArray output = program.readAll();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << output.toStdString();

        // The sidebar's symbols there are those drawn here, pixel for pixel.
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "light" : "dark");
            const QImage there(dir.path() + (i == 0 ? "/light.png" : "/dark.png"));
            ASSERT_EQ(there.size(), here[i].image.size()) << output.toStdString();
            for (const QRect& box : here[i].symbols) {
                EXPECT_EQ(there.copy(box).convertToFormat(QImage::Format_ARGB32),
                    here[i].image.copy(box).convertToFormat(QImage::Format_ARGB32))
                    << "the symbol at " << box.y();
            }
        }
    }
}
