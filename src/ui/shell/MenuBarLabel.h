#pragma once

#include "core/theme/ThemePalette.h"

#include <QFont>
#include <QImage>
#include <QString>

// The tray item's picture: the punched-card glyph followed by a short text
// (today's time on screen, or "Paused"). Each text is drawn once per
// appearance, dark ink for a light panel and light ink for a dark one, and
// kept for the life of the process: the text changes at most once a minute
// while it is re-read on every refresh, so a repeat is a lookup. Main thread
// only.
class MenuBarLabel {
public:
    static constexpr qreal glyphSize = 12;
    static constexpr qreal gap = 5;
    static constexpr qreal imageHeight = 16;
    static constexpr qreal textInset = glyphSize + gap;
    static constexpr qreal fontSize = 12;
    // Pixels per point of the images, so they stay sharp where the tray
    // scales them up.
    static constexpr qreal pixelRatio = 2;

    // The label of a text: the same image object for every call with the
    // same text, appearance and glyph. Its size in points is ceil(17 + the
    // text's width) by 16. While recording is paused the card shows a pause
    // sign instead of its holes.
    static const QImage& image(const QString& text, Appearance appearance, bool paused = false);
    // Durations ("<1m", "42m", "2h 05m") are set in the monospaced design
    // so the label keeps its width as the minutes go by; other texts in the
    // system font.
    static QFont font(const QString& text);
    // How many images are kept.
    static int cachedCount();
};
