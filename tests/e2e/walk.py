#!/usr/bin/env python3
"""The app as assistive technology and a keyboard alone meet it.

    walk.py screen-reader|keyboard <app pid> <data folder>

screen-reader: on each of the six screens, walks the window's accessible
tree through AT-SPI (pyatspi, as screen readers do) and fails on any control
that takes focus without a name or a role; prints each screen's named
figures; checks that the list rows, the item inspector, the printed cards'
pager and month buttons and the share composer's options are named controls;
then does the same in the tray panel.

keyboard: drives the window with xdotool keys alone and checks, through the
accessible tree, that every screen is reached, recording pauses and resumes,
a week turns, a card turns after Reprint was pressed, Ctrl+J opens and closes
Ask (and Ctrl+2 works while it is open), and Ctrl+P prints; that a list row
opens the item inspector, the month buttons page the calendar and a share
composer option is picked by Tab and Space; then walks the tray panel's rows
and buttons by Tab, pauses and resumes from it, and closes it with Escape.
"""

import os
import re
import sqlite3
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

import cycle

SCREENS = ["Today", "Week", "Apps & Sites", "AI", "Quorlanes", "Settings"]
# Roles that say nothing about what a control is.
NO_ROLE = {pyatspi.ROLE_INVALID, pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_FILLER}
FIGURE_ROLES = {pyatspi.ROLE_CHART, pyatspi.ROLE_STATIC, pyatspi.ROLE_LABEL, pyatspi.ROLE_IMAGE,
                pyatspi.ROLE_PROGRESS_BAR}

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message, flush=True)


def wait_for(what, probe, timeout=15.0):
    end = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except Exception:  # an object that went away while it was read
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise TimeoutError("timed out waiting for " + what)
        time.sleep(0.1)


def app_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def main_frame(app):
    for child in app:
        if child is not None and child.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW) \
                and child.name in SCREENS:
            return child
    return None


def walk(node, depth=0):
    """Every showing object under node, node first."""
    if node is None or depth > 40:
        return
    try:
        states = node.getState()
    except Exception:
        return
    if not states.contains(pyatspi.STATE_SHOWING) and depth > 0:
        return
    yield node, states
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def describe(node):
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        where = " at %d,%d %dx%d" % (box.x, box.y, box.width, box.height)
    except Exception:
        where = ""
    return "%s %r%s" % (node.getRoleName(), node.name, where)


def focused(frame):
    """The focused object; in a list, its focused item."""
    for node, states in walk(frame):
        if states.contains(pyatspi.STATE_FOCUSED):
            if node.getRole() == pyatspi.ROLE_LIST:
                for i in range(node.childCount):
                    item = node.getChildAtIndex(i)
                    if item.getState().contains(pyatspi.STATE_FOCUSED):
                        return item
            return node
    return None


def find(frame, predicate):
    for node, states in walk(frame):
        if predicate(node, states):
            return node
    return None


def key(*keys):
    for k in keys:
        subprocess.run(["xdotool", "key", "--clearmodifiers", k], check=True)
        time.sleep(0.25)


class Window:
    def __init__(self, pid):
        self.pid = pid
        self.app = wait_for("the app on the accessibility bus", lambda: app_of(pid), 30)
        try:
            self.frame = wait_for("the main window", lambda: main_frame(self.app), 30)
        except TimeoutError:
            print("the app shows:", [(c.getRoleName(), c.name) for c in self.app if c is not None])
            raise

    def screen(self):
        frame = main_frame(self.app)
        return frame.name if frame else None

    def expect_screen(self, name, how):
        try:
            wait_for("screen " + name, lambda: self.screen() == name, 5)
            self.frame = main_frame(self.app)
        except TimeoutError:
            fail("%s: the window shows %r, not %r" % (how, self.screen(), name))

    def focus(self):
        return focused(main_frame(self.app))


def sidebar_rows(frame):
    lists = find(frame, lambda n, s: n.getRole() == pyatspi.ROLE_LIST and n.name == "Screens")
    return lists, [lists.getChildAtIndex(i) for i in range(lists.childCount)] if lists else []


def screen_reader(window):
    lists, rows = sidebar_rows(window.frame)
    if not lists:
        fail("no list named Screens in the sidebar")
        return
    names = [row.name for row in rows]
    if names != SCREENS:
        fail("the sidebar lists %r" % names)
    for index, title in enumerate(SCREENS):
        row = rows[index]
        action = row.queryAction()
        action.doAction(0)
        window.expect_screen(title, "the row's press action")
        row = sidebar_rows(window.frame)[1][index]
        if not row.getState().contains(pyatspi.STATE_SELECTED):
            fail("%s: its sidebar row is not selected" % title)
        time.sleep(1.0)  # the screen's figures load and grow in
        figures = []
        controls = 0
        for node, states in walk(window.frame):
            role = node.getRole()
            if states.contains(pyatspi.STATE_FOCUSABLE):
                controls += 1
                if role in NO_ROLE or not node.name.strip():
                    fail("%s: a focusable %s has no %s" % (
                        title, describe(node), "role" if role in NO_ROLE else "name"))
            if role in FIGURE_ROLES and node.name.strip():
                figures.append(describe(node))
        print("%s: %d focusable controls" % (title, controls))
        for figure in figures:
            print("   ", figure)


def cards_row(db):
    with sqlite3.connect(db) as connection:
        return connection.execute("SELECT count(*), max(printed_at) FROM card").fetchone()


def keyboard(window, data):
    # Ctrl+P prints today's card (the printer panel comes down and the day
    # gains its card) once today holds a minute; in the first minute of the
    # day there is nothing to print and the key does nothing.
    db = os.path.join(data, "quorlane.sqlite")
    stored = cards_row(db)
    footer = find(window.frame, lambda n, s: n.name.startswith("On the clock, ") or n.name.startswith("Away, "))
    printable = footer is not None and not footer.name.split(", ")[1].startswith(("0m", "<1m"))
    key("ctrl+p")
    printed = wait_for_or_none(lambda: printing(window) or cards_row(db) != stored, 10 if printable else 2)
    if printable and not printed:
        fail("Ctrl+P printed no card")
    elif not printable and printed:
        fail("Ctrl+P printed a day without a minute on screen")
    print("Ctrl+P:", "printed" if printed else "nothing to print yet")

    # Every screen by its shortcut, and by the sidebar's arrow keys.
    for index, title in enumerate(SCREENS):
        key("ctrl+%d" % (index + 1))
        window.expect_screen(title, "Ctrl+%d" % (index + 1))
    key("ctrl+1")
    window.expect_screen("Today", "Ctrl+1")
    # The shortcut put the keyboard on the screen's first control: the
    # sidebar's rows stand before it.
    for _ in range(12):
        node = window.focus()
        if node is not None and node.getRole() == pyatspi.ROLE_LIST_ITEM:
            break
        key("shift+Tab")
    else:
        fail("Shift+Tab never reaches the sidebar's rows")
    for title in SCREENS[1:]:
        key("Down")
        window.expect_screen(title, "Down in the sidebar")
    node = window.focus()
    if node is None or node.name != "Settings":
        fail("after the arrows the focus is on %s" % (describe(node) if node else "nothing"))

    # Pause and resume: the footer's button is next after the rows.
    key("Tab")
    node = window.focus()
    if node is None or node.name != "Pause tracking":
        fail("Tab from the rows reaches %s, not the pause button" % (describe(node) if node else "nothing"))
    else:
        key("space")
        if not wait_for_name(window, "Resume tracking"):
            fail("Space on the pause button did not pause")
        footer = find(window.frame, lambda n, s: n.name.startswith("Paused"))
        if footer is None:
            fail("the footer does not read Paused")
        key("Return")
        if not wait_for_name(window, "Pause tracking"):
            fail("Return on the resume button did not resume")

    # A week back with the arrow key, whatever the focus.
    key("ctrl+2")
    window.expect_screen("Week", "Ctrl+2")
    before = find(window.frame, lambda n, s: n.name.startswith("Week of"))
    before = before.name if before else None
    key("Left")
    after = wait_for_or_none(lambda: find(window.frame, lambda n, s: n.name.startswith("Week of")
                                          and n.name != before))
    if after is None:
        fail("Left on the Week screen did not turn the week")
    elif not wait_for_or_none(lambda: find(main_frame(window.app), lambda n, s: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                           and n.name == "This week")):
        fail("an earlier week shows no This week button")

    # Reprint by keyboard, then the arrow still turns the card.
    key("ctrl+5")
    window.expect_screen("Quorlanes", "Ctrl+5")
    for _ in range(20):
        node = window.focus()
        if node is not None and node.name == "Reprint":
            break
        key("Tab")
    else:
        fail("Tab never reaches Reprint")
    stack = lambda: find(window.frame, lambda n, s: n.name.startswith("Quorlane ") and n.getRole() == pyatspi.ROLE_IMAGE)
    shown = stack()
    shown = shown.name if shown else None
    key("Return")
    if not wait_for_or_none(lambda: printing(window), 10):
        fail("Return on Reprint printed nothing")
    key("Left")
    turned = wait_for_or_none(lambda: (stack() is not None and shown is not None and stack().name != shown))
    if not turned:
        fail("Left after Reprint did not turn the card (%s)" % shown)
    node = window.focus()
    if node is None or node.name != "Reprint":
        fail("the arrow moved the focus off Reprint to %s" % (describe(node) if node else "nothing"))

    # Ask: Ctrl+J opens, Ctrl+J closes; Ctrl+2 works while it is open and
    # closes it.
    key("ctrl+1")
    window.expect_screen("Today", "Ctrl+1")
    ask_open = lambda: find_popup(window)
    key("ctrl+j")
    if not wait_for_or_none(ask_open):
        fail("Ctrl+J did not open Ask")
    key("ctrl+j")
    if not wait_for_or_none(lambda: not ask_open()):
        fail("a second Ctrl+J did not close Ask")
    key("ctrl+j")
    if wait_for_or_none(ask_open):
        key("ctrl+2")
        window.expect_screen("Week", "Ctrl+2 with Ask open")
        # Today's questions go with Today, and the keys come back to the window.
        if not wait_for_or_none(lambda: not ask_open()):
            fail("Ask stayed open over another screen")
        key("Tab")
        if not wait_for_or_none(lambda: window.focus() is not None):
            fail("Tab after Ask closed with its screen reached no control")
    else:
        fail("Ctrl+J did not open Ask again")
    key("ctrl+j")
    if wait_for_or_none(ask_open):
        key("Escape")
        if not wait_for_or_none(lambda: not ask_open()):
            fail("Escape did not close Ask")
    else:
        fail("Ctrl+J did not open Ask on Week")

