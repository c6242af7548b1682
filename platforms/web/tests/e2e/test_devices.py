"""The page on phones, a foldable's cover screen, tablets and a touch laptop, in portrait and
in landscape, played by touch: Chromium's device emulation (a mobile viewport, its density and
orientation, the safe area's insets) with touch and a coarse pointer. Chromium only: the device, the safe area and the
fingers are DevTools' own emulation (Emulation.setDeviceMetricsOverride,
Emulation.setSafeAreaInsetsOverride, Input.dispatchTouchEvent)."""

import collections
import math
import os

import base
from webdrive import cdp
from webdrive import png
from webdrive import website

FRAME_SIZE = [website.FRAME_WIDTH, website.FRAME_HEIGHT]
MIN_KEY = 48
# How far the keys that do not play (pause, new game, help, full screen) keep from the play keys.
MENU_APART = 16
# Layout sizes come in 1/64 of a CSS pixel.
LAYOUT_UNIT = 1 / 64

# A viewport: the device's screen in CSS pixels less the browser's and the system's bars, and the
# safe area's insets there.
View = collections.namedtuple("View", "width height insets")
Device = collections.namedtuple("Device", "name density portrait landscape")

ISLAND_PORTRAIT = {"top": 59}
ISLAND_LANDSCAPE = {"left": 59, "right": 59, "bottom": 21}

DEVICES = [
    # iPhones in Safari: status bar, address bar and toolbar in portrait, a compact address bar
    # in landscape. With viewport-fit=cover the page of an iPhone with an island reaches under
    # the status bar in portrait, beside the island and over the home bar in landscape.
    Device("iphone_se", 2, View(375, 553, {}), View(667, 325, {})),
    Device("iphone_15", 3, View(393, 742, ISLAND_PORTRAIT), View(852, 343, ISLAND_LANDSCAPE)),
    Device("iphone_15_pro_max", 3, View(430, 822, ISLAND_PORTRAIT),
           View(932, 380, ISLAND_LANDSCAPE)),
    # Android phones in Chrome: status bar, address bar and the navigation bar (at the side in
    # landscape).
    Device("pixel_7", 2.625, View(412, 787, {}), View(867, 332, {})),
    Device("galaxy_s8", 4, View(360, 612, {}), View(692, 280, {})),
    Device("budget_android", 2, View(360, 672, {}), View(752, 280, {})),
    # Tablets in Safari: status bar and the tab and address bar.
    Device("ipad_mini", 2, View(744, 1059, {}), View(1133, 670, {})),
    Device("ipad_pro_11", 2, View(834, 1120, {}), View(1194, 760, {})),
    # A foldable's cover screen in Chrome: status bar, address bar and navigation bar; turned
    # sideways it is too short for the keys in rows.
    Device("foldable_cover", 2.625, View(260, 480, {}), View(553, 220, {})),
    # A touch laptop's browser, maximised above the taskbar; in portrait as a tablet.
    Device("touch_laptop", 1.5, View(800, 1147, {}), View(1280, 667, {})),
]

# Each on-screen key and the name of its keyboard key, which its label must show.
KEY_NAMES = {"Left": "\u2190", "Right": "\u2192", "Up": "\u2191", "Down": "\u2193",
             "Control": "Ctrl", "Space": "Space", "Escape": "Esc", "Enter": "Enter", "F1": "F1"}
SQUARE = frozenset({(0, 0), (1, 0), (0, 1), (1, 1)})
LEFT_THUMB = ("Left", "Right", "Down")
RIGHT_THUMB = ("Up", "Control", "Space")
MENU = ("Escape", "Enter", "F1", "fullscreen")

LAYOUT = """(() => {
    const box = (e) => { const r = e.getBoundingClientRect();
                         return [r.left, r.top, r.width, r.height]; };
    const keys = {};
    for (const b of document.querySelectorAll('button[data-key], #fullscreen')) {
        if (b.getClientRects().length === 0 || getComputedStyle(b).visibility === 'hidden')
            continue;
        keys[b.dataset.key || b.id] = {box: box(b), label: b.innerText.trim()};
    }
    const canvas = document.getElementById('screen');
    const app = getComputedStyle(document.getElementById('app'));
    const root = getComputedStyle(document.documentElement);
    const page = document.scrollingElement;
    window.scrollTo(0, 10000);
    const scrolled = [window.scrollX, window.scrollY];
    window.scrollTo(0, 0);
    return {
        viewport: [innerWidth, innerHeight], density: devicePixelRatio,
        zoom: visualViewport.scale, scrolled: scrolled,
        overflow: [page.scrollWidth - page.clientWidth, page.scrollHeight - page.clientHeight],
        canvas: box(canvas), frame: [canvas.width, canvas.height],
        stage: box(document.getElementById('stage')), keys: keys,
        gestures: {'touch-action': app.touchAction,
                   'overscroll-behavior': app.overscrollBehaviorX + ' ' + app.overscrollBehaviorY,
                   'user-select': app.userSelect,
                   'root overscroll-behavior': root.overscrollBehaviorX + ' '
                                               + root.overscrollBehaviorY},
    };
})()"""

