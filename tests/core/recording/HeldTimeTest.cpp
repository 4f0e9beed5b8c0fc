#include "core/recording/HeldTime.h"
#include "OtherProgram.h"
#include "TrackerTestSupport.h"

#include <sqlite3.h>

#include <QFile>

#include <algorithm>

namespace {

// What a window's session reads come to, without the row ids (a held
// session has none yet).
struct Span {
    QString key;
    double start;
    double end;
    bool operator==(const Span&) const = default;
};

QList<Span> spans(const QList<Session>& sessions)
{
    QList<Span> out;
    for (const Session& s : sessions)
        out.append({ s.key(), s.start, s.end });
    return out;
}

void expectSameTotals(const QHash<QString, double>& counted, const QHash<QString, double>& written)
{
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        EXPECT_NEAR(counted.value(it.key(), -1), it.value(), 1e-6) << it.key().toStdString();
    for (auto it = counted.cbegin(); it != counted.cend(); ++it) {
        if (!written.contains(it.key())) {
            EXPECT_NEAR(it.value(), 0, 1e-6) << it.key().toStdString();
        }
    }
}

using HeldTimeCounted = TrackerFixture;

// Another program holds the store while the user works on: a row that was
// open before the lock and closed during it (its end behind), one that
// lasted under a second (to go), new rows the store never got, one continued
// after a brief visit, and the open one. Counted on what the store gave,
// the held time makes every read of every window what the store gives once
// it has taken the time, at the same moment: nothing twice, nothing missing.
TEST_F(HeldTimeCounted, ReadsCountHeldTimeAsIfItWereWritten)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    run(70, true);
    desk.workspace.activate(beta);
    OtherProgram shell(home.path() + QStringLiteral("/tracker.sqlite"));
    ASSERT_EQ(shell.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    advance(0.5);
    desk.workspace.activate(alpha);
    run(40, true);
    desk.workspace.activate(chrome);
    run(25, true);
    desk.workspace.activate(beta);
    advance(0.4);
    desk.workspace.activate(chrome);
    run(95, true);
    ASSERT_TRUE(tracker->saveProblem());

    const HeldTime held = tracker->heldTime();
    ASSERT_FALSE(held.isEmpty());
    struct Window {
        const char* name;
        double from;
        double to;
    };
    const Window windows[] = {
        { "everything", 0, now() + 60 },
        { "from inside the first row", t0 + 30, now() + 60 },
        { "ending inside the open row", t0, now() - 30 },
        { "only the time held", t0 + 71, now() + 60 },
    };
    struct Counted {
        QList<Span> sessions;
        QList<Span> keySessions;
        QHash<QString, double> totals;
        QHash<QString, TotalAndCount> counts;
    };
    QList<Counted> counted;
    for (const Window& w : windows) {
        Counted c;
        c.sessions = spans(held.applyTo(db.sessions(w.from, w.to), w.from, w.to));
        c.keySessions = spans(held.applyTo(db.keySessions(alpha.bundleID, w.from, w.to), w.from, w.to, alpha.bundleID));
        c.totals = db.totals(w.from, w.to);
        held.applyTo(c.totals, w.from, w.to);
        c.counts = db.totalsWithCounts(w.from, w.to);
        held.applyTo(c.counts, w.from, w.to);
        counted.append(c);
    }

    ASSERT_EQ(shell.exec("COMMIT"), SQLITE_OK);
    // The store takes it all at this very moment.
    tracker->flush();
    ASSERT_EQ(tracker->saveProblem(), std::nullopt);
    EXPECT_TRUE(tracker->heldTime().isEmpty());
    for (qsizetype i = 0; i < counted.size(); ++i) {
        const Window& w = windows[i];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(counted[i].sessions, spans(db.sessions(w.from, w.to)));
        EXPECT_EQ(counted[i].keySessions, spans(db.keySessions(alpha.bundleID, w.from, w.to)));
        expectSameTotals(counted[i].totals, db.totals(w.from, w.to));
        const QHash<QString, TotalAndCount> written = db.totalsWithCounts(w.from, w.to);
        EXPECT_EQ(counted[i].counts.keys().size(), written.keys().size());
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            EXPECT_EQ(counted[i].counts.value(it.key()).count, it->count) << it.key().toStdString();
            EXPECT_NEAR(counted[i].counts.value(it.key()).seconds, it->seconds, 1e-6) << it.key().toStdString();
        }
    }
    // The seconds the store lacked: all but alpha's first 70, written
    // before the lock.
    EXPECT_NEAR(held.missingSeconds(), now() - t0 - 70, 1e-6);
}

// The app's own figures read through a source that counts the held time.
TEST_F(HeldTimeCounted, TheSessionSourceCountsItToo)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    run(20, true);
    ASSERT_EQ(db.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON session BEGIN SELECT RAISE(ABORT, 'no room'); END"),
        SQLITE_OK);
    desk.workspace.activate(beta);
    run(30, true);
    const HeldSessionSource source(db, tracker->heldTime());
    const QHash<QString, double> totals = source.totals(t0, now());
    EXPECT_NEAR(totals.value(alpha.bundleID), 20, 1e-9);
    EXPECT_NEAR(totals.value(beta.bundleID), 30, 1e-9);
    const QList<Session> sessions = source.sessions(t0, now());
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_EQ(sessions[0].end, t0 + 20);
    EXPECT_EQ(sessions[1].end, now());
}

} // namespace
