"""What every group of browser cases shares: one server and one browser of the engine under
test for the group; for each case a fresh context (own cache and service workers: a browser
context in Chromium, an origin of its own elsewhere) and tab; the page's console checked clean
after each case that expects no error; and on failure a picture of the canvas and of the tab and
the page's console saved to the failures folder, named by engine."""

import contextlib
import os
import re
import unittest

from webdrive import cdp
from webdrive import png
from webdrive import engines
from webdrive import website

# Set by run.py from its command line.
SITE_DIR = None
FAILURE_DIR = None
START_FRAME_TOOL = None
VPAD = None  # the virtual pad's program, for an engine that reads it (the run in a private udev)
ENGINE = "chromium"

# What a case may need that not every engine can do as driven here, and why.
NEEDS = {
    "key_repeat": "WebDriver cannot mark a key-down as the system's repeat of a held key",
    "touch": "WebDriver cannot make the page's pointer coarse (touch emulation)",
    "device_pixel_ratio": "WebKitWebDriver cannot set a device pixel ratio",
    "scripts_disabled": "WebKitWebDriver cannot turn JavaScript off for one tab",
    "tab_to_front": "WebKitWebDriver's switch to a window does not bring MiniBrowser's tab to "
                    "the front",
    "page_still_loading": "the driver runs no script in a page whose load event is held back",
    "quota": "only Chromium's DevTools set one origin's storage quota "
             "(Storage.overrideQuotaForOrigin)",
    "storage_blocked": "only Firefox's client here refuses sites their storage (a setting of "
                       "the profile)",
}
ABLE = {
    "chromium": set(NEEDS) - {"storage_blocked"},
    "firefox": {"tab_to_front", "scripts_disabled", "device_pixel_ratio", "page_still_loading",
                "storage_blocked"},
    "webkit": set(),
}
# Faults every page of an engine is served with: WebKit's driver has no way to the page's
# console, so the page keeps it for the test (serve.py's record-console).
ENGINE_FAULTS = {"webkit": ("script:record-console",)}


def failure_path(name):
    """Where a failure's file `name` goes: the failures folder, the engine's name first."""
    os.makedirs(FAILURE_DIR, exist_ok=True)
    return os.path.join(FAILURE_DIR, "%s.%s" % (ENGINE, name))


def close_everything():
    """Closes the browser and server of every case class that still holds them: a run stopped
    between a class's set-up and its tear-down."""
    classes = [WebCase]
    while classes:
        cls = classes.pop()
        classes.extend(cls.__subclasses__())
        browser, server = cls.__dict__.get("browser"), cls.__dict__.get("server")
        if browser:
            browser.close()
        if server:
            server.stop()
        if browser or server:
            cls.browser = cls.server = None


class WebCase(unittest.TestCase):
    server = None
    browser = None
    # The page's console must show no error and no warning (deprecations among them).
    console_must_be_clean = True
    # What the group's browser is launched with (engines.launch).
    browser_options = {}

    @classmethod
    def setUpClass(cls):
        cls.server = website.Server(SITE_DIR, ENGINE_FAULTS.get(ENGINE, ()))
        try:
            cls.browser = engines.launch(ENGINE, **cls.browser_options)
        except Exception:
            cls.server.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.stop()
        cls.browser = cls.server = None

    def setUp(self):
        self.context = None
        if not self.browser.isolates_contexts:
            self.server.restart(ENGINE_FAULTS.get(ENGINE, ()))
        self.context = self.browser.new_context()
        self.page = self.browser.new_page(self.context)
        self.game = website.Game(self.page, self.server.url)

    def serve(self, *faults):
        """Serves the site again, on an origin the browser has not seen, with `faults`
        (serve.py)."""
        self.server.restart(ENGINE_FAULTS.get(ENGINE, ()) + faults)
        self.game.url = self.server.url

    @contextlib.contextmanager
    def offline(self):
        """The network gone, the host with it: for a page on loopback the server's stop is the
        network's loss; where the engine can be cut from the network too, it is. The host comes
        back at the end."""
        self.server.stop()
        offline = False
        try:
            offline = self.page.set_offline(True)
            yield
        finally:
            if offline:
                self.page.set_offline(False)
            self.server.start()

    def require(self, need):
        if need not in ABLE[ENGINE]:
            self.skipTest("%s: %s" % (ENGINE, NEEDS[need]))

    def _callSetUp(self):
        try:
            super()._callSetUp()
        except engines.Unsupported as e:
            self.skipTest("%s: %s" % (ENGINE, e))

    def _callTestMethod(self, method):
        try:
            super()._callTestMethod(method)
        except engines.Unsupported as e:
            self.skipTest("%s: %s" % (ENGINE, e))

    def tearDown(self):
        if self.console_must_be_clean:
            messages = [m for m in self.console() if m[0] in ("error", "warning")]
            self.assertEqual(messages, [], "the page's console is not clean in %s" % ENGINE)

    def console(self):
        return self.page.console(self.server.url)

    def run(self, result=None):
        result = result if result is not None else self.defaultTestResult()
        problems = len(result.failures) + len(result.errors)
        super().run(result)
        if len(result.failures) + len(result.errors) > problems:
            self.save_failure()
        if getattr(self, "context", None) is not None or not self.browser.isolates_contexts:
            try:
                self.browser.dispose_context(self.context)
            except (cdp.ProtocolError, OSError):
                pass
            self.context = None
        return result

    def save_failure(self):
        if not FAILURE_DIR or not getattr(self, "page", None):
            return
        name = re.sub(r"[^A-Za-z0-9_.-]", "_", self.id())
        saved = []
        for suffix, grab in (("canvas", self.page.canvas), ("tab", self.page.screenshot)):
            try:
                width, height, rgb = grab()
            except Exception:  # the page may have no canvas, or be gone
                continue
            path = failure_path("%s.%s.png" % (name, suffix))
            with open(path, "wb") as f:
                f.write(png.encode_png(width, height, rgb))
            saved.append(path)
        try:
            lines = ["%s: %s" % m for m in self.console()]
        except Exception as e:  # the page may be gone
            lines = ["(the console could not be read: %s)" % e]
        path = failure_path("%s.console.txt" % name)
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        saved.append(path)
        print("\nthe failure's pictures and console: " + ", ".join(saved))

    # Reading the game.

    def wait_cells(self, predicate, what, timeout=cdp.DEFAULT_TIMEOUT):
        """Waits for a picture whose occupied cells satisfy predicate(cells); returns them."""
        frame = self.game.wait_frame(lambda f: predicate(f.occupied()), what, timeout)
        return frame.occupied()

    def start_turnable(self):
        """Starts games until the first tetrimino is not the square, whose turns show nothing;
        returns its cells."""
        for _ in range(30):
            cells = self.game.start().occupied()
            if website.shape(cells) != frozenset({(0, 0), (1, 0), (0, 1), (1, 1)}):
                return cells
        self.fail("thirty new games in a row began with the square tetrimino")
