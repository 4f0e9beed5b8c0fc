#include "ui/kit/Symbols.h"

#include "platform/linux/SystemFonts.h"
#include "ui/kit/Fonts.h"

#include <QCache>
#include <QColor>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Sorted by name, so a lookup is a binary search.
constexpr SymbolEntry table[] = {
    { "arrow.clockwise", "refresh", 0xe5d5 },
    { "arrow.down", "arrow_downward", 0xe5db },
    { "arrow.down.right", "south_east", 0xf1e4 },
    { "arrow.down.to.line", "download", 0xf090 },
    { "arrow.left.arrow.right", "swap_horiz", 0xe8d4 },
    { "arrow.right", "arrow_forward", 0xe5c8 },
    { "arrow.up", "arrow_upward", 0xe5d8 },
    { "arrow.up.right", "north_east", 0xf1e1 },
    { "bell.badge", "notifications_active", 0xe7f7 },
    { "bubble.left.and.bubble.right", "forum", 0xe0bf },
    { "bubble.left.and.text.bubble.right", "question_answer", 0xe8af },
    { "calendar", "calendar_today", 0xe935 },
    { "chart.bar.xaxis", "bar_chart", 0xe26b },
    { "checkmark", "check", 0xe5ca },
    { "checkmark.circle.fill", "check_circle", 0xe86c },
    { "chevron.down", "expand_more", 0xe5cf },
    { "chevron.left", "chevron_left", 0xe5cb },
    { "chevron.left.forwardslash.chevron.right", "code", 0xe86f },
    { "chevron.right", "chevron_right", 0xe5cc },
    { "circle.hexagongrid.fill", "token", 0xea25 },
    { "clock", "schedule", 0xe8b5 },
    { "clock.arrow.circlepath", "history", 0xe889 },
    { "clock.fill", "watch_later", 0xe924 },
    { "creditcard", "credit_card", 0xe870 },
    { "cup.and.saucer.fill", "local_cafe", 0xe541 },
    { "doc.on.doc", "content_copy", 0xe14d },
    { "doc.plaintext", "article", 0xef42 },
    { "doc.plaintext.fill", "description", 0xe873 },
    { "dock.rectangle", "call_to_action", 0xe06c },
    { "dollarsign.circle.fill", "monetization_on", 0xe263 },
    { "ellipsis", "more_horiz", 0xe5d3 },
    { "exclamationmark.triangle", "warning", 0xe002 },
    { "eye.fill", "visibility", 0xe8f4 },
    { "eye.slash", "visibility_off", 0xe8f5 },
    { "eye.slash.fill", "visibility_off", 0xe8f5 },
    { "flame", "whatshot", 0xe80e },
    { "flame.fill", "local_fire_department", 0xef55 },
    { "folder", "folder_open", 0xe2c8 },
    { "folder.fill", "folder", 0xe2c7 },
    { "gearshape", "settings", 0xe8b8 },
    { "gearshape.fill", "settings", 0xe8b8 },
    { "globe", "language", 0xe894 },
    { "hand.raised.fill", "front_hand", 0xe769 },
    { "hourglass", "hourglass_empty", 0xe88b },
    { "leaf", "eco", 0xea35 },
    { "link", "link", 0xe157 },
    { "lock.fill", "lock", 0xe897 },
    { "lock.open", "lock_open", 0xe898 },
    { "moon.stars", "nights_stay", 0xea46 },
    { "moon.zzz.fill", "bedtime", 0xef44 },
    { "number", "tag", 0xe9ef },
    { "pause.fill", "pause", 0xe034 },
    { "play.fill", "play_arrow", 0xe037 },
    { "play.rectangle", "smart_display", 0xf06a },
    { "power", "power_settings_new", 0xe8ac },
    { "printer", "print", 0xe8ad },
    { "printer.fill", "print", 0xe8ad },
    { "puzzlepiece.extension", "extension", 0xe87b },
    { "rectangle.stack", "style", 0xe41d },
    { "rosette", "workspace_premium", 0xe7af },
    { "scope", "gps_fixed", 0xe1b3 },
    { "sidebar.trailing", "view_sidebar", 0xf114 },
    { "speaker.wave.2.fill", "volume_up", 0xe050 },
    { "square.and.arrow.up", "ios_share", 0xe6b8 },
    { "square.and.pencil", "edit_note", 0xe745 },
    { "square.grid.2x2", "grid_view", 0xe9b0 },
    { "sun.max", "light_mode", 0xe518 },
    { "terminal", "terminal", 0xeb8e },
    { "trash", "delete", 0xe872 },
    { "waveform.path.ecg", "monitor_heart", 0xeaa2 },
    { "xmark", "close", 0xe5cd },
};