GESTURES = {"touch-action": "none", "overscroll-behavior": "none none", "user-select": "none",
            "root overscroll-behavior": "none none"}

TWO_FRAMES = "new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(1))))"

# Records the key events that reach the window, as the game gets them.
RECORD_KEYS = """(() => {
    window.keysSeen = [];
    addEventListener('keydown', (e) => keysSeen.push('down ' + e.code + (e.repeat ? ' repeat' : '')),
                     true);
    addEventListener('keyup', (e) => keysSeen.push('up ' + e.code), true);
    return true;
})()"""


def overlap(a, b):
    """Whether two boxes (left, top, width, height) share more than an edge."""
    slack = LAYOUT_UNIT
    return (a[0] + slack < b[0] + b[2] and b[0] + slack < a[0] + a[2]
            and a[1] + slack < b[1] + b[3] and b[1] + slack < a[1] + a[3])


def distance(a, b):
    dx = max(b[0] - (a[0] + a[2]), a[0] - (b[0] + b[2]), 0)
    dy = max(b[1] - (a[1] + a[3]), a[1] - (b[1] + b[3]), 0)
    return (dx * dx + dy * dy) ** 0.5


def inside(box, area):
    slack = LAYOUT_UNIT
    return (box[0] >= area[0] - slack and box[1] >= area[1] - slack
            and box[0] + box[2] <= area[0] + area[2] + slack
            and box[1] + box[3] <= area[1] + area[3] + slack)


def rule_scale(space, density):
    """Device pixels per frame pixel on a finger's device: the largest fit of the frame in
    `space` (CSS pixels), or the whole number below it where that is three quarters of it or
    more."""
    largest = min(space[0] / FRAME_SIZE[0], space[1] / FRAME_SIZE[1]) * density
    whole = int(largest + 1e-9)
    return whole if whole >= 1 and whole >= 0.75 * largest else largest


def whole_space(box, density):
    """The size of the part of `box` between whole device pixels (whole CSS pixels where the
    density is whole), where the picture's corner goes."""
    unit = 1 if density == int(density) else 1 / density
    first = [math.ceil(v / unit - 1e-6) * unit for v in box[:2]]
    last = [math.floor((v + extent) / unit + 1e-6) * unit for v, extent in zip(box[:2], box[2:])]
    return [b - a for a, b in zip(first, last)]


def centre(box):
    return box[0] + box[2] / 2, box[1] + box[3] / 2


def crisp_misses(frame, shot_w, shot, n, dx, dy, step=1):
    """The frame pixels (every `step`-th each way) that are not an n x n square of their own
    colour at device offset (dx, dy) of the screenshot."""
    misses = []
    for y in range(0, frame.height, step):
        for x in range(0, frame.width, step):
            i = (y * frame.width + x) * 3
            want = frame.rgb[i:i + 3] * n
            for row in range(n):
                j = ((dy + n * y + row) * shot_w + dx + n * x) * 3
                if shot[j:j + 3 * n] != want:
                    misses.append((x, y))
                    break
    return misses


