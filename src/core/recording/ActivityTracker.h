#pragma once

#include "core/daymodel/Records.h"
#include "core/recording/HeldTime.h"
#include "core/seams/Desktop.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BrowserHostProbe;
class Clock;
class Database;
class Settings;

// The live recorder: turns the front application, input idleness, sleep,
// lock, pause and the front browser tab's host into session rows. One row is
// open at a time; it is extended every minute, closed when the front
// application changes, the user goes away or the machine sleeps, and deleted
// instead when it lasted under a second. Main thread only.
class ActivityTracker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    Q_PROPERTY(bool isIdle READ isIdle NOTIFY isIdleChanged)
    // Asleep, locked or switched away: the user is not at this session.
    Q_PROPERTY(bool asleep READ asleep NOTIFY asleepChanged)
    Q_PROPERTY(std::optional<QString> frontName READ frontName NOTIFY frontNameChanged)
    // Set while recorded time waits in memory because the store refuses it.
    Q_PROPERTY(std::optional<QString> saveProblem READ saveProblem NOTIFY saveProblemChanged)

public:
    // A session as the tracker holds it while it may still change.
    struct Open {
        qint64 id = 0;
        QString bundleID;
        std::optional<QString> domain;
        double start = 0;
        double end = 0;

        bool operator==(const Open&) const = default;
    };

    static constexpr double tickInterval = 5;
    static constexpr double idleThreshold = 180;
    static constexpr double flushInterval = 60;
    static constexpr double minimumRow = 1;
    static constexpr double continuationWindow = 5;
    static constexpr double hostRelabelWindow = 6;
    // A host probe that has not answered by then counts as answering none.
    static constexpr double probeTimeout = 10;
    // How often the store's file is looked at while nothing is written: a
    // file moved away or damaged while the user is idle is said within this.
    static constexpr double fileCheckInterval = 60;
    // The wall clock may be stepped by a time service by a second or two
    // without anyone noticing; a larger step is the clock being set.
    static constexpr double clockJumpTolerance = 5;

    // Reads "paused" from the settings; starts nothing. The desktop's
    // pointers, the database, the settings and the clock outlive the tracker.
    ActivityTracker(
        Database& db, const Desktop& desktop, Settings& settings, const Clock& clock, QObject* parent = nullptr);
    ~ActivityTracker() override;

    // Seconds without input after which the user counts as away
    // (idleThreshold unless set; whole-app tests on a real desktop shorten it).
    void setIdleThreshold(double seconds) { idleThreshold_ = seconds; }

    bool paused() const { return paused_; }
    bool isIdle() const { return isIdle_; }
    // The name of the application last made the recorded one; none whenever
    // the last track recorded nothing.
    std::optional<QString> frontName() const { return frontName_; }
    // "Quorlane can't save: <reason>" while the store refuses the time
    // recorded; none once everything held has been written.
    std::optional<QString> saveProblem() const { return saveProblem_; }
    // What becomes of the time recorded while saveProblem lasts, and of it
    // should the app quit now: kept in a file that the next start writes in,
    // or lost when no such file can be written either.
    QString heldTimeNote() const;

    // Called after every change the owner may want to show (a kept close,
    // going idle, sleep, pause, a flush, a host change).
    void setOnChange(std::function<void()> callback) { onChange_ = std::move(callback); }

    // Watches the desktop, records the front application and starts the
    // 5-second tick. Called once. The app starts its recorder a moment after
    // it began (once its window has painted); since is that beginning, and
    // the first session is dated from it, as the application in front was in
    // front meanwhile.
    void start(std::optional<double> since = std::nullopt);
    // The user's pause and resume; stored under "paused".
    void setPaused(bool value);
    // Makes the given application the recorded one.
    void track(const std::optional<RunningApplication>& app);
    // Asks every running browser for its front tab once, answers ignored.
    void requestBrowserAccess();
    // The owner begins to erase every recorded row: the moment it began is
    // noted, and recording goes on as before, held while the owner holds
    // the store's writes, until eraseEnded says whether the rows went.
    void eraseBegins();
    // The erase ended. When it erased, what was recorded before it began is
    // forgotten (its rows are gone, and time held back from the store was
    // recorded before it too), and what was recorded since is written as new
    // rows with their items. When nothing was deleted, everything held is
    // kept and written as usual.
    void eraseEnded(bool erased);
    // The quit's moment, when the owner has more to finish before the last
    // write (an erase under way): the open session ends now, nothing opens
    // again, and what is held waits for onTerminate.
    void endSessionsForQuit();

    // Sessions the store has refused so far, oldest first, and whether the
    // open one still waits to be written whole.
    qsizetype heldRows() const { return held_.size(); }
    bool currentHeld() const { return currentHeld_; }
    // The length of the closed sessions held.
    double heldSeconds() const;
    // Everything held, for figures read from the store to count as written;
    // the open session, when held, up to now.
    HeldTime heldTime() const;

    // Writes the open session's end up to now (and what is held), as the
    // minute's write would: a card printed now then holds every second.
    void flush();

    // After the quit: where the time still held was kept, or how much of it
    // was lost because no file could be written.
    std::optional<QString> keptAtQuit() const { return keptAtQuit_; }
    double lostAtQuit() const { return lostAtQuit_; }

    // The 5-second step; the timer calls it, tests call it directly.
    void tick();
    void onSleep();
    void onWake();
    void onTerminate();
    // Does the front application keep the display awake (video, calls)?
    bool mediaKeepsAwake() const;

    // State, for the owner and for tests.
    const std::optional<Open>& current() const { return current_; }
    const std::optional<Open>& lastClosed() const { return lastClosed_; }
    bool asleep() const { return asleep_; }
    bool probing() const { return probing_; }
    BrowserHostProbe& probe() const { return *probe_; }

