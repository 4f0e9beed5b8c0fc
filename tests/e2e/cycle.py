"""Tab round the whole cycle of a window, as a keyboard user does.

Every stop Tab reaches must be named (with a role that says what it is),
showing, inside the visible part of its window and drawn with the focus
ring. The ring is told from the screen's own pixels: around the stop, pixels
of the theme's accent appear (or an accent face gains the ring's light inner
line) as the focus arrives, compared with the picture from just before.
"""

import ctypes
import ctypes.util
import os
import re
import subprocess
import time

import numpy
import pyatspi
from gi.repository import GLib

# Roles that say nothing about what a control is.
NO_ROLE = {pyatspi.ROLE_INVALID, pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_FILLER}

# The app's scale (QT_SCALE_FACTOR, and QT_FONT_DPI over the 96 of one
# point a pixel, from which the toolkit takes its scale as well): the
# accessibility bus tells places in the app's points, the screen's pixels
# are that many times as many.
SCALE = float(os.environ.get("QT_SCALE_FACTOR") or 1) * float(os.environ.get("QT_FONT_DPI") or 96) / 96


def report(message):
    """Where a failure goes: the walk that imports this module sets its own
    counting one."""
    raise AssertionError(message)


def describe(node):
    try:
        x, y, w, h = extents(node)
        where = " at %d,%d %dx%d" % (x, y, w, h)
    except Exception:
        where = ""
    return "%s %r%s" % (node.getRoleName(), node.name, where)

