#pragma once

#include "ui/card/PrinterLayout.h"
#include "ui/kit/FloatingTip.h"

#include <QPixmap>
#include <QPointF>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <limits>
#include <optional>

class AnimationDriver;
class FloatingTipHost;
class PaintedButton;
class PrintJob;
class ShapedWindow;
struct DaySummary;

// The content of the printer's panel: the card coming out of the notch, the
// controls under the fully fed card, and the black slot drawn over the
// card's top so it seems to come out of the notch itself. Pulling the card
// down far enough tears it off, pointing at it keeps it from tearing by
// itself, Close files it.
//
// The card, the controls and the slot are each drawn once into a picture;
// a frame of the feed only places them.
class PrinterView : public QWidget {
    Q_OBJECT
public:
    // `card` is the card's picture at the screen's pixel ratio; its size in
    // points is the job's card size.
    PrinterView(PrintJob& job, const QImage& card, AnimationDriver& driver, QWidget* parent = nullptr);

    PrintJob& job() const { return job_; }

    // How far down the panel shows on its screen (PrinterLayout::panelFloor):
    // the controls stay above it, over the foot of a card too long for the
    // screen. Unbounded until set.
    void setFloor(double floor);

    // Without a compositing manager the window cannot be see-through: it is
    // then cut to the shapes it shows, the card's punch slots and torn edge
    // included.
    bool shaped() const;
    // The part of the panel that shows something now: the card's paper, the
    // controls' capsule, the slot and any help tip.
    QRegion shape() const;
    // The controls' help, drawn by the panel's own tip host (a window that
    // never takes the focus gets no toolkit tooltips); empty when none shows.
    QString helpShown() const { return help_; }
    FloatingTipHost& tips() const { return *tips_; }

    // Where things are now, in the panel.
    QRectF cardRect() const;
    QRectF controlsRect() const;
    QRectF closeRect() const;
    QRectF shareRect() const;
    bool controlsShown() const;

    // The pull: its vertical translation so far, and its end.
    void dragChanged(double translation);
    void dragEnded();
    // The pointer came onto the card.
    void hover();
    // Close: files the card.
    void closeCard();
    // Share: files the card like Close, then hands a copy of its day to the
    // share action (the printer opens the composer a moment later).
    void share();
    void setOnShare(std::function<void(const DaySummary&)> action) { onShare_ = std::move(action); }

    // The controls for the keyboard (tear off, Share, Close), shown with the
    // controls; Escape files the card as Close does.
    QList<PaintedButton*> keyboardControls() const { return keys_; }
    // Puts the keyboard on the first control shown.
    void takeKeyboard();

    // How many times the card, the controls and the slot were drawn into
    // their pictures (the feed must not redraw them per frame).
    int picturesDrawn() const { return picturesDrawn_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void changed();
    void placeKeys();
    void showHelp(const QPointF& at);
    double mouth() const;
    const QPixmap& slotPicture(double bodyWidth, double openness);
    void drawControlsPicture();

    PrintJob& job_;
    QPixmap card_;
    PrinterLayout::Controls controls_;
    QPixmap controlsPicture_;
    double controlsMargin_ = 0;
    double floor_ = std::numeric_limits<double>::infinity();
    QPixmap slotPicture_;
    double slotMargin_ = 0;
    double slotPictureWidth_ = -1;
    double slotPictureOpenness_ = -1;
    // The card's paper, without its punch slots and beyond its torn edge,
    // with the card's top left at the origin.
    QRegion cardRegion_;
    ShapedWindow* shapedWindow_;
    FloatingTipHost* tips_;
    QString help_;
    // The help tip showing, and where the host puts it.
    TipViewPtr helpTip_;
    QRectF helpFrame_;
    int picturesDrawn_ = 0;

    QList<PaintedButton*> keys_;
    bool keyboardWanted_ = false;
    std::optional<QPointF> pressAt_;
    bool pulling_ = false;
    bool pressOnClose_ = false;
    bool pressOnShare_ = false;
    std::function<void(const DaySummary&)> onShare_;
};
