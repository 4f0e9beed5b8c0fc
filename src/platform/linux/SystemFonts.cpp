#include "platform/linux/SystemFonts.h"

#include <QHash>
#include <QSet>

#include <fontconfig/fontconfig.h>

#include <algorithm>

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

// A face as fontconfig's caches hold it, without its characters.
FontFace faceOf(FcPattern* pattern)
{
    FontFace face;
    face.family = patternString(pattern, FC_FAMILY);
    face.style = patternString(pattern, FC_STYLE);
    FcPatternGetInteger(pattern, FC_INDEX, 0, &face.index);
    face.file = patternString(pattern, FC_FILE);
    face.postscriptName = patternString(pattern, FC_POSTSCRIPT_NAME);
    FcPatternGetInteger(pattern, FC_FONTVERSION, 0, &face.version);
    return face;
}

// A face's name: its family, style and number in its file.
QString nameKey(const FontFace& face)
{
    return face.family + QChar(0) + face.style + QChar(0) + QString::number(face.index);
}

// The characters a face maps, page by page as fontconfig keeps them.
QByteArray packedCharacters(FcPattern* pattern)
{
    FcCharSet* characters = nullptr;
    if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &characters) != FcResultMatch || !characters)
        return {};
    QByteArray packed;
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    for (FcChar32 page = FcCharSetFirstPage(characters, map, &next); page != FC_CHARSET_DONE;
         page = FcCharSetNextPage(characters, map, &next)) {
        packed.append(reinterpret_cast<const char*>(&page), sizeof page);
        packed.append(reinterpret_cast<const char*>(map), sizeof map);
    }
    return packed;
}

// Read from the configuration's own sets of fonts, as its caches hold them:
// listing them through fontconfig's query would copy and hash every face.
QList<FontFace> listFaces(FcConfig* config)
{
    QList<FontFace> faces;
    QList<FcPattern*> patterns;
    QSet<QString> webNames;
    for (const FcSetName name : { FcSetSystem, FcSetApplication }) {
        const FcFontSet* set = FcConfigGetFonts(config, name);
        if (!set)
            continue;
        faces.reserve(faces.size() + set->nfont);
        patterns.reserve(patterns.size() + set->nfont);
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* pattern = set->fonts[i];
            const FontFace face = faceOf(pattern);
            if (isWebFont(face.file))
                webNames.insert(nameKey(face));
            faces.append(face);
            patterns.append(pattern);
        }
    }
    // Characters are packed only for faces that share their name with a web
    // font's face: the only ones compared whole.
    for (qsizetype i = 0; i < faces.size() && !webNames.isEmpty(); ++i) {
        if (webNames.contains(nameKey(faces[i])))
            faces[i].characters = packedCharacters(patterns[i]);
    }
    return faces;
}

// A face and the build it comes from: equal keys are the same font.
QByteArray fontKey(const FontFace& face)
{
    return nameKey(face).toUtf8() + '\0' + face.postscriptName.toUtf8() + '\0' + QByteArray::number(face.version) + '\0'
        + face.characters;
}

} // namespace

QStringList redundantWebFonts(const QList<FontFace>& faces)
{
    QSet<QByteArray> plainFonts;
    for (const FontFace& face : faces) {
        if (!face.file.isEmpty() && !isWebFont(face.file) && !face.characters.isEmpty())
            plainFonts.insert(fontKey(face));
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
        if (face.characters.isEmpty() || !plainFonts.contains(fontKey(face)))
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

std::optional<FontFace> faceMappingAll(const QString& family, std::span<const char32_t> characters)
{
    FcConfig* config = FcConfigGetCurrent();
    if (!config)
        return std::nullopt;
    const QByteArray name = family.toUtf8();
    const auto* wanted = reinterpret_cast<const FcChar8*>(name.constData());
    std::optional<FontFace> web;
    // Straight from the configuration's sets, in the order it lists them.
    for (const FcSetName setName : { FcSetSystem, FcSetApplication }) {
        const FcFontSet* set = FcConfigGetFonts(config, setName);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* pattern = set->fonts[i];
            bool named = false;
            FcChar8* value = nullptr;
            for (int n = 0; !named && FcPatternGetString(pattern, FC_FAMILY, n, &value) == FcResultMatch; ++n)
                named = FcStrCmpIgnoreCase(value, wanted) == 0;
            FcCharSet* mapped = nullptr;
            if (!named || FcPatternGetCharSet(pattern, FC_CHARSET, 0, &mapped) != FcResultMatch || !mapped)
                continue;
            const bool all = std::all_of(characters.begin(), characters.end(),
                [mapped](char32_t c) { return FcCharSetHasChar(mapped, c) == FcTrue; });
            if (!all)
                continue;
            const FontFace face = faceOf(pattern);
            if (face.file.isEmpty())
                continue;
            if (!isWebFont(face.file))
                return face;
            if (!web)
                web = face;
        }
    }
    return web;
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