# --- The screen's pixels -----------------------------------------------------


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """The root window's pixels, read straight from the X server."""

    def __init__(self):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        self.x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("no X display")
        self.root = self.x11.XDefaultRootWindow(self.display)
        self.size = (self.x11.XDisplayWidth(self.display, 0), self.x11.XDisplayHeight(self.display, 0))
        self.workarea = workarea(self.size)

    def grab(self):
        """The whole screen as rows of (blue, green, red) pixels."""
        width, height = self.size
        image = self.x11.XGetImage(self.display, self.root, 0, 0, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise RuntimeError("XGetImage failed")
        try:
            im = image.contents
            raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
            pixels = numpy.frombuffer(raw, dtype=numpy.uint8).reshape(im.height, im.bytes_per_line)
            return pixels[:, :width * 4].reshape(height, width, 4)[:, :, :3].astype(numpy.int16)
        finally:
            self.x11.XDestroyImage(image)


def workarea(size):
    """The part of the screen windows may use, as the window manager
    publishes it (_NET_WORKAREA, the first desktop's): x, y, width, height
    in the screen's pixels. The whole screen where none is published."""
    out = subprocess.run(["xprop", "-root", "-notype", "_NET_WORKAREA"], capture_output=True, text=True).stdout
    numbers = [int(n) for n in re.findall(r"-?\d+", out.split("=", 1)[-1])] if "=" in out else []
    return tuple(numbers[:4]) if len(numbers) >= 4 else (0, 0, size[0], size[1])


def within(box, area, slack=0):
    """Whether a box (x, y, width, height) lies in an area of the same kind."""
    x, y, w, h = box
    ax, ay, aw, ah = area
    return x >= ax - slack and y >= ay - slack and x + w <= ax + aw + slack and y + h <= ay + ah + slack


def accent_like(pixels):
    """The theme's accent (a strong blue) in either appearance."""
    blue, green, red = pixels[..., 0], pixels[..., 1], pixels[..., 2]
    return (blue > 150) & (blue - red > 80) & (blue - green > 50)


# How far past a stop's bounds its ring may lie, in the screen's pixels: a
# text field rings the plate painted around it, 16 points out at most.
RING_REACH = round(16 * SCALE)


def ring_pixels(before, after, box):
    """How many pixels around `box` (x, y, w, h) turned to or from the accent
    between the two pictures: the ring arriving."""
    x, y, w, h = box
    height, width = after.shape[:2]
    left, top = max(0, x - RING_REACH), max(0, y - RING_REACH)
    right, bottom = min(width, x + w + RING_REACH), min(height, y + h + RING_REACH)
    if right <= left or bottom <= top:
        return 0
    b = before[top:bottom, left:right]
    a = after[top:bottom, left:right]
    changed = numpy.abs(a - b).sum(axis=2) > 90
    involved = accent_like(a) | accent_like(b)
    return int((changed & involved).sum())


def save_screen(screen, name):
    """With QUORLANE_WALK_PICTURES set, keeps the whole screen as it is now
    as a PNG in that folder, to look at."""
    if os.environ.get("QUORLANE_WALK_PICTURES"):
        shot = screen.grab()
        save(shot, (0, 0, shot.shape[1], shot.shape[0]), "screen-" + name)


def save(shot, box, name):
    """With QUORLANE_WALK_PICTURES set, keeps the part of a picture around a
    stop as a PNG in that folder, to look at."""
    folder = os.environ.get("QUORLANE_WALK_PICTURES")
    if not folder or shot is None:
        return
    os.makedirs(folder, exist_ok=True)
    x, y, w, h = box
    height, width = shot.shape[:2]
    left, top = max(0, x - 40), max(0, y - 40)
    right, bottom = min(width, x + w + 40), min(height, y + h + 40)
    part = shot[top:bottom, left:right][..., ::-1].astype(numpy.uint8)
    base = os.path.join(folder, re.sub(r"[^A-Za-z0-9.-]+", "_", name)[:80])
    with open(base + ".ppm", "wb") as f:
        f.write(b"P6 %d %d 255\n" % (part.shape[1], part.shape[0]))
        f.write(part.tobytes())
    subprocess.run(["/usr/bin/convert", base + ".ppm", base + ".png"], check=False)
    os.remove(base + ".ppm")


def carried_over(before, after, box):
    """Whether the pictures around `box` are all but the same: a scroll
    area that brought the stop into view moved it into the very place of
    the stop before it (a list of like rows, a row at a time), ring and
    all; a stop without the ring would differ where the ring was."""
    x, y, w, h = box
    height, width = after.shape[:2]
    left, top = max(0, x - RING_REACH), max(0, y - RING_REACH)
    right, bottom = min(width, x + w + RING_REACH), min(height, y + h + RING_REACH)
    if right <= left or bottom <= top:
        return False
    changed = numpy.abs(after[top:bottom, left:right] - before[top:bottom, left:right]).sum(axis=2) > 90
    return changed.mean() < 0.01


def outlined(shot, box):
    """Whether an accent line runs round the inside of `box` while its inside
    is not the accent: the ring on a control that was already outlined in
    the accent (the item the inspector shows), which no change reveals."""
    x, y, w, h = box
    height, width = shot.shape[:2]
    if w < 20 or h < 20 or x < 0 or y < 0 or x + w > width or y + h > height:
        return False
    part = accent_like(shot[y:y + h, x:x + w])
    band = numpy.zeros(part.shape, dtype=bool)
    band[:3, :] = band[-3:, :] = True
    band[:, :3] = band[:, -3:] = True
    inner = numpy.zeros(part.shape, dtype=bool)
    inner[8:-8, 8:-8] = True
    inner[11:-11, 11:-11] = False
    return part[band].mean() > 0.5 and part[inner].mean() < 0.2


def ring_wanted(box):
    """A quarter of a two-point ring round the box at least."""
    return max(12, (box[2] + box[3]) // 2)


# --- The focus, as a screen reader hears of it -------------------------------


class FocusWatch:
    """Collects the objects that take the focus, from the accessibility
    bus's focus events; the caller pumps the events in."""

    def __init__(self):
        self.last = None
        self.events = []
        self.count = 0
        pyatspi.Registry.registerEventListener(self._on, "object:state-changed:focused")

    def _on(self, event):
        if event.detail1:
            self.last = event.source
            self.events.append(event.source)
            self.count += 1

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._on, "object:state-changed:focused")

    @staticmethod
    def pump():
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def wait(self, condition, timeout):
        end = time.monotonic() + timeout
        while True:
            self.pump()
            if condition():
                return True
            if time.monotonic() > end:
                return False
            time.sleep(0.01)


def states_of(node):
    try:
        return node.getState()
    except Exception:
        return None


def settle(node):
    """A focused object with a focused part inside (a painted list's row, a
    bar's segment): that part."""
    for _ in range(3):
        try:
            count = node.childCount
        except Exception:
            return node
        if count == 0 or count > 60:
            return node
        inner = None
        for i in range(count):
            child = node.getChildAtIndex(i)
            states = states_of(child) if child is not None else None
            # A field's viewport says it has the focus its field holds.
            if states is not None and states.contains(pyatspi.STATE_FOCUSED) and child.getRole() not in NO_ROLE:
                inner = child
                break
        if inner is None:
            return node
        node = inner
    return node


def window_of(node):
    while node is not None:
        parent = node.parent
        if parent is None or parent.getRole() == pyatspi.ROLE_APPLICATION:
            return node
        node = parent
    return None


def offered(node):
    """Whether node is an item of a field's list of offers (an unnamed
    popup list) that opens as the field takes the focus: not a stop."""
    try:
        parent = node.parent
        return node.getRole() == pyatspi.ROLE_LIST_ITEM and parent is not None and not parent.name.strip()
    except Exception:
        return False


def extents(node):
    """Where a node is on the screen, in the screen's pixels."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (int(round(box.x * SCALE)), int(round(box.y * SCALE)), int(round(box.width * SCALE)),
            int(round(box.height * SCALE)))


def identity(node):
    """A stop as it stays while the page scrolls under it, down or (in a
    window narrower than its content) sideways: what it is, its size and
    its place among its parent's children."""
    try:
        x, y, w, h = extents(node)
        parent = node.parent
        return (node.getRole(), node.name, w, h, node.getIndexInParent(),
                parent.getRole() if parent is not None else None)
    except Exception:
        return None


def press(name):
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)