constexpr bool sortedByName()
{
    for (std::size_t i = 1; i < std::size(table); ++i) {
        const std::string_view a = table[i - 1].name, b = table[i].name;
        if (!(a < b))
            return false;
    }
    return true;
}
static_assert(sortedByName(), "keep the symbol table sorted by name, without repeats");

constexpr qreal emPerTextSize = 1.2;

// The outline that makes a heavier weight; none for regular and lighter.
qreal outlineWidth(QFont::Weight weight, qreal textSize)
{
    if (weight >= QFont::Bold)
        return textSize * 0.07;
    if (weight >= QFont::DemiBold)
        return textSize * 0.045;
    return 0;
}

QString findSymbolFontFile()
{
    std::vector<char32_t> codePoints;
    codePoints.reserve(std::size(table));
    for (const SymbolEntry& entry : table)
        codePoints.push_back(entry.codePoint);
    const std::optional<FontFace> face = faceMappingAll(QString::fromLatin1(symbolFamily), codePoints);
    // A raw font opens the first face of a file only.
    if (!face || face->index != 0)
        return {};
    return face->file;
}

// The symbol font at a pixel size; not valid when no file maps the symbols.
// The file is read once: every other size is made from the first one's
// face, with its rendering settings (fontconfig's for the family).
const QRawFont& rawSymbolFont(int pixelSize)
{
    static QHash<int, QRawFont> sized;
    auto it = sized.constFind(pixelSize);
    if (it != sized.constEnd())
        return *it;
    static const QRawFont loaded = [pixelSize] {
        const QString file = symbolFontFile();
        return file.isEmpty() ? QRawFont() : QRawFont(file, pixelSize);
    }();
    QRawFont font = loaded;
    if (font.isValid())
        font.setPixelSize(pixelSize);
    return *sized.insert(pixelSize, font);
}

// A code point's glyph in the symbol font; 0 (the font's empty glyph) when
// it has none.
quint32 glyphOf(const QRawFont& font, char16_t codePoint)
{
    const QChar character(codePoint);
    quint32 glyph = 0;
    int count = 1;
    if (!font.glyphIndexesForChars(&character, 1, &glyph, &count) || count != 1)
        return 0;
    return glyph;
}

// The symbol's glyph, drawn with its origin at `baseline`.
void drawGlyph(QPainter& painter, const QPointF& baseline, const QRawFont& font, quint32 glyph)
{
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({ glyph });
    run.setPositions({ QPointF(0, 0) });
    painter.drawGlyphRun(baseline, run);
}

// Glyph outlines for the heavier weights, kept per code point and pixel
// size (a view draws the same few symbols at the same few sizes).
const QPainterPath& glyphPath(char16_t codePoint, const QRawFont& font)
{
    static QHash<quint64, QPainterPath> cache;
    const quint64 key = (quint64(codePoint) << 32) | quint64(qRound(font.pixelSize()));
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, font.pathForGlyph(glyphOf(font, codePoint)));
    return *it;
}

// Symbols as images, per icon, size, weight, colour and device pixel ratio:
// outlining a glyph for a heavier weight takes a hundred microseconds or so,
// and large glyphs are drawn as paths too; copying the image takes one or
// two. `origin` is where the image goes from the em square's top-left corner.
struct SymbolImage {
    QImage image;
    QPointF origin;
};

