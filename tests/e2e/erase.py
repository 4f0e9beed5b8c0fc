#!/usr/bin/env python3
"""Delete all data while another program holds the store's lock, as a user
who switches between two applications meets it.

    erase.py erase-refused|erase-after-lock|erase-quit <app pid> <data folder>

Another program (Python's sqlite3) takes the store's write lock and keeps it;
the user switches between two applications every second; then presses
"Delete all data" in Settings and "Delete everything" in the question, and
goes on switching while the erase waits for the lock.

erase-refused: the lock outlasts the erase's wait. The window says that
nothing was deleted, and once the lock ends every switch, from before the
erase and during it, is in the store in order, with no gap.

erase-after-lock: the lock ends while the erase waits. The erase goes
through, and the store holds the switches made from the moment it began,
and nothing older.

Either way the open row ends at the quit.

erase-quit: on years of sessions, the app is told to quit (SIGTERM) a
moment after "Delete everything" (QUORLANE_ERASE_QUIT_AFTER seconds, 0.5
unless set). The store is then either erased or as it was, whole, and an
erase the quit stopped leaves the next start word of it.
"""

import json
import os
import signal
import sqlite3
import subprocess
import sys
import time

import pyatspi

import walk
from walk import fail, find, key, wait_for

REFUSED = "Nothing was deleted: the database refused. Everything is as it was."


def open_window(name):
    """A plain window of a made-up application (its X11 class `name`), and
    its X window id."""
    process = subprocess.Popen([os.environ["QUORLANE_TEST_WINDOW"], name, name], stdout=subprocess.PIPE, text=True)
    if process.stdout.readline().strip() != "shown":
        raise SystemExit(name + " was not shown")
    ids = wait_for(name + "'s window", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)], capture_output=True, text=True)
        .stdout.split(), 10)
    return process, ids[0]


