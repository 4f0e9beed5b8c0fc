#pragma once

#include "ui/card/QuorlaneCard.h"
#include "ui/screens/CardsArchive.h"
#include "ui/screens/CardsLayout.h"
#include "ui/screens/ScreenServices.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QWidget>

#include <memory>
#include <optional>

class AdaptiveButton;
class CardsCalendarDays;
class ShareButton;
class EmptyNote;
class PaintedButton;
class ScreenHeader;
class StatFigure;

// The printed cards: a stack of cards to page through with the arrow keys,
// a drag or a click on a neighbour, a strip of thumbnails under it, and a
// side column with a month calendar shaded by daily totals and the detail
// of the day in view, which prints a day without a card or reprints one.
// The state lives in CardsArchive; this view paints it from one layout and
// hit-tests with the same layout. Cards come from the card renderer's
// cache, so a page turn never draws a card a second time.
class CardsScreen : public QWidget {
    Q_OBJECT
public:
    explicit CardsScreen(const ScreenServices& services, QWidget* parent = nullptr);
    // With the page turns' delayed finish run by `later` (see CardsArchive).
    CardsScreen(const ScreenServices& services, CardsArchive::Later later, QWidget* parent = nullptr);

    CardsArchive& archive() { return *archive_; }
    CardsLayout currentLayout() const;
    AdaptiveButton* printButton() const { return printButton_; }
    ShareButton* shareButton() const { return shareButton_; }
    CardsMonthGrid monthGrid() const;
    // The calendar's days for the keyboard and screen readers.
    CardsCalendarDays* calendarDays() const { return days_; }
    // How far the thumbnail strip is scrolled now, and where it is going.
    double stripScroll() const { return stripScroll_.value(); }
    double stripScrollTarget() const { return stripScroll_.target(); }
    // The hover help of what lies at a point: the pager buttons, the
    // neighbours and the thumbnails; empty elsewhere.
    QString helpAt(const QPointF& point) const;
    // The part whose help that is, with the help.
    std::optional<QPair<QRectF, QString>> helpAreaAt(const QPointF& point) const;
    // How far thumbnail i stands raised, 0 to 8 pt.
    double thumbnailLift(int i) const;
    // How far a card taller than the stack's area is scrolled.
    double stackScroll() const { return stackScroll_; }
    // How far the side column is scrolled, in a window too short for it.
    double sideScroll() const { return sideScroll_; }

    QSize sizeHint() const override { return { 1100, 860 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    const QuorlaneCard& cardFor(const DaySummary& summary) const;
    std::optional<DaySummary> frontSummary() const;
    void refreshParts();
    void placeParts();
    void placeKeyStops(const CardsLayout& l);
    void placeStripStop(const CardsLayout& l);
    void click(const QPointF& point);
    // The neighbour on a side (−1 older, +1 newer) at its scaled place.
    QRectF peekRect(const CardsLayout& l, int side) const;
    void hover(const QPointF& point);
    // Scrolls the selected thumbnail to the strip's centre, with a spring
    // when the selection moved.
    void centreStrip(bool animated);
    void followSelection();
    void paintFace(QPainter& p, const CardsLayout& l, const DaySummary& face, bool badge) const;

    void paintStack(QPainter& p, const CardsLayout& l) const;
    void paintPeek(QPainter& p, const CardsLayout& l, int i, int side) const;
    void paintTonight(QPainter& p, const CardsLayout& l) const;
    void paintPager(QPainter& p, const CardsLayout& l) const;
    const QImage& pagerShadow(qreal ratio) const;
    void paintThumbnail(QPainter& p, const QRectF& rect, int i, double maxTotal) const;
    void paintCalendar(QPainter& p, const CardsLayout& l, const CardsMonthGrid& grid) const;

    ScreenServices services_;
    std::unique_ptr<CardsArchive> archive_;
    ScreenHeader* header_ = nullptr;
    CardsCalendarDays* days_ = nullptr;
    EmptyNote* empty_ = nullptr;
    QString emptyMessage_;
    QWidget* detailHint_ = nullptr;
    StatFigure* screenTime_ = nullptr;
    StatFigure* deepWork_ = nullptr;
    AdaptiveButton* printButton_ = nullptr;
    ShareButton* shareButton_ = nullptr;
    PaintedButton* olderStop_ = nullptr;
    PaintedButton* stripStop_ = nullptr;
    PaintedButton* newerStop_ = nullptr;
    PaintedButton* monthBackStop_ = nullptr;
    PaintedButton* monthForwardStop_ = nullptr;
    Qt::DayOfWeek firstWeekday_;
    AnimatedValue stripScroll_;
    // The selected thumbnail rises, the one left behind sinks back.
    int raised_ = -1;
    int centred_ = 0;
    int sinking_ = -1;
    AnimatedValue rise_ { 1 };
    double stackScroll_ = 0;
    double sideScroll_ = 0;

    // Where the pointer rests over the screen, for its tip.
    std::optional<QPointF> pointer_;
    // What the published tip shows, so a refresh that changes nothing
    // leaves it alone.
    QString tipShown_;
    // Pointer state of a drag on the front card.
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
    QList<QPair<double, double>> samples_; // (time, x) of the last moves

    // Cards measured once per summary and paper: laying a card out measures
    // its text, and its picture comes from the renderer's cache.
    mutable QHash<QString, std::shared_ptr<QuorlaneCard>> cards_;
    mutable QImage pagerShadow_;
};
