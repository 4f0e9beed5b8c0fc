#include "platform/linux/SystemFonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// A build of a font: what tells it from another font of the same name.
struct Build {
    const char* postscriptName;
    int version;
    const char* characters; // stands for fontconfig's packed pages
};

const Build icons { "MaterialIcons-Regular", 66650, "e000-e8ad f090-f1e4" };
const Build interRegular { "Inter-Regular", 262144, "20-7e a0-17f" };
const Build interBold { "Inter-Bold", 262144, "20-7e a0-17f" };
const Build display { "InterDisplay-Regular", 262144, "20-7e a0-17f" };
const Build pair { "Pair-Regular", 65536, "20-7e" };

FontFace face(const char* family, const char* style, const char* file, const Build& build, int index = 0)
{
    return FontFace { QString::fromUtf8(family), QString::fromUtf8(style), index, QString::fromUtf8(file),
        QString::fromUtf8(build.postscriptName), build.version, QByteArray(build.characters) };
}

TEST(SystemFonts, AWebFontGoesOnlyWhereEveryFaceOfItIsInstalledPlain)
{
    struct Case {
        const char* name;
        QList<FontFace> faces;
        QStringList redundant;
    };
    const Case cases[] = {
        { "the symbol font's package: TTF, WOFF and WOFF2",
            { face("Material Icons", "Regular", "/f/woff/Icons.woff2", icons),
                face("Material Icons", "Regular", "/f/truetype/Icons.ttf", icons),
                face("Material Icons", "Regular", "/f/woff/Icons.woff", icons) },
            { "/f/woff/Icons.woff2", "/f/woff/Icons.woff" } },
        { "an OpenType copy counts as plain, whatever the case of the extension",
            { face("Inter", "Bold", "/f/Inter-Bold.otf", interBold),
                face("Inter", "Bold", "/f/Inter-Bold.WOFF2", interBold) },
            { "/f/Inter-Bold.WOFF2" } },
        { "a face that only comes as a web font stays", { face("Icons", "Regular", "/f/Icons.woff2", icons) }, {} },
        { "another style is another face",
            { face("Inter", "Regular", "/f/Inter.ttf", interBold),
                face("Inter", "Bold", "/f/Inter-Bold.woff2", interBold) },
            {} },
        { "another family is another face",
            { face("Inter", "Regular", "/f/Inter.ttf", display),
                face("Inter Display", "Regular", "/f/Display.woff2", display) },
            {} },
        { "a web file whose second face has no plain copy stays",
            { face("Pair", "Regular", "/f/Pair.ttc", pair, 0), face("Pair", "Regular", "/f/Pair.woff2", pair, 0),
                face("Pair", "Regular", "/f/Pair.woff2", pair, 1) },
            {} },
        { "a name that would be a pattern to fontconfig stays",
            { face("Icons", "Regular", "/f/Icons.ttf", icons), face("Icons", "Regular", "/f/*/Icons.woff2", icons),
                face("Icons", "Regular", "/f/Ic?ns.woff2", icons) },
            {} },
        { "plain files alone",
            { face("Inter", "Regular", "/f/Inter.ttf", interRegular),
                face("Inter", "Regular", "/g/Inter.otf", interRegular) },
            {} },
        // The same name is not the same font: the web file may be the only
        // copy of the glyphs the app draws.
        { "another font that calls itself by the symbol font's family and style",
            { face("Material Icons", "Regular", "/f/woff/Icons.woff2", icons),
                face("Material Icons", "Regular", "/usr/local/Other.ttf", { "DejaVuSans", 155320, "20-7e a0-24f" }) },
            {} },
        { "an older build of the symbol font",
            { face("Material Icons", "Regular", "/f/woff/Icons.woff2", icons),
                face("Material Icons", "Regular", "/home/u/.fonts/Icons.ttf",
                    { "MaterialIcons-Regular", 65536, "e000-e8ad" }) },
            {} },
        { "the same names and revision, mapping other characters",
            { face("Material Icons", "Regular", "/f/woff/Icons.woff2", icons),
                face("Material Icons", "Regular", "/f/Icons.ttf", { "MaterialIcons-Regular", 66650, "e000-e8ad" }) },
            {} },
        { "the same characters under another revision",
            { face("Material Icons", "Regular", "/f/woff/Icons.woff2", icons),
                face("Material Icons", "Regular", "/f/Icons.ttf",
                    { "MaterialIcons-Regular", 66651, "e000-e8ad f090-f1e4" }) },
            {} },
        { "the same revision and characters under another PostScript name",
            { face("Material Icons", "Regular", "/f/woff/Icons.woff2", icons),
                face("Material Icons", "Regular", "/f/Icons.ttf",
                    { "MaterialIconsRound-Regular", 66650, "e000-e8ad f090-f1e4" }) },
            {} },
        { "faces whose characters fontconfig did not give are never the same",
            { face("Material Icons", "Regular", "/f/woff/Icons.woff2", { "MaterialIcons-Regular", 66650, "" }),
                face("Material Icons", "Regular", "/f/Icons.ttf", { "MaterialIcons-Regular", 66650, "" }) },
            {} },
        { "the package's files beside another font that calls itself by their name",
            { face("Material Icons", "Regular", "/usr/local/Other.ttf", { "DejaVuSans", 155320, "20-7e a0-24f" }),
                face("Material Icons", "Regular", "/f/woff/Icons.woff2", icons),
                face("Material Icons", "Regular", "/f/truetype/Icons.ttf", icons),
                face("Material Icons", "Regular", "/f/woff/Icons.woff", icons) },
            { "/f/woff/Icons.woff2", "/f/woff/Icons.woff" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(redundantWebFonts(c.faces), c.redundant);
    }
}

TEST(SystemFonts, TheRejectingFragmentEscapesItsFileNames)
{
    const QByteArray xml = rejectingConfiguration({ QStringLiteral("/f/A & B/<x>.woff2") });
    EXPECT_TRUE(xml.contains("<glob>/f/A &amp; B/&lt;x&gt;.woff2</glob>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<rejectfont>"));
}

const char* const symbolFamily = "Material Icons";

// The sidebar's symbols, as the app draws them: light_mode, bar_chart,
// grid_view, style and settings.
const FcChar32 sidebarSymbols[] = { 0xe518, 0xe26b, 0xe9b0, 0xe41d, 0xe8b8 };

// What fontconfig's current configuration lists under the symbol font's
// family: each file with the PostScript name and revision it claims, and the
// files that map every sidebar symbol. Which of two fonts of one name the
// toolkit draws with follows fontconfig's list order, not this test; what it
// shows is that the symbols' glyphs are still listed under the family.
struct Listed {
    QStringList files;
    QStringList withSymbols;
};

Listed listSymbolFamily(const QString& fonts)
{
    Listed listed;
    FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, symbolFamily, static_cast<char*>(nullptr));
    FcObjectSet* objects
        = FcObjectSetBuild(FC_FILE, FC_POSTSCRIPT_NAME, FC_FONTVERSION, FC_CHARSET, static_cast<char*>(nullptr));
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            FcChar8* postscriptName = nullptr;
            int version = 0;
            FcCharSet* characters = nullptr;
            FcPatternGetString(set->fonts[i], FC_FILE, 0, &file);
            FcPatternGetString(set->fonts[i], FC_POSTSCRIPT_NAME, 0, &postscriptName);
            FcPatternGetInteger(set->fonts[i], FC_FONTVERSION, 0, &version);
            FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &characters);
            const QString path = QString::fromUtf8(reinterpret_cast<const char*>(file)).mid(fonts.size() + 1);
            listed.files << path + ' ' + QString::fromUtf8(reinterpret_cast<const char*>(postscriptName)) + ' '
                    + QString::number(version);
            const bool drawsTheSidebar = characters
                && std::all_of(std::begin(sidebarSymbols), std::end(sidebarSymbols),
                    [&](FcChar32 c) { return FcCharSetHasChar(characters, c); });
            if (drawsTheSidebar)
                listed.withSymbols << path;
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    listed.files.sort();
    listed.withSymbols.sort();
    return listed;
}