def tab_to(window, wanted, most=40, frame=None):
    """Presses Tab until the focus is on an object that `wanted` accepts;
    that object, or None."""
    for _ in range(most):
        node = focused(frame) if frame is not None else window.focus()
        # A bar's focused segment, or the bar.
        for candidate in ((cycle.settle(node), node) if node is not None else ()):
            if wanted(candidate):
                return candidate
        key("Tab")
    return None


def other_frame(window):
    """The share composer's window, while it shows."""
    for child in window.app:
        if child is not None and child.name not in SCREENS and child.getState().contains(pyatspi.STATE_SHOWING) \
                and find(child, lambda n, s: n.name == "Post") is not None:
            return child
    return None


def inside(node, frame):
    """Whether node shows inside frame's extents."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    area = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.y >= area.y and box.y + box.height <= area.y + area.height


def is_row(node):
    return node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name[:1].isdigit() and ". " in node.name


def inspector_open(window):
    return find(main_frame(window.app), lambda n, s: n.name == "Hide from cards"
                and n.getRole() != pyatspi.ROLE_LABEL) is not None


def keyboard_reach(window):
    """Apps & Sites: a row opens the inspector by keyboard and the arrows
    scroll the list; the printed cards: the month buttons page the calendar;
    the share composer: an option is picked by Tab and Space."""
    key("ctrl+3")
    window.expect_screen("Apps & Sites", "Ctrl+3")
    tile = tab_to(window, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and ", " in n.name
                  and not is_row(n), 30)
    if tile is None:
        fail("Tab never reaches a treemap tile")
    row = tab_to(window, is_row)
    if row is None:
        fail("Tab never reaches the list's rows")
    else:
        for _ in range(14):
            key("Down")
        node = window.focus()
        if node is None or not is_row(node) or node.name.startswith("1. "):
            fail("Down from the first row reaches %s" % (describe(node) if node else "nothing"))
        elif not inside(node, main_frame(window.app)):
            fail("Down left the focused row out of sight: %s" % describe(node))
        key("Return")
        if not wait_for_or_none(lambda: inspector_open(window)):
            fail("Return on a row did not open the inspector")
        key("Escape")
        if not wait_for_or_none(lambda: not inspector_open(window)):
            fail("Escape did not close the inspector")

    key("ctrl+5")
    window.expect_screen("Quorlanes", "Ctrl+5")
    month = lambda: find(main_frame(window.app), lambda n, s: n.getRole() == pyatspi.ROLE_LIST
                         and n.name != "Screens" and n.childCount >= 28)
    before = month()
    before = before.name if before else None
    back = tab_to(window, lambda n: n.name == "Previous month")
    if back is None:
        fail("Tab never reaches the calendar's Previous month")
    else:
        key("space")
        if not wait_for_or_none(lambda: month() is not None and month().name != before):
            fail("Space on Previous month did not page the calendar (%s)" % before)
        key("Tab")
        node = window.focus()
        if node is None or node.name != "Next month":
            fail("Tab from Previous month reaches %s" % (describe(node) if node else "nothing"))
        else:
            key("space")
            if not wait_for_or_none(lambda: month() is not None and month().name == before):
                fail("Space on Next month did not page the calendar back")
    for wanted in ("Older", "Newer"):
        if find(main_frame(window.app), lambda n, s, w=wanted: n.name == w
                and s.contains(pyatspi.STATE_FOCUSABLE)) is None:
            fail("the cards' %s button is no stop for the keyboard" % wanted)

    share = tab_to(window, lambda n: n.name == "Share" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
    if share is None:
        fail("Tab never reaches the cards' Share")
        return
    key("space")
    composer = wait_for_or_none(lambda: other_frame(window), 10)
    if composer is None:
        fail("Space on Share opened no composer")
        return
    size = os.path.join(os.environ.get("XDG_CONFIG_HOME", ""), "Quorlane", "settings.json")
    post = tab_to(window, lambda n: n.name == "Post", 20, composer)
    if post is None:
        fail("Tab in the composer never reaches Post")
    else:
        key("space")
        if not wait_for_or_none(lambda: '"post"' in open(size).read()):
            fail("Space on Post did not choose the Post format")
    tilt = tab_to(window, lambda n: n.name == "Tilt", 20, composer)
    if tilt is None:
        fail("Tab in the composer never reaches the Tilt switch")
    else:
        was = tilt.getState().contains(pyatspi.STATE_CHECKED)
        key("space")
        if not wait_for_or_none(lambda: focused(composer) is not None
                                and focused(composer).getState().contains(pyatspi.STATE_CHECKED) != was):
            fail("Space on Tilt did not turn it")
    key("Escape")
    if not wait_for_or_none(lambda: other_frame(window) is None):
        fail("Escape did not close the composer")


# What each screen names for a screen reader beyond its generic controls.
REACH_NAMES = {
    "Quorlanes": ["Older", "Newer", "Previous month", "Next month"],
}
INSPECTOR_NAMES = ["Close", "Productivity", "Social", "Entertainment", "Other", "Daily limit", "Hide from cards"]
COMPOSER_NAMES = ["Close", "Story", "Post", "Classic", "Carbon", "Headline", "Tilt", "Categories only", "Copy",
                  "Share"]


def focusable_names(frame, where):
    names = set()
    for node, states in walk(frame):
        if states.contains(pyatspi.STATE_FOCUSABLE):
            role = node.getRole()
            if role in NO_ROLE or not node.name.strip():
                fail("%s: a focusable %s has no %s" % (where, describe(node), "role" if role in NO_ROLE else "name"))
            names.add(node.name)
    return names


def screen_reader_reach(window):
    """The controls a keyboard reaches on Apps & Sites (rows, tiles, the
    inspector), the printed cards and the share composer are named."""
    lists, rows = sidebar_rows(window.frame)
    rows[SCREENS.index("Apps & Sites")].queryAction().doAction(0)
    window.expect_screen("Apps & Sites", "the row's press action")
    time.sleep(1.0)
    frame = main_frame(window.app)
    names = focusable_names(frame, "Apps & Sites")
    if not any(name.startswith("1. ") for name in names):
        fail("Apps & Sites: the list's rows are not focusable, named controls")
    row = find(frame, lambda n, s: is_row(n) and s.contains(pyatspi.STATE_FOCUSABLE))
    if row is not None:
        row.queryComponent().grabFocus()
        # The app moves its focus when its thread reads the request; a
        # Return pressed before then goes to whatever had the focus.
        wait_for_or_none(lambda: row.getState().contains(pyatspi.STATE_FOCUSED))
        key("Return")
        if wait_for_or_none(lambda: inspector_open(window)):
            names = focusable_names(main_frame(window.app), "the inspector")
            for wanted in INSPECTOR_NAMES:
                # The daily limit is read with its value.
                if not any(name == wanted or name.startswith(wanted + ", ") for name in names):
                    fail("the inspector names no focusable %r" % wanted)
            key("Escape")
        else:
            fail("Return on a focused row did not open the inspector")

    rows = sidebar_rows(main_frame(window.app))[1]
    rows[SCREENS.index("Quorlanes")].queryAction().doAction(0)
    window.expect_screen("Quorlanes", "the row's press action")
    time.sleep(1.0)
    frame = main_frame(window.app)
    names = focusable_names(frame, "Quorlanes")
    for wanted in REACH_NAMES["Quorlanes"]:
        if wanted not in names:
            fail("Quorlanes: no focusable control is named %r" % wanted)
    share = find(frame, lambda n, s: n.name == "Share" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
    if share is None:
        fail("Quorlanes: no Share button")
        return
    share.queryAction().doAction(0)
    composer = wait_for_or_none(lambda: other_frame(window), 10)
    if composer is None:
        fail("Share's press action opened no composer")
        return
    time.sleep(0.5)
    names = focusable_names(composer, "the composer")
    for wanted in COMPOSER_NAMES:
        if wanted not in names:
            fail("the composer names no focusable %r" % wanted)
    close = find(composer, lambda n, s: n.name == "Close" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
    if close is not None:
        close.queryAction().doAction(0)
        # The window manager gives the main window back its activation a
        # moment after the composer goes; what the user does next (the tray
        # panel here) follows that, as it would on a desktop.
        if not wait_for_or_none(lambda: other_frame(window) is None and frame_active(window)):
            fail("the main window was not active again once the composer closed")


def focus_events(actions, settle=0.8):
    """The objects that took the focus while `actions` ran, in order. The
    tray panel is a popup, which Qt leaves out of the application's tree:
    a screen reader meets it through its focus events, and so does this."""
    seen = []

    def on_focus(event):
        if event.detail1:
            seen.append(event.source)

    def stop():
        pyatspi.Registry.stop()
        return False

    def act():
        actions()
        GLib.timeout_add(int(settle * 1000), stop)
        return False

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    GLib.idle_add(act)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    return seen


# The tray panel, as menuBarPanelWidth sets it, in the screen's pixels.
TRAY_PANEL_WIDTH = round(340 * cycle.SCALE)


def tray_panel_open(window):
    return any(width == TRAY_PANEL_WIDTH for width, _ in visible_windows(window.pid))


def open_tray_panel(window):
    """Clicks the tray item as a StatusNotifierItem host does: Activate on
    the item the app serves on the session bus."""
    service = "app.quorlane.Quorlane.StatusNotifierItem-%d" % window.pid
    subprocess.run(["dbus-send", "--session", "--type=method_call", "--dest=" + service, "/StatusNotifierItem",
                    "org.kde.StatusNotifierItem.Activate", "int32:800", "int32:0"], check=True)
    if not wait_for_or_none(lambda: tray_panel_open(window)):
        fail("Activate on the tray item showed no panel")
        return False
    return True


# The panel's window, from an object inside it.
tray_panel_root = cycle.window_of


def tray_panel_walk(window, keyboard_too):
    if not open_tray_panel(window):
        return
    stops = focus_events(lambda: key(*["Tab"] * 10))
    if not stops:
        fail("Tab in the tray panel moved the focus nowhere")
        key("Escape")
        return
    names = []
    for node in stops:
        role = node.getRole()
        if role in NO_ROLE or not node.name.strip():
            fail("tray panel: a focusable %s has no %s" % (describe(node), "role" if role in NO_ROLE else "name"))
        if node.name not in names:
            names.append(node.name)
    print("tray panel, by Tab:", names)
    for wanted in ("AI today", "Pause", "Open Quorlane", "More"):
        if wanted not in names and (wanted != "AI today" or keyboard_too):
            fail("Tab in the tray panel never reaches %r" % wanted)
    if not keyboard_too:
        figures = []
        named = []
        for node, states in walk(tray_panel_root(stops[0])):
            if states.contains(pyatspi.STATE_FOCUSABLE):
                role = node.getRole()
                if role in NO_ROLE or not node.name.strip():
                    fail("tray panel: a focusable %s has no %s" % (
                        describe(node), "role" if role in NO_ROLE else "name"))
            if node.getRole() in FIGURE_ROLES and node.name.strip():
                figures.append(describe(node))
                named.append(node.name)
        print("tray panel:")
        for figure in figures:
            print("   ", figure)
        # The header's figures are read as they show.
        for what, heard in (("the day and its total", lambda n: re.search(r"\d+ \w+, (<1m|\d+m|\d+h \d\dm)$", n)),
                            ("the In chip", lambda n: re.match(r"In( \d\d:\d\d|: none yet)$", n)),
                            ("the Out chip", lambda n: re.match(r"Out( \d\d:\d\d|: none yet)$", n))):
            if not any(heard(name) for name in named):
                fail("tray panel: a screen reader does not hear %s" % what)
    else:
        # To the pause button, then Space pauses and Space resumes.
        paused = []
        for _ in range(12):
            stop = focus_events(lambda: key("Tab"), 0.4)
            if stop and stop[-1].name == "Pause":
                paused = focus_events(lambda: key("space"), 0.8)
                break
        else:
            fail("Tab never brings the tray panel's pause button")
        footer = wait_for_or_none(lambda: find(main_frame(window.app), lambda n, s: n.name.startswith("Paused")))
        if footer is None:
            fail("Space on the tray panel's Pause did not pause (%r)" % [n.name for n in paused])
        key("space")
        if not wait_for_or_none(lambda: find(main_frame(window.app), lambda n, s: n.name.startswith("On the clock")
                                             or n.name.startswith("Away"))):
            fail("Space on the tray panel's Resume did not resume")
    key("Escape")
    if not wait_for_or_none(lambda: not tray_panel_open(window)):
        fail("Escape did not close the tray panel")


def window_box(wid):
    """Where a window is on the screen, (x, y, width, height) in its pixels,
    as the X server tells (xdotool's position is off for a framed window)."""
    out = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    f = dict((k.strip(), v.strip()) for k, v in (line.split(":", 1) for line in out.splitlines() if ":" in line))
    try:
        return (int(f["Absolute upper-left X"]), int(f["Absolute upper-left Y"]), int(f["Width"]), int(f["Height"]))
    except (KeyError, ValueError):
        return None


def window_boxes(pid):
    """The app's mapped windows as (id, x, y, width, height) in the screen's
    pixels, the window manager's frame included; the tray's icon, a small
    window inside the desktop's panel, left out."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    boxes = []
    for wid in ids:
        box = window_box(wid)
        if box is None:
            continue
        x, y, w, h = box
        if w <= 64 * cycle.SCALE and h <= 64 * cycle.SCALE:
            continue
        left, right, top, bottom = frame_extents(wid)
        boxes.append((wid, x - left, y - top, w + left + right, h + top + bottom))
    return boxes


def windows_in_workarea(pid, screen, where):
    """Fails on any window of the app that reaches out of the work area."""
    for wid, x, y, w, h in window_boxes(pid):
        if not cycle.within((x, y, w, h), screen.workarea):
            fail("%s: a window %dx%d at %d,%d runs out of the work area %r" % (where, w, h, x, y, screen.workarea))


def tray_icon(pid):
    """The tray's slot for the app's icon, where a tray host embeds it: its
    (x, y, width, height) in the screen's pixels; None without one."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    for wid in ids:
        role = subprocess.run(["xprop", "-id", wid, "WM_WINDOW_ROLE"], capture_output=True, text=True).stdout
        if '"' in role:
            continue
        box = window_box(wid)
        if box is not None and box[2] <= 64 * cycle.SCALE and box[3] <= 64 * cycle.SCALE:
            return box
    return None


def tray_panel_box(window):
    return next(((x, y, w, h) for _, x, y, w, h in window_boxes(window.pid) if w == TRAY_PANEL_WIDTH), None)


def panel_beside_icon(window, screen, icon, how):
    """Fails unless the open tray panel lies in the work area, right by the
    desktop's panel that holds the icon, and along it over the icon (or
    held at the work area's edge)."""
    box = tray_panel_box(window)
    if box is None:
        fail("%s: no tray panel" % how)
        return
    x, y, w, h = box
    ax, ay, aw, ah = screen.workarea
    print("%s: the tray panel at %d,%d %dx%d, the icon at %r, the work area %r"
          % (how, x, y, w, h, icon, screen.workarea))
    if not cycle.within(box, screen.workarea):
        fail("%s: the tray panel %dx%d at %d,%d runs out of the work area %r" % (how, w, h, x, y, screen.workarea))
    # The desktop's panel lies where the icon is out of the work area.
    ix, iy, iw, ih = icon
    cx, cy = ix + iw // 2, iy + ih // 2
    near = 12 * cycle.SCALE
    edge = 4 * cycle.SCALE + 2
    if cy >= ay + ah:
        ok = ay + ah - (y + h) <= near
    elif cy < ay:
        ok = y - ay <= near
    elif cx >= ax + aw:
        ok = ax + aw - (x + w) <= near
    else:
        ok = x - ax <= near
    if not ok:
        fail("%s: the tray panel at %d,%d %dx%d is not beside the desktop panel holding the icon at %d,%d"
             % (how, x, y, w, h, cx, cy))
    along_x = cy >= ay + ah or cy < ay
    if along_x:
        held = x <= ax + edge or x + w >= ax + aw - edge
        if not (x <= cx <= x + w or held):
            fail("%s: the tray panel (x %d to %d) is not over the icon at x %d" % (how, x, x + w, cx))
    else:
        held = y <= ay + edge or y + h >= ay + ah - edge
        if not (y <= cy <= y + h or held):
            fail("%s: the tray panel (y %d to %d) is not beside the icon at y %d" % (how, y, y + h, cy))


def tray_panel_from_its_place(window, screen):
    """The tray panel opened from the icon in the desktop's panel, both ways
    a tray opens it: a click on the embedded icon (the toolkit's tray
    icon's geometry) and a StatusNotifierItem host's Activate at the point
    clicked; each time it must stand by the icon, inside the work area, and
    Tab must reach every control in it."""
    icon = wait_for_or_none(lambda: tray_icon(window.pid), 10)
    if icon is None:
        fail("no tray icon in the desktop's panel")
        return
    ix, iy, iw, ih = icon
    service = "app.quorlane.Quorlane.StatusNotifierItem-%d" % window.pid
    ways = {
        "a click on the tray icon": lambda: subprocess.run(
            ["xdotool", "mousemove", str(ix + iw // 2), str(iy + ih // 2), "click", "1"], check=False),
        "Activate at the icon's point": lambda: subprocess.run(
            ["dbus-send", "--session", "--type=method_call", "--dest=" + service, "/StatusNotifierItem",
             "org.kde.StatusNotifierItem.Activate", "int32:%d" % (ix + iw // 2), "int32:%d" % (iy + ih // 2)],
            check=True),
    }
    for how, open_it in ways.items():
        open_it()
        if not wait_for_or_none(lambda: tray_panel_open(window)):
            fail("%s showed no tray panel" % how)
            continue
        time.sleep(0.3)
        cycle.save_screen(screen, "tray-panel-from-" + how)
        panel_beside_icon(window, screen, icon, how)
        names = cycle.tab_cycle("the tray panel from " + how, screen, 40)
        for wanted in ("Pause", "Open Quorlane", "More"):
            if wanted not in names:
                fail("%s: Tab in the tray panel never reaches %r (%r)" % (how, wanted, names))
        key("Escape")
        wait_for_or_none(lambda: not tray_panel_open(window))
        # The popup closes on the click that opens the next.
        time.sleep(0.5)


def visible_windows(pid):
    """The app's mapped windows as (width, height); Qt leaves popups out of
    the accessible tree, so the window system is asked."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    sizes = []
    for wid in ids:
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True, text=True).stdout
        fields = dict(line.split("=", 1) for line in out.split() if "=" in line)
        if "WIDTH" in fields:
            sizes.append((int(fields["WIDTH"]), int(fields["HEIGHT"])))
    return sizes


# The Ask popover: its 380-point panel with 16 points of shadow each side.
ASK_POPOVER_WIDTH = round((380 + 2 * 16) * cycle.SCALE)
def printer_ids(pid):
    """The printer panel at the top of the screen, known by its title: its
    width follows the screen it opens on."""
    return set(subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                               "--name", "^Quorlane printer$"], capture_output=True, text=True).stdout.split())


def printing(window):
    return bool(printer_ids(window.pid))


def find_popup(window):
    return any(width == ASK_POPOVER_WIDTH for width, _ in visible_windows(window.pid))


def wait_for_or_none(probe, timeout=5.0):
    try:
        return wait_for("a change", probe, timeout)
    except TimeoutError:
        return None


def wait_for_name(window, name):
    return wait_for_or_none(lambda: (window.focus() is not None and window.focus().name == name))


# --- The whole cycle, everywhere ---------------------------------------------

# The window sizes the cycle runs at, in points: the smallest the window
# takes and the one it opens at (the menu bar's height comes on top of the
# content's). On a screen given to the walk (QUORLANE_WALK_SCREEN, one that
# people have), the size the window opened at on it instead.
CYCLE_SIZES = [(1100, 720), (1220, 819)]
SCREEN_GIVEN = bool(os.environ.get("QUORLANE_WALK_SCREEN"))


def main_window_id(pid):
    """The app's largest visible window: the main one."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    printers = printer_ids(pid)
    best, area = None, 0
    for wid in ids:
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True, text=True).stdout
        fields = dict(line.split("=", 1) for line in out.split() if "=" in line)
        size = int(fields.get("WIDTH", 0)) * int(fields.get("HEIGHT", 0))
        if size > area and wid not in printers:
            best, area = wid, size
    return best


def clear_prints(window):
    """Escape from the window files each card the printer brings down (the
    evening's print and any days before it), until none follows."""
    for _ in range(12):
        if not wait_for_or_none(lambda: printing(window), 3):
            return
        key("Escape")
        if not wait_for_or_none(lambda: not printing(window), 10):
            fail("Escape in the window did not dismiss the printer")
            return


def resize_main(window, width, height):
    """The main window to a size in points."""
    wid = main_window_id(window.pid)
    if wid is None:
        fail("no main window to resize")
        return
    pixels = [str(round(v * cycle.SCALE)) for v in (width, height)]
    subprocess.run(["xdotool", "windowsize", "--sync", wid] + pixels, check=False, timeout=10)
    frame = lambda: main_frame(window.app)
    if not wait_for_or_none(lambda: abs(frame().queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width - width)
                            <= 2):
        fail("the window did not take the size %dx%d" % (width, height))
    subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False, timeout=10, capture_output=True)


def frame_extents(wid):
    """The window manager's frame round a window: left, right, top, bottom."""
    out = subprocess.run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], capture_output=True, text=True).stdout
    numbers = [int(n) for n in out.split("=")[-1].replace(",", " ").split() if n.isdigit()]
    return numbers if len(numbers) == 4 else [0, 0, 0, 0]


def window_on_screen(pid, frame, screen, where):
    """Fails unless the main window, its frame included, lies in the
    screen's work area; returns its size in points."""
    wid = main_window_id(pid)
    # Qt learns where the window manager put a window that has just opened
    # from events its window's thread reads in turn: until then it tells a
    # screen reader the frame's corner it asked for as the window's. The X
    # server knows; wait (a few seconds at most) until the two agree.
    def placed():
        box = window_box(wid) if wid else None
        return box is None or all(abs(a - b) <= cycle.SCALE for a, b in zip(cycle.extents(frame), box))
    wait_for_or_none(placed, 5)
    x, y, w, h = cycle.extents(frame)
    left, right, top, bottom = frame_extents(wid) if wid else (0, 0, 0, 0)
    if not cycle.within((x - left, y - top, w + left + right, h + top + bottom), screen.workarea):
        fail("%s: the window %dx%d at %d,%d (frame %r) runs out of the work area %r"
             % (where, w, h, x, y, (left, right, top, bottom), screen.workarea))
    size = (round(w / cycle.SCALE), round(h / cycle.SCALE))
    print("%s: the window is %dx%d points, %dx%d pixels at %d,%d" % (where, size[0], size[1], w, h, x, y))
    return size


def heading(frame):
    node = find(frame, lambda n, s: n.getRole() == pyatspi.ROLE_HEADING and n.name.strip())
    return node.name if node else None


def first_page_whole(frame, screen):
    """Fails unless the first page's main button and the step dots above it
    show in the window as it opened, on the screen, with nothing scrolled:
    a small screen's window lays the first run out in the height it has."""
    def button():
        return find(frame, lambda n, s: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Punch in")

    def shown(node):
        box = cycle.extents(node)
        return cycle.within(box, cycle.extents(frame)) and cycle.within(box, screen.workarea)

    def placed():
        node = button()
        return node if node is not None and shown(node) else None

    punch = wait_for_or_none(placed, 10)
    if punch is None:
        node = button()
        fail("the first page's %s lies outside the window %r or the work area %r"
             % (cycle.describe(node) if node else "main button", cycle.extents(frame), screen.workarea))
        return
    # The dots: the current one is a capsule of the accent, 22 x 7 points,
    # between 12 and 20 points above the button; the picture is the screen's.
    x, y, w, h = cycle.extents(punch)
    band = screen.grab()[max(0, y - round(40 * cycle.SCALE)):max(0, y - round(3 * cycle.SCALE)), x:x + w]
    if int(cycle.accent_like(band).sum()) < 22 * 7 * cycle.SCALE * cycle.SCALE / 2:
        cycle.save_screen(screen, "FAIL-first-page")
        fail("the first page's step dots do not show above its main button %s" % cycle.describe(punch))


def first_run(pid, screen):
    """Each page of the first run: the whole cycle, then on by its main
    button; the last page prints the opening card, whose printer is walked
    too. Returns the window once the screens show."""
    app = wait_for("the app on the accessibility bus", lambda: app_of(pid), 30)
    frame = wait_for("the first run's window", lambda: next(
        (c for c in app if c is not None and c.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW)
         and c.getState().contains(pyatspi.STATE_SHOWING)), None), 30)
    if frame.name != "Quorlane":
        fail("the first run's window is named %r" % frame.name)
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid), "windowactivate", "--sync"],
                   check=False, timeout=20, capture_output=True)
    window_on_screen(pid, frame, screen, "the window as it opened")
    first_page_whole(frame, screen)
    seen = []
    for _ in range(8):
        title = wait_for_or_none(lambda: heading(frame), 10)
        if title is None:
            fail("a first-run page has no heading for a screen reader (after %r)" % seen)
            return
        seen.append(title)
        # The page has come to rest when its controls (hidden while pages
        # slide) stay the same over a few looks.
        wait_for_or_none(settled(lambda: tuple(sorted(
            describe(n) for n, s in walk(frame) if s.contains(pyatspi.STATE_FOCUSABLE)
            and n.getRole() not in (pyatspi.ROLE_PANEL, pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW)))), 10)
        if not find(frame, lambda n, s: n.getRole() in (pyatspi.ROLE_STATIC, pyatspi.ROLE_LABEL)
                    and len(n.name) > 20):
            fail("first run, %s: the page's text is not in the tree" % title)
        cycle.tab_cycle("first run, " + title, screen)
        main_button = tab_to(None, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                             and n.name in ("Punch in", "Continue", "Print card #0000"), 30, frame)
        if main_button is None:
            fail("first run, %s: Tab never reaches the page's main button" % title)
            return
        last = main_button.name == "Print card #0000"
        key("Return")
        if last:
            break
        if not wait_for_or_none(lambda: heading(frame) not in (None, title), 10):
            fail("first run, %s: Return on %r did not move on" % (title, main_button.name))
            return
    print("first run, pages by Tab:", seen)
    return seen