SymbolImage symbolImage(char16_t codePoint, const QRawFont& font, qreal outline, const QColor& color, qreal ratio)
{
    // Costs are kilobytes: at most about 8 MB of symbol images.
    static QCache<QByteArray, SymbolImage> cache(8 * 1024);
    QByteArray key;
    key.reserve(40);
    key.append(reinterpret_cast<const char*>(&codePoint), sizeof codePoint);
    const int side = static_cast<int>(font.pixelSize());
    const qint32 numbers[] = { side, qRound(outline * 1000), qint32(color.rgba()), qRound(ratio * 100) };
    key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    if (const SymbolImage* hit = cache.object(key))
        return *hit;
    const int margin = static_cast<int>(std::ceil(outline)) + 1;
    auto* made = new SymbolImage;
    made->image = QImage(QSize(side + 2 * margin, side + 2 * margin) * ratio, QImage::Format_ARGB32_Premultiplied);
    made->image.setDevicePixelRatio(ratio);
    made->image.fill(Qt::transparent);
    made->origin = QPointF(-margin, -margin);
    {
        QPainter p(&made->image);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF baseline(margin, margin + side - font.descent());
        if (outline > 0) {
            p.translate(baseline);
            p.setPen(QPen(color, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(color);
            p.drawPath(glyphPath(codePoint, font));
        } else {
            p.setPen(color);
            drawGlyph(p, baseline, font, glyphOf(font, codePoint));
        }
    }
    const SymbolImage result = *made;
    cache.insert(key, made, std::max<qsizetype>(1, made->image.sizeInBytes() / 1024));
    return result;
}

} // namespace

std::span<const SymbolEntry> symbolTable()
{
    return table;
}

const SymbolEntry* findSymbol(QStringView name)
{
    const QByteArray key = name.toUtf8();
    const auto* end = std::end(table);
    const auto* it = std::lower_bound(
        std::begin(table), end, key, [](const SymbolEntry& e, const QByteArray& k) { return qstrcmp(e.name, k) < 0; });
    if (it == end || key != it->name)
        return nullptr;
    return it;
}

qreal symbolBoxSide(qreal textSize)
{
    return textSize * emPerTextSize;
}

QString symbolFontFile()
{
    static const QString file = findSymbolFontFile();
    return file;
}

QFont symbolFont(qreal textSize)
{
    QFont font(QString::fromLatin1(symbolFamily));
    setLogicalPixelSize(font, symbolBoxSide(textSize));
    return font;
}

bool drawSymbol(
    QPainter& painter, const QRectF& box, QStringView name, qreal textSize, const QColor& color, QFont::Weight weight)
{
    const SymbolEntry* entry = findSymbol(name);
    if (!entry)
        return false;
    const QRawFont& font = rawSymbolFont(symbolFont(textSize).pixelSize());
    if (!font.isValid())
        return true;
    // Material icons are drawn on their em square, which stands on the
    // baseline: centre that square, not the ink, so every icon sits alike.
    const qreal side = font.pixelSize();
    const QPointF baseline(box.center().x() - side / 2, box.center().y() + side / 2 - font.descent());
    const qreal outline = outlineWidth(weight, textSize);
    if (painter.transform().type() <= QTransform::TxTranslate) {
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
        const SymbolImage drawn = symbolImage(entry->codePoint, font, outline, color, ratio);
        // On whole device pixels, so the image is copied, not resampled.
        const QPointF topLeft = QPointF(box.center().x() - side / 2, box.center().y() - side / 2) + drawn.origin;
        const QPointF device = painter.transform().map(topLeft) * ratio;
        const QPointF snapped(std::round(device.x()) / ratio, std::round(device.y()) / ratio);
        painter.drawImage(painter.transform().inverted().map(snapped), drawn.image);
        return true;
    }
    // Rotated or scaled: drawn directly.
    painter.save();
    if (outline > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(baseline);
        const QPainterPath& path = glyphPath(entry->codePoint, font);
        painter.setPen(QPen(color, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(color);
        painter.drawPath(path);
    } else {
        painter.setPen(color);
        drawGlyph(painter, baseline, font, glyphOf(font, entry->codePoint));
    }
    painter.restore();
    return true;
}
