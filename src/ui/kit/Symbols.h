#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringView>

#include <span>

class QColor;
class QPainter;

// The design names its icons after the system symbols of the Mac
// ("printer.fill", "eye.slash"). They are drawn from the Material Icons font:
// one table maps each name onto a Material icon, by the icon's name (which
// is also the font's ligature for it) and its code point. A name that is not
// in the table draws nothing; the tests walk every name the views use.
//
// Symbols are drawn from the font's file itself, not through its family:
// another font may bear the family's name (an older build installed by hand,
// or any font that a fontconfig rule renames), and the toolkit keeps one face
// per family and style, picked by the order fontconfig lists them in, so the
// name could draw every symbol as an empty box. They are drawn on the
// window's thread.

struct SymbolEntry {
    const char* name; // the design's name
    const char* material; // the Material icon's name
    char16_t codePoint; // where the font keeps that icon
};

std::span<const SymbolEntry> symbolTable();
// The entry of a name; none when it is not in the table.
const SymbolEntry* findSymbol(QStringView name);

inline constexpr const char* symbolFamily = "Material Icons";

// The file the symbols are drawn from: the face listed under the family that
// maps every code point of the table (a plain file before a web font). Found
// once for the process: on the fonts' thread as the app starts
// (`FontsReadAhead`), else at the first symbol drawn. Empty when no
// installed face maps them all; the symbols then draw nothing.
QString symbolFontFile();

// The symbol font for a symbol drawn at a text size. Material icons fill
// about five sixths of their em square, so the font is a little larger than
// the text size to give a symbol the height of the text beside it. Symbols
// are drawn at its pixel size, from `symbolFontFile`.
QFont symbolFont(qreal textSize);
// The side of the square a symbol of a text size is designed on, before the
// font rounds it to whole pixels.
qreal symbolBoxSide(qreal textSize);

// Draws a symbol centred in a box, at a text size and in a colour. The font
// has a single weight: semibold and heavier are drawn with a thin outline of
// the same colour so they read as heavier, lighter weights as regular.
// Returns false (and draws nothing) for a name that is not in the table.
bool drawSymbol(QPainter& painter, const QRectF& box, QStringView name, qreal textSize, const QColor& color,
    QFont::Weight weight = QFont::Normal);
