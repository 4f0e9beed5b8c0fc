#pragma once

#include "core/seams/StatusItem.h"

// A panel host played by the test: it shows the item or not, keeps the last
// state it was given, and clicks the item and its menu.
class FakeStatusItem final : public StatusItem {
    Q_OBJECT
public:
    using StatusItem::StatusItem;

    bool shown() const override { return shown_; }
    void setState(const StatusItemState& state) override
    {
        state_ = state;
        ++updates_;
    }

    void setShown(bool shown)
    {
        if (shown == shown_)
            return;
        shown_ = shown;
        Q_EMIT shownChanged();
    }
    const StatusItemState& state() const { return state_; }
    int updates() const { return updates_; }
    void click(const QPoint& at = {}) { Q_EMIT activated(at); }
    void pick(int id) { Q_EMIT menuTriggered(id); }

private:
    bool shown_ = false;
    StatusItemState state_;
    int updates_ = 0;
};
