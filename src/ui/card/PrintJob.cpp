#include "ui/card/PrintJob.h"

#include "core/seams/SettingKeys.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "ui/card/PrintSounds.h"

#include <algorithm>

PrintJob::PrintJob(const DaySummary& summary, Paper paper, QSizeF cardSize, double menuBarH, double notchW,
    const Services& services, QObject* parent)
    : QObject(parent)
    , summary_(summary)
    , paper_(paper)
    , cardSize_(cardSize)
    , menuBarH_(menuBarH)
    , notchW_(notchW)
    , services_(services)
{
}

void PrintJob::show(AnimatedValue& picture, double target, const std::optional<Animation>& animation)
{
    if (animation && services_.driver)
        services_.driver->animate(picture, target, *animation);
    else
        picture.set(target);
}

void PrintJob::setSlotOpen(bool value, std::optional<Animation> animation)
{
    if (value == slotOpen_)
        return;
    slotOpen_ = value;
    show(slotShown_, value ? 1 : 0, animation);
    Q_EMIT slotOpenChanged();
}

void PrintJob::setRevealed(double value, std::optional<Animation> animation)
{
    if (value == revealed_)
        return;
    revealed_ = value;
    show(revealedShown_, value, animation);
    Q_EMIT revealedChanged();
}

void PrintJob::setDone(bool value, std::optional<Animation> animation)
{
    if (value == done_)
        return;
    done_ = value;
    showControls(animation);
    Q_EMIT doneChanged();
}

void PrintJob::setDrag(double value, std::optional<Animation> animation)
{
    if (value == drag_)
        return;
    drag_ = value;
    show(dragShown_, value, animation);
    // The bar leaves while the card is pulled and comes back as it springs
    // back, with the same motion.
    const double atRest = value > 0 ? 0 : 1;
    if (atRest != atRestShown_.target())
        show(atRestShown_, atRest, animation);
    Q_EMIT dragChanged();
}

void PrintJob::setTouched(bool value)
{
    if (value == touched_)
        return;
    touched_ = value;
    Q_EMIT touchedChanged();
}

void PrintJob::setTearing(bool value)
{
    if (value == tearing_)
        return;
    tearing_ = value;
    Q_EMIT tearingChanged();
}

void PrintJob::setGone(bool value, std::optional<Animation> animation)
{
    if (value == gone_)
        return;
    gone_ = value;
    show(cardShown_, value ? 0 : 1, animation);
    Q_EMIT goneChanged();
}

void PrintJob::showControls(std::optional<Animation> animation)
{
    const double present = done_ && !tearing_ && !gone_ ? 1 : 0;
    if (present != controlsShown_.target())
        show(controlsShown_, present, animation);
}

bool PrintJob::feedTick(bool sound)
{
    // A card filed or torn while it fed (or already out) needs no more steps.
    if (done_ || tearing_ || gone_)
        return true;
    const double height = cardSize_.height();
    setRevealed(std::min(revealed_ + feedStep, height));
    if (sound && services_.sounds)
        services_.sounds->playTick();
    if (revealed_ < height)
        return false;
    setDone(true, Animation::easeOut(0.25));
    scheduleAutoTear();
    return true;
}

void PrintJob::scheduleAutoTear()
{
    // The job is the context: a job already gone is not torn.
    if (services_.timers)
        services_.timers->after(autoTearDelay, this, [this] { autoTearIfUntouched(); });
}

void PrintJob::autoTearIfUntouched()
{
    if (!touched_ && !tearing_ && !gone_)
        tear();
}

void PrintJob::tear()
{
    if (tearing_ || gone_)
        return;
    setTearing(true);
    // The controls go at once.
    showControls(std::nullopt);
    if (services_.sounds && (!services_.settings || services_.settings->get(SettingKeys::printSound)))
        services_.sounds->playRip();
    // The paper gives: a small jerk down.
    setDrag(drag_ + tearJerk, Animation::easeIn(0.08));
    if (!services_.timers)
        return;
    services_.timers->after(fallAt, this, [this] {
        // The card drops, turns about its top edge and fades; the slot
        // shrinks back into the notch a little later.
        setDrag(drag_ + fallShare * cardSize_.height(), Animation::easeIn(0.42));
        setGone(true, Animation::easeIn(0.42));
        setSlotOpen(false, Animation::springy(0.4, 0.9).delayed(0.2));
    });
    services_.timers->after(tearEndsAt, this, [this] { onTear_(); });
}

void PrintJob::fileAway()
{
    if (tearing_ || gone_)
        return;
    // The card slides back up into the slot while it fades; the controls
    // leave with it.
    setGone(true, Animation::easeIn(0.3));
    setRevealed(0, Animation::easeIn(0.3));
    showControls(Animation::easeIn(0.3));
    setSlotOpen(false, Animation::springy(0.4, 0.9).delayed(0.15));
    if (services_.timers)
        services_.timers->after(fileEndsAt, this, [this] { onClose_(); });
}

bool PrintJob::isMoving() const
{
    return revealedShown_.isAnimating() || dragShown_.isAnimating() || slotShown_.isAnimating()
        || cardShown_.isAnimating() || controlsShown_.isAnimating() || atRestShown_.isAnimating();
}