def settled(snapshot, looks=4):
    """A probe that holds once `snapshot` gave the same answer `looks`
    times running."""
    seen = []

    def probe():
        seen.append(snapshot())
        return len(seen) >= looks and all(s == seen[-1] for s in seen[-looks:])

    return probe


def quiet(snapshot, looks):
    """A probe that holds once `snapshot` gave the same answer, not None,
    `looks` times running."""
    seen = []

    def probe():
        value = snapshot()
        seen.append(value)
        return value is not None and len(seen) >= looks and all(s == value for s in seen[-looks:])

    return probe


def brief_gone_focus(window):
    """Where the focus is, while no brief is on screen; else None."""
    frame = main_frame(window.app)
    if any(n.name in ("Ask a follow-up", "Write it again") for n, _ in walk(frame)):
        return None
    node = window.focus()
    return cycle.identity(node) if node is not None else None


def printer_walk(window, screen, reduced, card=None):
    """The printer: F6 from the window goes to its controls, the whole
    cycle, and Escape files the card; with Reduce Motion, too, where the card
    never tears off by itself."""
    how = "with Reduce Motion" if reduced else "with motion"
    if card:
        how += ", " + card
    if not wait_for_or_none(lambda: printing(window), 10):
        fail("printer (%s): no panel came down" % how)
        return
    # The card must be out for its controls to show.
    controls = lambda: any(n.name == "Close" for n, s in walk_app_windows(window.app))
    key("F6")
    if not wait_for_or_none(controls, 15):
        fail("printer (%s): F6 brought no controls" % how)
        key("Escape")
        return
    # The bar drops in under the card: a control that has moved by a pixel
    # between two Tabs would count as another stop, so the cycle starts once
    # the bar stands still.
    if not wait_for_or_none(settled(lambda: printer_controls_at(window)), 10):
        fail("printer (%s): its controls never came to rest" % how)
    else:
        names = cycle.tab_cycle("printer (%s)" % how, screen, 12)
        for wanted in ("Pull down to tear off", "Share", "Close"):
            if wanted not in names:
                fail("printer (%s): Tab never reaches %r (%r)" % (how, wanted, names))
    key("Escape")
    if not wait_for_or_none(lambda: not printing(window), 10):
        fail("printer (%s): Escape did not dismiss it" % how)


