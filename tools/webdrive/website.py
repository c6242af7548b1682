"""The web build served on loopback, and what a player sees of it on the canvas."""

import os
import subprocess
import sys
import time

from .cdp import DEFAULT_TIMEOUT, ProtocolError
from .loopback import end_process, free_port, wait_listening


class Server:
    """The site on a free loopback port (serve.py), with the faults a case asks for. With
    `log`, a file, each request is written to it (requests() reads them)."""

    def __init__(self, folder, faults=(), log=None):
        self.folder = folder
        self.port = free_port()
        self.faults = tuple(faults)
        self.log = log
        self.process = None
        self.start()

    def start(self):
        command = [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                "serve.py"), self.folder, str(self.port)]
        for fault in self.faults:
            command += ["--fault", fault]
        if self.log:
            command += ["--log", self.log]
        self.process = subprocess.Popen(command, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        if not wait_listening(self.port, self.process, time.monotonic() + DEFAULT_TIMEOUT):
            raise RuntimeError("the web server for %s did not start" % self.folder)

    def restart(self, faults=(), new_origin=True):
        """Serves again with `faults`; on a new port, a new origin, whose storage and service
        workers the browser has not seen, unless `new_origin` is false."""
        self.stop()
        self.faults = tuple(faults)
        if new_origin:
            self.port = free_port()
        self.start()

    def deploy(self, folder, faults=()):
        """Serves `folder` from now on, at the same origin, with `faults`: a new release put on
        the host."""
        self.stop()
        self.folder = folder
        self.faults = tuple(faults)
        self.start()

    def requests(self):
        """The requests answered since the log began, as (file, status) pairs."""
        if not self.log or not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [tuple(line.rstrip("\n").split(" ", 1)) for line in f if line.strip()]

    def stop(self):
        if self.process:
            end_process(self.process, grace=DEFAULT_TIMEOUT)
        self.process = None

    @property
    def url(self):
        return "http://127.0.0.1:%d/" % self.port

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


# The picture: a frame of 466 x 566 pixels, the window's client area; the board image at
# (30, 30) of it, 256 x 506 pixels; its 10 x 20 cells on a pitch of 25 pixels, 3 pixels in from
# the image's left and top edges. tests/harness/check_geometry.py holds it to the desktop
# tests' copy.
FRAME_WIDTH = 466
FRAME_HEIGHT = 566
BOARD_LEFT = 30
BOARD_TOP = 30
BOARD_WIDTH = 256
BOARD_HEIGHT = 506
COLUMNS = 10
ROWS = 20
CELL_PITCH = 25
GRID_INSET = 3
FRAME_COLOUR = (230, 195, 55)
FILL_COLOUR = (255, 241, 184)
GUIDE_COLOUR = (255, 190, 114)
MESSAGE_GREY = (197, 197, 197)
MESSAGE_CENTRE_X = 237
MESSAGE_MARGIN = 20


def one_column_left(cells):
    """The places of the tetrimino at `cells` once moved one column to the left, whatever rows
    gravity has taken it down meanwhile: a loaded machine may read the canvas rows later."""
    return [frozenset((c - 1, r + d) for c, r in cells) for d in range(ROWS)]


class Frame:
    """One picture of the game: width, height and RGB bytes, top row first."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def cell_centre(self, col, row):
        return (BOARD_LEFT + (col - 1) * CELL_PITCH + GRID_INSET + 12,
                BOARD_TOP + (row - 1) * CELL_PITCH + GRID_INSET + 12)

    def occupied(self, hidden=None):
        """The cells showing a tetrimino, falling or locked, as (col, row); cells whose centre
        lies in the rectangle `hidden` (left, top, width, height) are left out."""
        cells = set()
        for col in range(1, COLUMNS + 1):
            for row in range(1, ROWS + 1):
                x, y = self.cell_centre(col, row)
                if hidden and inside(hidden, x, y):
                    continue
                if self.at(x, y) not in (FILL_COLOUR, GUIDE_COLOUR):
                    cells.add((col, row))
        return frozenset(cells)

    def board_painted(self):
        return all(self.at(BOARD_LEFT + x, BOARD_TOP + BOARD_HEIGHT - 1) == FRAME_COLOUR
                   for x in (2, BOARD_WIDTH // 2, BOARD_WIDTH - 1))

    def message_box(self, centre_x=MESSAGE_CENTRE_X):
        """The grey message box as (left, top, width, height), or None."""
        box = None
        for y in range(self.height):
            if self.at(centre_x, y) != MESSAGE_GREY:
                continue
            left = right = centre_x
            while left > 0 and self.at(left - 1, y) == MESSAGE_GREY:
                left -= 1
            while right + 1 < self.width and self.at(right + 1, y) == MESSAGE_GREY:
                right += 1
            if right - left + 1 <= 2 * MESSAGE_MARGIN:
                continue
            if box is None:
                box = [left, y, right - left + 1, 1]
            box[3] = y - box[1] + 1
        return tuple(box) if box else None


def inside(rect, x, y):
    left, top, width, height = rect
    return left <= x < left + width and top <= y < top + height


def shape(cells):
    """The cells moved so that the smallest column and row are 0: the shape without place."""
    if not cells:
        return frozenset()
    c0 = min(c for c, _ in cells)
    r0 = min(r for _, r in cells)
    return frozenset((c - c0, r - r0) for c, r in cells)


class Game:
    """The game's page in one tab: loading it, reading its canvas, playing keys."""

    def __init__(self, page, url):
        self.page = page
        self.url = url

    def open(self, wait_ready=True):
        self.page.navigate(self.url)
        if wait_ready:
            self.wait_ready()

    def wait_ready(self, timeout=DEFAULT_TIMEOUT):
        self.page.wait_for("window.blockfall && window.blockfall.ready === true",
                           "the first frame of the game (window.blockfall.ready)", timeout)

    def wait_worker_active(self):
        """Waits until the page's service worker is active: the next visit is its page."""
        self.page.wait_for("""navigator.serviceWorker.getRegistration().then(
                r => !!(r && r.active && r.active.state === 'activated'))""",
                           "an activated service worker after the first visit",
                           await_promise=True)

    def clock_is_fine(self):
        """Whether the page's clock shows fractions of a millisecond (an engine gives a page
        that is not isolated from other origins whole milliseconds)."""
        return self.page.evaluate("""(() => { const seen = new Set();
            for (let i = 0; i < 5000; i++) seen.add(performance.now() % 1);
            return seen.size > 1; })()""")

    def frames(self):
        return self.page.evaluate("window.blockfall.frames")

    def frame(self):
        return Frame(*self.page.canvas())

    def wait_frame(self, predicate, what, timeout=DEFAULT_TIMEOUT):
        """Waits for a canvas picture that satisfies predicate(frame); returns that frame."""
        found = []

        def check():
            try:
                f = self.frame()
            except ProtocolError:  # no canvas yet, or the page between documents
                return False
            if predicate(f):
                found.append(f)
                return True
            return False

        self.page.wait_until(check, what, timeout)
        return found[0]

    def after(self, act, predicate, what, timeout=DEFAULT_TIMEOUT):
        """Does act(), then waits for a frame presented after it that satisfies
        predicate(frame); returns that frame. Frames older than the act cannot answer."""
        before = self.frames()
        act()
        self.page.wait_until(lambda: self.frames() > before,
                             "a new frame after " + what.split(":")[0], timeout)
        return self.wait_frame(predicate, what, timeout)

    def start(self, act=None):
        """A new game (Enter, or `act`): waits for the overlay to go and the first tetrimino
        to show on an empty board."""
        return self.after(act or (lambda: self.page.press("Enter")),
                          lambda f: f.message_box() is None and len(f.occupied()) == 4,
                          "a new game: no message and one tetrimino on an empty board")


def site_ready(folder, engine="chromium"):
    """Why the browser tests cannot run here in `engine`, or None when they can."""
    if not os.path.isfile(os.path.join(folder, "index.html")):
        return "%s has no index.html: build the site with `make build-web`" % folder
    from . import engines
    return engines.available(engine)