// The file fontconfig's current configuration matches the family to.
QString matchedFile(const QString& fonts)
{
    FcPattern* request = FcNameParse(reinterpret_cast<const FcChar8*>(symbolFamily));
    FcConfigSubstitute(nullptr, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, request, &result);
    FcChar8* matched = nullptr;
    const QString file = match && FcPatternGetString(match, FC_FILE, 0, &matched) == FcResultMatch
        ? QString::fromUtf8(reinterpret_cast<const char*>(matched)).mid(fonts.size() + 1)
        : QString();
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(request);
    return file;
}

// The installed package's three copies of the symbol font.
const char* const packageTTF = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
const char* const packageWOFF2 = "/usr/share/fonts/woff/material-design-icons-iconfont/MaterialIcons-Regular.woff2";
const char* const packageWOFF = "/usr/share/fonts/woff/material-design-icons-iconfont/MaterialIcons-Regular.woff";
// Another font, which the configuration's rules below rename as it is read.
const char* const otherTTF = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Rules fontconfig applies as it reads a font into its caches: the other
// font calls itself by the symbol font's family and style, and then by its
// PostScript name and revision too, so only its glyphs tell it apart.
const char* const otherTakesTheFamily
    = "<match target=\"scan\"><test name=\"family\"><string>DejaVu Sans</string></test>"
      "<edit name=\"family\" mode=\"assign\"><string>Material Icons</string></edit>"
      "<edit name=\"style\" mode=\"assign\"><string>Regular</string></edit></match>";