def printer_controls_at(window):
    """Where the printer's controls are now, by name."""
    places = []
    for node, _ in walk_app_windows(window.app):
        if node.name in ("Pull down to tear off", "Share", "Close"):
            try:
                places.append((node.name, cycle.extents(node)))
            except Exception:
                return None
    return tuple(sorted(places)) or None


def walk_app_windows(app):
    for child in app:
        if child is None:
            continue
        yield from walk(child)


def printer_escape(window, reduced):
    """Escape from the window files the card, the keyboard never having gone
    to the printer."""
    how = "with Reduce Motion" if reduced else "with motion"
    key("ctrl+1")
    window.expect_screen("Today", "Ctrl+1")
    key("ctrl+p")
    if not wait_for_or_none(lambda: printing(window), 10):
        fail("Ctrl+P (%s) brought no printer" % how)
        return
    key("Escape")
    if not wait_for_or_none(lambda: not printing(window), 10):
        fail("Escape in the window (%s) did not dismiss the printer" % how)


def specific_checks(window, data):
    # Tab leaves Ask's question.
    key("ctrl+1")
    window.expect_screen("Today", "Ctrl+1")
    key("ctrl+j")
    if not wait_for_or_none(lambda: find_popup(window)):
        fail("Ctrl+J did not open Ask")
    else:
        question = wait_for_or_none(lambda: next((n for n, s in walk_app_windows(window.app)
                                                  if s.contains(pyatspi.STATE_FOCUSED)
                                                  and n.getRole() == pyatspi.ROLE_TEXT), None))
        if question is None:
            fail("Ask opened with its question unfocused")
        else:
            subprocess.run(["xdotool", "type", "--delay", "20", "abc"], check=True)
            key("Tab")
            text = question.queryText().getText(0, -1)
            if "\t" in text:
                fail("Tab typed into Ask's question: %r" % text)
            if question.getState().contains(pyatspi.STATE_FOCUSED):
                fail("Tab stayed in Ask's question")
        key("Escape")
        wait_for_or_none(lambda: not find_popup(window))

    # The day end is reached and set with the arrows.
    key("ctrl+6")
    window.expect_screen("Settings", "Ctrl+6")
    day_end = tab_to(window, lambda n: n.name.startswith("Day ends at"), 80)
    if day_end is None:
        fail("Tab never reaches the day end")
    else:
        was = day_end.name
        settings = os.path.join(os.environ.get("XDG_CONFIG_HOME", ""), "Quorlane", "settings.json")
        key("Right")
        if not wait_for_or_none(lambda: day_end.name != was):
            fail("Right on the day end did not change it (%s)" % was)
        elif not wait_for_or_none(lambda: '"dayEndsAt"' in open(settings).read()):
            fail("Right on the day end stored nothing")
        chosen = [day_end.getChildAtIndex(i) for i in range(day_end.childCount)]
        chosen = [c.name for c in chosen if c.getState().contains(pyatspi.STATE_CHECKED)]
        if len(chosen) != 1 or not day_end.name.endswith(chosen[0]):
            fail("the day end %r announces %r as chosen" % (day_end.name, chosen))
        key("Left")
        if not wait_for_or_none(lambda: day_end.name == was):
            fail("Left on the day end did not bring %s back" % was)

    # Return opens a day of the week.
    key("ctrl+2")
    window.expect_screen("Week", "Ctrl+2")
    day = tab_to(window, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and ", " in n.name
                 and n.name.split(" ")[0] in ("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
                                              "Sunday"), 40)
    if day is None:
        fail("Tab never reaches a day of the week's chart")
    else:
        key("Right")
        key("Return")
        window.expect_screen("Quorlanes", "Return on a day of the week")

    # Return opens a day of Today's daily bars: 7 days, then the chart's
    # second day.
    key("ctrl+1")
    window.expect_screen("Today", "Ctrl+1")
    period = tab_to(window, lambda n: n.name.startswith("Period: "), 40)
    if period is None:
        fail("Tab never reaches Today's period")
    else:
        period = find(main_frame(window.app), lambda n, s: n.name.startswith("Period: "))
        key("Right", "Right", "space")
        if not wait_for_or_none(lambda: period.name == "Period: 7 days"):
            fail("Today's period reads %r, not 7 days" % period.name)
        weekdays = ("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday")
        bars_day = tab_to(window, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                          and n.name.split(" ")[0] in weekdays and n.parent is not None
                          and n.parent.name.startswith("Daily time on screen"), 40)
        if bars_day is None:
            fail("Tab never reaches a day of Today's daily bars")
        else:
            key("Right")
            chosen = window.focus()
            chosen = cycle.settle(chosen) if chosen is not None else None
            if chosen is not None and os.environ.get("QUORLANE_WALK_PICTURES"):
                # The chart with its day ringed, to look at.
                cycle.save(cycle.Screen().grab(), cycle.extents(chosen.parent), "daily-bars-keyboard")
            chosen = chosen.name if chosen is not None else None
            print("Today's daily bars, by the keyboard: %s" % chosen)
            key("Return")
            if not wait_for_or_none(lambda: period.name != "Period: 7 days"):
                fail("Return on a day of the daily bars (%r) did not open it" % chosen)

    # The AI screen's period is read as the one shown, after each change.
    key("ctrl+4")
    window.expect_screen("AI", "Ctrl+4")
    bar = tab_to(window, lambda n: n.name.startswith("Period: "), 40)
    if bar is None:
        fail("Tab never reaches the AI screen's period")
        return
    bar = find(main_frame(window.app), lambda n, s: n.name.startswith("Period: "))

    def shown():
        parts = [bar.getChildAtIndex(i) for i in range(bar.childCount)]
        return [p.name for p in parts if p.getState().contains(pyatspi.STATE_CHECKED)]

    for keys in ([], ["Left", "space"], ["Right", "Right", "space"], ["Left", "Left", "Left", "space"]):
        key(*keys)
        wanted = shown()
        if not wanted:
            continue
        if not wait_for_or_none(lambda: bar.name == "Period: " + shown()[0]):
            fail("the AI period is read as %r while %r is chosen" % (bar.name, wanted[0]))


