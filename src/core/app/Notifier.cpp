#include "core/app/Notifier.h"

#include "core/seams/Clock.h"
#include "core/seams/Notifications.h"
#include "core/seams/Settings.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

// A kept notification, as stored under SettingKeys::pendingNotifications.
struct Pending {
    QString id;
    QString title;
    QString body;
    double at = 0;
};

const QString idField = QStringLiteral("id");
const QString titleField = QStringLiteral("title");
const QString bodyField = QStringLiteral("body");
const QString atField = QStringLiteral("at");

// Entries that are not maps of the expected kinds are dropped: a damaged
// entry must not stop the others from being shown.
QList<Pending> readPending(const Settings& settings)
{
    QList<Pending> out;
    const QVariant stored = settings.value(SettingKeys::pendingNotifications.name);
    if (stored.typeId() != QMetaType::QVariantList)
        return out;
    for (const QVariant& item : stored.toList()) {
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = item.toMap();
        const QVariant id = map.value(idField);
        const QVariant title = map.value(titleField);
        const QVariant body = map.value(bodyField);
        bool numeric = false;
        const double at = map.value(atField).toDouble(&numeric);
        if (id.typeId() != QMetaType::QString || title.typeId() != QMetaType::QString
            || body.typeId() != QMetaType::QString || !numeric || !std::isfinite(at))
            continue;
        out.append({ id.toString(), title.toString(), body.toString(), at });
    }
    return out;
}

void writePending(Settings& settings, const QList<Pending>& pending)
{
    if (pending.isEmpty()) {
        settings.reset(SettingKeys::pendingNotifications);
        return;
    }
    QVariantList list;
    for (const Pending& p : pending)
        list.append(
            QVariantMap { { idField, p.id }, { titleField, p.title }, { bodyField, p.body }, { atField, p.at } });
    settings.set(SettingKeys::pendingNotifications, list);
}

// A suspended machine does not advance the timer's clock, so a long wait is
// cut into short ones and the due time is checked against the wall clock.
constexpr double longestWaitSeconds = 60;

} // namespace

Notifier::Notifier(Notifications* sink, Settings& settings, Clock& clock, QObject* parent)
    : QObject(parent)
    , sink_(sink)
    , settings_(settings)
    , clock_(clock)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &Notifier::deliverDue);
}

bool Notifier::spend(const QString& id)
{
    QStringList ids = settings_.get(SettingKeys::notifiedIDs);
    if (ids.contains(id))
        return false;
    ids.append(id);
    if (ids.size() > keptIdentifiers)
        ids.erase(ids.begin(), ids.end() - keptIdentifiers);
    // Recorded before anything is shown: the identifier is spent from here on.
    settings_.set(SettingKeys::notifiedIDs, ids);
    return true;
}

void Notifier::postNow(const QString& id, const QString& title, const QString& body)
{
    if (spend(id) && sink_)
        sink_->showNow(id, title, body);
}

void Notifier::post(const QString& id, const QString& title, const QString& body, std::optional<double> date)
{
    if (!spend(id))
        return;

    if (!date) {
        if (sink_)
            sink_->show(id, title, body);
        return;
    }
    const double now = clock_.now();
    const double wait = std::isfinite(*date) ? std::max(1.0, *date - now) : 1.0;
    QList<Pending> pending = readPending(settings_);
    pending.append({ id, title, body, now + wait });
    writePending(settings_, pending);
    armTimer();
}

void Notifier::deliverDue()
{
    // Without a sink nothing could be shown yet: keep everything for the
    // call that follows setSink.
    if (!sink_)
        return;
    const double now = clock_.now();
    QList<Pending> pending = readPending(settings_);
    QList<Pending> due;
    QList<Pending> later;
    for (const Pending& p : pending)
        (p.at <= now ? due : later).append(p);
    // Forgotten before showing, so a crash in between loses a notification
    // rather than showing it twice.
    if (!due.isEmpty())
        writePending(settings_, later);
    for (const Pending& p : due)
        sink_->show(p.id, p.title, p.body);
    armTimer();
}

std::optional<double> Notifier::nextDelivery() const
{
    std::optional<double> next;
    for (const Pending& p : readPending(settings_)) {
        if (!next || p.at < *next)
            next = p.at;
    }
    return next;
}

void Notifier::armTimer()
{
    const std::optional<double> next = nextDelivery();
    if (!next) {
        timer_.stop();
        return;
    }
    const double wait = std::clamp(*next - clock_.now(), 0.0, longestWaitSeconds);
    timer_.start(static_cast<int>(std::ceil(wait * 1000.0)));
}
