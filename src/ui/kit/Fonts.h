#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The app's type. Sizes are points of the design, used as logical pixels:
// every font here gets a pixel size, never a point size that the screen's
// DPI would scale. Text is Inter; monospaced text is JetBrains Mono without
// shaping (its ligatures would turn "--" into one glyph).

inline constexpr const char* systemFamily = "Inter";
inline constexpr const char* monospacedFamily = "JetBrains Mono";

// Sets a font's size in logical pixels. Qt's font engines draw whole pixel
// sizes only (a fractional size, however it is asked for, is rounded when
// the glyphs are made), so a design size of 12.5 is set as 13: rounding up
// keeps it apart from the 12s and 11s beside it.
void setLogicalPixelSize(QFont& font, qreal pixels);

// The system font at a size and weight.
QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal);
// The monospaced design with monospaced digits, at a size and weight.
QFont monoDigitFont(qreal size, QFont::Weight weight = QFont::Normal);

// Text in the system font with monospaced digits: each digit is set in a
// cell as wide as the font's widest digit, so a figure that counts keeps
// its width and its digits stand in columns (the font's own tabular
// figures are out of reach of this Qt).
qreal tabularTextWidth(const QFont& font, const QString& text);
// Draws such text in a rectangle, placed by the horizontal part of `align`
// and centred vertically.
void drawTabularText(
    QPainter& painter, const QRectF& rect, Qt::Alignment align, const QFont& font, const QString& text);

// The font with letters set apart by `tracking` points (negative: closer).
QFont trackedFont(QFont font, qreal tracking);

// The font a figure is drawn in to fit a width: its own size when the text
// fits, else the largest whole pixel size that fits, but never under
// `smallest` pixels (the text may then still need eliding).
QFont fontToFit(const QFont& font, const QString& text, qreal width, qreal smallest);

// A one-line text cut to a width at the end of a word, with an ellipsis;
// inside a word only when its first word alone is too wide. The text as
// it is when it fits.
QString elidedAtWord(const QFont& font, const QString& text, qreal width);

// The lines a text wraps into at a width: at word boundaries, inside a word
// only when one word is wider than the line; a line separator breaks too.
// Each line without the spaces around it.
QStringList wrapTextLines(const QFont& font, const QString& text, qreal width);

// Whether the family a font asks for is the one the font system found.
bool familyResolved(const QFont& font);
// A line for the start-up diagnostics when one of the two families is not
// installed (the text would fall back to another face); empty when both are.
QString missingFontsNote();

namespace Theme {

const QFont& titleFont(); // 22 bold: screen titles
const QFont& headingFont(); // 15 semibold: section and tile titles
const QFont& bodyFont(); // 13 regular: body text, notes, legends
const QFont& labelFont(); // 11 semibold: small labels
const QFont& heroFigureFont(); // 56 medium, monospaced: the week's total
const QFont& figureFont(); // 20 medium, monospaced: a stat figure's value
const QFont& numberFont(); // 13 regular, monospaced: durations and counts in rows

} // namespace Theme
