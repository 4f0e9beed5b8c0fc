#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

// The fonts the process draws with, as fontconfig lists them. A font package
// may install one face both as a plain file and as web fonts (WOFF, WOFF2):
// the symbol font's package does. FreeType unpacks a WOFF2 again at every
// open, once per thread that draws with it (about 8 ms for the symbol font,
// against 0.1 ms for its TTF), and which of the copies the toolkit picks is
// down to the order fontconfig lists them in. So the process leaves out a web
// font wherever the same font is installed as a plain file; a face that only
// comes as a web font stays.
//
// The same font is the same face (family, style, face number) of the same
// build: the same PostScript name and revision, mapping the same characters.
// Names alone do not tell: where an older build of the symbol font, installed
// by hand, or another font that calls itself by its family is the only plain
// file, the web font is the one copy of the glyphs the app draws, and leaving
// it out would leave every symbol an empty box.

// One face of one file, as fontconfig lists it.
struct FontFace {
    QString family;
    QString style;
    int index = 0; // the face's number inside its file
    QString file;
    // What tells one build of a font from another: its PostScript name, its
    // revision (fontconfig's reading of the font's header) and the characters
    // it maps, packed as fontconfig keeps them and only compared. A face with
    // no characters is never taken for the same font as another. All three
    // come from fontconfig's caches; a glyph count would mean opening every
    // file, and opening a WOFF2 is the very cost the process avoids.
    QString postscriptName;
    int version = 0;
    QByteArray characters;
};

// The web font files whose every face is also installed as a plain file of the
// same font. A name with a wildcard of fontconfig's patterns ('*', '?') is
// never among them: a pattern would reach more files than this one.
QStringList redundantWebFonts(const QList<FontFace>& faces);

// A fontconfig configuration fragment that leaves those files out.
QByteArray rejectingConfiguration(const QStringList& files);

// Loads the system's fonts into fontconfig's current configuration, without
// the redundant web fonts. Call it before the toolkit first reads the fonts
// (from any thread: the toolkit reads them lazily, at its first text). The
// files left out, for tests.
QStringList loadSystemFonts();

// The face of a family that maps every one of `characters`, among the fonts
// of fontconfig's current configuration (what `loadSystemFonts` left in). A
// family's name is no proof of its glyphs: an older build of a font, or
// another font that a fontconfig rule renames, can bear it too, and the
// toolkit keeps one face per family and style, picked by the order
// fontconfig lists them in. A plain file (TTF, OTF) comes before a web font,
// which is unpacked again at every open; then the first that fontconfig
// lists. Families are compared without case, as the toolkit compares them.
// None when no face of the family maps them all.
std::optional<FontFace> faceMappingAll(const QString& family, std::span<const char32_t> characters);
