#pragma once

#include "core/theme/Animation.h"
#include "core/theme/ThemePalette.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

// A figure whose changed characters roll when it changes: the characters
// that stay put stay (sliding sideways if the text grew or shrank), the old
// ones that changed leave upwards while fading and the new ones come up
// from below, like an odometer counting up. The pairing runs from the end
// of the texts, where the least significant digits stand, so "9m" to "10m"
// keeps the "m", rolls the 9 to a 0 and brings in the 1.

struct RollingGlyph {
    QString text; // one character (a surrogate pair stays whole)
    // Its index in the old and the new text; -1 where it is in one only.
    int from = -1;
    int to = -1;
};

// The characters to draw while rolling from one text to another: each
// unchanged character once, with both indexes; each changed one twice, once
// leaving (only `from`) and once arriving (only `to`).
QList<RollingGlyph> rollingGlyphs(const QString& from, const QString& to);

class RollingFigure : public QWidget {
    Q_OBJECT
public:
    RollingFigure(AnimationDriver& driver, const QFont& font, ThemeColor color, QWidget* parent = nullptr);

    // The figure it shows, or rolls to.
    const QString& text() const { return to_; }
    // A new figure rolls in from the one shown; the first one is shown at
    // once, as is any with motion reduced.
    void setText(const QString& text);
    // How far the roll has come, 0 to 1 (1 at rest).
    double progress() const;
    bool isRolling() const { return roll_.isAnimating(); }

    void setAlignment(Qt::Alignment alignment);
    // A figure wider than the box shrinks a pixel at a time down to this
    // size before it is cut (0: it keeps its font).
    void setSmallestPixelSize(int pixels);
    void setColor(ThemeColor color);

    // As wide as the figure it rolls to, so what stands beside it moves once.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont shownFont() const;

private:
    AnimationDriver& driver_;
    QFont font_;
    ThemeColor color_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    QString from_;
    QString to_;
    bool shown_ = false;
    int smallest_ = 0;
    AnimatedValue roll_ { 1 };
};