Q_SIGNALS:
    void pausedChanged();
    void isIdleChanged();
    void asleepChanged();
    void frontNameChanged();
    void saveProblemChanged();
    // What quitting now would do with the held time changed.
    void heldTimeNoteChanged();
    // The quit could keep none of the time held; sent before the process
    // ends, so the owner can say so.
    void timeLostAtQuit(double seconds);

private:
    // A closed session the store has not taken yet: its end alone, the whole
    // row (inserted when it has no id yet), or its removal.
    struct Held {
        enum class Write { End, Whole, Remove };
        Open row;
        Write write = Write::End;
    };

    void close(double at);
    // Writes the held sessions in the order they closed, then the open one
    // when it waits to be written whole; stops at the first refusal.
    void saveHeld(double now);
    // The held closed sessions, oldest first, up to the first refusal; true
    // when any went through.
    bool writeHeldRows();
    bool write(Held& held);
    bool writeOnce(Held& held);
    // Notes whether the store took the latest write; passes `ok` on.
    bool stored(bool ok);
    // After writes: sets or clears saveProblem.
    void noteSaving();
    // Once a fileCheckInterval: is the store's file still the store?
    void checkStoreFile();
    // Could a quit keep the held time? Asked when holding begins and then
    // at every tick while it lasts (and by heldTimeNote when it is shown).
    void checkQuitKeepsTime();
    // The open session's end, written now.
    void writeOpenEnd(double now);
    // Applies a write that went through to the store's side of the row.
    void storedRow(qint64 id, const std::function<void(Session&)>& change);
    // Forgets the store's side of rows the recorder will not write again.
    void forgetStoredRows();
    // Items the store refused, written with the held sessions.
    void ensureItem(const QString& key, const QString& name, ItemKind kind);
    void writePendingItems();
    // Opens (or continues) a session; true when it continued lastClosed.
    bool open(const QString& bundleID, const std::optional<QString>& domain, double at);
    void flushIfDue(double now);
    void moveStartBack(double lastInput);
    void probeIfWanted();
    void startProbe(const QString& bundleID);
    void expireProbe();
    void applyHost(const std::optional<QString>& host, const QString& bundleID);
    void changed();
    // The wall clock's "now". When it moved by more than the time that
    // passed since the last reading, the open session ends where it really
    // ended on the old time, and whatever opens next starts on the new one.
    double readClock();
    void clockJumped(double oldTimeNow, double now);
    std::optional<RunningApplication> frontmost() const;
    double idleSeconds() const;
    void setIsIdle(bool value);
    void setAsleep(bool value);
    void setFrontName(const std::optional<QString>& value);

    Database& db_;
    Desktop desktop_;
    Settings& settings_;
    const Clock& clock_;

    bool paused_ = false;
    double idleThreshold_ = idleThreshold;
    bool isIdle_ = false;
    std::optional<QString> frontName_;
    std::optional<QString> saveProblem_;
    std::vector<Held> held_;
    // The open session differs from its row (no row yet, or a start, host
    // or end the store refused).
    bool currentHeld_ = false;
    // The latest write was refused.
    bool refusing_ = false;
    // Why the store last refused a write, as it said then; kept while
    // anything it refused is still held.
    std::optional<QString> refusal_;
    // What became of the store's file, found while nothing was written.
    std::optional<QString> fileProblem_;
    std::optional<double> lastFileCheck_;
    // Key → items not yet in the store.
    QHash<QString, HeldTime::Item> pendingItems_;
    // What the store holds of the rows the recorder may still write (the
    // open one, the last closed one, the held ones), as the recorder wrote
    // them: what held time replaces when it is counted.
    QHash<qint64, Session> stored_;
    mutable bool quitKeepsTime_ = true;
    // When that was last asked (the monotonic clock).
    mutable std::optional<double> lastQuitCheck_;
    std::optional<QString> keptAtQuit_;
    double lostAtQuit_ = 0;
    bool terminated_ = false;
    // The open session ended for the quit; the last write is still to come.
    bool quitting_ = false;
    // When the erase under way began.
    std::optional<double> eraseBegan_;
    // Key → name of every item the recorder wrote or held: an erase that
    // went through takes the items too, and those of the sessions recorded
    // since are written again.
    QHash<QString, QString> itemNames_;
    std::optional<Open> current_;
    // When the open session's application really came in front: its row may
    // start earlier (back to the moment the last one left), but a visit
    // under minimumRow is still one.
    double currentSeenAt_ = 0;
    std::optional<Open> lastClosed_;
    // The end of the last row closed and kept; a back-dated start never
    // reaches before it, so rows never overlap.
    std::optional<double> lastKeptEnd_;
    // When the front application went and none that is recorded took its
    // place. A window manager passes the focus through no window for a
    // moment at a switch (longer on a busy machine): an application in
    // front within minimumRow of it starts at that instant, so the two
    // rows meet.
    std::optional<double> frontLostAt_;
    bool asleep_ = false;
    double lastFlush_ = 0;
    // The last reading of both clocks.
    std::optional<double> lastWall_;
    double lastMonotonic_ = 0;
    QTimer timer_;
    bool started_ = false;

    bool probing_ = false;
    quint64 probeSerial_ = 0;
    double probeStartedAt_ = 0;
    QString probedBundleID_;
    QTimer probeTimer_;
    std::unique_ptr<BrowserHostProbe> probe_;

    std::function<void()> onChange_;
};
