"""The browser's start screen against the desktop's composed start frame."""

import os
import subprocess
import tempfile

import base
from webdrive import cdp
from webdrive import png
from webdrive import website


def read_start_frame(path):
    with open(path, "rb") as f:
        header = f.readline().split()
        if header[0] != b"blockfall-start-frame":
            raise ValueError("%s is not a start frame" % path)
        width, height, count = int(header[1]), int(header[2]), int(header[3])
        rects = {}
        for _ in range(count):
            name, left, top, w, h = f.readline().split()
            rects[name.decode()] = (int(left), int(top), int(w), int(h))
        rgb = f.read(width * height * 3)
    return website.Frame(width, height, rgb), rects


def base_colour(frame):
    """The background's random base colour, from its first stripe: each component one less
    than the base, or 0 (a base of 0 or 1 paints the same)."""
    return tuple(c + 1 if c > 0 else 0 for c in frame.at(0, 0))


class StartScreen(base.WebCase):
    def test_start_screen_equals_desktop_frame_outside_text(self):
        self.game.open()
        web = self.game.wait_frame(lambda f: f.message_box() is not None,
                                   "the start prompt's grey box on the canvas")
        r, g, b = base_colour(web)
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "start.frame")
            subprocess.run([base.START_FRAME_TOOL, str(r), str(g), str(b), path], check=True)
            desktop, rects = read_start_frame(path)
        self.assertEqual((web.width, web.height), (desktop.width, desktop.height),
                         "the canvas is not the size of the desktop's frame")

        # Text is rasterised by each platform: the controls that hold text are left out, and
        # the message box on both sides, since its size follows the measured text.
        boxes = [rect for rect in (web.message_box(), desktop.message_box()) if rect]
        skip = list(rects.values()) + boxes
        differing = []
        diff = bytearray(web.rgb)
        for y in range(web.height):
            row = y * web.width * 3
            for x in range(web.width):
                i = row + x * 3
                if web.rgb[i:i + 3] == desktop.rgb[i:i + 3]:
                    continue
                if any(website.inside(rect, x, y) for rect in skip):
                    continue
                differing.append((x, y))
                diff[i:i + 3] = b"\xff\x00\xff"
        # The outline of each panel holds no text: there the panels' places and colours must
        # match too.
        for name, (left, top, width, height) in rects.items():
            if name == "message_box":
                continue
            ring = [(x, y) for x in range(left, left + width) for y in (top, top + height - 1)]
            ring += [(x, y) for y in range(top, top + height) for x in (left, left + width - 1)]
            for x, y in ring:
                if any(website.inside(box, x, y) for box in boxes):
                    continue
                if web.at(x, y) != desktop.at(x, y):
                    differing.append((x, y))
                    i = (y * web.width + x) * 3
                    diff[i:i + 3] = b"\xff\x00\xff"
        if differing and base.FAILURE_DIR:
            for name, frame in (("desktop", desktop.rgb), ("differences", bytes(diff))):
                with open(base.failure_path("start_screen.%s.png" % name), "wb") as f:
                    f.write(png.encode_png(web.width, web.height, frame))
        self.assertEqual(len(differing), 0, "%d pixels outside text differ from the desktop's start "
                         "frame (base colour %s), the first at %s: browser %s, desktop %s" % (
                             len(differing), (r, g, b), differing[:5],
                             differing and web.at(*differing[0]),
                             differing and desktop.at(*differing[0])))

        # And the text is there: dark pixels inside the start prompt's box.
        left, top, width, height = web.message_box()
        dark = sum(1 for y in range(top, top + height) for x in range(left, left + width)
                   if max(web.at(x, y)) < 100)
        self.assertGreater(dark, 50, "the start prompt's box shows no text")
