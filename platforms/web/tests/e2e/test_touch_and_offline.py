"""The touch buttons under touch emulation, and a reload with the network gone."""

import base
from webdrive import website

# Longer than any engine waits before it warns of a preload left unused.
UNUSED_PRELOAD_WARNING_MS = 12000


class TouchAndOffline(base.WebCase):
    def button_centre(self, key):
        """The centre of the touch button for `key`, in CSS pixels, when it is shown."""
        return self.page.evaluate("""(() => {
            const b = document.querySelector('button[data-key="%s"]');
            if (!b) return null;
            const r = b.getBoundingClientRect();
            if (r.width === 0 || r.height === 0 || getComputedStyle(b).visibility === 'hidden')
                return null;
            return [r.left + r.width / 2, r.top + r.height / 2];
        })()""" % key)

    def tap(self, key):
        x, y = self.button_centre(key)
        self.page.tap(x, y)

    def test_touch_buttons_move_and_turn(self):
        self.require("touch")
        self.page.enable_touch()
        self.page.set_metrics(600, 900, scale=2)
        self.game.open()
        for key in ("Left", "Right", "Up", "Down", "Control", "Space", "Escape", "Enter", "F1"):
            self.assertIsNotNone(self.button_centre(key),
                                 "no touch button for %s is shown under pointer: coarse" % key)
        cells = None
        for _ in range(30):
            cells = self.game.start(lambda: self.tap("Enter")).occupied()
            if len(website.shape(cells)) == 4 and website.shape(cells) != frozenset(
                    {(0, 0), (1, 0), (0, 1), (1, 1)}):
                break
        moved = website.one_column_left(cells)
        cells = self.game.after(lambda: self.tap("Left"), lambda f: f.occupied() in moved,
                                "the tetrimino one column to the left after the Left button"
                                ).occupied()
        original = website.shape(cells)
        self.game.after(lambda: self.tap("Up"),
                        lambda f: len(f.occupied()) == 4 and website.shape(f.occupied()) != original,
                        "a turned tetrimino after the Up button")
        self.game.after(lambda: self.tap("Control"),
                        lambda f: len(f.occupied()) == 4 and website.shape(f.occupied()) == original,
                        "the tetrimino turned back after the Ctrl button")

    def open_until_the_worker_is_active(self):
        self.game.open()
        self.game.wait_worker_active()

    def test_returning_visit_is_isolated_in_firefox_alone(self):
        # Firefox's clock is fine enough for the timer's fastest gravity only on a page isolated
        # from other origins, which the service worker's page is there; elsewhere isolation
        # would cost time at every visit.
        self.open_until_the_worker_is_active()
        self.page.reload()
        self.game.wait_ready()
        self.assertTrue(self.page.evaluate("!!navigator.serviceWorker.controller"),
                        "the returning visit is not the service worker's page")
        firefox = base.ENGINE == "firefox"
        self.assertEqual(self.page.evaluate("self.crossOriginIsolated"), firefox,
                         "a returning visit %s isolated in %s" % (
                             "is not" if firefox else "is", base.ENGINE))
        if firefox:
            self.assertTrue(self.game.clock_is_fine(),
                            "the isolated page's clock steps in whole milliseconds")
        self.game.start()

    def test_reload_offline_still_starts_the_game(self):
        self.open_until_the_worker_is_active()
        with self.offline():
            self.page.reload()
            self.game.wait_ready()
            self.game.start()
            # An engine warns of a file preloaded and left unused only some seconds after the
            # load (Chromium 3 s, Firefox up to 10 s), and a reload is where one goes unused:
            # Firefox takes fonts from its own cache. The console is read once that is past.
            self.page.wait_for("""performance.now() - performance.getEntriesByType(
                'navigation')[0].loadEventEnd > %d""" % UNUSED_PRELOAD_WARNING_MS,
                               "the engine's window for warning of unused preloads to pass",
                               timeout=UNUSED_PRELOAD_WARNING_MS / 1000 + 60)
