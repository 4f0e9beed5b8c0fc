#pragma once

#include "core/seams/NotificationPoster.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class Clock;
class Notifications;
class Settings;

// Posts the app's local notifications (daily-limit warnings, AI plan-limit
// alerts). Each notification carries a caller-chosen identifier and is shown
// at most once, for good: the identifiers carry their own day or period, and
// the last 400 used ones are kept in the settings under "notifiedIDs".
//
// A notification for a later moment is kept in the settings until it has
// been shown. The desktop's notification server has no scheduling of its own,
// so nothing outside the app would remember it across a quit, and its
// identifier is already spent; deliverDue() at start brings such
// notifications back (showing the overdue ones at once).
class Notifier : public QObject, public NotificationPoster {
    Q_OBJECT
public:
    // The sink may be null until the desktop's is installed: identifiers are
    // then still recorded and dated notifications kept, but nothing shows.
    Notifier(Notifications* sink, Settings& settings, Clock& clock, QObject* parent = nullptr);

    // Shows the notification once per identifier: at once without a date,
    // else at the date but no sooner than 1 s from now. The identifier counts
    // as used from this call on, whatever happens to the notification.
    void post(const QString& id, const QString& title, const QString& body,
        std::optional<double> date = std::nullopt) override;

    // Shows it at once, returning once it has left the process: the process
    // is about to end. Once per identifier, like post.
    void postNow(const QString& id, const QString& title, const QString& body);

    // Shows every kept notification whose moment has come and arms the timer
    // for the next one. The app calls it once at start; the timer calls it
    // after that.
    void deliverDue();

    // When the next kept notification is due (Unix seconds); none when
    // nothing is kept.
    std::optional<double> nextDelivery() const;

    // Where notifications are shown from now on; null shows nothing.
    void setSink(Notifications* sink) { sink_ = sink; }

    static constexpr int keptIdentifiers = 400;

private:
    // Records the identifier as used; false when it was already.
    bool spend(const QString& id);
    void armTimer();

    Notifications* sink_;
    Settings& settings_;
    Clock& clock_;
    QTimer timer_;
};
