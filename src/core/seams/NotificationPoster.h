#pragma once

#include <QString>

#include <optional>

// Where code below the app posts the app's own notifications (the AI plan
// limits, the daily limits). The app's Notifier is the one implementation: it
// shows each identifier once, keeps a dated notification until its moment and
// hands it to the desktop's service. Posting is fire-and-forget.
class NotificationPoster {
public:
    virtual ~NotificationPoster() = default;

    // Title and body are plain text. Without a date the notification shows
    // at once; with one (Unix seconds), at that moment.
    virtual void post(
        const QString& id, const QString& title, const QString& body, std::optional<double> date = std::nullopt)
        = 0;
};
