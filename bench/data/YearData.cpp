#include "data/YearData.h"

#include "core/daymodel/DaySummary.h"
#include "core/daymodel/ItemCategory.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/Database.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

const char* const browsers[] = { "com.google.Chrome", "org.mozilla.firefox", "com.apple.Safari" };

// Known keys first (so the built-in categories take part), then made-up ones.
QStringList pickKeys(bool hosts, int count)
{
    QStringList known;
    // Picked by their form from both kinds of rows, as this history has
    // always been made: its figures stay those measured before.
    QStringList listed = ItemCategory::builtInTable(ItemKind::app).keys();
    listed += ItemCategory::builtInTable(ItemKind::website).keys();
    for (const QString& key : std::as_const(listed)) {
        const bool reverseDns = key.startsWith("com.") || key.startsWith("org.") || key.startsWith("net.")
            || key.startsWith("dev.") || key.startsWith("io.");
        if (hosts ? (!reverseDns && key.contains('.')) : reverseDns)
            known << key;
    }
    std::sort(known.begin(), known.end());
    QStringList out;
    if (!hosts) {
        for (const char* browser : browsers)
            out << browser;
    }
    for (const QString& key : std::as_const(known)) {
        if (out.size() >= count * 2 / 3)
            break;
        if (!out.contains(key))
            out << key;
    }
    for (int i = 0; out.size() < count; ++i)
        out << (hosts ? QString::asprintf("site%03d.example", i) : QString::asprintf("org.example.app%03d", i));
    return out;
}

struct Rng {
    std::mt19937_64 engine;
    double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine); }
    double exponential(double mean) { return -mean * std::log(1.0 - uniform()); }
    // Popular items far more often than rare ones.
    int skewed(int n) { return std::min(n - 1, static_cast<int>(std::pow(uniform(), 2.6) * n)); }
};

struct Row {
    QString bundle;
    std::optional<QString> host;
    double start;
    double end;
};

} // namespace