const char* const otherTakesTheNames
    = "<match target=\"scan\"><test name=\"family\"><string>DejaVu Sans</string></test>"
      "<edit name=\"family\" mode=\"assign\"><string>Material Icons</string></edit>"
      "<edit name=\"style\" mode=\"assign\"><string>Regular</string></edit>"
      "<edit name=\"postscriptname\" mode=\"assign\"><string>MaterialIcons-Regular</string></edit>"
      "<edit name=\"fontversion\" mode=\"assign\"><int>66650</int></edit></match>";

// Another OpenType font (CFF outlines), renamed by the same kind of rule.
const char* const otherOTF = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";
const char* const otherOTFTakesTheNames
    = "<match target=\"scan\"><test name=\"family\"><string>Inter</string></test>"
      "<edit name=\"family\" mode=\"assign\"><string>Material Icons</string></edit>"
      "<edit name=\"style\" mode=\"assign\"><string>Regular</string></edit>"
      "<edit name=\"postscriptname\" mode=\"assign\"><string>MaterialIcons-Regular</string></edit>"
      "<edit name=\"fontversion\" mode=\"assign\"><int>66650</int></edit></match>";

struct Copy {
    const char* source;
    const char* path; // in the fonts' folder
};

// Copies of font files in a folder of their own, in a name that needs
// escaping, which a configuration of its own lists, with caches of its own
// (the rules apply as the caches are made). FONTCONFIG_FILE names it while
// the object lives; the test process's own configuration comes back after.
class PrivateFonts {
public:
    PrivateFonts(const QList<Copy>& copies, const char* rules)
        : fonts_(dir_.path() + QStringLiteral("/fonts & more"))
    {
        for (const Copy& copy : copies) {
            const QString to = fonts_ + '/' + QString::fromUtf8(copy.path);
            made_ = made_ && QFile::exists(QString::fromUtf8(copy.source)) && QDir().mkpath(QFileInfo(to).path())
                && QFile::copy(QString::fromUtf8(copy.source), to);
        }
        QFile config(dir_.path() + "/fonts.conf");
        made_ = made_ && config.open(QIODevice::WriteOnly)
            && config.write("<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts_.toHtmlEscaped().toUtf8()
                   + "</dir><cachedir>" + dir_.path().toUtf8() + "/cache</cachedir>" + rules + "</fontconfig>\n")
                > 0;
        config.close();
        qputenv("FONTCONFIG_FILE", config.fileName().toUtf8());
    }
    ~PrivateFonts()
    {
        if (previousFile_.isNull())
            qunsetenv("FONTCONFIG_FILE");
        else
            qputenv("FONTCONFIG_FILE", previousFile_);
        FcConfigSetCurrent(before_);
        FcConfigDestroy(before_);
    }
    PrivateFonts(const PrivateFonts&) = delete;
    PrivateFonts& operator=(const PrivateFonts&) = delete;

