#include "core/recording/HeldJournal.h"
#include "OtherProgram.h"
#include "TrackerTestSupport.h"
#include "core/recording/BrowserHostProbe.h"
#include "core/seams/DataFolder.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QList<StoredRow> rowsOf(const Database& store)
{
    QList<StoredRow> result;
    Statement st = store.prepare("SELECT id, bundle_id, domain, start, end, source FROM session ORDER BY start");
    while (st.next())
        result.append(StoredRow { st.integer(0), st.text(1), st.optionalText(2), st.real(3), st.real(4), st.text(5) });
    return result;
}

// A journal's row that adds a session of its own.
HeldTime::Change alphaRow(double from, double to)
{
    return HeldTime::Change { std::nullopt,
        Session { 0, QStringLiteral("com.example.alpha"), std::nullopt, from, to } };
}

QStringList journalsIn(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("held-time-*.json") }, QDir::Files);
}

// Runs the replay in a child process that ends, as a killed one would, at
// the step given; true when the child got there.
bool replayKilledAt(const QString& storePath, const QString& folder, int afterRow, bool afterCommit)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // Nothing of the parent's connections is touched here.
        Database store(storePath);
        HeldJournal::Steps steps;
        steps.afterRow = [afterRow](int row) {
            if (row == afterRow)
                ::_exit(3);
        };
        steps.afterCommit = [afterCommit] {
            if (afterCommit)
                ::_exit(3);
        };
        HeldJournal::replay(store, { folder }, steps);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 3;
}

using QuitWhileHeld = TrackerFixture;

