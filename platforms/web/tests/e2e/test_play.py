"""The game played with the keyboard in the browser, read back from the canvas."""

import base
from webdrive import website


def columns(cells):
    return sorted({c for c, _ in cells})


class Play(base.WebCase):
    def setUp(self):
        super().setUp()
        # A page taller than the viewport, so that a key the page lets through could scroll it.
        # (The picture shrinks to fit a low window, so the page is made taller below it.)
        self.page.set_metrics(600, 400)
        self.game.open()
        self.page.evaluate("""(() => {
            const below = document.createElement('div');
            below.style.height = '800px';
            document.body.appendChild(below);
        })()""")

    def left_up_ctrl(self, cells):
        """Left moves the tetrimino one column over, Up turns it and Ctrl turns it back. False
        when gravity landed it before they could be judged: the board shows more than it. (A
        tetrimino turned at the top may show fewer cells, the rest above the board.)"""
        def landed(f):
            return len(f.occupied()) > 4

        # Left: one column over; gravity may have taken it down meanwhile.
        moved = website.one_column_left(cells)
        f = self.game.after(lambda: self.page.press("Left"),
                            lambda f: landed(f) or f.occupied() in moved,
                            "the tetrimino one column to the left after Left")
        if landed(f):
            return False

        # Up turns right and Ctrl turns left: the shape changes, then comes back.
        original = website.shape(f.occupied())
        f = self.game.after(lambda: self.page.press("Up"),
                            lambda f: landed(f) or len(f.occupied()) == 4
                            and website.shape(f.occupied()) != original,
                            "a turned tetrimino after Up")
        if landed(f):
            return False
        f = self.game.after(lambda: self.page.press("Control"),
                            lambda f: landed(f) or len(f.occupied()) == 4
                            and website.shape(f.occupied()) == original,
                            "the tetrimino turned back to its first shape after Ctrl")
        return not landed(f)

    def test_enter_left_up_ctrl_space(self):
        # Left, Up and Ctrl act on one falling tetrimino. Should gravity land it first, as on a
        # busy machine where the engine takes the keys slowly, they are made again on a new
        # game; the fifth landing fails the test.
        for _ in range(5):
            if self.left_up_ctrl(self.start_turnable()):
                break
        else:
            self.fail("the tetrimino landed before Left, Up and Ctrl had all shown, five games "
                      "running: one of them did nothing, or the engine took them slower than "
                      "gravity")

        # Space: the tetrimino lands on the floor and the next one shows at the top, and the
        # page does not scroll. On a busy machine the keys above may have taken longer than
        # gravity takes to land the tetrimino: Space then drops the one after it, and the board
        # shows four cells more than before it (eight, should gravity land one between the
        # picture and the press).
        scrollable = self.page.evaluate(
            "document.scrollingElement.scrollHeight > window.innerHeight")
        before = len(self.game.frame().occupied())
        self.game.after(
            lambda: self.page.press("Space"),
            lambda f: len(f.occupied()) in (before + 4, before + 8)
            and max(r for _, r in f.occupied()) == website.ROWS
            and min(r for _, r in f.occupied()) <= 2,
            "the tetrimino locked on the floor and a new one at the top after Space")
        # Two animation frames later a scroll, smooth or not, would have begun.
        scrolled = self.page.evaluate("""new Promise((done) => requestAnimationFrame(
            () => requestAnimationFrame(() => done(window.scrollY))))""", await_promise=True)
        self.assertEqual(scrolled, 0, "Space scrolled the page (scrollable: %s)" % scrollable)

    def test_escape_pauses_and_resumes(self):
        self.game.start()
        paused = self.game.after(lambda: self.page.press("Escape"),
                                 lambda f: f.message_box() is not None,
                                 "the pause message after Esc")
        box = paused.message_box()
        # While paused, Left moves nothing: after Left and a second Esc the tetrimino stands in
        # the columns it had at the pause.
        before = columns(paused.occupied(hidden=box))
        self.page.press("Left")
        resumed = self.game.after(lambda: self.page.press("Escape"),
                                  lambda f: f.message_box() is None,
                                  "the pause message gone after a second Esc")
        self.assertEqual(columns(resumed.occupied()), before,
                         "Left moved the tetrimino during the pause")

    def test_f1_shows_help_without_a_new_tab(self):
        # Tabs and windows only: the page's service worker, registered once the game is on the
        # screen, is a target of its own that may come at any time.
        def tabs():
            return self.browser.tab_count()
        targets = tabs()
        self.game.after(lambda: self.page.press("F1"),
                                lambda f: f.message_box() is not None and f.message_box()[3] > 150,
                                "the help text's tall box after F1")
        self.game.after(lambda: self.page.press("F1"),
                        lambda f: f.message_box() is not None and f.message_box()[3] < 150,
                        "the start prompt back after a second F1")
        self.assertEqual(tabs(), targets,
                         "F1 opened a new browser tab or window")
        self.assertEqual(self.page.evaluate("window.scrollY"), 0, "F1 scrolled the page")
