#pragma once

#include <QString>

// The desktop's notification service, as the notifier uses it: show one
// notification now, with the desktop's default sound. The caller has already
// decided that it should be shown; the service does no bookkeeping of its own.
// Showing is fire-and-forget: a failure is not reported back.
class Notifications {
public:
    virtual ~Notifications() = default;

    // Title and body are plain text; an implementation whose service reads
    // markup escapes them. The identifier is the caller's, for services (and
    // fakes) that can use it.
    virtual void show(const QString& identifier, const QString& title, const QString& body) = 0;
    // The same, returning only once the notification has left the process
    // (or the service did not answer in time): for the last words of a
    // process that is about to end.
    virtual void showNow(const QString& identifier, const QString& title, const QString& body)
    {
        show(identifier, title, body);
    }
};