// Another program holds the store from before a quit to after it: the quit
// keeps every held switch in a file, and the next start writes each of them
// into the store exactly once, also when the start that writes them is
// killed between two rows or between the commit and the file's removal.
TEST_F(QuitWhileHeld, EverySwitchHeldAtAQuitUnderALockLandsOnceAtTheNextStart)
{
    const QString path = home.path() + QStringLiteral("/tracker.sqlite");
    desk.workspace.setFront(alpha);
    tracker->start();
    run(75, true);
    OtherProgram shell(path);
    ASSERT_EQ(shell.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    QHash<QString, double> real { { alpha.bundleID, 75 } };
    const RunningApplication* apps[] = { &beta, &chrome, &alpha, &beta, &alpha };
    for (const RunningApplication* app : apps) {
        desk.workspace.activate(*app);
        run(20, true);
        real[app->bundleID] += 20;
    }
    const double quitAt = now();
    tracker->onTerminate();
    ASSERT_TRUE(tracker->keptAtQuit());
    EXPECT_EQ(tracker->lostAtQuit(), 0);
    const QString journal = *tracker->keptAtQuit();
    const QString folder = QFileInfo(journal).path();
    EXPECT_EQ(folder, dataFolderPath());
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(journal).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    // The lock ends after the quit.
    ASSERT_EQ(shell.exec("COMMIT"), SQLITE_OK);
    tracker.reset();
    // The store as the quit left it, to start from in each case.
    const QString left = home.path() + QStringLiteral("/left.sqlite");
    db.forgetBusy();
    ASSERT_EQ(db.exec(QByteArray("VACUUM INTO '" + QFile::encodeName(left) + "'").constData()), SQLITE_OK);
    const QByteArray journalText = [&] {
        QFile file(journal);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(journalText.isEmpty());

    struct Interruption {
        const char* name;
        int afterRow; // -1: not between rows
        bool afterCommit;
    };
    const Interruption cases[] = {
        { "not interrupted", -1, false },
        { "killed after the first row", 0, false },
        { "killed after the third row", 2, false },
        { "killed between the commit and the file's removal", -1, true },
    };
    for (const Interruption& c : cases) {
        SCOPED_TRACE(c.name);
        const QString start = home.path() + QStringLiteral("/start-") + QString::number(&c - cases);
        ASSERT_TRUE(QDir().mkpath(start));
        const QString storePath = start + QStringLiteral("/quorlane.sqlite");
        ASSERT_TRUE(QFile::copy(left, storePath));
        const QString copy = start + QStringLiteral("/") + QFileInfo(journal).fileName();
        ASSERT_TRUE(writeTextFile(copy, journalText));
        if (c.afterRow >= 0 || c.afterCommit) {
            ASSERT_TRUE(replayKilledAt(storePath, start, c.afterRow, c.afterCommit));
            // Killed before the removal, so the file is still there.
            EXPECT_EQ(journalsIn(start).size(), 1);
        }

        Database store(storePath, Database::windowBusyTimeoutMs);
        const HeldJournal::Replay replay = HeldJournal::replay(store, { start });
        EXPECT_EQ(replay.written, 1);
        EXPECT_TRUE(replay.waiting.isEmpty());
        EXPECT_TRUE(journalsIn(start).isEmpty());
        // A file the killed start committed brings nothing more.
        if (!c.afterCommit) {
            EXPECT_NEAR(replay.seconds, quitAt - t0 - 60, 1e-6);
        }

        const QList<StoredRow> stored = rowsOf(store);
        QHash<QString, double> recorded;
        double reached = t0;
        for (const StoredRow& r : stored) {
            SCOPED_TRACE(r.id);
            // One after the other, nothing twice, nothing missing.
            EXPECT_EQ(r.start, reached);
            reached = r.end;
            recorded[r.bundleID] += r.end - r.start;
        }
        EXPECT_EQ(reached, quitAt);
        EXPECT_EQ(recorded, real);
        EXPECT_EQ(stored.size(), 6);
        EXPECT_EQ(store.items().value(beta.bundleID).name, QStringLiteral("Beta"));

        // A later start finds nothing more to write.
        EXPECT_EQ(HeldJournal::replay(store, { start }).written, 0);
        EXPECT_EQ(rowsOf(store).size(), stored.size());
    }
}

// Items the store refused keep what their keys name through the held time,
// the file a quit leaves and the next start's replay, also from a file of an
// earlier version, which named no websites: a program's window whose class is
// spelt like a chat site's host stays an app, a browser tab's host a site.
TEST_F(QuitWhileHeld, HeldItemsKeepWhatTheirKeysName)
{
    const RunningApplication wrapper { QStringLiteral("web.whatsapp.com"), QStringLiteral("web.whatsapp.com"), 103 };
    const QString host = QStringLiteral("web.telegram.org");
    settings.setValue(QStringLiteral("websiteNames"), true);
    desk.tabs.setHost(chrome.bundleID, host);
    // The store takes nothing: the file alone says what the keys name.
    for (const char* table : { "item", "session" }) {
        const QByteArray refuse = QByteArray("CREATE TEMP TRIGGER refuse_") + table + " BEFORE INSERT ON " + table
            + " BEGIN SELECT RAISE(ABORT, 'no room'); END";
        ASSERT_EQ(db.exec(refuse.constData()), SQLITE_OK);
    }
    desk.workspace.setFront(wrapper);
    tracker->start();
    run(30, true);
    desk.workspace.activate(chrome);
    tracker->probe().waitForWorker();
    QCoreApplication::sendPostedEvents();
    run(30, true);

    const HeldTime held = tracker->heldTime();
    EXPECT_EQ(held.items.value(wrapper.bundleID), (HeldTime::Item { wrapper.bundleID, ItemKind::app }));
    EXPECT_EQ(held.items.value(host), (HeldTime::Item { host, ItemKind::website }));
    QHash<QString, ItemInfo> items;
    held.addItemsTo(items);
    EXPECT_EQ(items.value(wrapper.bundleID),
        (ItemInfo { wrapper.bundleID, wrapper.bundleID, ItemCategory::other, false, ItemKind::app }));
    EXPECT_EQ(items.value(host), (ItemInfo { host, host, ItemCategory::talk, false, ItemKind::website }));

    tracker->onTerminate();
    ASSERT_TRUE(tracker->keptAtQuit());
    const QString journal = *tracker->keptAtQuit();
    const QByteArray written = [&] {
        QFile file(journal);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_TRUE(QFile::remove(journal));
    tracker.reset();
    // The same file as an earlier version wrote it, without the websites.
    const qsizetype headEnd = written.indexOf('\n');
    QJsonObject head = QJsonDocument::fromJson(written.left(headEnd)).object();
    ASSERT_TRUE(head.contains(QStringLiteral("websites")));
    head.remove(QStringLiteral("websites"));
    const QByteArray earlier = QJsonDocument(head).toJson(QJsonDocument::Compact) + written.mid(headEnd);

    const std::pair<const char*, QByteArray> files[] = { { "as written", written }, { "earlier", earlier } };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        const QString start = home.path() + QStringLiteral("/") + QString::fromLatin1(name);
        ASSERT_TRUE(QDir().mkpath(start));
        const QString storePath = start + QStringLiteral("/quorlane.sqlite");
        ASSERT_EQ(db.exec(QByteArray("VACUUM INTO '" + QFile::encodeName(storePath) + "'").constData()), SQLITE_OK);
        ASSERT_TRUE(writeTextFile(start + QStringLiteral("/held-time-1.json"), text));
        Database store(storePath);
        EXPECT_EQ(HeldJournal::replay(store, { start }).written, 1);
        const QHash<QString, ItemInfo> stored = store.items();
        EXPECT_EQ(stored.value(wrapper.bundleID), items.value(wrapper.bundleID));
        EXPECT_EQ(stored.value(host), items.value(host));
    }
}

// Where the data folder takes no files the time goes to the state folder;
// where neither does, the quit says how much time is lost.
TEST_F(QuitWhileHeld, TheStateFolderTakesTheFileElseTheLossIsSaid)
{
    struct Case {
        const char* name;
        // Paths where a plain file stands instead of a folder: it holds for
        // root as well as for anyone.
        QStringList blocked;
        bool kept;
        QString where;
    };
    const QString data = home.dataHome() + QStringLiteral("/Quorlane");
    const QString state = home.path() + QStringLiteral("/.local/state");
    const Case cases[] = {
        { "the data folder refuses", { data }, true, stateFolderPath() },
        { "both refuse", { data, state }, false, QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& blocked : c.blocked) {
            QDir(blocked).removeRecursively();
            ASSERT_TRUE(writeTextFile(blocked, "not a folder\n"));
        }
        tracker = makeTracker();
        QSignalSpy lost(tracker.get(), &ActivityTracker::timeLostAtQuit);
        desk.workspace.setFront(alpha);
        tracker->start();
        ASSERT_EQ(
            db.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON session BEGIN SELECT RAISE(ABORT, 'no room'); END"),
            SQLITE_OK);
        run(10, true);
        desk.workspace.activate(beta);
        run(30, true);
        ASSERT_TRUE(tracker->saveProblem());
        EXPECT_EQ(tracker->heldTimeNote().endsWith("quitting now would lose it."), !c.kept)
            << tracker->heldTimeNote().toStdString();
        const double held = tracker->heldTime().missingSeconds();
        EXPECT_NEAR(held, 40, 1e-9);
        tracker->onTerminate();
        if (c.kept) {
            ASSERT_TRUE(tracker->keptAtQuit());
            EXPECT_EQ(QFileInfo(*tracker->keptAtQuit()).path(), c.where);
            EXPECT_EQ(lost.size(), 0);
        } else {
            EXPECT_FALSE(tracker->keptAtQuit());
            EXPECT_NEAR(tracker->lostAtQuit(), held, 1e-9);
            ASSERT_EQ(lost.size(), 1);
            EXPECT_NEAR(lost.at(0).at(0).toDouble(), held, 1e-9);
        }
        ASSERT_EQ(db.exec("DROP TRIGGER temp.refuse"), SQLITE_OK);
        for (const QString& blocked : c.blocked)
            QFile::remove(blocked);
        QDir(stateFolderPath()).removeRecursively();
    }
}

// What the footer and the tray panel promise about quitting is checked when
// it is shown and at every tick while time is held, never left to the next
// minute: folders that refuse files after the trouble began are seen at
// once, and so are folders that take them again.
TEST_F(QuitWhileHeld, ThePromiseAboutQuittingIsCheckedWhenItIsShown)
{
    const QString data = home.dataHome() + QStringLiteral("/Quorlane");
    const QString state = home.path() + QStringLiteral("/.local/state");
    desk.workspace.setFront(alpha);
    tracker->start();
    ASSERT_EQ(db.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON session BEGIN SELECT RAISE(ABORT, 'no room'); END"),
        SQLITE_OK);
    run(10, true);
    desk.workspace.activate(beta);
    run(10, true);
    ASSERT_TRUE(tracker->saveProblem());
    EXPECT_TRUE(tracker->heldTimeNote().endsWith("quitting now keeps it for the next start."));
    QSignalSpy changed(tracker.get(), &ActivityTracker::heldTimeNoteChanged);

    for (const QString& blocked : { data, state }) {
        QDir(blocked).removeRecursively();
        ASSERT_TRUE(writeTextFile(blocked, "not a folder\n"));
    }
    advance(1);
    EXPECT_TRUE(tracker->heldTimeNote().endsWith("quitting now would lose it."));
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.size(), 1) << "the other places that show it are told";

    // The folders take files again: the next tick says so.
    for (const QString& blocked : { data, state })
        QFile::remove(blocked);
    run(ActivityTracker::tickInterval, true);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_TRUE(tracker->heldTimeNote().endsWith("quitting now keeps it for the next start."));
    ASSERT_EQ(db.exec("DROP TRIGGER temp.refuse"), SQLITE_OK);
}

// A file's rows meet a store other than the one they were held for (the old
// one was moved aside, another put in its place): a row is changed or
// removed only when it is the very row the file meant.
TEST(HeldJournalReplay, ChangesOnlyTheRowsItMeant)
{
    const TemporaryHome home;
    const double t = 1'700'000'000;
    const Session meant { 1, QStringLiteral("com.example.alpha"), std::nullopt, t, t + 60 };
    struct Case {
        const char* name;
        // What the store holds under id 1.
        std::optional<Session> present;
        // The file's change: the stored row and what became of it.
        bool removed;
        QList<Session> expected;
    };
    const Session other { 1, QStringLiteral("com.example.beta"), std::nullopt, t - 500, t - 400 };
    const Session grown { 1, meant.bundleID, std::nullopt, t, t + 90 };
    const Case cases[] = {
        { "the meant row is there", meant, false, { grown } },
        { "another row has its id", other, false, { other, Session { 2, meant.bundleID, std::nullopt, t, t + 90 } } },
        { "no row has its id", std::nullopt, false, { Session { 1, meant.bundleID, std::nullopt, t, t + 90 } } },
        { "the meant row is to go", meant, true, {} },
        { "another row has the id of one to go", other, true, { other } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = home.path() + QStringLiteral("/") + QString::fromUtf8(c.name);
        ASSERT_TRUE(QDir().mkpath(folder));
        Database store(folder + QStringLiteral("/quorlane.sqlite"));
        if (c.present) {
            Statement insert = store.prepare("INSERT INTO session (id, bundle_id, start, end) VALUES (?, ?, ?, ?)",
                { c.present->id, c.present->bundleID, c.present->start, c.present->end });
            ASSERT_EQ(insert.step(), SQLITE_DONE);
        }
        HeldTime held;
        held.changes.append({ meant, c.removed ? std::nullopt : std::optional<Session>(grown) });
        ASSERT_TRUE(
            writeTextFile(folder + QStringLiteral("/held-time-1.json"), HeldJournal::toJson(held, "1", t + 100)));
        const HeldJournal::Replay replay = HeldJournal::replay(store, { folder });
        EXPECT_EQ(replay.written, 1);
        QList<Session> found;
        for (const StoredRow& r : rowsOf(store))
            found.append(Session { r.id, r.bundleID, r.domain, r.start, r.end });
        EXPECT_EQ(found, c.expected);
    }
}

// A file that is not a journal is kept for the user and read no more; a
// journal saved half way (empty) goes.
TEST(HeldJournalReplay, AFileThatIsNotAJournalIsSetAside)
{
    const TemporaryHome home;
    const QString folder = home.path() + QStringLiteral("/journals");
    Database store(home.path() + QStringLiteral("/quorlane.sqlite"));
    ASSERT_TRUE(writeTextFile(folder + QStringLiteral("/held-time-a.json"), "{\"id\": 3}"));
    ASSERT_TRUE(writeTextFile(folder + QStringLiteral("/held-time-b.json"), ""));
    ASSERT_TRUE(writeTextFile(folder + QStringLiteral("/held-time-c.json"), QByteArray(3000, '\x01')));
    // Far larger than any journal: not read at all (a sparse file).
    {
        QFile huge(folder + QStringLiteral("/held-time-d.json"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(65) * 1024 * 1024));
    }
    const HeldJournal::Replay replay = HeldJournal::replay(store, { folder });
    EXPECT_EQ(replay.written, 0);
    ASSERT_EQ(replay.unreadable.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("held-time-%1.json").arg(QChar('a' + (i == 0 ? 0 : i + 1)));
        EXPECT_EQ(replay.unreadable[i].file, name);
        EXPECT_EQ(replay.unreadable[i].keptAs, folder + '/' + name + QStringLiteral(".unreadable"));
        EXPECT_EQ(replay.unreadable[i].rowsMeant, 0);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
        QStringList({ "held-time-a.json.unreadable", "held-time-c.json.unreadable", "held-time-d.json.unreadable" }));
    EXPECT_TRUE(rowsOf(store).isEmpty());
}

// A journal of fifty rows cut short anywhere (at every line's end, and in
// the middle of a row) gives every row it still holds whole, once; the
// rest is said, with the file's name, and the file is kept.
TEST(HeldJournalReplay, AJournalCutShortGivesEveryWholeRow)
{
    const TemporaryHome home;
    const double t = 1'700'000'000;
    HeldTime held;
    for (int i = 0; i < 50; ++i)
        held.changes.append({ std::nullopt,
            Session { 0, QStringLiteral("com.example.alpha"), std::nullopt, t + i * 60, t + i * 60 + 30 } });
    held.items.insert(QStringLiteral("com.example.alpha"), { QStringLiteral("Alpha"), ItemKind::app });
    const QByteArray text = HeldJournal::toJson(held, QStringLiteral("cut"), t + 3600);
    QList<qsizetype> cuts;
    for (qsizetype at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1))
        cuts << at + 1;
    ASSERT_EQ(cuts.size(), 51);
    // In the middle of the eleventh row, and in the middle of the first line.
    cuts << (cuts[10] + cuts[11]) / 2 << cuts[0] / 2;
    for (const qsizetype cut : cuts) {
        SCOPED_TRACE(cut);
        const QString folder = home.path() + QStringLiteral("/cut-") + QString::number(cut);
        ASSERT_TRUE(writeTextFile(folder + QStringLiteral("/held-time-cut.json"), text.left(cut)));
        Database store(folder + QStringLiteral("/quorlane.sqlite"));
        const HeldJournal::Replay replay = HeldJournal::replay(store, { folder });
        const int whole = int(std::count(text.cbegin(), text.cbegin() + cut, '\n')) - 1;
        if (cut < cuts[0]) {
            // Not even the first line: nothing to go by.
            EXPECT_EQ(replay.written, 0);
            ASSERT_EQ(replay.unreadable.size(), 1);
            EXPECT_EQ(replay.unreadable[0].rowsMeant, 0);
            EXPECT_TRUE(rowsOf(store).isEmpty());
            continue;
        }
        EXPECT_EQ(replay.written, 1);
        EXPECT_EQ(rowsOf(store).size(), whole);
        EXPECT_DOUBLE_EQ(replay.seconds, whole * 30.0);
        if (whole == 50) {
            EXPECT_TRUE(replay.unreadable.isEmpty());
            EXPECT_TRUE(QDir(folder).entryList({ QStringLiteral("held-time-*") }).isEmpty());
            continue;
        }
        ASSERT_EQ(replay.unreadable.size(), 1);
        EXPECT_EQ(replay.unreadable[0].file, QStringLiteral("held-time-cut.json"));
        EXPECT_EQ(replay.unreadable[0].keptAs, folder + QStringLiteral("/held-time-cut.json.unreadable"));
        EXPECT_EQ(replay.unreadable[0].rowsWritten, whole);
        EXPECT_EQ(replay.unreadable[0].rowsMeant, 50);
        EXPECT_EQ(store.items().value(QStringLiteral("com.example.alpha")).name, QStringLiteral("Alpha"));
        // Put back as it was, it brings nothing twice.
        ASSERT_TRUE(QFile::rename(replay.unreadable[0].keptAs, folder + QStringLiteral("/held-time-cut.json")));
        EXPECT_EQ(HeldJournal::replay(store, { folder }).seconds, 0);
        EXPECT_EQ(rowsOf(store).size(), whole);
    }
}

// A journal is not trusted as it stands: a row from before the app first
// recorded, or ending after the file was written, does not go in, and is
// said.
TEST(HeldJournalReplay, RowsOutsideTheTimeTheAppCouldHaveRecordedDoNotGoIn)
{
    const TemporaryHome home;
    const QString folder = home.path() + QStringLiteral("/journals");
    Database store(home.path() + QStringLiteral("/quorlane.sqlite"));
    const double installed = 1'700'000'000;
    const double quit = installed + 86400;
    HeldTime held;
    held.changes = { alphaRow(quit - 600, quit - 300), alphaRow(0, 4'102'444'800),
        alphaRow(installed - 7200, installed - 3600), alphaRow(quit - 200, quit + 3600), alphaRow(quit - 100, quit) };
    ASSERT_TRUE(writeTextFile(folder + QStringLiteral("/held-time-o.json"), HeldJournal::toJson(held, "o", quit)));
    const HeldJournal::Replay replay = HeldJournal::replay(store, { folder }, {}, installed);
    EXPECT_EQ(replay.written, 1);
    EXPECT_DOUBLE_EQ(replay.seconds, 400);
    EXPECT_EQ(replay.outsideRows, 3);
    EXPECT_DOUBLE_EQ(replay.outsideSeconds, 4'102'444'800 + 3600 + 3800);
    EXPECT_EQ(replay.outsideFiles, QStringList { QStringLiteral("held-time-o.json") });
    EXPECT_EQ(rowsOf(store).size(), 2);
    EXPECT_TRUE(replay.unreadable.isEmpty());

    // Without the install's moment, the store's first live session bounds
    // them from below.
    const QString later = home.path() + QStringLiteral("/later");
    ASSERT_TRUE(writeTextFile(later + QStringLiteral("/held-time-p.json"),
        HeldJournal::toJson(
            HeldTime { { alphaRow(quit - 590, quit - 390), alphaRow(installed, installed + 5) }, {} }, "p", quit)));
    const HeldJournal::Replay second = HeldJournal::replay(store, { later });
    EXPECT_EQ(second.outsideRows, 1);
    EXPECT_DOUBLE_EQ(second.seconds, 200);
}

// One journal found three times (as itself, a link to it and a copy in the
// other folder): its rows go in once, and the rows it left out are said
// once, with its own name.
TEST(HeldJournalReplay, AJournalFoundTwiceSaysWhatItLeftOutOnce)
{
    const TemporaryHome home;
    const QString data = home.path() + QStringLiteral("/data");
    const QString state = home.path() + QStringLiteral("/state");
    Database store(home.path() + QStringLiteral("/quorlane.sqlite"));
    const double installed = 1'700'000'000;
    const double quit = installed + 3600;
    HeldTime held;
    held.changes
        = { alphaRow(installed - 200, installed - 100), alphaRow(quit - 60, quit), alphaRow(quit - 30, quit + 30) };
    const QByteArray text = HeldJournal::toJson(held, "twice", quit);
    ASSERT_TRUE(writeTextFile(data + QStringLiteral("/held-time-a.json"), text));
    ASSERT_TRUE(QFile::link(data + QStringLiteral("/held-time-a.json"), data + QStringLiteral("/held-time-b.json")));
    ASSERT_TRUE(writeTextFile(state + QStringLiteral("/held-time-a.json"), text));

    const HeldJournal::Replay replay = HeldJournal::replay(store, { data, state }, {}, installed);
    EXPECT_EQ(replay.written, 3);
    EXPECT_DOUBLE_EQ(replay.seconds, 60);
    EXPECT_EQ(replay.outsideRows, 2);
    EXPECT_DOUBLE_EQ(replay.outsideSeconds, 160);
    EXPECT_EQ(replay.outsideFiles, QStringList { QStringLiteral("held-time-a.json") });
    EXPECT_EQ(rowsOf(store).size(), 1);
    EXPECT_TRUE(QDir(data).entryList(QDir::Files | QDir::System).isEmpty());
    EXPECT_TRUE(journalsIn(state).isEmpty());

    // A copy found at a later start, its journal long written, says nothing.
    ASSERT_TRUE(writeTextFile(state + QStringLiteral("/held-time-c.json"), text));
    const HeldJournal::Replay later = HeldJournal::replay(store, { data, state }, {}, installed);
    EXPECT_EQ(later.written, 1);
    EXPECT_EQ(later.outsideRows, 0);
    EXPECT_TRUE(later.outsideFiles.isEmpty());
    EXPECT_EQ(rowsOf(store).size(), 1);
}

// A file that cannot be read where the folder refuses the rename is not
// called kept: it stays as it is, and says so.
TEST(HeldJournalReplay, AnUnreadableFileThatCannotBeRenamedIsNotCalledKept)
{
    const TemporaryHome home;
    const QString folder = home.path() + QStringLiteral("/journals");
    ASSERT_TRUE(writeTextFile(folder + QStringLiteral("/held-time-x.json"), "garbage\n"));
    const QString storePath = home.path() + QStringLiteral("/quorlane.sqlite");
    {
        Database create(storePath);
    }
    // Readable and searchable by all, writable by none but its owner.
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(storePath).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const std::optional<QByteArray> seen = runUnprivileged([&] {
        Database store(storePath);
        const HeldJournal::Replay replay = HeldJournal::replay(store, { folder });
        if (replay.unreadable.size() != 1)
            return QByteArray("not one unreadable");
        return replay.unreadable[0].file.toUtf8() + '|' + replay.unreadable[0].keptAs.toUtf8();
    });
    if (!seen)
        GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(*seen, "held-time-x.json|");
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/held-time-x.json")));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

} // namespace
