#include "gallery/CardDays.h"

#include "core/daymodel/LogicalDay.h"
#include "core/recording/Database.h"
#include "ui/card/SeededRandom.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QTime>

namespace {

const QDate day(2025, 3, 7);

double at(int hour, int minute = 0)
{
    return static_cast<double>(QDateTime(day, QTime(hour, minute)).toSecsSinceEpoch());
}

struct Made {
    QList<Session> sessions;
    QHash<QString, ItemInfo> items;
};

void addItem(
    Made& made, const QString& key, const QString& name, ItemCategory category, ItemKind kind, bool hidden = false)
{
    made.items.insert(key, ItemInfo { key, name, category, hidden, kind });
}

// Sessions one after another from `from`, picking items by weight with a
// seeded generator, each 1 to `longest` minutes, with short pauses.
void fill(Made& made, const QList<std::pair<QString, int>>& weighted, double from, double to, int longest, quint64 seed)
{
    int sum = 0;
    for (const auto& [key, weight] : weighted)
        sum += weight;
    SeededRandom random(seed);
    double t = from;
    qint64 id = made.sessions.size();
    while (t < to) {
        int pick = static_cast<int>(random.below(static_cast<quint64>(sum)));
        QString key;
        for (const auto& [k, weight] : weighted) {
            key = k;
            pick -= weight;
            if (pick < 0)
                break;
        }
        const double length = std::min(60 + random.next(0, 60.0 * longest), to - t);
        Session session;
        session.id = ++id;
        // A site is seen in the browser's front tab; an app is in front itself.
        const bool site = made.items.value(key).kind == ItemKind::website;
        session.bundleID = site ? QStringLiteral("org.mozilla.firefox") : key;
        if (site)
            session.domain = key;
        session.start = t;
        session.end = t + length;
        made.sessions.append(session);
        t += length + random.next(0, 240);
    }
}

DaySummary build(const Made& made, qint64 number, qint64 streak, double now)
{
    return DaySummary::build(LogicalDay::dayKey(at(0), 0), at(0), made.sessions, made.items, number, streak, now,
        QStringLiteral("ADA"), QStringLiteral("THINKPAD X1 CARBON"));
}

} // namespace

DaySummary emptyCardDay()
{
    return build(Made {}, 1, 0, at(23, 59));
}

DaySummary typicalCardDay()
{
    Made made;
    addItem(made, QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"), ItemCategory::make, ItemKind::app);
    addItem(made, QStringLiteral("code"), QStringLiteral("Visual Studio Code"), ItemCategory::make, ItemKind::app);
    addItem(made, QStringLiteral("github.com"), QStringLiteral("GitHub"), ItemCategory::make, ItemKind::website);
    addItem(made, QStringLiteral("slack.com"), QStringLiteral("Slack"), ItemCategory::talk, ItemKind::website);
    addItem(made, QStringLiteral("mail.google.com"), QStringLiteral("Gmail"), ItemCategory::talk, ItemKind::website);
    addItem(made, QStringLiteral("youtube.com"), QStringLiteral("YouTube"), ItemCategory::scroll, ItemKind::website);
    addItem(made, QStringLiteral("news.ycombinator.com"), QStringLiteral("Hacker News"), ItemCategory::scroll,
        ItemKind::website);
    addItem(made, QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Files"), ItemCategory::other, ItemKind::app);
    addItem(made, QStringLiteral("org.gnome.Settings"), QStringLiteral("Settings"), ItemCategory::other, ItemKind::app);
    fill(made,
        { { QStringLiteral("code"), 9 }, { QStringLiteral("org.gnome.Terminal"), 6 },
            { QStringLiteral("github.com"), 3 }, { QStringLiteral("slack.com"), 3 },
            { QStringLiteral("mail.google.com"), 2 } },
        at(8, 52), at(12, 30), 25, 7);
    fill(made,
        { { QStringLiteral("youtube.com"), 3 }, { QStringLiteral("news.ycombinator.com"), 2 },
            { QStringLiteral("slack.com"), 1 } },
        at(12, 40), at(13, 25), 12, 11);
    fill(made,
        { { QStringLiteral("code"), 8 }, { QStringLiteral("org.gnome.Terminal"), 5 },
            { QStringLiteral("github.com"), 3 }, { QStringLiteral("slack.com"), 2 },
            { QStringLiteral("org.gnome.Nautilus"), 1 }, { QStringLiteral("org.gnome.Settings"), 1 } },
        at(13, 40), at(17, 48), 30, 13);
    return build(made, 42, 4, at(23, 59));
}

DaySummary busyCardDay()
{
    Made made;
    QList<std::pair<QString, int>> weighted;
    for (int i = 0; i < 60; ++i) {
        const ItemCategory category = ItemCategory::allCases[static_cast<size_t>(i % 4)];
        const QString key = i % 3 == 0 ? QStringLiteral("site%1.example.com").arg(i + 1)
                                       : QStringLiteral("org.example.App%1").arg(i + 1);
        // One long name, to see it cut short.
        const QString name = i == 0 ? QStringLiteral("A Very Long Application Name That Never Fits On A Card")
                                    : QStringLiteral("App number %1").arg(i + 1);
        addItem(made, key, name, category, i % 3 == 0 ? ItemKind::website : ItemKind::app, i == 5);
        weighted.append({ key, 60 - i });
    }
    fill(made, weighted, at(7, 5), at(23, 40), 9, 23);
    return build(made, 12345, 30, at(23, 59));
}
