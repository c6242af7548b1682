"""The game played with a game controller in the browser, read back from the canvas.

Each engine plays the pad webdrive/pads.py gives it. Firefox's is a pad of its test gamepad
service and WebKit's the virtual pad (tools/vpad) in a private udev (run.py under
vpad_private_udev, with --vpad): both go through the engine's own Gamepad API, the pad hidden
until its first press, gamepadconnected and gamepaddisconnected the engine's, getGamepads()
reading its state. Chromium's is the page's stand-in for getGamepads(), so its cases cover the
page's side only (the poll, the "standard" buttons and axes, the focus, the legend), not the
engine's reading of a device. WebKit without --vpad plays the stand-in too.
"""

import base
from webdrive import pads
from webdrive import website
from webdrive.pads import BACK, EAST, LEFT, NORTH, SOUTH, START, WEST


def columns(cells):
    return sorted({c for c, _ in cells})


class Pads(base.WebCase):
    browser_options = {"test_pads": True}

    def setUp(self):
        super().setUp()
        self.game.open()
        self.assertFalse(self.legend_shown(), "the controller's legend shows with no pad")
        self.pad = pads.attach(base.ENGINE, self.page, base.VPAD)

    def tearDown(self):
        self.pad.close()
        super().tearDown()

    def set_button(self, index, down, hidden=False):
        self.seen(self.pad.button(index, down, hidden))

    def set_axis(self, index, value):
        self.seen(self.pad.axis(index, value))

    def seen(self, shows):
        pads.wait_seen(self.page, shows)

    def tap(self, index, hidden=False):
        self.set_button(index, True, hidden)
        self.set_button(index, False, hidden)

    def after_tap(self, index, predicate, what):
        return self.game.after(lambda: self.tap(index), predicate, what)

    def start_by_pad(self):
        return self.game.start(lambda: self.tap(START))

    def restart_by_pad(self):
        """A new game mid-game: Start alone would pause it, Back held with Start begins one."""
        def chord():
            self.set_button(BACK, True)
            self.tap(START)
            self.set_button(BACK, False)
        return self.game.start(chord)

    def legend_shown(self):
        return self.page.evaluate("""(() => {
            const legend = document.getElementById('pad-legend');
            return !!legend && !legend.hidden && legend.getClientRects().length > 0; })()""")

    def move_and_turns(self, cells):
        """D-pad left moves the tetrimino one column over, east turns it and south turns it
        back. False when gravity landed it before they could be judged."""
        def landed(f):
            return len(f.occupied()) > 4

        moved = website.one_column_left(cells)
        f = self.after_tap(LEFT, lambda f: landed(f) or f.occupied() in moved,
                           "the tetrimino one column to the left after the d-pad's left")
        if landed(f):
            return False
        original = website.shape(f.occupied())
        f = self.after_tap(EAST, lambda f: landed(f) or len(f.occupied()) == 4
                           and website.shape(f.occupied()) != original,
                           "a turned tetrimino after the east button")
        if landed(f):
            return False
        f = self.after_tap(SOUTH, lambda f: landed(f) or len(f.occupied()) == 4
                           and website.shape(f.occupied()) == original,
                           "the tetrimino turned back after the south button")
        return not landed(f)

    def test_start_begins_and_the_buttons_move_turn_and_drop(self):
        for attempt in range(5):
            first = self.restart_by_pad() if attempt else self.start_by_pad()
            if website.shape(first.occupied()) == frozenset({(0, 0), (1, 0), (0, 1), (1, 1)}):
                continue
            if self.move_and_turns(first.occupied()):
                break
        else:
            self.fail("the tetrimino landed before the d-pad, east and south had all shown, "
                      "five games running")
        self.assertTrue(self.legend_shown(), "no legend of the controller with a pad connected")
        # North: the hard drop, the tetrimino locked on the floor and a new one at the top.
        before = len(self.game.frame().occupied())
        self.after_tap(NORTH, lambda f: len(f.occupied()) in (before + 4, before + 8)
                       and max(r for _, r in f.occupied()) == website.ROWS
                       and min(r for _, r in f.occupied()) <= 2,
                       "the tetrimino locked on the floor and a new one after the north button")

    def test_held_stick_repeats_to_the_wall_and_stops_at_release(self):
        first = self.start_by_pad()
        # Held right, the stick moves the tetrimino column by column to the right wall: one
        # press, then the repeats.
        self.seen(self.pad.axis(0, 1.0))
        at_wall = self.game.wait_frame(
            lambda f: max(c for c, _ in f.occupied()) == website.COLUMNS,
            "the tetrimino at the right wall while the stick is held right")
        self.assertGreaterEqual(website.COLUMNS - max(columns(first.occupied())), 3,
                                "the tetrimino began too near the wall to show repeats")
        self.seen(self.pad.axis(0, 0.0))
        # Let go, nothing repeats: one tap of the d-pad's left moves it one column, and there it
        # stays (a repeat of right left running would take it back).
        cols = columns(at_wall.occupied())
        moved = self.after_tap(LEFT, lambda f: columns(f.occupied()) == [c - 1 for c in cols],
                               "the tetrimino one column from the wall after the d-pad's left")
        self.game.after(lambda: self.tap(START), lambda f: f.message_box() is not None,
                        "the pause after Start in a game")
        paused = self.game.frame()
        self.assertEqual(columns(paused.occupied(hidden=paused.message_box())),
                         columns(moved.occupied()), "the tetrimino moved after the stick's release")

    def test_back_helps_as_released_start_pauses_and_back_with_start_restarts(self):
        self.start_by_pad()
        # Start in a game pauses it, and again resumes it.
        self.after_tap(START, lambda f: f.message_box() is not None, "the pause after Start")
        self.after_tap(START, lambda f: f.message_box() is None, "the game resumed after Start")
        # Back shows the help as it is let go, and hides it again.
        self.set_button(BACK, True)
        self.game.after(lambda: self.set_button(BACK, False),
                        lambda f: f.message_box() is not None and f.message_box()[3] > 150,
                        "the help's tall box after Back was let go")
        self.after_tap(BACK, lambda f: f.message_box() is None, "the help gone after Back")
        # A hard drop leaves a locked tetrimino; Back held with Start begins a new game on an
        # empty board, and Back's release then shows no help.
        self.after_tap(NORTH, lambda f: len(f.occupied()) >= 8, "a locked tetrimino after north")
        self.set_button(BACK, True)
        self.game.after(lambda: self.tap(START),
                        lambda f: f.message_box() is None and len(f.occupied()) == 4,
                        "a new game on an empty board after Back held with Start")
        self.set_button(BACK, False)
        self.after_tap(START, lambda f: f.message_box() is not None
                       and f.message_box()[3] < 150, "the pause, not the help, after Start")

    def test_pad_removed_mid_game_pauses_it_and_the_legend_goes(self):
        first = self.start_by_pad()
        self.after_tap(LEFT, lambda f: f.occupied() in website.one_column_left(first.occupied()),
                       "the tetrimino one column to the left after the d-pad's left")
        self.assertTrue(self.legend_shown(), "no legend of the controller with a pad connected")
        self.game.after(self.pad.remove, lambda f: f.message_box() is not None,
                        "the pause after the pad went away")
        self.page.wait_until(lambda: not self.legend_shown(),
                             "the controller's legend gone with the pad")

    def test_pad_does_nothing_while_the_page_has_no_focus(self):
        self.require("tab_to_front")
        self.tap(WEST)  # the pad shows itself at the start screen, where west does nothing
        shown = self.game.frame()
        other = self.browser.new_page(self.context)
        other.activate()
        self.page.wait_for("document.visibilityState === 'hidden'", "the game's tab hidden")
        # Start would begin a game, Back show the help; and Start held as the focus comes
        # back presses nothing either.
        self.tap(START, hidden=True)
        self.tap(BACK, hidden=True)
        self.set_button(START, True, hidden=True)
        self.page.activate()
        self.page.wait_for("document.hasFocus()", "the game's tab getting the focus back")
        other.close()
        self.set_button(START, False)
        self.assertTrue(self.game.frame().rgb == shown.rgb,
                        "the pad changed the picture while the page had no focus")
        self.start_by_pad()
