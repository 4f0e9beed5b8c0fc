#pragma once

#include <QMargins>

class QScrollArea;
class QVBoxLayout;
class QWidget;

// The screens' scrolling content: a frameless scroll area that scrolls only
// up and down, its page holding a column of at most a given width, centred
// in whatever width the window gives, with the column's stack inside.

// What lies under the column: the window's glow painted by the page itself,
// or nothing, so whatever the screen paints behind the scroll area shows.
enum class ScreenColumnBackground { bloom, clear };

struct ScreenColumnShape {
    int maximumWidth = 0;
    QMargins margins;
    int spacing = 0;
    ScreenColumnBackground background = ScreenColumnBackground::clear;
    Qt::ScrollBarPolicy verticalBar = Qt::ScrollBarAlwaysOn;
};

struct ScreenColumn {
    QScrollArea* scroll = nullptr;
    QWidget* column = nullptr;
    QVBoxLayout* stack = nullptr;
};

// Makes the scroll area, its page and the column in `parent`.
ScreenColumn makeScreenColumn(QWidget* parent, const ScreenColumnShape& shape);

// The same in a scroll area that already stands (a screen that is one).
ScreenColumn fillScreenColumn(QScrollArea* scroll, const ScreenColumnShape& shape);
