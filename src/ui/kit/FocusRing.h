#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPainterPath>

class QFocusEvent;
class QPainter;
class QWidget;

// Keyboard focus for the kit's painted controls. A control shows where the
// focus is only when the keyboard brought it there (Tab, Shift+Tab, a
// shortcut or arrow keys inside a group), in the theme's accent, drawn by the
// control itself around its own outline.

// Whether a focus change came from the keyboard.
bool cameByKeyboard(const QFocusEvent* event);

// Draws the ring along the inside edge of `face` (the control's own shape).
void paintFocusRing(QPainter& painter, const QPainterPath& face);

namespace KeyboardFocus {

// What a control does with the arrow keys: hands them to the view it sits in
// (a button among others: the screen pages, scrolls or moves its own
// selection), or keeps them (a control that moves within itself).
enum class Arrows { passOn, keep };

// The outline the ring follows. A control that paints its own ring (it
// knows its face) says `own`; for the others the ring is drawn over the
// control's painting along its whole rectangle, rounded by `radius`, or
// along the circle or capsule that fills it.
enum class Ring { own, rectangle, circle, capsule };

// Makes `control` reachable by Tab only (a mouse press leaves the focus
// where it was, so the arrow keys keep their use on the screen), remembers
// whether the keyboard brought its focus, repaints it when that changes,
// and for a button presses it on Return and Enter as well as Space.
void install(QWidget* control, Arrows arrows = Arrows::passOn, Ring ring = Ring::own, qreal radius = 6);

// A text field (its caret alone is easily missed): it keeps its own focus
// policy and arrows, and while the keyboard brought its focus the ring is
// drawn along `face` (the plate painted around the field, or the field
// itself), whose children leave its edge showing.
void installField(QWidget* field, QWidget* face = nullptr, Ring ring = Ring::rectangle, qreal radius = 7);

// Tab walks the controls under `root` (a screen, a panel) in the order its
// layouts place them, whenever they were made: the order is renewed at each
// press of Tab. Controls outside any layout follow in the order made.
void followReadingOrder(QWidget* root);

// The first control inside `within` that Tab stops at, in reading order;
// null when there is none.
QWidget* firstStop(QWidget* within);

// Whether `control` holds the focus and the keyboard brought it.
bool shows(const QWidget* control);

// A screen that wants the arrow keys as it appears takes the focus, unless
// the user is walking the window by keyboard: then the focus stays where the
// keyboard put it (the sidebar's rows bring each screen in turn).
void takeOnAppearing(QWidget* view);

// Gives `control` the focus as the keyboard does, so its ring shows, and
// brings it into view: for a move a key made (the arrows in a group, F6).
void focusByKey(QWidget* control);

// Gives `control` the focus with the ring, as focusByKey does, but leaves
// every page where it is: for a move the program makes on its own while the
// keyboard is in use (a new screen's first control, a list built anew, the
// next stop after a control that went, a click in a group).
void passKeyboard(QWidget* control);

// How many stops a group offers Tab: each of its controls, or one (the
// first, then the one the arrows last moved to).
enum class GroupStops { each, one };

// Makes `control` one of a group of sibling controls (segments, chips):
// the arrow keys move the focus to the group's previous or next control in
// the order they were made, and stop at either end; Space presses.
void joinGroup(QWidget* control, GroupStops stops = GroupStops::each);

// A click chose `control`, one of a group: when another control of its
// group holds the keyboard, the keyboard moves to `control` (with the ring
// if it showed), so the ring never stays on the choice the click left. A
// group's controls do this on their own; a view whose buttons let the
// pointer through to it calls it for the button a click chose.
void followClick(QWidget* control);

// Scrolls every scroll area around `control` so that it shows, with a
// little room around it; a control larger than the area shows from its
// start. The focus is followed this way where the keyboard moved it (Tab,
// Shift+Tab, a shortcut); where it came back with a window, a popup or a
// dialog, by a click or as a screen was built, the pages stay.
void bringIntoView(QWidget* control);

// A control that acted on a key it holds the focus for: its ring shows
// even when what the key did moved the focus away and back (a new screen
// built beside the sidebar).
void keyUsed(QWidget* control);

} // namespace KeyboardFocus

// An invisible button over a part of a painted view that acts like a button
// (the sidebar footer's pause button): it takes clicks and Tab focus, draws
// only the focus ring along `shape`, and a screen reader finds a push button
// with its name.
class PaintedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PaintedButton(QWidget* parent = nullptr);

    // The face as the view paints it, in this widget's coordinates.
    void setShape(const QPainterPath& shape);
    // Covers a face given in the parent's coordinates: the face's bounds
    // become the button's geometry and the face its shape.
    void setFace(const QPainterPath& face);
    QPainterPath shape() const { return shape_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QPainterPath shape_;
};

// The buttons of `buttons` that are not hidden, in order: the stops a view
// offers the keyboard now.
QList<PaintedButton*> shownButtons(const QList<PaintedButton*>& buttons);
