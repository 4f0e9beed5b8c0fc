#pragma once

#include "core/theme/Animation.h"
#include "ui/kit/FocusRing.h"
#include "ui/screens/WeekData.h"

#include <QAbstractButton>
#include <QFont>
#include <QRectF>
#include <QWidget>

#include <array>

#include <optional>

class StatFigure;

// The Week screen's small painted pieces: the pager in its header, the
// cards of the most used apps and sites, and the cards that hold a figure
// (the two tiles beside the week total and the three day awards).

namespace WeekPager {

inline constexpr double buttonSide = 30;
inline constexpr double spacing = 6;
inline constexpr double textPadding = 6;
// The forward chevron while there is no later week.
inline constexpr double disabledOpacity = 0.35;

struct Layout {
    // "This week", only while an earlier week is shown; its text ends
    // `textPadding` before the back button, whose place never moves.
    std::optional<QRectF> thisWeek;
    QRectF back;
    QRectF forward;
    bool canGoForward = false;
    QSizeF size;
};
Layout layout(int offset, double thisWeekTextWidth, double height);

enum class Part { thisWeek, back, forward };
// What a click at a point does; none off the buttons and on the dimmed
// forward chevron.
std::optional<Part> partAt(const Layout& layout, QPointF point);

} // namespace WeekPager

// "This week", then the back and forward chevrons on glass circles.
class WeekPagerView : public QWidget {
    Q_OBJECT
public:
    explicit WeekPagerView(QWidget* parent = nullptr);

    void setOffset(int offset);
    int offset() const { return offset_; }
    WeekPager::Layout currentLayout() const;
    // Does what a click on the part does.
    void press(WeekPager::Part part);

    QSize sizeHint() const override;
    // The keyboard's and screen readers' buttons over the painted parts.
    PaintedButton* button(WeekPager::Part part) const { return buttons_[int(part)]; }

Q_SIGNALS:
    void thisWeek();
    void back();
    void forward();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placeButtons();

    int offset_ = 0;
    std::array<PaintedButton*, 3> buttons_ {};
};

// The share bar's fill in a track of `width`: the item's seconds against
// the first item's (taken as 1 when that is a second or less), never
// shorter than 4 pt nor longer than the track.
double weekShareBarWidth(double seconds, double width, double firstSeconds);

// One of the week's most used apps and sites: its icon on a glow in its
// tint, its name and time, its share of the first item's time, and its rank.
class WeekItemCard : public QWidget {
    Q_OBJECT
public:
    WeekItemCard(const WeekItem& item, int index, double firstSeconds, QWidget* parent = nullptr);

    const WeekItem& item() const { return item_; }
    // Fresh figures in the same place of the row.
    void setItem(const WeekItem& item, double firstSeconds);
    QString rankText() const;
    // Where the pieces go at the card's size.
    struct Parts {
        QRectF icon;
        QRectF name;
        QString nameText; // elided to one line
        QRectF time;
        QRectF track;
        QRectF bar;
        QRectF rank;
    };
    Parts parts() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WeekItem item_;
    int index_;
    double firstSeconds_;
};

// A card of three lines on the paper panel: a figure tile beside the week
// total (a fixed width) or a day award (a share of the row, with a symbol).
class WeekFigureCard : public QWidget {
    Q_OBJECT
public:
    WeekFigureCard(const Week::FigureText& text, const QString& symbol, QWidget* parent = nullptr);

    const Week::FigureText& text() const { return text_; }
    void setText(const Week::FigureText& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Week::FigureText text_;
    StatFigure* figure_;
};

// The type of the week's total.
QFont weekTotalFont();
