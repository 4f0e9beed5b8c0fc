#pragma once

#include "core/app/Paper.h"
#include "core/daymodel/DaySummary.h"
#include "core/theme/Animation.h"

#include <QObject>
#include <QSizeF>

#include <functional>
#include <optional>

class PrintSounds;
class Settings;
class Timers;

// One card in the notch printer: how far it has come out of the slot, how
// far the user pulls it, whether the slot is open, and where it stands in
// its short life (feeding, waiting, tearing, gone). The printer makes one
// per print and drives its feed; the printer view draws it and calls its
// tear and file-away; the job says it has ended through onTear or onClose,
// each called at most once. Main thread only.
//
// Every observed field has a picture beside it: the value the view draws,
// which follows the field with the motion the change asked for. Tests move
// the driver's clock and read both.
class PrintJob : public QObject {
    Q_OBJECT
    Q_PROPERTY(double revealed READ revealed NOTIFY revealedChanged)
    Q_PROPERTY(double drag READ drag NOTIFY dragChanged)
    Q_PROPERTY(bool slotOpen READ slotOpen NOTIFY slotOpenChanged)
    Q_PROPERTY(bool done READ done NOTIFY doneChanged)
    Q_PROPERTY(bool tearing READ tearing NOTIFY tearingChanged)
    Q_PROPERTY(bool gone READ gone NOTIFY goneChanged)
    Q_PROPERTY(bool touched READ touched WRITE setTouched NOTIFY touchedChanged)

public:
    // Each step of the feed brings this much more of the card out.
    static constexpr double feedStep = 19;
    static constexpr double autoTearDelay = 120;
    // A tear: the jerk as the paper gives, the fall, and the end.
    static constexpr double tearJerk = 8;
    static constexpr double fallAt = 0.16;
    static constexpr double fallShare = 0.6;
    static constexpr double tearEndsAt = 0.75;
    static constexpr double fileEndsAt = 0.55;

    // What a job works with; everything outlives the job. Sounds may be
    // null (silent).
    struct Services {
        AnimationDriver* driver = nullptr;
        Timers* timers = nullptr;
        Settings* settings = nullptr;
        PrintSounds* sounds = nullptr;
    };

    PrintJob(const DaySummary& summary, Paper paper, QSizeF cardSize, double menuBarH, double notchW,
        const Services& services, QObject* parent = nullptr);

    const DaySummary& summary() const { return summary_; }
    Paper paper() const { return paper_; }
    QSizeF cardSize() const { return cardSize_; }
    double menuBarH() const { return menuBarH_; }
    double notchW() const { return notchW_; }

    double revealed() const { return revealed_; }
    double drag() const { return drag_; }
    bool slotOpen() const { return slotOpen_; }
    bool done() const { return done_; }
    bool tearing() const { return tearing_; }
    bool gone() const { return gone_; }
    bool touched() const { return touched_; }

    // The printer opens the slot, and sets the card fully out at once when
    // motion is reduced; the view pulls the card and marks it touched. A
    // change with an animation moves its picture that way; without one the
    // picture jumps.
    void setSlotOpen(bool value, std::optional<Animation> animation = std::nullopt);
    void setRevealed(double value, std::optional<Animation> animation = std::nullopt);
    void setDone(bool value, std::optional<Animation> animation = std::nullopt);
    void setDrag(double value, std::optional<Animation> animation = std::nullopt);
    void setTouched(bool value);

    void setOnTear(std::function<void()> action) { onTear_ = std::move(action); }
    void setOnClose(std::function<void()> action) { onClose_ = std::move(action); }

    // One step of the feed, with the sound setting the feed read when it
    // began. True once the card is fully out (the step that got it there
    // arms the automatic tear); the feed then stops.
    bool feedTick(bool sound);
    void scheduleAutoTear();
    void autoTearIfUntouched();
    // Tears the card off. Once a card is tearing or gone this does nothing:
    // a card ends once.
    void tear();
    // Slides the card back into the printer. Does nothing once the card is
    // tearing or gone.
    void fileAway();

    // The pictures the view draws.
    double shownRevealed() const { return revealedShown_.value(); }
    double shownDrag() const { return dragShown_.value(); }
    // 0 closed, 1 open; a spring may carry it a little past either end.
    double shownSlotOpen() const { return slotShown_.value(); }
    // The card's opacity: 1 while it is there, 0 once it is gone.
    double shownCardOpacity() const { return cardShown_.value(); }
    // The controls bar's transition: 0 absent, 1 present.
    double shownControls() const { return controlsShown_.value(); }
    // The bar fades while the card is pulled: 1 at rest, 0 pulled.
    double shownControlsAtRest() const { return atRestShown_.value(); }
    // Whether any picture is still on its way.
    bool isMoving() const;

Q_SIGNALS:
    void revealedChanged();
    void dragChanged();
    void slotOpenChanged();
    void doneChanged();
    void tearingChanged();
    void goneChanged();
    void touchedChanged();

private:
    void show(AnimatedValue& picture, double target, const std::optional<Animation>& animation);
    void setTearing(bool value);
    void setGone(bool value, std::optional<Animation> animation);
    void showControls(std::optional<Animation> animation);

    const DaySummary summary_;
    const Paper paper_;
    const QSizeF cardSize_;
    const double menuBarH_;
    const double notchW_;
    Services services_;

    double revealed_ = 0;
    double drag_ = 0;
    bool slotOpen_ = false;
    bool done_ = false;
    bool tearing_ = false;
    bool gone_ = false;
    bool touched_ = false;
    std::function<void()> onTear_ = [] {};
    std::function<void()> onClose_ = [] {};

    AnimatedValue revealedShown_;
    AnimatedValue dragShown_;
    AnimatedValue slotShown_;
    AnimatedValue cardShown_ { 1 };
    AnimatedValue controlsShown_;
    AnimatedValue atRestShown_ { 1 };
};