def activate(wid):
    subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False, timeout=20, capture_output=True)
    wait_for("window %s in front" % wid, lambda: subprocess.run(
        ["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip() == wid, 20)


def rows(data):
    """The store's rows as (item key, start, end), by start, read as another
    program reads them."""
    with sqlite3.connect("file:%s/quorlane.sqlite?mode=ro" % data, uri=True, timeout=10) as db:
        return db.execute("SELECT bundle_id, start, end FROM session ORDER BY start, id").fetchall()


class Switcher:
    """Brings windows to the front, noting when each switch was asked for and
    when the window manager had done it."""

    def __init__(self, windows):
        self.windows = windows
        self.switches = []  # (app id, or None for the app's own window; asked, done)
        self.at = 0

    def to(self, app_id, wid):
        asked = time.time()
        activate(wid)
        self.switches.append((app_id, asked, time.time()))

    def switch(self):
        self.to(*self.windows[self.at % 2])
        self.at += 1

    def for_a_while(self, seconds):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            self.switch()
            time.sleep(1)


def press(frame, name):
    node = wait_for("the control %r" % name, lambda: find(frame(), lambda n, s: n.name == name), 15)
    node.queryAction().doAction(0)


def question_frame(window):
    """The question's window, once it is up."""
    for child in window.app:
        if child is not None and child.name == "Delete all Quorlane data?":
            return child
    return None


def outcome(window):
    return find(walk.main_frame(window.app), lambda n, s: REFUSED in (n.name or "") or REFUSED in (
        n.description or ""))


def expect_in_order(found, switches):
    """One row each switch, in order, meeting end to start, each starting
    within what the switch's timing allows. A switch to the app's own window
    takes whatever id the app files itself under."""
    if len(found) != len(switches):
        fail("%d rows for %d switches:\n  %s\nswitches:\n  %s" % (
            len(found), len(switches), "\n  ".join(map(repr, found)), "\n  ".join(map(repr, switches))))
        return
    for i, ((app_id, start, end), (wanted, asked, done)) in enumerate(zip(found, switches)):
        if wanted is not None and app_id != wanted:
            fail("row %d is %s, not %s" % (i, app_id, wanted))
        if not asked - 0.5 <= start <= done + 1:
            fail("row %d starts at %.1f, outside the switch (%.1f … %.1f)" % (i, start, asked, done))
        if i + 1 < len(found) and end != found[i + 1][1]:
            fail("a gap or an overlap after row %d: %r, %r" % (i, found[i], found[i + 1]))


def erase_walk(mode, pid, data):
    window = walk.Window(pid)
    walk.clear_prints(window)
    main = walk.main_window_id(pid)
    windows = []
    processes = []
    try:
        # Each application as the recorder files it: the id of the row its
        # window's coming to the front opens.
        for name in ("erase-editor", "erase-chat"):
            known = {r[0] for r in rows(data)}
            process, wid = open_window(name)
            processes.append(process)
            activate(wid)
            app_id = wait_for(name + "'s row", lambda: rows(data)[-1][0] not in known and rows(data)[-1][0], 15)
            windows.append((app_id, wid))
            # Every stay lasts over a second: a shorter row is not kept, and
            # the one before it would go on instead.
            time.sleep(1.5)
        if windows[0][0] == windows[1][0]:
            raise SystemExit("the two applications are filed as one: " + windows[0][0])
        switcher = Switcher(windows)
        switcher.switch()
        asked = switcher.switches[0][1]
        wait_for("the first switch's row", lambda: rows(data)[-1][0] == windows[0][0]
                 and rows(data)[-1][1] >= asked - 0.5, 15)
        before = len(rows(data)) - 1
        time.sleep(1.5)

        lock = sqlite3.connect("%s/quorlane.sqlite" % data, isolation_level=None, timeout=10)
        lock.execute("BEGIN IMMEDIATE")
        switcher.for_a_while(8)

        switcher.to(None, main)
        key("ctrl+6")
        window.expect_screen("Settings", "Ctrl+6")
        erase_asked = time.time()
        press(lambda: walk.main_frame(window.app), "Delete all data")
        question = wait_for("the question", lambda: question_frame(window), 10)
        press(lambda: question, "Delete everything")
        erase_began = time.time()
        from_erase = len(switcher.switches)
        # A moment to read the window: a row under a second is not kept.
        time.sleep(2)
        if mode == "erase-after-lock":
            switcher.for_a_while(2)
            lock.execute("COMMIT")
            lock.close()
            switcher.for_a_while(4)
        else:
            switcher.for_a_while(4)
            switcher.to(None, main)
            wait_for("the window to say nothing was deleted", lambda: outcome(window), 30)
            time.sleep(1.5)
            switcher.for_a_while(3)
            lock.execute("COMMIT")
            lock.close()
            switcher.for_a_while(3)
        # Every switch is in the store within a few of the recorder's ticks.
        last = switcher.switches[-1][0]
        try:
            wait_for("the last switch in the store", lambda: rows(data)[-1][0] == last, 20)
        except TimeoutError:
            print("the store's last rows:", rows(data)[-5:], "switches:", switcher.switches[-5:], flush=True)
            raise
    finally:
        os.kill(pid, signal.SIGTERM)
        for process in processes:
            process.terminate()
    quit_asked = time.time()
    wait_for("the app to quit", lambda: not os.path.exists("/proc/%d" % pid) or open(
        "/proc/%d/stat" % pid).read().split()[2] == "Z", 20)
    quit_done = time.time()

    found = rows(data)
    if mode == "erase-refused":
        expect_in_order(found[before:], switcher.switches)
    else:
        # The app's own window was in front when the erase began: its row
        # goes on from that moment, then every switch since.
        expect_in_order(found, [(None, erase_asked, erase_began)] + switcher.switches[from_erase:])
    if found and not quit_asked - 1 <= found[-1][2] <= quit_done + 1:
        fail("the open row does not end at the quit: %r (quit %.1f … %.1f)" % (found[-1], quit_asked, quit_done))


def count(data, sql):
    with sqlite3.connect("file:%s/quorlane.sqlite?mode=ro" % data, uri=True, timeout=10) as db:
        return db.execute(sql).fetchone()[0]


def erase_quit_walk(pid, data):
    window = walk.Window(pid)
    walk.clear_prints(window)
    sessions = count(data, "SELECT COUNT(*) FROM session")
    cards = count(data, "SELECT COUNT(*) FROM card")
    key("ctrl+6")
    window.expect_screen("Settings", "Ctrl+6")
    press(lambda: walk.main_frame(window.app), "Delete all data")
    question = wait_for("the question", lambda: question_frame(window), 10)
    press(lambda: question, "Delete everything")
    erase_began = time.time()
    time.sleep(float(os.environ.get("QUORLANE_ERASE_QUIT_AFTER", "0.5")))
    quit_asked = time.time()
    os.kill(pid, signal.SIGTERM)
    wait_for("the app to quit", lambda: not os.path.exists("/proc/%d" % pid) or open(
        "/proc/%d/stat" % pid).read().split()[2] == "Z", 60)
    print("%d sessions; the quit took %.2f s" % (sessions, time.time() - quit_asked), flush=True)

    with sqlite3.connect("file:%s/quorlane.sqlite?mode=ro" % data, uri=True, timeout=10) as db:
        check = db.execute("PRAGMA integrity_check").fetchone()[0]
    if check != "ok":
        fail("the store is not whole after the quit: " + check)
    older = count(data, "SELECT COUNT(*) FROM session WHERE start < %f" % (erase_began - 1))
    left_cards = count(data, "SELECT COUNT(*) FROM card")
    if older == 0 and left_cards == 0:
        erased = True
    elif older >= sessions - 1 and left_cards == cards:
        erased = False
    else:
        fail("the store is half erased: %d of %d sessions and %d of %d cards left" % (
            older, sessions, left_cards, cards))
        return
    with open(os.path.join(os.environ["XDG_CONFIG_HOME"], "Quorlane", "settings.json")) as f:
        pending = json.load(f).get("pendingNotifications", [])
    titles = [p.get("title") for p in pending]
    # An erase that ended before the quit came has nothing to leave word of.
    if not erased and "Quorlane quit before deleting its data" not in titles:
        fail("the next start is not told that nothing was deleted: %r" % titles)
    if erased and titles and "Quorlane deleted all its data" not in titles:
        fail("the next start is told something else: %r" % titles)
    print("the store was %s" % ("erased" if erased else "left as it was"), flush=True)


def main():
    mode, pid, data = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if mode == "erase-quit":
        erase_quit_walk(pid, data)
    else:
        erase_walk(mode, pid, data)
    if walk.failures:
        print("%d failures" % len(walk.failures))
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
