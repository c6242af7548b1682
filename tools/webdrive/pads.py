"""A game controller for the page, as the tests and the benchmark play it, through the engine's
own Gamepad API where it can be reached here:
  Firefox   a pad of its test gamepad service (navigator.requestGamepadServiceTest(), open only in
            a browser launched with test_pads);
  WebKit    the virtual pad (tools/vpad) through its own Linux backend (libmanette on udev), in
            a private udev: the caller runs under vpad_private_udev and names the vpad program;
  Chromium  a stand-in put into the page for navigator.getGamepads(), which also sends
            gamepadconnected and gamepaddisconnected itself (the page's side only: Chromium
            reads a device only where sysfs itself tells of it, which the harness cannot fake).
Either way the page's reads of the pads are counted (window.padReads), so that a caller can wait
for a read that saw a change."""

import os
import shutil
import subprocess
import tempfile
import time

# Counts the page's reads of the pads, so that a case waits for a read that saw each change (a
# press and its release between two reads are one the page cannot see).
COUNT_READS = """(() => {
    const read = navigator.getGamepads.bind(navigator);
    window.padReads = 0;
    Object.defineProperty(navigator, 'getGamepads', {configurable: true, value: () => {
        window.padReads += 1;
        return read();
    }});
})()"""

# A pad of the "standard" mapping the page reads from navigator.getGamepads(), shown from its
# first press as the engines show theirs.
STAND_IN = """(() => {
    const pad = {id: 'stand-in pad', index: 0, mapping: 'standard', connected: true,
                 timestamp: 0, axes: [0, 0, 0, 0],
                 buttons: Array.from({length: 17}, () => ({pressed: false, touched: false,
                                                           value: 0}))};
    let shown = false;
    Object.defineProperty(navigator, 'getGamepads', {configurable: true,
                                                     value: () => [shown ? pad : null]});
    const tell = (type) => {
        const e = new Event(type);
        Object.defineProperty(e, 'gamepad', {value: pad});
        window.dispatchEvent(e);
    };
    window.standInPad = {
        button(index, down) {
            pad.buttons[index] = {pressed: down, touched: down, value: down ? 1 : 0};
            pad.timestamp = performance.now();
            if (!shown) {
                shown = true;
                pad.connected = true;
                tell('gamepadconnected');
            }
        },
        axis(index, value) {
            pad.axes[index] = value;
            pad.timestamp = performance.now();
        },
        remove() {
            shown = false;
            pad.connected = false;
            tell('gamepaddisconnected');
        },
    };
})()"""


# The "standard" mapping's buttons by index.
SOUTH, EAST, WEST, NORTH = 0, 1, 2, 3
BACK, START = 8, 9
UP, DOWN, LEFT, RIGHT = 12, 13, 14, 15


# Each pad below: button(index, down, hidden) and axis(index, value) change the pad and return an
# expression true in the page once the engine shows the change (button notes the page's time
# of the change in window.padPressMs); remove() takes the pad away.
class FirefoxPad:
    """A pad of Firefox's test gamepad service."""

    def __init__(self, page):
        self.page = page
        page.evaluate("""navigator.requestGamepadServiceTest().addGamepad(
            'blockfall test pad', 'standard', '', 17, 4, 0, 0, 0).then(
                (index) => { window.testPad = index; })""", await_promise=True)
        page.wait_for("window.testPad !== undefined", "the test service's pad")

    def button(self, index, down, hidden=False):
        self.page.evaluate("window.padPressMs = performance.now(), "
                           "navigator.requestGamepadServiceTest().newButtonEvent("
                           "window.testPad, %d, %s, %s)" % (index, js(down), js(down)))
        # Firefox shows a hidden page no change of its pads.
        if hidden:
            return "true"
        return ("(navigator.getGamepads()[window.testPad] || {buttons: []}).buttons[%d]"
                "?.pressed === %s" % (index, js(down)))

    def axis(self, index, value):
        self.page.evaluate("navigator.requestGamepadServiceTest().newAxisMoveEvent("
                           "window.testPad, %d, %r)" % (index, value))
        return "navigator.getGamepads()[window.testPad]?.axes[%d] === %r" % (index, value)

    def remove(self):
        self.page.evaluate("navigator.requestGamepadServiceTest().removeGamepad(window.testPad)")

    def close(self):
        pass


