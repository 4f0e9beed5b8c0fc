#pragma once

#include "core/aiusage/AIModels.h"

#include <QList>

#include <memory>
#include <mutex>

// The last table of type T built from a session list and a day-end hour,
// kept with that list: the same list (shared data) with the same hour gets
// the table back without building it again. The reader hands out the same
// list while nothing changed, so every view of one read shares one table.
// Keeping the list keeps its data, so no other list can come to share it
// while the table is kept. Any thread.
template <typename T> class LastBuilt {
public:
    std::shared_ptr<const T> of(const QList<AISession>& sessions, int dayEndsAt)
    {
        std::lock_guard lock(mutex_);
        if (last_ && dayEndsAt_ == dayEndsAt && sessions_.isSharedWith(sessions))
            return last_;
        // The old table goes first, so two are never held at once.
        last_.reset();
        sessions_.clear();
        last_ = std::make_shared<const T>(sessions, dayEndsAt);
        sessions_ = sessions;
        dayEndsAt_ = dayEndsAt;
        return last_;
    }

private:
    std::mutex mutex_;
    std::shared_ptr<const T> last_;
    QList<AISession> sessions_;
    int dayEndsAt_ = 0;
};
