#include "platform/linux/SystemFonts.h"

#include <QHash>
#include <QSet>

#include <fontconfig/fontconfig.h>

namespace {

bool isWebFont(const QString& file)
{
    return file.endsWith(QLatin1String(".woff"), Qt::CaseInsensitive)
        || file.endsWith(QLatin1String(".woff2"), Qt::CaseInsensitive);
}

QString patternString(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

QList<FontFace> listFaces(FcConfig* config)
{
    QList<FontFace> faces;
    FcPattern* any = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_INDEX, FC_FILE, static_cast<char*>(nullptr));
    if (FcFontSet* set = FcFontList(config, any, objects)) {
        faces.reserve(set->nfont);
        for (int i = 0; i < set->nfont; ++i) {
            FontFace face;
            face.family = patternString(set->fonts[i], FC_FAMILY);
            face.style = patternString(set->fonts[i], FC_STYLE);
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &face.index);
            face.file = patternString(set->fonts[i], FC_FILE);
            faces.append(face);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(any);
    return faces;
}

QString faceKey(const FontFace& face)
{
    return face.family + QChar(0) + face.style + QChar(0) + QString::number(face.index);
}

} // namespace

QStringList redundantWebFonts(const QList<FontFace>& faces)
{
    QSet<QString> plainFaces;
    for (const FontFace& face : faces) {
        if (!face.file.isEmpty() && !isWebFont(face.file))
            plainFaces.insert(faceKey(face));
    }
    // A web file goes only when every face it holds has a plain copy.
    QHash<QString, bool> covered;
    QStringList order;
    for (const FontFace& face : faces) {
        if (!isWebFont(face.file) || face.file.contains(QLatin1Char('*')) || face.file.contains(QLatin1Char('?')))
            continue;
        if (!covered.contains(face.file)) {
            covered.insert(face.file, true);
            order.append(face.file);
        }
        if (!plainFaces.contains(faceKey(face)))
            covered[face.file] = false;
    }
    QStringList redundant;
    for (const QString& file : order) {
        if (covered.value(file))
            redundant.append(file);
    }
    return redundant;
}

QByteArray rejectingConfiguration(const QStringList& files)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<fontconfig><selectfont><rejectfont>";
    for (const QString& file : files)
        xml += "<glob>" + file.toHtmlEscaped().toUtf8() + "</glob>";
    xml += "</rejectfont></selectfont></fontconfig>\n";
    return xml;
}

QStringList loadSystemFonts()
{
    // What the toolkit's first call would load: the configuration's files
    // and the fonts' caches.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return {};
    const QStringList redundant = redundantWebFonts(listFaces(config));
    if (!redundant.isEmpty()) {
        const QByteArray fragment = rejectingConfiguration(redundant);
        // Fonts are filtered as they are added: the list is built again
        // from the (already read) caches with the fragment in force.
        if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(fragment.constData()), FcTrue)
            || !FcConfigBuildFonts(config)) {
            // The toolkit loads the configuration as it stands instead.
            FcConfigDestroy(config);
            return {};
        }
    }
    FcConfigSetCurrent(config);
    // The current configuration holds its own reference.
    FcConfigDestroy(config);
    return redundant;
}
