#include "Interface/Widgets/TintWarmUp.h"

#include "Interface/Widgets/ItemIcon.h"

#include <QElapsedTimer>
#include <QTimer>

TintWarmUp::TintWarmUp(QStringList keys, ItemIconStore& store, QObject* parent)
    : QObject(parent)
    , keys_(std::move(keys))
    , store_(store)
{
}

void TintWarmUp::start()
{
    if (running_)
        return;
    running_ = true;
    QTimer::singleShot(0, this, &TintWarmUp::nextSlice);
}

void TintWarmUp::nextSlice()
{
    if (step())
        QTimer::singleShot(0, this, &TintWarmUp::nextSlice);
    else
        running_ = false;
}

bool TintWarmUp::step()
{
    if (next_ >= keys_.size())
        return false;
    QElapsedTimer slice;
    slice.start();
    const qint64 budget = static_cast<qint64>(sliceBudget_ * 1e6);
    do {
        store_.tint(keys_[next_++]);
    } while (next_ < keys_.size() && slice.nsecsElapsed() < budget);
    if (next_ < keys_.size())
        return true;
    Q_EMIT finished();
    return false;
}