def screens_cycle(window, screen, size):
    where = "%dx%d" % size
    # From another screen, so each shortcut below brings a new one.
    key("ctrl+6")
    window.expect_screen("Settings", "Ctrl+6")
    for index, title in enumerate(SCREENS):
        key("ctrl+%d" % (index + 1))
        window.expect_screen(title, "Ctrl+%d" % (index + 1))
        first = wait_for_or_none(lambda: window.focus())
        if first is None:
            fail("%s, %s: Ctrl+%d focused nothing" % (where, title, index + 1))
        elif first.getRole() == pyatspi.ROLE_LIST_ITEM:
            fail("%s, %s: the focus stayed in the sidebar after Ctrl+%d" % (where, title, index + 1))
        # The screen's brief asks the model server as the screen opens and,
        # on a failure, leaves again: a cycle started meanwhile meets its
        # buttons half gone. The cycle starts once no brief is on screen and
        # the focus has stayed put for a while; a brief that stays is a stop
        # like any other.
        wait_for_or_none(quiet(lambda: brief_gone_focus(window), 15), 6)
        cycle.save_screen(screen, "%s-%s" % (where, title))
        names = cycle.tab_cycle("%s, %s" % (where, title), screen)
        print("%s, %s: %d stops: %s" % (where, title, len(names), ", ".join(names)))


