#include "core/recording/HeldTime.h"

#include <algorithm>

namespace {

// The session's part in the window, by the store's clipping rule; none when
// it only touches the window or lies outside it.
std::optional<Session> clipped(const Session& session, double from, double to)
{
    if (!(session.end > from && session.start < to))
        return std::nullopt;
    return Session { session.id, session.bundleID, session.domain, std::max(session.start, from),
        std::min(session.end, to) };
}

double length(const std::optional<Session>& session)
{
    return session ? session->end - session->start : 0;
}

} // namespace

double HeldTime::missingSeconds() const
{
    double seconds = 0;
    for (const Change& change : changes) {
        if (change.held)
            seconds += std::max(0.0, length(change.held) - length(change.stored));
    }
    return seconds;
}

QList<Session> HeldTime::applyTo(
    QList<Session> sessions, double from, double to, const std::optional<QString>& key) const
{
    if (changes.isEmpty())
        return sessions;
    for (const Change& change : changes) {
        if (!change.stored)
            continue;
        const qint64 id = change.stored->id;
        sessions.removeIf([id](const Session& s) { return s.id == id; });
    }
    bool added = false;
    for (const Change& change : changes) {
        if (!change.held || (key && change.held->key() != *key))
            continue;
        if (const std::optional<Session> part = clipped(*change.held, from, to)) {
            sessions.append(*part);
            added = true;
        }
    }
    if (added) {
        std::stable_sort(
            sessions.begin(), sessions.end(), [](const Session& a, const Session& b) { return a.start < b.start; });
    }
    return sessions;
}

void HeldTime::applyTo(QHash<QString, double>& totals, double from, double to) const
{
    for (const Change& change : changes) {
        if (change.stored) {
            if (const std::optional<Session> part = clipped(*change.stored, from, to)) {
                const auto it = totals.find(part->key());
                // A figure read before the row was written has nothing of it
                // to give back.
                if (it != totals.end())
                    *it = std::max(0.0, *it - length(part));
            }
        }
        if (change.held) {
            if (const std::optional<Session> part = clipped(*change.held, from, to))
                totals[part->key()] += length(part);
        }
    }
}

void HeldTime::applyTo(QHash<QString, TotalAndCount>& totals, double from, double to) const
{
    for (const Change& change : changes) {
        if (change.stored) {
            if (const std::optional<Session> part = clipped(*change.stored, from, to)) {
                const auto it = totals.find(part->key());
                if (it != totals.end()) {
                    it->seconds = std::max(0.0, it->seconds - length(part));
                    // An item whose only row is to go has no row left.
                    if (--it->count <= 0)
                        totals.erase(it);
                }
            }
        }
        if (change.held) {
            if (const std::optional<Session> part = clipped(*change.held, from, to)) {
                TotalAndCount& total = totals[part->key()];
                total.seconds += length(part);
                ++total.count;
            }
        }
    }
}

void HeldTime::addItemsTo(QHash<QString, ItemInfo>& table) const
{
    const auto add = [&table](const QString& key, const QString& name, ItemKind kind) {
        const auto it = table.find(key);
        if (it == table.end())
            table.insert(key, ItemInfo { key, name, ItemCategory::defaultFor(key, kind), false, kind });
        else if (kind == ItemKind::website)
            it->kind = kind;
    };
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        add(it.key(), it->name, it->kind);
    for (const Change& change : changes) {
        for (const std::optional<Session>& session : { change.stored, change.held }) {
            if (session && session->domain)
                add(*session->domain, *session->domain, ItemKind::website);
        }
    }
}

QList<Session> HeldSessionSource::sessions(double from, double to) const
{
    return held_.applyTo(store_.sessions(from, to), from, to);
}

QHash<QString, double> HeldSessionSource::totals(double from, double to) const
{
    QHash<QString, double> result = store_.totals(from, to);
    held_.applyTo(result, from, to);
    return result;
}
