#pragma once

#include <QScrollArea>

// A scroll area whose page follows the focus by the kit's one rule alone:
// only where the keyboard moved it (KeyboardFocus::bringIntoView). The
// toolkit's own scroll area brings its last focused control into view after
// every Tab, with margins of its own, even a Tab that leaves the area after
// the wheel took the page elsewhere.
class ScrollPage : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override;
};

// Where the user put a page, kept while the program changes what is on it.
namespace PagePlace {

// Each scroll area around `inside` keeps its place while the view inside is
// built anew: as the new parts are laid out (a list built in slices grows
// back to where the page stood) its bars take their values back, within
// their ranges. The hold ends when anything else moves a bar (the wheel,
// the keys, the keyboard bringing a control into view) or a later hold
// takes its place.
void keep(QWidget* inside);

// `anchor` keeps its place in the view of each scroll area around it while
// the layout moves it on the page (a panel opening beside a list narrows
// it, and what stands above the list wraps onto more lines); the page
// moves by as much, within its range. It ends as `keep` does, or when the
// anchor goes.
void keepInView(QWidget* anchor);

} // namespace PagePlace