def panels_cycle(window, screen):
    # Ask: the popover on Today.
    key("ctrl+1")
    window.expect_screen("Today", "Ctrl+1")
    key("ctrl+j")
    if wait_for_or_none(lambda: find_popup(window)):
        popover = wait_for_or_none(lambda: next((c for c in window.app if c is not None
                                                 and c.name == "Ask Quorlane"), None))
        if popover is None:
            fail("the Ask popover is missing from the app's windows")
        windows_in_workarea(window.pid, screen, "the Ask popover")
        cycle.save_screen(screen, "ask")
        names = cycle.tab_cycle("the Ask popover", screen, 20)
        for wanted in ("Send",):
            pass
        if not any(n.startswith("Ask anything") for n in names):
            fail("Tab in Ask never reaches the question (%r)" % names)
        # Send waits for a question; it must be on the screen all the same.
        send = popover and find(popover, lambda n, s: n.name == "Send" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        if not send:
            fail("the Ask popover has no Send")
        elif not cycle.within(cycle.extents(send), screen.workarea):
            fail("the Ask popover's Send %s lies outside the work area %r" % (cycle.describe(send), screen.workarea))
        key("Escape")
        wait_for_or_none(lambda: not find_popup(window))
    else:
        fail("Ctrl+J opened no Ask")

    # The item inspector, from a list row.
    key("ctrl+3")
    window.expect_screen("Apps & Sites", "Ctrl+3")
    row = tab_to(window, is_row, 60)
    if row is None:
        fail("Tab never reaches the list's rows")
    else:
        key("Return")
        if wait_for_or_none(lambda: inspector_open(window)):
            # The panel slides in while the row keeps the focus: the cycle
            # starts once the focus has stayed put, so no late focus event
            # is taken for the first Tab's.
            wait_for_or_none(quiet(lambda: brief_gone_focus(window), 15), 6)
            cycle.tab_cycle("the item inspector's screen", screen)
            key("Escape")
        else:
            fail("Return on a row opened no inspector")

    # The share composer, from the printed cards.
    key("ctrl+5")
    window.expect_screen("Quorlanes", "Ctrl+5")
    share = tab_to(window, lambda n: n.name == "Share" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON, 40)
    if share is None:
        fail("Tab never reaches the cards' Share")
    else:
        key("space")
        composer = wait_for_or_none(lambda: other_frame(window), 10)
        if composer is None:
            fail("Space on Share opened no composer")
        else:
            windows_in_workarea(window.pid, screen, "the share composer")
            cycle.save_screen(screen, "share-composer")
            names = cycle.tab_cycle("the share composer", screen)
            for wanted in ("Close", "Copy", "Save\u2026", "Share"):
                if wanted not in names:
                    fail("Tab in the share composer never reaches %r (%r)" % (wanted, names))
            key("Escape")
            wait_for_or_none(lambda: other_frame(window) is None)

    # The tray panel.
    if open_tray_panel(window):
        panel = wait_for_or_none(lambda: next((c for c in window.app if c is not None and c.name == "Quorlane"
                                               and c.getState().contains(pyatspi.STATE_SHOWING)), None))
        if panel is None:
            fail("the tray panel is missing from the app's windows")
        windows_in_workarea(window.pid, screen, "the tray panel")
        cycle.save_screen(screen, "tray-panel")
        cycle.tab_cycle("the tray panel", screen, 40)
        key("Escape")
        wait_for_or_none(lambda: not tray_panel_open(window))
    if os.environ.get("QUORLANE_WALK_PANEL"):
        tray_panel_from_its_place(window, screen)


# --- The mouse: the page stays where the user put it -------------------------


def click_at(box):
    """A left click at the middle of a box (x, y, w, h) of the screen."""
    x, y, w, h = box
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
    time.sleep(0.3)


def wheel_at(point, notches, sideways=False):
    """The wheel turned over a point of the screen: down (or right) for
    positive notches, up (or left) for negative."""
    x, y = point
    button = ("7" if notches > 0 else "6") if sideways else ("5" if notches > 0 else "4")
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "--repeat", str(abs(notches)),
                    "--delay", "60", button], check=True)
    time.sleep(0.4)


def at_rest(probe):
    """What `probe` gives once it has given the same a few looks running
    (the app may still be working through the wheel's turns)."""
    wait_for_or_none(settled(probe), 5)
    return probe()