class StandInPad:
    """The page's stand-in pad (STAND_IN)."""

    def __init__(self, page):
        self.page = page
        page.evaluate(STAND_IN)

    def button(self, index, down, hidden=False):
        self.page.evaluate("window.padPressMs = performance.now(), "
                        "window.standInPad.button(%d, %s)" % (index, js(down)))
        return "true"

    def axis(self, index, value):
        self.page.evaluate("window.standInPad.axis(%d, %r)" % (index, value))
        return "true"

    def remove(self):
        self.page.evaluate("window.standInPad.remove()")

    def close(self):
        pass


def js(flag):
    return "true" if flag else "false"


def attach(engine, page, vpad=None):
    """A pad for the game's page open in `page`, not yet shown to it (its first press does),
    with the page's reads of the pads counted: in WebKit the virtual pad when `vpad` names its
    program (the caller in a private udev), else the stand-in. Each has close()."""
    if engine == "firefox":
        pad = FirefoxPad(page)
    elif engine == "webkit" and vpad:
        pad = VirtualPad(page, vpad)
    else:
        pad = StandInPad(page)
    page.evaluate(COUNT_READS)
    return pad


# The virtual pad's controls (tools/vpad/PadLayout.h) by the index WebKit gives them in the
# "standard" mapping: a button's name, or the d-pad's hat axis and direction. WebKitGTK
# (libmanette) shows this pad's west button (xpad's BTN_X) as 3, north, and its north (BTN_Y) as
# 2, west: it takes the codes by the kernel's other names for them, BTN_NORTH and BTN_WEST, as a
# real Xbox 360 pad's would be.
VPAD_BUTTONS = {0: "south", 1: "east", 2: "north", 3: "west", 4: "tl", 5: "tr", 8: "select",
                9: "start", 16: "mode"}
VPAD_HAT = {12: ("y", -1), 13: ("y", 1), 14: ("x", -1), 15: ("x", 1)}
VPAD_AXES = {0: "lx", 1: "ly"}


class VirtualPad:
    """The virtual pad (`vpad MOUNT --udev`), plugged in as it is made: in a private udev the
    engine finds it as it would a real pad plugged in. Made after the page has loaded, as the
    engine finds a pad present before it started only through sysfs."""

    def __init__(self, page, vpad):
        self.page = page
        self.folder = tempfile.mkdtemp(prefix="blockfall-vpad-", dir="/dev/shm")
        self.process = subprocess.Popen([vpad, self.folder, "--udev"])
        self.control = os.path.join(self.folder, "control")
        deadline = time.monotonic() + 30
        while not os.path.exists(self.control):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise RuntimeError("the virtual pad did not mount in %s" % self.folder)
            time.sleep(0.02)  # polling for the mount; not a wait for the page
        # The engine shows the pad from its first press; the page reads whichever index it has.
        self.shown = "Array.from(navigator.getGamepads()).find((g) => g)"

    def write(self, line):
        with open(self.control, "w") as f:
            f.write(line + "\n")

    def button(self, index, down, hidden=False):
        self.page.evaluate("window.padPressMs = performance.now()")
        if index in VPAD_HAT:
            axis, way = VPAD_HAT[index]
            self.write("hat %s %d" % (axis, way if down else 0))
        else:
            self.write("%s %s" % ("press" if down else "release", VPAD_BUTTONS[index]))
        return "(%s || {buttons: []}).buttons[%d]?.pressed === %s" % (self.shown, index, js(down))

    def axis(self, index, value):
        self.write("axis %s %d" % (VPAD_AXES[index], round(value * 32767)))
        return "Math.abs((%s)?.axes[%d] - %r) < 0.01" % (self.shown, index, value)

    def remove(self):
        self.write("unplug")

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=30)
        shutil.rmtree(self.folder, ignore_errors=True)


def wait_seen(page, shows):
    """Waits until the engine shows a change of the pad (`shows`, as button and axis return it)
    and the page has read the pads twice since: the change has reached the program."""
    page.wait_for(shows, "the pad's change in navigator.getGamepads()")
    reads = page.evaluate("window.padReads")
    page.wait_for("window.padReads >= %d" % (reads + 2), "two reads of the pads")
