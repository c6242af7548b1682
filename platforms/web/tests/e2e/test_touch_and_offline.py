"""The touch buttons under touch emulation, and a reload with the network gone."""

import base
import website


class TouchAndOffline(base.WebCase):
    def button_centre(self, key):
        """The centre of the touch button for `key`, in CSS pixels, when it is shown."""
        return self.page.evaluate("""(() => {
            const b = document.querySelector('#touch button[data-key="%s"]');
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

    def test_page_isolated_from_its_second_visit_where_the_host_sends_no_headers(self):
        # Isolation gives the page a clock precise enough for a 1 ms timer. A host that cannot
        # send the headers leaves it to the service worker, which serves the page from the
        # second visit on.
        self.serve("no-isolation")
        self.addCleanup(self.serve)  # the next case's host sends them again
        self.game.open()
        self.assertFalse(self.page.evaluate("self.crossOriginIsolated"),
                         "the page is isolated on a first visit to a host without the headers")
        self.page.wait_for("""navigator.serviceWorker.getRegistration().then(
                r => !!(r && r.active && r.active.state === 'activated'))""",
                           "an activated service worker after the first visit",
                           await_promise=True)
        self.page.reload()
        self.game.wait_ready()
        self.assertTrue(self.page.evaluate("self.crossOriginIsolated"),
                        "the page served by its service worker is not isolated")
        self.game.start()

    def test_reload_offline_still_starts_the_game(self):
        self.game.open()
        self.assertTrue(self.page.evaluate("self.crossOriginIsolated"),
                        "the page is not isolated though its host sends the headers")
        self.page.wait_for("""navigator.serviceWorker.getRegistration().then(
                r => !!(r && r.active && r.active.state === 'activated'))""",
                           "an activated service worker after the first visit",
                           await_promise=True)
        # The server gone is the network gone for a page on loopback; where the engine can be
        # cut from the network too, it is.
        self.server.stop()
        offline = False
        try:
            offline = self.page.set_offline(True)
            self.page.reload()
            self.game.wait_ready()
            self.game.start()
        finally:
            if offline:
                self.page.set_offline(False)
            self.server.start()
