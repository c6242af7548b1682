"""What every group of browser cases shares: one server and one browser for the group, a
fresh browser context (own cache and service workers) and tab for each case, and on failure a
picture of the canvas and of the tab saved to the failures folder."""

import os
import re
import unittest

import cdp
import website

# Set by run.py from its command line.
SITE_DIR = None
FAILURE_DIR = None
START_FRAME_TOOL = None


class WebCase(unittest.TestCase):
    server = None
    browser = None

    @classmethod
    def setUpClass(cls):
        cls.server = website.Server(SITE_DIR)
        try:
            cls.browser = cdp.Browser()
        except Exception:
            cls.server.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.stop()

    def setUp(self):
        self.context = self.browser.new_context()
        self.page = self.browser.new_page(self.context)
        self.game = website.Game(self.page, self.server.url)

    def run(self, result=None):
        result = result if result is not None else self.defaultTestResult()
        problems = len(result.failures) + len(result.errors)
        super().run(result)
        if len(result.failures) + len(result.errors) > problems:
            self.save_pictures()
        if getattr(self, "context", None):
            try:
                self.browser.call("Target.disposeBrowserContext",
                                  {"browserContextId": self.context})
            except (cdp.ProtocolError, OSError):
                pass
            self.context = None
        return result

    def save_pictures(self):
        if not FAILURE_DIR or not getattr(self, "page", None):
            return
        os.makedirs(FAILURE_DIR, exist_ok=True)
        name = re.sub(r"[^A-Za-z0-9_.-]", "_", self.id())
        saved = []
        for suffix, grab in (("canvas", self.page.canvas), ("tab", self.page.screenshot)):
            try:
                width, height, rgb = grab()
            except Exception:  # the page may have no canvas, or be gone
                continue
            path = os.path.join(FAILURE_DIR, "%s.%s.png" % (name, suffix))
            with open(path, "wb") as f:
                f.write(cdp.encode_png(width, height, rgb))
            saved.append(path)
        if saved:
            print("\npictures of the failure: " + ", ".join(saved))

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
