"""Focus changes and a screen of devicePixelRatio 2."""

import os

import base
import cdp


def columns(cells):
    return sorted({c for c, _ in cells})


class FocusAndDisplay(base.WebCase):
    def test_key_held_across_focus_change_presses_nothing(self):
        self.game.open()
        first = self.game.start().occupied()
        # Left goes down and moves the tetrimino; it stays held while another tab takes the
        # focus and gives it back.
        start_cols = columns(first)
        self.game.after(lambda: self.page.key("Left", True),
                        lambda f: columns(f.occupied()) == [c - 1 for c in start_cols],
                        "the tetrimino one column to the left after Left went down")
        other = self.browser.new_page(self.context)
        other.activate()
        self.page.wait_for("!document.hasFocus()", "the game's tab losing the focus")
        self.page.activate()
        self.page.wait_for("document.hasFocus()", "the game's tab getting the focus back")
        other.close()

        # The held key's repeats after the focus came back press nothing. Esc, handled after
        # them, shows the pause, by which time any move they made would show.
        for _ in range(3):
            self.page.key("Left", True, repeat=True)
        paused = self.game.after(lambda: self.page.press("Escape"),
                                 lambda f: f.message_box() is not None,
                                 "the pause message after Esc")
        self.assertEqual(columns(paused.occupied(hidden=paused.message_box())),
                         [c - 1 for c in start_cols],
                         "repeats of Left, held since before the focus change, moved the "
                         "tetrimino")

        # Released and pressed again, Left acts once more.
        self.page.key("Left", False)
        self.game.after(lambda: self.page.press("Escape"), lambda f: f.message_box() is None,
                        "the pause message gone after a second Esc")
        self.game.after(lambda: self.page.press("Left"),
                        lambda f: columns(f.occupied()) == [c - 2 for c in start_cols],
                        "the tetrimino a further column to the left after a new Left")

    def test_device_pixel_ratio_2_is_crisp(self):
        self.page.set_metrics(700, 800, scale=2)
        self.game.open()
        frame = self.game.wait_frame(lambda f: f.message_box() is not None,
                                     "the start prompt on the canvas")
        left, top, width, height = self.page.evaluate("""(() => {
            const r = document.getElementById('screen').getBoundingClientRect();
            return [r.left, r.top, r.width, r.height]; })()""")
        self.assertEqual((width, height), (frame.width, frame.height),
                         "at devicePixelRatio 2 the canvas is not shown at one frame pixel per "
                         "two device pixels each way")
        shot_w, shot_h, shot = self.page.screenshot(clip=(left, top, width, height))
        self.assertEqual((shot_w, shot_h), (frame.width * 2, frame.height * 2),
                         "the screenshot of the canvas has an unexpected size")
        blurred = []
        for y in range(frame.height):
            for x in range(frame.width):
                want = frame.rgb[(y * frame.width + x) * 3:(y * frame.width + x) * 3 + 3]
                for dy in (0, 1):
                    i = ((2 * y + dy) * shot_w + 2 * x) * 3
                    if shot[i:i + 6] != want + want:
                        blurred.append((x, y))
                        break
        if blurred and base.FAILURE_DIR:
            os.makedirs(base.FAILURE_DIR, exist_ok=True)
            with open(base.FAILURE_DIR + "/dpr2.screenshot.png", "wb") as f:
                f.write(cdp.encode_png(shot_w, shot_h, shot))
        self.assertFalse(blurred, "%d frame pixels are not a 2 x 2 square of their own colour "
                         "on the screen, the first at %s" % (len(blurred), blurred[:5]))