def check_stop(where, node, box, area=None):
    fail = report
    """Fails on a stop that is unnamed, has no role, is not showing or lies
    outside the visible part of its window, or (given the screen's work
    area) outside the part of the screen the desktop's panels leave."""
    role = node.getRole()
    if role in NO_ROLE or not node.name.strip():
        fail("%s: a stop %s has no %s" % (where, describe(node), "role" if role in NO_ROLE else "name"))
    states = states_of(node)
    if states is None or not states.contains(pyatspi.STATE_SHOWING):
        fail("%s: the stop %s is not showing" % (where, describe(node)))
    window = window_of(node)
    if window is not None:
        wx, wy, ww, wh = extents(window)
        x, y, w, h = box
        if w <= 0 or h <= 0 or x < wx - 1 or y < wy - 1 or x + w > wx + ww + 1 or y + h > wy + wh + 1:
            fail("%s: the stop %s lies outside its window (%d,%d %dx%d)" % (where, describe(node), wx, wy, ww, wh))
    if area is not None and not within(box, area):
        fail("%s: the stop %s lies outside the work area %r" % (where, describe(node), area))


def tab_cycle(where, screen, most=120, ring=True):
    """Presses Tab until the focus comes back to the first stop it reached,
    checking each stop on the way; the stops' names, in order."""
    fail = report
    watch = FocusWatch()
    names = []
    try:
        watch.pump()
        before = screen.grab() if ring else None
        first = None
        seen = set()
        last_box = None
        for _ in range(most):
            count = watch.count
            press("Tab")
            if not watch.wait(lambda: watch.count > count, 3):
                # A window with a single stop: Tab keeps the focus there.
                if len(names) == 1 and watch.last is not None and identity(settle(watch.last)) == first:
                    return names
                fail("%s: Tab moved the focus nowhere%s" % (where, " after %r" % names[-1] if names else ""))
                return names
            # The object Tab moved to; what takes the focus after it (a
            # field's offers opening) is not a stop.
            watch.wait(lambda: any(not offered(n) for n in watch.events[count:]), 2)
            node = settle(next((n for n in watch.events[count:] if not offered(n)), watch.events[count]))
            ident = identity(node)
            if ident is None:
                continue
            # Round the cycle: a stop met again.
            if ident in seen:
                if ident != first:
                    fail("%s: Tab came back to %s, not to the first stop" % (where, describe(node)))
                return names
            if first is None:
                first = ident
            seen.add(ident)
            box = extents(node)
            check_stop(where, node, box, screen.workarea if ring else None)
            in_place_of_last = ring and box == last_box
            asked = time.monotonic()
            last_box = box
            names.append(node.name)
            if ring:
                wanted = ring_wanted(box)
                shown = [None]

                def ring_drawn():
                    shown[0] = screen.grab()
                    # The same picture is taken as carried over only once
                    # the window has had the time to paint the new stop.
                    return (ring_pixels(before, shown[0], box) >= wanted or outlined(shown[0], box)
                            or (in_place_of_last and time.monotonic() - asked > 0.6
                                and carried_over(before, shown[0], box)))

                drawn = watch.wait(ring_drawn, 2)
                if not drawn:
                    fail("%s: the stop %s is drawn without the focus ring" % (where, describe(node)))
                save(shown[0], box, "%s%s-%02d-%s" % ("" if drawn else "FAIL-", where, len(names), node.name))
                before = shown[0]
        fail("%s: Tab never came back to the first stop in %d presses" % (where, most))
        return names
    finally:
        watch.close()