class Devices(base.WebCase):
    # The start prompt as the first device read it from its canvas: every device must read the
    # same frame.
    start_prompt = None

    def show(self, device, landscape):
        self.page.enable_touch()
        view = device.landscape if landscape else device.portrait
        self.page.emulate_device(view.width, view.height, device.density, landscape, view.insets)
        return view

    def layout(self, view):
        """The page's layout once the viewport is `view` and two frames have passed."""
        self.page.wait_for("innerWidth === %d && innerHeight === %d" % (view.width, view.height),
                           "the viewport at %d x %d" % (view.width, view.height))
        self.page.evaluate(TWO_FRAMES, await_promise=True)
        return self.page.evaluate(LAYOUT)

    def check_layout(self, device, view, landscape, layout):
        where = "%s %s" % (device.name, "landscape" if landscape else "portrait")
        inset = lambda side: view.insets.get(side, 0)  # noqa: E731
        safe = (inset("left"), inset("top"), view.width - inset("left") - inset("right"),
                view.height - inset("top") - inset("bottom"))
        self.assertEqual(layout["viewport"], [view.width, view.height], where)
        self.assertEqual(layout["zoom"], 1, "%s: the page is zoomed" % where)
        self.assertEqual(layout["frame"], FRAME_SIZE, "%s: the frame's size" % where)
        self.assertTrue(layout["overflow"][0] <= 0 and layout["overflow"][1] <= 0
                        and layout["scrolled"] == [0, 0],
                        "%s: the page can scroll (overflow %s, scrolled to %s)"
                        % (where, layout["overflow"], layout["scrolled"]))
        self.assertEqual(layout["gestures"], GESTURES, "%s: the game's area lets the page's "
                         "gestures through" % where)

        # The picture: inside the safe area, at the rule's scale for the space the keys leave.
        canvas, stage = layout["canvas"], layout["stage"]
        self.assertTrue(inside(canvas, safe), "%s: the picture %s is not inside the safe area %s"
                        % (where, canvas, safe))
        self.assertTrue(inside(canvas, stage), "%s: the picture %s leaves its stage %s"
                        % (where, canvas, stage))
        # The stage has the safe area's whole width in portrait and its whole height in
        # landscape, less the page's margins.
        across = 3 if landscape else 2
        self.assertGreaterEqual(stage[across], safe[across] - 2 * 8 - LAYOUT_UNIT,
                                "%s: the picture's stage %s does not span the safe area %s"
                                % (where, stage, safe))
        scale = rule_scale(whole_space(stage, layout["density"]), layout["density"])
        for got, frame_size in zip(canvas[2:], FRAME_SIZE):
            self.assertAlmostEqual(got, frame_size * scale / layout["density"],
                                   delta=LAYOUT_UNIT,
                                   msg="%s: the picture is %s CSS px in a stage of %s; the "
                                   "scale should be %.3f device px per frame pixel"
                                   % (where, canvas[2:], stage[2:], scale))

        # The keys: all there and named by their keyboard key, each inside the safe area, at
        # least 48 x 48, over neither the picture nor another key.
        keys = layout["keys"]
        self.assertEqual(sorted(set(KEY_NAMES) - set(keys)), [], "%s: keys missing" % where)
        for key, name in KEY_NAMES.items():
            self.assertIn(name, keys[key]["label"], "%s: the %s key's label %r does not name "
                          "its keyboard key" % (where, key, keys[key]["label"]))
        names = sorted(keys)
        for n, key in enumerate(names):
            box = keys[key]["box"]
            self.assertTrue(inside(box, safe), "%s: the %s key %s is not inside the safe area "
                            "%s" % (where, key, box, safe))
            self.assertTrue(box[2] >= MIN_KEY and box[3] >= MIN_KEY,
                            "%s: the %s key is %s x %s CSS px" % (where, key, box[2], box[3]))
            self.assertFalse(overlap(box, canvas), "%s: the %s key %s covers the picture %s"
                             % (where, key, box, canvas))
            for other in names[n + 1:]:
                self.assertFalse(overlap(box, keys[other]["box"]), "%s: the %s and %s keys "
                                 "overlap" % (where, key, other))

        # Each thumb's cluster on its side; the other keys away from them.
        left = [keys[k]["box"] for k in LEFT_THUMB]
        right = [keys[k]["box"] for k in RIGHT_THUMB]
        self.assertLessEqual(max(b[0] + b[2] for b in left), min(b[0] for b in right),
                             "%s: the left thumb's keys are not left of the right thumb's"
                             % where)
        if landscape:
            self.assertLessEqual(max(b[0] + b[2] for b in left), canvas[0] + LAYOUT_UNIT,
                                 "%s: the left thumb's keys are not left of the picture" % where)
            self.assertGreaterEqual(min(b[0] for b in right), canvas[0] + canvas[2] - LAYOUT_UNIT,
                                    "%s: the right thumb's keys are not right of the picture"
                                    % where)
        else:
            self.assertGreaterEqual(min(b[1] for b in left + right),
                                    canvas[1] + canvas[3] - LAYOUT_UNIT,
                                    "%s: the play keys are not under the picture" % where)
        for key in MENU:
            if key in keys:
                near = min(distance(keys[key]["box"], b) for b in left + right)
                self.assertGreaterEqual(near, MENU_APART, "%s: the %s key is %.0f CSS px from "
                                        "a play key" % (where, key, near))
        return scale

    def check_frame(self, where):
        """The canvas shows the same start prompt as on every other device; returns its frame."""
        frame = self.game.wait_frame(lambda f: f.message_box() is not None,
                                     "%s: the start prompt on the canvas" % where)
        prompt = (frame.width, frame.height, frame.message_box())
        if Devices.start_prompt is None:
            Devices.start_prompt = prompt
        self.assertEqual(prompt, Devices.start_prompt,
                         "%s: the canvas's frame differs from another device's" % where)
        return frame

    def check_crisp(self, where, frame, layout, scale):
        """Each frame pixel a square of `scale` x `scale` device pixels of its colour, on the
        screen."""
        density = layout["density"]
        left, top = layout["canvas"][:2]
        margin = 2
        clip = (int(left) - margin, int(top) - margin,
                int(layout["canvas"][2]) + 2 * margin + 1, int(layout["canvas"][3]) + 2 * margin + 1)
        shot_w, shot_h, shot = self.page.screenshot(clip=clip)
        # Where the browser put the corner, near where the layout says it is.
        near_x, near_y = round((left - clip[0]) * density), round((top - clip[1]) * density)
        offsets = [(near_x + x, near_y + y) for x in range(-2, 3) for y in range(-2, 3)
                   if near_x + x >= 0 and near_y + y >= 0]
        dx, dy = min(offsets, key=lambda o: len(crisp_misses(frame, shot_w, shot, scale, *o,
                                                              step=9)))
        misses = crisp_misses(frame, shot_w, shot, scale, dx, dy)
        if misses and base.FAILURE_DIR:
            os.makedirs(base.FAILURE_DIR, exist_ok=True)
            with open(os.path.join(base.FAILURE_DIR, "%s.screenshot.png"
                                   % where.replace(" ", "_")), "wb") as f:
                f.write(png.encode_png(shot_w, shot_h, shot))
        self.assertEqual(len(misses), 0, "%s: %d frame pixels are not a %d x %d square of their "
                         "own colour on the screen, the first at %s"
                         % (where, len(misses), scale, scale, misses[:5]))

    def check_device(self, device):
        # Loaded in portrait.
        view = self.show(device, False)
        self.game.open()
        portrait = self.layout(view)
        scale = self.check_layout(device, view, False, portrait)
        frame = self.check_frame(device.name + " portrait")
        if isinstance(scale, int):
            self.check_crisp(device.name + " portrait", frame, portrait, scale)

        # Turned to landscape: laid out as a fresh landscape load is.
        view = self.show(device, True)
        turned = self.layout(view)
        self.check_layout(device, view, True, turned)
        self.page.reload()
        self.game.wait_ready()
        fresh = self.layout(view)
        scale = self.check_layout(device, view, True, fresh)
        for part in ("canvas", "stage"):
            for got, want in zip(turned[part], fresh[part]):
                self.assertAlmostEqual(got, want, delta=LAYOUT_UNIT, msg="%s turned to "
                                       "landscape: the %s at %s, on a fresh load at %s"
                                       % (device.name, part, turned[part], fresh[part]))
        for key, shown in fresh["keys"].items():
            self.assertIn(key, turned["keys"], "%s turned: no %s key" % (device.name, key))
            for got, want in zip(turned["keys"][key]["box"], shown["box"]):
                self.assertAlmostEqual(got, want, delta=LAYOUT_UNIT, msg="%s turned to landscape: "
                                       "the %s key at %s, on a fresh load at %s"
                                       % (device.name, key, turned["keys"][key]["box"],
                                          shown["box"]))
        frame = self.check_frame(device.name + " landscape")
        if isinstance(scale, int):
            self.check_crisp(device.name + " landscape", frame, fresh, scale)

    # Playing by touch.

    def key_centre(self, layout, key):
        return centre(layout["keys"][key]["box"])

    def tap(self, layout, key):
        x, y = self.key_centre(layout, key)
        self.page.touch("touchStart", {1: (x, y)})
        self.page.touch("touchEnd", {})

    def keys_seen(self):
        return self.page.evaluate("keysSeen.slice()")

    def next_turnable(self, layout, where):
        """Drops square tetriminoes, whose turns show nothing, until another kind falls; returns
        the cells locked below it and its shape. The stack stays below the top four rows."""
        cells = self.wait_cells(lambda c: len(c) % 4 == 0 and any(r <= 2 for _, r in c),
                                "%s: a tetrimino at the top" % where)
        for _ in range(20):
            falling = frozenset(c for c in cells if c[1] <= 4)
            if len(falling) == 4 and website.shape(falling) != SQUARE:
                return cells - falling, website.shape(falling)
            count = len(cells)
            cells = self.game.after(lambda: self.tap(layout, "Space"),
                                    lambda f: len(f.occupied()) == count + 4,
                                    "%s: the next tetrimino after a tap on Drop" % where
                                    ).occupied()
        self.fail("%s: twenty square tetriminoes in a row" % where)

    def play_by_touch(self, device, landscape):
        where = "%s %s" % (device.name, "landscape" if landscape else "portrait")
        view = self.show(device, landscape)
        self.game.open()
        layout = self.layout(view)
        self.page.evaluate(RECORD_KEYS)

        # New game, left, turn and drop, each a tap on its key.
        cells = None
        for _ in range(30):
            cells = self.game.start(lambda: self.tap(layout, "Enter")).occupied()
            if website.shape(cells) != SQUARE:
                break
        moved = website.one_column_left(cells)
        cells = self.game.after(lambda: self.tap(layout, "Left"), lambda f: f.occupied() in moved,
                                "%s: the tetrimino one column to the left after a tap on Left"
                                % where).occupied()
        original = website.shape(cells)
        cells = self.game.after(
            lambda: self.tap(layout, "Up"),
            lambda f: len(f.occupied()) == 4 and website.shape(f.occupied()) != original,
            "%s: a turned tetrimino after a tap on Turn" % where).occupied()
        self.game.after(
            lambda: self.tap(layout, "Space"),
            lambda f: len(f.occupied()) == 8 and max(r for _, r in f.occupied()) == website.ROWS
            and min(r for _, r in f.occupied()) <= 2,
            "%s: the tetrimino on the floor and a new one at the top after a tap on Drop"
            % where)

        # Two fingers: Left held, Turn tapped meanwhile. Both act, and Left goes on repeating
        # after the second finger has come and gone.
        locked, original = self.next_turnable(layout, where)
        self.page.evaluate("keysSeen.length = 0")
        left, turn = self.key_centre(layout, "Left"), self.key_centre(layout, "Up")
        self.page.touch("touchStart", {1: left})
        self.page.wait_until(lambda: "down ArrowLeft repeat" in self.keys_seen(),
                             "%s: Left repeating while held" % where)
        self.page.touch("touchStart", {1: left, 2: turn})
        self.page.touch("touchEnd", {2: turn})
        self.page.wait_until(lambda: "up ArrowUp" in self.keys_seen(),
                             "%s: the turn key let go" % where)
        self.page.wait_until(
            lambda: "down ArrowLeft repeat" in self.keys_seen()[self.keys_seen().index("up ArrowUp"):],
            "%s: Left still repeating after the second finger came and went" % where)

        def turned_at_wall(f):
            falling = f.occupied() - locked
            return (len(falling) == 4 and website.shape(falling) != original
                    and min(c for c, _ in falling) == 1)
        self.game.wait_frame(turned_at_wall, "%s: the tetrimino turned and at the left wall "
                             "while Left is held" % where)
        seen = self.keys_seen()
        self.page.touch("touchEnd", {})
        self.assertNotIn("up ArrowLeft", seen, "%s: Left let go before its finger" % where)
        self.assertEqual(seen.count("down ArrowUp"), 1, "%s: the turn key pressed %d times"
                         % (where, seen.count("down ArrowUp")))
        self.page.wait_until(lambda: "up ArrowLeft" in self.keys_seen(),
                             "%s: Left let go with its finger" % where)

        # A vertical swipe each way and a pinch over the picture: no key, no scroll, no zoom, the
        # picture where it was and the tetrimino in its columns.
        before = self.game.frame().occupied()
        self.page.evaluate("keysSeen.length = 0")
        x, y = centre(layout["canvas"])
        reach = layout["canvas"][3] / 2 - 4
        for sign in (-1, 1):
            self.page.touch("touchStart", {1: (x, y)})
            for step in range(1, 9):
                self.page.touch("touchMove", {1: (x, y + sign * reach * step / 8)})
            self.page.touch("touchEnd", {})
        self.page.touch("touchStart", {1: (x - 10, y), 2: (x + 10, y)})
        for step in range(1, 9):
            self.page.touch("touchMove", {1: (x - 10 - 10 * step, y - 10 * step),
                                          2: (x + 10 + 10 * step, y + 10 * step)})
        self.page.touch("touchEnd", {})
        self.page.evaluate(TWO_FRAMES, await_promise=True)
        after = self.page.evaluate(LAYOUT)
        self.assertEqual(self.keys_seen(), [], "%s: a swipe over the picture pressed keys" % where)
        self.assertEqual((after["zoom"], after["scrolled"]), (1, [0, 0]),
                         "%s: a swipe over the picture zoomed or scrolled the page" % where)
        self.assertEqual(self.page.evaluate("[scrollX, scrollY, visualViewport.offsetLeft, "
                                            "visualViewport.offsetTop]"), [0, 0, 0, 0],
                         "%s: a swipe or a pinch over the picture moved the page" % where)
        self.assertEqual(after["canvas"], layout["canvas"],
                         "%s: the picture moved under a swipe" % where)
        # Gravity alone moves the tetrimino meanwhile: down, never to another column.
        self.assertEqual(sorted({c for c, _ in self.game.frame().occupied()}),
                         sorted({c for c, _ in before}),
                         "%s: the tetrimino changed columns under a swipe" % where)

    def test_full_screen_by_touch_fits_the_same_way(self):
        device = next(d for d in DEVICES if d.name == "galaxy_s8")
        view = self.show(device, True)
        self.game.open()
        layout = self.layout(view)
        for entering in (True, False):
            self.tap(layout, "fullscreen")
            self.page.wait_for("!!document.fullscreenElement === %s" % str(entering).lower(),
                               "full screen %s after a tap on its key"
                               % ("entered" if entering else "left"))
            layout = self.layout(view)
            self.check_layout(device, view, True, layout)
            self.check_frame("%s in full screen" % device.name if entering else device.name)

    def test_short_landscape_keeps_the_keys_beside_the_picture(self):
        # Down to 200 CSS px high, below the cover screen's 220.
        device = next(d for d in DEVICES if d.name == "foldable_cover")
        for height in (240, 200):
            view = View(device.landscape.width, height, {})
            self.page.enable_touch()
            self.page.emulate_device(view.width, view.height, device.density, True)
            self.game.open()
            where = Device("%s at %d CSS px high" % (device.name, height), device.density,
                           device.portrait, view)
            self.check_layout(where, view, True, self.layout(view))
            self.check_frame(where.name)

    def test_desktop_window_too_small_shrinks_by_the_rule(self):
        # A fine pointer keeps the designed size at the desktop's integer scale while the window
        # holds it (the density-2 test), and shrinks the picture by the same rule as a finger's
        # device when it does not: a whole number of device pixels per frame pixel at density 2
        # (one: the largest fit there lies under 4/3), the largest fit at density 1.
        for density, scale in ((2, 1), (1, None)):
            where = "a 600 x 400 window at density %d" % density
            self.page.set_metrics(600, 400, scale=density)
            self.game.open()
            layout = self.layout(View(600, 400, {}))
            canvas, bar = layout["canvas"], layout["keys"]["fullscreen"]["box"]
            screen = (0, 0, 600, 400)
            self.assertTrue(inside(canvas, screen) and inside(bar, screen),
                            "%s: the picture %s or the Full screen key %s leaves the window"
                            % (where, canvas, bar))
            self.assertFalse(overlap(canvas, bar), "%s: the Full screen key covers the picture"
                             % where)
            self.assertTrue(layout["overflow"][1] <= 0 and layout["scrolled"] == [0, 0],
                            "%s: the page can scroll" % where)
            frame = self.check_frame(where)
            if scale:
                self.assertAlmostEqual(canvas[2], FRAME_SIZE[0] * scale / density,
                                       delta=LAYOUT_UNIT, msg="%s: the picture is %s CSS px"
                                       % (where, canvas[2:]))
                self.check_crisp(where, frame, layout, scale)
            else:
                # The largest fit: the picture, the gap and the key take the window's height.
                self.assertAlmostEqual(canvas[3] + 8 + bar[3], 400, delta=2 * LAYOUT_UNIT,
                                       msg="%s: the picture %s and the key %s leave room"
                                       % (where, canvas, bar))

    def test_play_by_touch_portrait(self):
        self.play_by_touch(DEVICES[0], False)

    def test_play_by_touch_landscape_beside_the_island(self):
        self.play_by_touch(DEVICES[1], True)


def _device_case(device):
    def case(self):
        self.check_device(device)
    case.__doc__ = "%s: fits in portrait, turned to landscape and loaded in landscape" % device.name
    return case


for _device in DEVICES:
    setattr(Devices, "test_fits_" + _device.name, _device_case(_device))
