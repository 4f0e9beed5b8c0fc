#pragma once

#include "core/theme/Animation.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/DateFilterBarLayout.h"
#include "ui/kit/RangePickerLayout.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class Popover;
class RangePicker;

// The period chooser in a screen's header: chevrons that step back and
// forward, the five preset segments, and the range button that opens the
// range picker. The bar keeps no period: the screen owns the choice, hands
// it in with the period it resolved, and hears every change through
// `choiceChanged`.
class DateFilterBar : public QWidget, public PaintedParts {
    Q_OBJECT
public:
    explicit DateFilterBar(RangePickerSource source, QWidget* parent = nullptr, AnimationDriver* driver = nullptr);

    const PeriodChoice& choice() const { return choice_; }
    // The screen's choice; the selection capsule moves to it.
    void setChoice(const PeriodChoice& choice);
    // The period the screen shows: where the range picker opens.
    void setPeriod(const Period& period);
    const Period& period() const { return period_; }
    // Whether the forward chevron is enabled.
    void setCanGoForward(bool can);
    bool canGoForward() const { return canGoForward_; }

    // The buttons' actions.
    void choose(DatePreset preset);
    void stepBack();
    void stepForward();
    void togglePicking();
    // The picker's answer: the range becomes the custom period and the
    // popover closes.
    void applyCustom(const Period& period);

    bool picking() const { return picking_; }
    // The open picker; null while closed.
    RangePicker* picker() const;

    DateFilterBarLayout currentLayout() const;
    // The part the keyboard stands on (its index in the layout's parts):
    // Left and Right move it, Space and Return press it.
    int keyPart() const { return keyPart_; }
    void press(int part);
    // The selection capsule as drawn now (it slides between segments).
    std::optional<QRectF> selectionCapsule() const;

    // Each chevron, segment and the range button, for a screen reader.
    QList<PaintedPart> accessibleParts() const override;
    int focusedPart() const override { return keyPart_; }
    void pressPart(int index) override { press(index); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void choiceChanged(const PeriodChoice& choice);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DateFilterBarLayout layoutFor(double width) const;
    void edit(const std::function<void(PeriodChoice&)>& change);
    void describe();
    void moveCapsule(bool animated);
    void setPicking(bool picking);
    // Puts the keyboard on the selected part.
    void keyOnSelection();

    RangePickerSource source_;
    AnimationDriver& driver_;
    PeriodChoice choice_;
    Period period_;
    bool canGoForward_ = false;
    bool picking_ = false;
    int keyPart_ = -1;
    QPointer<Popover> popover_;

    // The selection capsule's left and right edges.
    AnimatedValue capsuleLeft_;
    AnimatedValue capsuleRight_;
    double capsuleTop_ = 0;
};
