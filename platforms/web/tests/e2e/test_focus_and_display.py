"""Focus changes and a screen of devicePixelRatio 2."""

import math
import os

import base
from webdrive import cdp
from webdrive import png


def columns(cells):
    return sorted({c for c, _ in cells})


def lowest_row(cells):
    return max(r for _, r in cells)


class FocusAndDisplay(base.WebCase):
    def test_focus_change_with_a_key_held_presses_nothing_and_repeats_count(self):
        self.require("key_repeat")
        self.require("tab_to_front")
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

        # The focus coming back presses nothing: Esc, the first key after it, shows the pause
        # with the tetrimino where Left put it.
        paused = self.game.after(lambda: self.page.press("Escape"),
                                 lambda f: f.message_box() is not None,
                                 "the pause message after Esc")
        self.assertEqual(columns(paused.occupied(hidden=paused.message_box())),
                         [c - 1 for c in start_cols],
                         "the focus change moved the tetrimino")
        self.game.after(lambda: self.page.press("Escape"), lambda f: f.message_box() is None,
                        "the pause message gone after a second Esc")

        # The desktop's repeats of the held key are commands, as on every platform: one moves
        # the tetrimino a further column.
        self.game.after(lambda: self.page.key("Left", True, repeat=True),
                        lambda f: columns(f.occupied()) == [c - 2 for c in start_cols],
                        "the tetrimino a further column to the left after a repeat of Left")
        self.page.key("Left", False)

    def test_hidden_tab_game_goes_on_and_is_shown_as_it_stands(self):
        # Like a minimised window on the desktop, a tab behind another keeps its game running,
        # at the pace the browser lets a hidden tab's timers go; shown again, the first frame
        # is the game as it stands, and the keys act on it.
        self.require("tab_to_front")
        self.game.open()
        start = self.game.start().occupied()
        other = self.browser.new_page(self.context)
        other.activate()
        self.page.wait_for("document.visibilityState === 'hidden'", "the game's tab hidden")
        ticks = self.page.evaluate("window.blockfall.ticks")
        self.page.wait_until(lambda: self.page.evaluate("window.blockfall.ticks") >= ticks + 2,
                             "two gravity ticks while the tab is hidden")
        shown = self.game.after(self.page.activate,
                                lambda f: lowest_row(f.occupied()) >= lowest_row(start) + 2,
                                "the tetrimino two rows lower or more once the tab is shown")
        other.close()
        cols = columns(shown.occupied())
        self.game.after(lambda: self.page.press("Left"),
                        lambda f: columns(f.occupied()) == [c - 1 for c in cols],
                        "the tetrimino one column to the left after Left")

    def test_canvas_restored_blank_is_painted_whole_again(self):
        # Frames put only what changed; a canvas the browser gives back blank (after dropping
        # its picture to free memory) must get the whole picture again, though nothing in the
        # game changed.
        self.game.open()
        shown = self.game.wait_frame(lambda f: f.message_box() is not None,
                                     "the start prompt on the canvas")
        self.page.evaluate("""(() => {
            const canvas = document.getElementById('screen');
            const context = canvas.getContext('2d');
            context.fillStyle = '#000';
            context.fillRect(0, 0, canvas.width, canvas.height);
            canvas.dispatchEvent(new Event('contextrestored'));
        })()""")
        self.game.wait_frame(lambda f: f.rgb == shown.rgb,
                             "the start screen whole again after the canvas was restored blank")

    def test_device_pixel_ratio_2_is_crisp(self):
        self.require("device_pixel_ratio")
        self.page.set_metrics(700, 800, scale=2)
        self.game.open()
        self.assertEqual(self.page.evaluate("window.devicePixelRatio"), 2,
                         "the page does not see a device pixel ratio of 2")
        frame = self.game.wait_frame(lambda f: f.message_box() is not None,
                                     "the start prompt on the canvas")
        left, top, width, height = self.page.evaluate("""(() => {
            const r = document.getElementById('screen').getBoundingClientRect();
            return [r.left, r.top, r.width, r.height]; })()""")
        self.assertEqual((width, height), (frame.width, frame.height),
                         "at devicePixelRatio 2 the canvas is not shown at one frame pixel per "
                         "two device pixels each way")
        # The screenshot takes whole CSS pixels around the canvas, with a margin: the browser
        # snaps a box laid out at a fraction of a pixel to a whole one, so the frame's place
        # in the screenshot is found by matching its picture within the margin.
        margin = 2
        clip_left, clip_top = math.floor(left) - margin, math.floor(top) - margin
        shot_w, shot_h, shot = self.page.screenshot(
            clip=(clip_left, clip_top, math.ceil(left + width) + margin - clip_left,
                  math.ceil(top + height) + margin - clip_top))

        def matches(dx, dy):
            """How many frame pixels of a grid sample are 2 x 2 squares at device offset
            (dx, dy) of the screenshot."""
            count = 0
            for y in range(0, frame.height, 7):
                for x in range(0, frame.width, 7):
                    want = frame.rgb[(y * frame.width + x) * 3:(y * frame.width + x) * 3 + 3]
                    i = ((dy + 2 * y) * shot_w + dx + 2 * x) * 3
                    j = i + shot_w * 3
                    count += shot[i:i + 6] == want + want and shot[j:j + 6] == want + want
            return count

        dx, dy = max(((x, y) for x in range(4 * margin + 1) for y in range(4 * margin + 1)),
                     key=lambda offset: matches(*offset))
        blurred = []
        for y in range(frame.height):
            for x in range(frame.width):
                want = frame.rgb[(y * frame.width + x) * 3:(y * frame.width + x) * 3 + 3]
                for row in (0, 1):
                    i = ((dy + 2 * y + row) * shot_w + dx + 2 * x) * 3
                    if shot[i:i + 6] != want + want:
                        blurred.append((x, y))
                        break
        if blurred and base.FAILURE_DIR:
            with open(base.failure_path("dpr2.screenshot.png"), "wb") as f:
                f.write(png.encode_png(shot_w, shot_h, shot))
        self.assertEqual(len(blurred), 0, "%d frame pixels are not a 2 x 2 square of their own colour "
                         "on the screen, the first at %s" % (len(blurred), blurred[:5]))