def row_boxes(window):
    """The sidebar's rows by name: where each stands on the screen."""
    rows = sidebar_rows(main_frame(window.app))[1]
    return {row.name: cycle.extents(row) for row in rows}


def place_of(window, wanted, role=pyatspi.ROLE_PUSH_BUTTON):
    """Where the first object of the main window with that name (or a name
    that begins so, for a wanted text ending in ': ') and role is on the
    screen; None when there is none."""
    node = find(main_frame(window.app), lambda n, s: n.getRole() == role
                and (n.name == wanted or (wanted.endswith(": ") and n.name.startswith(wanted))))
    try:
        return cycle.extents(node) if node is not None else None
    except Exception:
        return None


def within_frame(window, box):
    """Whether a box lies whole in the main window's visible part."""
    return box is not None and cycle.within(box, cycle.extents(main_frame(window.app)))


def page_point(window):
    """A point over the screen shown, right of the sidebar and below the
    toolbar: where the wheel scrolls its page."""
    fx, fy, fw, fh = cycle.extents(main_frame(window.app))
    lists = sidebar_rows(main_frame(window.app))[0]
    lx, _, lw, _ = cycle.extents(lists)
    left = max(fx, lx + lw)
    return (left + (fx + fw - left) // 2, fy + fh * 3 // 5)


def frame_active(window):
    frame = main_frame(window.app)
    return frame is not None and frame.getState().contains(pyatspi.STATE_ACTIVE)


def away_and_back(window, where):
    """Another program's window takes the focus, then the main window is
    made active again, as a user switching to a terminal and back does."""
    other = subprocess.Popen(["xmessage", "-name", "quorlaneWalkOther", "-geometry", "+40+40",
                              "Another program's window"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # An Xt program names no process on its window: it is found by its
        # resource name.
        ids = wait_for_or_none(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--classname",
                                                       "quorlaneWalkOther"],
                                                      capture_output=True, text=True).stdout.split(), 10)
        if not ids:
            fail("%s: the other window never showed" % where)
            return
        subprocess.run(["xdotool", "windowactivate", "--sync", ids[0]], check=False, timeout=10, capture_output=True)
        if not wait_for_or_none(lambda: not frame_active(window)):
            fail("%s: the main window stayed active beside another window" % where)
        wid = main_window_id(window.pid)
        subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False, timeout=10, capture_output=True)
        if not wait_for_or_none(lambda: frame_active(window)):
            fail("%s: the main window did not become active again" % where)
        # The focus comes back as the window does: whatever it does to the
        # page it has done once the window has painted.
        time.sleep(0.8)
    finally:
        other.terminate()
        other.wait()


def stays(window, where, what, before, probe):
    """Fails unless `probe` (a place on the screen) still gives `before`."""
    after = probe()
    if after != before:
        fail("%s: %s moved from %r to %r" % (where, what, before, after))


def scrolled_stays_away_and_back(window, where, screen_name, what, probe, notches):
    """Turns the wheel `notches` over the page of `screen_name`, then goes to
    another window and back: fails unless the wheel moved `what` (found by
    `probe`) and the page then stayed. False when `what` is not there."""
    top = probe()
    if top is None:
        fail("%s: %s shows no %s" % (where, screen_name, what))
        return False
    wheel_at(page_point(window), notches)
    scrolled = at_rest(probe)
    if scrolled == top:
        fail("%s: the wheel did not scroll %s" % (where, screen_name))
    away_and_back(window, "%s, %s" % (where, screen_name))
    stays(window, where, "%s, after another window and back," % screen_name, scrolled, probe)
    return True


def mouse_walk(window, screen):
    """Clicks through the sidebar by where its rows stood at the start
    (each click must reach its row, the page never sliding under the
    pointer, also after a shortcut), then scrolls Settings and Today with
    the wheel and switches to another window and back, and closes the
    delete-all confirmation: the page stays where the wheel put it."""
    where = "the mouse, %dx%d" % screen.size
    key("ctrl+1")
    window.expect_screen("Today", "Ctrl+1")
    time.sleep(0.5)
    rows = row_boxes(window)
    if sorted(rows) != sorted(SCREENS):
        fail("%s: the sidebar lists %r" % (where, sorted(rows)))
        return
    for title in ["Apps & Sites", "Week", "Apps & Sites", "AI", "Quorlanes", "Settings", "Today", "Apps & Sites"]:
        click_at(rows[title])
        window.expect_screen(title, "%s: a click on the row %s" % (where, title))
        time.sleep(0.4)
        stays(window, where, "the sidebar after a click on %s" % title, rows, lambda: row_boxes(window))
    key("ctrl+5")
    window.expect_screen("Quorlanes", "%s: Ctrl+5" % where)
    time.sleep(0.4)
    stays(window, where, "the sidebar after Ctrl+5", rows, lambda: row_boxes(window))
    click_at(rows["Apps & Sites"])
    window.expect_screen("Apps & Sites", "%s: a click on Apps & Sites after Ctrl+5" % where)

    # Settings, scrolled down by the wheel: the focus held by its first
    # control stays out of sight while the window is away and back.
    click_at(rows["Settings"])
    window.expect_screen("Settings", "%s: a click on the row Settings" % where)
    time.sleep(0.5)
    if not scrolled_stays_away_and_back(window, where, "Settings", "Test print",
                                        lambda: place_of(window, "Test print"), 12):
        return

    # The delete-all confirmation, cancelled: the page stays at the card.
    # In a window narrower than the screens the card may lie to the right:
    # the wheel turned sideways brings it.
    delete = lambda: place_of(window, "Delete all data")
    for _ in range(16):
        box = delete()
        if box is None or within_frame(window, box):
            break
        fx, fy, fw, fh = cycle.extents(main_frame(window.app))
        x, y, w, h = box
        if x + w > fx + fw or x < fx:
            wheel_at(page_point(window), 3 if x + w > fx + fw else -3, sideways=True)
        else:
            wheel_at(page_point(window), 3 if y + h > fy + fh else -3)
    at = at_rest(delete)
    if not within_frame(window, at):
        fail("%s: the wheel never brought Delete all data into the window (%r)" % (where, at))
        return
    rows_now = at_rest(lambda: row_boxes(window))
    click_at(at)
    dialog = lambda: next((c for c in window.app if c is not None and c.name == "Delete all Quorlane data?"
                           and c.getState().contains(pyatspi.STATE_SHOWING)), None)
    if not wait_for_or_none(dialog, 10):
        fail("%s: a click on Delete all data at %r brought no confirmation" % (where, at))
    else:
        time.sleep(0.5)
        key("Escape")
        if not wait_for_or_none(lambda: dialog() is None and frame_active(window), 10):
            fail("%s: Escape did not close the confirmation" % where)
        time.sleep(0.8)
        stays(window, where, "Settings, after the confirmation closed,", at, delete)
        stays(window, where, "the sidebar, after the confirmation closed,", rows_now, lambda: row_boxes(window))

    # Today, scrolled down to its figures: the period bar stays scrolled off.
    # The sidebar first, where the sideways wheel took it away.
    for _ in range(16):
        if within_frame(window, row_boxes(window)["Today"]):
            break
        wheel_at(page_point(window), -3, sideways=True)
    rows_now = row_boxes(window)
    if not within_frame(window, rows_now["Today"]):
        fail("%s: the wheel never brought the sidebar back (%r)" % (where, rows_now["Today"]))
        return
    click_at(rows_now["Today"])
    window.expect_screen("Today", "%s: a click on the row Today" % where)
    time.sleep(1.0)
    scrolled_stays_away_and_back(window, where, "Today", "period bar",
                                 lambda: place_of(window, "Period: ", pyatspi.ROLE_TOOL_BAR), 8)


# --- A focused list row: the page stays where the wheel put it ---------------

# How often the app refreshes in the walk (run-walk.sh sets it for the
# cycle), in seconds: the walk waits out two refreshes.
REFRESH_INTERVAL = float(os.environ.get("QUORLANE_REFRESH_INTERVAL") or 30)


def chip_place(window, name):
    """Where the Apps & Sites chip `name` (read with its time: "Other, 2h
    35m") is on the screen; None without it."""
    node = find(main_frame(window.app), lambda n, s: n.getRole() == pyatspi.ROLE_RADIO_BUTTON
                and n.name.startswith(name + ", "))
    try:
        return cycle.extents(node) if node is not None else None
    except Exception:
        return None