    bool made() const { return made_; }
    const QString& folder() const { return fonts_; }
    // A path in the folder, as the test names it.
    QString inFolder(const QString& file) const { return file.isEmpty() ? file : file.mid(fonts_.size() + 1); }

private:
    QTemporaryDir dir_;
    QString fonts_;
    bool made_ = dir_.isValid();
    FcConfig* before_ = FcConfigReference(nullptr);
    QByteArray previousFile_ = qgetenv("FONTCONFIG_FILE");
};

TEST(SystemFonts, TheSymbolFontsWebFilesAreLeftOutOnlyForAPlainFileOfTheSameFont)
{
    struct Case {
        const char* name;
        QList<Copy> copies;
        const char* rules;
        QStringList left;
        QStringList listed;
        QStringList withSymbols;
        // What the family alone matches; not checked where two fonts share
        // the name, as fontconfig's choice between them is its own business.
        QString matched;
    };
    const Case cases[] = {
        { "the package's three files",
            { { packageTTF, "plain/Icons.ttf" }, { packageWOFF2, "web/Icons.woff2" },
                { packageWOFF, "web/Icons.woff" } },
            "", { "web/Icons.woff", "web/Icons.woff2" }, { "plain/Icons.ttf MaterialIcons-Regular 66650" },
            { "plain/Icons.ttf" }, "plain/Icons.ttf" },
        { "the WOFF2 beside another font that calls itself by its family and style",
            { { packageWOFF2, "web/Icons.woff2" }, { otherTTF, "plain/Other.ttf" } }, otherTakesTheFamily, {},
            { "plain/Other.ttf DejaVuSans 155320", "web/Icons.woff2 MaterialIcons-Regular 66650" },
            { "web/Icons.woff2" }, {} },
        { "the WOFF2 beside another font that calls itself by all its names",
            { { packageWOFF2, "web/Icons.woff2" }, { otherTTF, "plain/Other.ttf" } }, otherTakesTheNames, {},
            { "plain/Other.ttf MaterialIcons-Regular 66650", "web/Icons.woff2 MaterialIcons-Regular 66650" },
            { "web/Icons.woff2" }, {} },
        { "the package's three files beside another font of their names",
            { { packageTTF, "plain/Icons.ttf" }, { packageWOFF2, "web/Icons.woff2" }, { packageWOFF, "web/Icons.woff" },
                { otherTTF, "local/Other.ttf" } },
            otherTakesTheNames, { "web/Icons.woff", "web/Icons.woff2" },
            { "local/Other.ttf MaterialIcons-Regular 66650", "plain/Icons.ttf MaterialIcons-Regular 66650" },
            { "plain/Icons.ttf" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList left;
        Listed listed;
        QString matched;
        {
            const PrivateFonts fonts(c.copies, c.rules);
            ASSERT_TRUE(fonts.made());
            left = loadSystemFonts();
            listed = listSymbolFamily(fonts.folder());
            matched = matchedFile(fonts.folder());
            for (QString& file : left)
                file = fonts.inFolder(file);
        }
        left.sort();
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(listed.files, c.listed);
        EXPECT_EQ(listed.withSymbols, c.withSymbols);
        if (!c.matched.isEmpty()) {
            EXPECT_EQ(matched, c.matched);
        }
    }
}

// Which face the symbols are drawn from, among faces that bear the family's
// name: the one that maps their characters, whatever the files are called
// and whichever fontconfig lists first; the plain file where there is one.
TEST(SystemFonts, TheFaceOfAFamilyThatMapsTheCharactersIsFoundNeverAnotherOfItsName)
{
    struct Case {
        const char* name;
        QList<Copy> copies;
        const char* rules;
        const char* found; // none: no face
    };
    const Case cases[] = {
        { "the package's three files",
            { { packageTTF, "Icons.ttf" }, { packageWOFF2, "Icons.woff2" }, { packageWOFF, "Icons.woff" } }, "",
            "Icons.ttf" },
        { "the web files alone", { { packageWOFF2, "a.woff2" }, { packageWOFF, "b.woff" } }, "", "a.woff2" },
        { "the WOFF2 after another font of its family, in one folder",
            { { otherTTF, "a-Other.ttf" }, { packageWOFF2, "b-Icons.woff2" } }, otherTakesTheFamily, "b-Icons.woff2" },
        { "the WOFF2 before another font of its family, in one folder",
            { { packageWOFF2, "a-Icons.woff2" }, { otherTTF, "b-Other.ttf" } }, otherTakesTheFamily, "a-Icons.woff2" },
        { "the WOFF2 beside another font of all its names, in folders of their own",
            { { otherTTF, "a/Other.ttf" }, { packageWOFF2, "b/Icons.woff2" } }, otherTakesTheNames, "b/Icons.woff2" },
        { "the WOFF2 beside an OpenType font of all its names",
            { { packageWOFF2, "z/Icons.woff2" }, { otherOTF, "a/Other.otf" } }, otherOTFTakesTheNames,
            "z/Icons.woff2" },
        { "the package's files after another font of their names",
            { { otherTTF, "a.ttf" }, { packageTTF, "b.ttf" }, { packageWOFF2, "c.woff2" }, { packageWOFF, "d.woff" } },
            otherTakesTheNames, "b.ttf" },
        { "the package's files before another font of their names",
            { { packageWOFF2, "a.woff2" }, { packageWOFF, "b.woff" }, { packageTTF, "c.ttf" }, { otherTTF, "d.ttf" } },
            otherTakesTheNames, "c.ttf" },
        { "another font of the family alone", { { otherTTF, "Icons.ttf" } }, otherTakesTheNames, nullptr },
        { "the symbol font under another name", { { packageTTF, "Icons.ttf" }, { otherTTF, "Other.ttf" } },
            "<match target=\"scan\"><test name=\"family\"><string>Material Icons</string></test>"
            "<edit name=\"family\" mode=\"assign\"><string>Other Icons</string></edit></match>",
            nullptr },
    };
    const std::vector<char32_t> symbols(std::begin(sidebarSymbols), std::end(sidebarSymbols));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As the app finds it, with the redundant web fonts left out, and as
        // the tests find it, with every file listed.
        for (const bool leftOut : { true, false }) {
            SCOPED_TRACE(leftOut ? "web fonts left out" : "every file listed");
            std::optional<FontFace> found;
            QString file;
            {
                const PrivateFonts fonts(c.copies, c.rules);
                ASSERT_TRUE(fonts.made());
                if (leftOut) {
                    loadSystemFonts();
                } else {
                    FcConfig* config = FcInitLoadConfigAndFonts();
                    FcConfigSetCurrent(config);
                    FcConfigDestroy(config);
                }
                found = faceMappingAll(QString::fromLatin1(symbolFamily), symbols);
                if (found)
                    file = fonts.inFolder(found->file);
            }
            ASSERT_EQ(found.has_value(), c.found != nullptr);
            if (!found)
                continue;
            EXPECT_EQ(file, QString::fromUtf8(c.found));
            EXPECT_EQ(found->family, QString::fromLatin1(symbolFamily));
            EXPECT_EQ(found->index, 0);
        }
    }
    // The family's name is compared as the toolkit compares it.
    {
        const PrivateFonts fonts({ { packageTTF, "Icons.ttf" } }, "");
        ASSERT_TRUE(fonts.made());
        loadSystemFonts();
        EXPECT_TRUE(faceMappingAll(QStringLiteral("material icons"), symbols));
        EXPECT_FALSE(faceMappingAll(QStringLiteral("Material"), symbols));
        // A character the face does not map.
        const char32_t beyond[] = { 0xe518, 0x10ffff };
        EXPECT_FALSE(faceMappingAll(QString::fromLatin1(symbolFamily), beyond));
        // Nothing asked, so any face of the family.
        EXPECT_TRUE(faceMappingAll(QString::fromLatin1(symbolFamily), {}));
    }
}

} // namespace
