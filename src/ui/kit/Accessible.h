#pragma once

#include <QAccessible>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

class QWidget;

// A part of a painted view that is a control of its own for the keyboard
// and a screen reader (a segment, a chevron, an hour cell), while the view
// holds the focus and moves among its parts with the arrow keys.
struct PaintedPart {
    QString name;
    QAccessible::Role role = QAccessible::Button;
    QRect rect; // in the view's coordinates
    bool enabled = true;
    // For an option: whether it is the one chosen.
    std::optional<bool> chosen;
};

// What a view with such parts tells assistive technology. A view that
// inherits this and calls Accessible::describe() has its parts read out as
// its children.
class PaintedParts {
public:
    virtual ~PaintedParts() = default;
    virtual QList<PaintedPart> accessibleParts() const = 0;
    // The part the keyboard is on; -1: none.
    virtual int focusedPart() const = 0;
    virtual void pressPart(int index) = 0;
};

// What assistive technology reads for a view we paint ourselves: a role and
// a name that says what the view shows (a chart's summary, a figure with its
// value). Views that keep these up to date call describe() whenever their
// figures change; a screen reader is told of the new name.
namespace Accessible {

void describe(QWidget* view, QAccessible::Role role, const QString& name, const QString& description = {});

// The role given by describe(); the widget's own otherwise.
QAccessible::Role roleOf(const QWidget* view);

// Makes `control` one option of a choice (a segment, a chip, a swatch): a
// screen reader meets a radio button, checked while the option is the one
// chosen, and hears of every change. A button keeps its press action and is
// named by its words unless it has a name of its own.
void setChosen(QWidget* control, bool chosen);

// Lists a popup window (a popover, the tray panel) among the
// application's windows for assistive technology while it shows; the
// toolkit leaves popups out.
void listWindow(QWidget* window);

// Tells a screen reader that the keyboard moved to part `index` of `view`
// (a PaintedParts that was described), or that its parts changed.
void announcePart(QWidget* view, int index);

// Whether setChosen() marked `control` chosen.
bool isChosen(const QWidget* control);

} // namespace Accessible