YearData generateYear(Database& db, std::uint64_t seed, const YearDataOptions& options)
{
    YearData data;
    data.lastDay = options.lastDay;
    data.firstDay = options.lastDay.addDays(1 - options.days);
    data.dayEndsAt = options.dayEndsAt;
    data.apps = pickKeys(false, options.apps);
    data.hosts = pickKeys(true, options.hosts);

    Rng rng { std::mt19937_64(seed) };

    // Weekdays are busier than weekends; spread the sessions accordingly.
    std::vector<double> weight(options.days);
    double weightSum = 0;
    for (int d = 0; d < options.days; ++d) {
        const int weekday = data.firstDay.addDays(d).dayOfWeek();
        weight[d] = (weekday >= 6 ? 0.45 : 1.0) * (0.8 + 0.4 * rng.uniform());
        weightSum += weight[d];
    }

    db.beginTransaction();
    Statement insert = db.prepare("INSERT INTO session (bundle_id, domain, start, end, source) VALUES (?, ?, ?, ?, ?)");
    for (int d = 0; d < options.days; ++d) {
        const QDate date = data.firstDay.addDays(d);
        const int count = static_cast<int>(std::lround(options.sessions * weight[d] / weightSum));
        // Most days begin between 8 and 10; one in twenty begins mid-afternoon
        // and runs past midnight.
        const double begin
            = rng.uniform() < 0.05 ? 15 * 3600.0 + rng.uniform() * 3600.0 : 8 * 3600.0 + rng.uniform() * 7200.0;
        double t = LogicalDay::startOfDate(date, 0) + begin;
        const char* source = d < options.importedDays ? Database::screenTimeSource : Database::liveSource;
        for (int i = 0; i < count; ++i) {
            if (rng.uniform() < 0.05)
                t += rng.exponential(480); // away from the desk
            double length = 1 + rng.exponential(38);
            if (rng.uniform() < 0.002)
                length = 3600 + rng.uniform() * 3600; // a film, a long call
            Row row;
            if (rng.uniform() < 0.33) {
                row.bundle = browsers[rng.skewed(3)];
                if (rng.uniform() < 0.85)
                    row.host = data.hosts[rng.skewed(static_cast<int>(data.hosts.size()))];
            } else {
                row.bundle = data.apps[rng.skewed(static_cast<int>(data.apps.size()))];
            }
            row.start = t;
            row.end = t + length;
            t = row.end;

            const QByteArray bundle = row.bundle.toUtf8();
            const QByteArray host = row.host ? row.host->toUtf8() : QByteArray();
            sqlite3_stmt* st = insert.get();
            sqlite3_bind_text(st, 1, bundle.constData(), static_cast<int>(bundle.size()), SQLITE_TRANSIENT);
            if (row.host)
                sqlite3_bind_text(st, 2, host.constData(), static_cast<int>(host.size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(st, 2);
            sqlite3_bind_double(st, 3, row.start);
            sqlite3_bind_double(st, 4, row.end);
            sqlite3_bind_text(st, 5, source, -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        data.sessions += count;
    }
    for (const QString& app : std::as_const(data.apps))
        db.ensureItem(app, app.section('.', -1), ItemKind::app);
    for (const QString& host : std::as_const(data.hosts))
        db.ensureItem(host, host, ItemKind::website);
    if (options.cards) {
        // Each day's card as the app prints it: the day's window, summarised.
        const QHash<QString, ItemInfo> items = db.items();
        for (int d = 0; d < options.days; ++d) {
            const QDate date = data.firstDay.addDays(d);
            const double dayStart = LogicalDay::startOfDate(date, options.dayEndsAt);
            const double dayEnd = LogicalDay::startOfDate(date.addDays(1), options.dayEndsAt);
            const DaySummary card = DaySummary::build(LogicalDay::dayKey(dayStart, options.dayEndsAt), dayStart,
                db.sessions(dayStart, dayEnd), items, d + 1, 0, dayEnd, QStringLiteral("ADA"),
                QStringLiteral("THINKPAD X1 CARBON"));
            db.saveCard(card, dayEnd);
        }
    }
    db.commitTransaction();
    return data;
}

namespace {

// The statements that make an empty store: what a cached file must match.
QByteArray schemaDigest()
{
    QTemporaryDir dir;
    Database db(dir.path() + "/schema.sqlite");
    Statement rows = db.prepare("SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master ORDER BY name)", {});
    const QByteArray schema = rows.next() ? rows.utf8(0) : QByteArray();
    return QCryptographicHash::hash(schema, QCryptographicHash::Sha1).toHex().left(12);
}

} // namespace

QString cachedYearsFile(int years, QDate lastDay)
{
    const QString path = QDir::tempPath()
        + QStringLiteral("/quorlane-bench-%1y-%2-%3.sqlite")
              .arg(years)
              .arg(lastDay.toString(Qt::ISODate), QString::fromLatin1(schemaDigest()));
    if (QFile::exists(path))
        return path;
    // Made under another name and renamed when whole, so a run stopped
    // half-way leaves nothing that a later run would take for the history.
    const QString partial = path + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    {
        Database db(partial);
        YearDataOptions options;
        options.days = 365 * years;
        options.sessions = options.sessions * years;
        options.lastDay = lastDay;
        generateYear(db, 1, options);
    } // closing it folds the write-ahead log into the file
    QFile::rename(partial, path);
    return path;
}

GeneratedYear::GeneratedYear()
{
    db = std::make_unique<Database>(dir.path() + "/year.sqlite");
    data = generateYear(*db, 1);
    items = db->items();
}

GeneratedYear& GeneratedYear::shared()
{
    static GeneratedYear* year = new GeneratedYear(); // lives as long as the process
    return *year;
}

double GeneratedYear::dayStart(int daysBeforeLast) const
{
    return LogicalDay::startOfDate(data.lastDay.addDays(-daysBeforeLast), data.dayEndsAt);
}

double GeneratedYear::dayEnd(int daysBeforeLast) const
{
    return dayStart(daysBeforeLast - 1);
}