def focused_row_walk(window, screen):
    """On Apps & Sites over all time, the twentieth row takes the keyboard
    by Tab and the Down key, then the wheel takes the page back to its top:
    another window and back, the tray panel opened and closed, a refresh and
    a click on the chip Other leave the page there (the chip under the
    pointer), where the row's focus once brought it back to the row."""
    where = "a focused list row, %dx%d" % screen.size
    key("ctrl+3")
    window.expect_screen("Apps & Sites", "%s: Ctrl+3" % where)
    time.sleep(0.5)
    all_time = place_of(window, "All time", pyatspi.ROLE_RADIO_BUTTON)
    if all_time is None:
        fail("%s: Apps & Sites shows no All time" % where)
        return
    click_at(all_time)
    time.sleep(0.8)
    subprocess.run(["xdotool", "windowactivate", "--sync", main_window_id(window.pid)], check=False, timeout=10,
                   capture_output=True)
    # Past the sidebar, the toolbar, the header and every tile and chip.
    row = tab_to(window, is_row, 150)
    if row is None:
        focus = window.focus()
        cycle.save_screen(screen, "focused-row-no-row")
        fail("%s: Tab never reaches the list's rows (the focus on %r)" % (where, focus and describe(focus)))
        return
    key(*["Down"] * 19)
    row = wait_for_or_none(lambda: window.focus() if is_row(window.focus()) and window.focus().name.startswith("20. ")
                           else None)
    if row is None:
        fail("%s: Down from the first row never reached the twentieth (%r)" % (where, window.focus() and
                                                                               window.focus().name))
        return
    for _ in range(12):
        wheel_at(page_point(window), -10)
        if within_frame(window, at_rest(lambda: place_of(window, "All time", pyatspi.ROLE_RADIO_BUTTON))):
            break
    probe = lambda: place_of(window, "All time", pyatspi.ROLE_RADIO_BUTTON)
    top = at_rest(probe)
    if not within_frame(window, top):
        fail("%s: the wheel never brought the page's top back (%r)" % (where, top))
        return
    cycle.save_screen(screen, "focused-row-wheeled-up")

    away_and_back(window, where)
    stays(window, where, "Apps & Sites, after another window and back,", top, probe)

    if open_tray_panel(window):
        time.sleep(0.5)
        key("Escape")
        if not wait_for_or_none(lambda: not tray_panel_open(window)):
            fail("%s: Escape did not close the tray panel" % where)
        time.sleep(0.8)
        stays(window, where, "Apps & Sites, after the tray panel,", top, probe)

    # Two refreshes, each building the list anew where the order changed.
    time.sleep(2 * REFRESH_INTERVAL + 1)
    stays(window, where, "Apps & Sites, after two refreshes,", top, probe)

    other = chip_place(window, "Other")
    if other is None:
        fail("%s: Apps & Sites shows no chip Other" % where)
        return
    click_at(other)
    time.sleep(0.8)
    cycle.save_screen(screen, "focused-row-chip-other")
    stays(window, where, "the chip Other, after a click on it,", other, lambda: at_rest(lambda: chip_place(window,
                                                                                                           "Other")))
    focus = window.focus()
    if focus is None or not is_row(focus):
        fail("%s: after the chip the keyboard is on %r, not a row" % (where, focus and describe(focus)))
    everything = chip_place(window, "All")
    if everything is not None:
        click_at(everything)
        time.sleep(0.5)


def tray_panel_button(window, name):
    """The tray panel's control of that name, while the panel shows."""
    panel = wait_for_or_none(lambda: next((c for c in window.app if c is not None and c.name == "Quorlane"
                                           and c.getState().contains(pyatspi.STATE_SHOWING)), None))
    if panel is None:
        return None
    return find(panel, lambda n, s: n.name == name and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)


def tray_panel_gives_way(window, screen):
    """Each of the tray panel's ways to the window, by the mouse, and a
    click on the window itself while the panel is open: the panel closes and
    a shortcut pressed right after switches the window's screen."""
    where = "the tray panel, %dx%d" % screen.size
    wid = main_window_id(window.pid)

    def click_button(name):
        def act():
            button = tray_panel_button(window, name)
            if button is None:
                fail("%s: the panel has no %r" % (where, name))
                return False
            click_at(cycle.extents(button))
            return True
        return act

    def menu_item(downs):
        def act():
            if not click_button("More")():
                return False
            time.sleep(0.5)
            key(*["Down"] * downs, "Return")
            return True
        return act

    def click_window():
        # On the page shown, beside the panel: the click that closes a popup
        # goes no further.
        fx, fy, fw, fh = cycle.extents(main_frame(window.app))
        px, py, pw, ph = tray_panel_box(window) or (0, 0, 0, 0)
        for x, y in (page_point(window), (fx + fw - 30, fy + fh * 3 // 5), (fx + 30, fy + fh * 3 // 5)):
            if not (px <= x < px + pw and py <= y < py + ph):
                click_at((x, y, 1, 1))
                return True
        fail("%s: the tray panel covers the window" % where)
        return False

    ways = [
        ("Open Quorlane", click_button("Open Quorlane"), "ctrl+4", "AI"),
        ("AI today", click_button("AI today"), "ctrl+2", "Week"),
        ("Settings\u2026 in its menu", menu_item(2), "ctrl+4", "AI"),
        ("Print today\u2019s card in its menu", menu_item(1), "ctrl+4", "AI"),
        ("a click on the window", click_window, "ctrl+4", "AI"),
    ]
    for name, act, shortcut, wanted in ways:
        subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False, timeout=10, capture_output=True)
        key("ctrl+1")
        window.expect_screen("Today", "%s: Ctrl+1" % where)
        if not open_tray_panel(window):
            return
        time.sleep(0.5)
        if name == "AI today" and tray_panel_button(window, name) is None:
            key("Escape")
            wait_for_or_none(lambda: not tray_panel_open(window))
            continue
        if not act():
            key("Escape")
            continue
        if not wait_for_or_none(lambda: not tray_panel_open(window)):
            fail("%s: the panel stayed open over the window after %s" % (where, name))
        cycle.save_screen(screen, "tray-gave-way-%d" % ways.index((name, act, shortcut, wanted)))
        key(shortcut)
        window.expect_screen(wanted, "%s: %s right after %s" % (where, shortcut, name))
        if "Print" in name:
            clear_prints(window)
        if tray_panel_open(window):
            key("Escape")
            wait_for_or_none(lambda: not tray_panel_open(window))


def full_day_printer(window, screen):
    """Today's card, a full day's, printed by Ctrl+P: the printer's whole
    cycle."""
    key("ctrl+1")
    window.expect_screen("Today", "Ctrl+1")
    key("ctrl+p")
    printer_walk(window, screen, False, "a full day's card")


def cycle_walk(pid):
    screen = cycle.Screen()
    print("the screen: %dx%d pixels at a scale of %g" % (screen.size[0], screen.size[1], cycle.SCALE))
    if first_run(pid, screen) is None:
        return
    # The last page printed the opening card.
    window = Window(pid)
    opened = window_on_screen(pid, main_frame(window.app), screen, "the window after the first run")
    printer_walk(window, screen, False, "the opening card")
    clear_prints(window)
    for size in [opened] if SCREEN_GIVEN else CYCLE_SIZES:
        if not SCREEN_GIVEN:
            resize_main(window, *size)
        screens_cycle(window, screen, size)
    mouse_walk(window, screen)
    focused_row_walk(window, screen)
    tray_panel_gives_way(window, screen)
    panels_cycle(window, screen)
    full_day_printer(window, screen)
    if not SCREEN_GIVEN:
        specific_checks(window, None)
        printer_escape(window, False)


def cycle_reduced_walk(pid):
    screen = cycle.Screen()
    window = Window(pid)
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid), "windowactivate", "--sync"],
                   check=False, timeout=20, capture_output=True)
    # The evening's print comes down as the app starts: Escape files it.
    clear_prints(window)
    printer_escape(window, True)
    key("ctrl+p")
    printer_walk(window, screen, True)


def main():
    mode, pid, data = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if mode in ("cycle", "cycle-reduced"):
        cycle.report = fail
        started = time.monotonic()
        (cycle_walk if mode == "cycle" else cycle_reduced_walk)(pid)
        print("the walk took %.0f s" % (time.monotonic() - started))
        if failures:
            print("%d failures" % len(failures))
            return 1
        print("passed")
        return 0
    window = Window(pid)
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid), "windowactivate", "--sync"],
                   check=False, timeout=20, capture_output=True)
    if mode == "screen-reader":
        screen_reader(window)
        screen_reader_reach(window)
        tray_panel_walk(window, False)
    elif mode == "keyboard":
        keyboard(window, data)
        keyboard_reach(window)
        tray_panel_walk(window, True)
    else:
        raise SystemExit("unknown walk " + mode)
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
