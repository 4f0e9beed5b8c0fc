#include "platform/linux/SystemFonts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {

FontFace face(const char* family, const char* style, const char* file, int index = 0)
{
    return FontFace { QString::fromUtf8(family), QString::fromUtf8(style), index, QString::fromUtf8(file) };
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
            { face("Material Icons", "Regular", "/f/woff/Icons.woff2"),
                face("Material Icons", "Regular", "/f/truetype/Icons.ttf"),
                face("Material Icons", "Regular", "/f/woff/Icons.woff") },
            { "/f/woff/Icons.woff2", "/f/woff/Icons.woff" } },
        { "an OpenType copy counts as plain, whatever the case of the extension",
            { face("Inter", "Bold", "/f/Inter-Bold.otf"), face("Inter", "Bold", "/f/Inter-Bold.WOFF2") },
            { "/f/Inter-Bold.WOFF2" } },
        { "a face that only comes as a web font stays", { face("Icons", "Regular", "/f/Icons.woff2") }, {} },
        { "another style is another face",
            { face("Inter", "Regular", "/f/Inter.ttf"), face("Inter", "Bold", "/f/Inter-Bold.woff2") }, {} },
        { "another family is another face",
            { face("Inter", "Regular", "/f/Inter.ttf"), face("Inter Display", "Regular", "/f/Display.woff2") }, {} },
        { "a web file whose second face has no plain copy stays",
            { face("Pair", "Regular", "/f/Pair.ttc", 0), face("Pair", "Regular", "/f/Pair.woff2", 0),
                face("Pair", "Regular", "/f/Pair.woff2", 1) },
            {} },
        { "a name that would be a pattern to fontconfig stays",
            { face("Icons", "Regular", "/f/Icons.ttf"), face("Icons", "Regular", "/f/*/Icons.woff2"),
                face("Icons", "Regular", "/f/Ic?ns.woff2") },
            {} },
        { "plain files alone", { face("Inter", "Regular", "/f/Inter.ttf"), face("Inter", "Regular", "/g/Inter.otf") },
            {} },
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

// The files fontconfig's current configuration lists for a family.
QStringList filesOf(const char* family)
{
    QStringList files;
    FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, static_cast<char*>(nullptr));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, static_cast<char*>(nullptr));
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                files << QString::fromUtf8(reinterpret_cast<const char*>(file));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    files.sort();
    return files;
}

TEST(SystemFonts, TheProcessDrawsTheSymbolFontFromItsPlainFile)
{
    // The installed package's three copies, in a folder of their own that a
    // configuration of its own lists, in a name that needs escaping.
    const QString ttf
        = QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
    const QString woff2
        = QStringLiteral("/usr/share/fonts/woff/material-design-icons-iconfont/MaterialIcons-Regular.woff2");
    const QString woff
        = QStringLiteral("/usr/share/fonts/woff/material-design-icons-iconfont/MaterialIcons-Regular.woff");
    ASSERT_TRUE(QFile::exists(ttf) && QFile::exists(woff2) && QFile::exists(woff));
    QTemporaryDir dir;
    const QString fonts = dir.path() + QStringLiteral("/fonts & more");
    ASSERT_TRUE(QDir().mkpath(fonts + "/plain") && QDir().mkpath(fonts + "/web"));
    ASSERT_TRUE(QFile::copy(ttf, fonts + "/plain/Icons.ttf"));
    ASSERT_TRUE(QFile::copy(woff2, fonts + "/web/Icons.woff2"));
    ASSERT_TRUE(QFile::copy(woff, fonts + "/web/Icons.woff"));
    QFile config(dir.path() + "/fonts.conf");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts.toHtmlEscaped().toUtf8() + "</dir><cachedir>"
        + dir.path().toUtf8() + "/cache</cachedir></fontconfig>\n");
    config.close();

    // The test process's own configuration comes back afterwards.
    FcConfig* before = FcConfigReference(nullptr);
    const QByteArray previousFile = qgetenv("FONTCONFIG_FILE");
    qputenv("FONTCONFIG_FILE", config.fileName().toUtf8());

    const QStringList left = loadSystemFonts();
    const QStringList listed = filesOf("Material Icons");
    FcPattern* request = FcNameParse(reinterpret_cast<const FcChar8*>("Material Icons"));
    FcConfigSubstitute(nullptr, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, request, &result);
    FcChar8* matched = nullptr;
    const QString matchedFile = match && FcPatternGetString(match, FC_FILE, 0, &matched) == FcResultMatch
        ? QString::fromUtf8(reinterpret_cast<const char*>(matched))
        : QString();
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(request);

    if (previousFile.isNull())
        qunsetenv("FONTCONFIG_FILE");
    else
        qputenv("FONTCONFIG_FILE", previousFile);
    FcConfigSetCurrent(before);
    FcConfigDestroy(before);

    QStringList expectedLeft { fonts + "/web/Icons.woff2", fonts + "/web/Icons.woff" };
    QStringList sortedLeft = left;
    expectedLeft.sort();
    sortedLeft.sort();
    EXPECT_EQ(sortedLeft, expectedLeft);
    EXPECT_EQ(listed, QStringList { fonts + "/plain/Icons.ttf" });
    EXPECT_EQ(matchedFile, fonts + "/plain/Icons.ttf");
}

} // namespace
