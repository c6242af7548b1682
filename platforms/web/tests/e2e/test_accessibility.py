"""The page for players who do not play by sight or by a pointer: what the picture says in the
page's live region (and Chromium's accessibility tree), its page controls from the keyboard,
the on-screen keys by a switch's click, the page's heading, description and names, a
phone's layout holding still as it loads; the install card a store would show; and axe-core's
checks of the page."""

import json
import os

import base
from webdrive import website

# The page's controls on a phone in portrait, in the order Tab reaches them: the row above the
# picture from left to right, then each thumb's cluster, its top row from left to right first.
PHONE_TAB_ORDER = ["Escape", "Enter", "F1", "fullscreen", "Left", "Right", "Down", "Control",
                   "Up", "Space"]
ALL_KEYS = ["Enter", "Left", "Right", "Up", "Down", "Control", "Space", "Escape", "F1"]
KEY_CODES = {"Left": "ArrowLeft", "Right": "ArrowRight", "Up": "ArrowUp", "Down": "ArrowDown",
             "Control": "ControlLeft", "Space": "Space", "Escape": "Escape", "Enter": "Enter",
             "F1": "F1"}

# Records the key events that reach the window, and whether the game kept each key-down from
# the browser: the game's listener on the window comes before this one.
RECORD_KEYS = """(() => {
    window.keysSeen = [];
    addEventListener('keydown', (e) => keysSeen.push(
        'down ' + e.code + (e.defaultPrevented ? ' taken' : '')));
    addEventListener('keyup', (e) => keysSeen.push('up ' + e.code));
    return true;
})()"""

# Counts the presses of the Full screen button where full screen itself is left alone: the
# page asks #app for it, and a stand-in answers.
COUNT_FULLSCREEN = """(() => {
    window.fullscreenAsked = 0;
    document.getElementById('app').requestFullscreen = () => {
        window.fullscreenAsked += 1;
        return Promise.resolve();
    };
    const b = document.getElementById('fullscreen');
    return b.getClientRects().length > 0;
})()"""

FOCUSED = """(() => { const e = document.activeElement;
    return e && e !== document.body ? (e.dataset.key || e.id || e.tagName) : null; })()"""

TWO_FRAMES = ("new Promise((done) => requestAnimationFrame(() => "
              "requestAnimationFrame(() => done(1))))")


class Accessibility(base.WebCase):
    def keys_seen(self):
        return self.page.evaluate("window.keysSeen.splice(0)")

    def centre(self, selector):
        return self.page.evaluate("""(() => { const r = document.querySelector(%r)
            .getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()"""
                                  % selector)

    def show_phone(self):
        """A phone in portrait, by touch (Chromium's emulation)."""
        self.require("touch")
        self.page.enable_touch()
        self.page.emulate_device(393, 742, 3, False)

    def test_page_has_one_heading_a_description_and_a_named_picture(self):
        self.game.open()
        page = self.page.evaluate("""(() => {
            const canvas = document.getElementById('screen');
            const described = document.getElementById(canvas.getAttribute('aria-describedby'));
            const group = document.getElementById('touch');
            return {
                headings: Array.from(document.querySelectorAll('h1')).map((h) => h.textContent),
                description: (document.querySelector('meta[name=description]') || {}).content,
                canvas: [canvas.getAttribute('role'), canvas.getAttribute('aria-label'),
                         described ? described.textContent.trim() : null],
                group: [group.getAttribute('role'), group.getAttribute('aria-label')],
            }; })()""")
        self.assertEqual(page["headings"], ["blockfall"], "the page's one heading")
        self.assertGreater(len(page["description"] or ""), 50,
                           "the page has no meta description worth the name")
        role, name, description = page["canvas"]
        self.assertEqual((role, name), ("img", "The game's window"),
                         "the canvas's role and name")
        for key in ("Enter", "F1", "Esc", "Space"):
            self.assertIn(key, description or "", "the canvas's description says nothing of "
                          "the key %s" % key)
        self.assertEqual(page["group"], ["group", "Game keys"], "the on-screen keys' group")

    def test_a_focused_control_takes_enter_and_space(self):
        self.game.open()
        if not self.page.evaluate(COUNT_FULLSCREEN):
            self.skipTest("%s offers no full screen: the page has no Full screen button"
                          % base.ENGINE)
        self.page.evaluate(RECORD_KEYS)
        self.page.press("Tab")
        self.page.wait_for("document.activeElement === document.getElementById('fullscreen')",
                           "the Full screen button focused by Tab")
        self.keys_seen()
        self.page.press("Enter")
        self.page.wait_for("window.fullscreenAsked === 1", "Enter pressing the focused Full "
                           "screen button")
        self.page.press("Space")
        self.page.wait_for("window.fullscreenAsked === 2", "Space pressing the focused Full "
                           "screen button")
        self.assertEqual(self.keys_seen(), ["down Enter", "up Enter", "down Space", "up Space"],
                         "the game took a key the focused button pressed with")
        self.assertIsNotNone(self.game.frame().message_box(),
                             "the start prompt went: Enter on a button started a game")
        self.assertEqual(self.page.evaluate(FOCUSED), "fullscreen",
                         "pressed from the keyboard, the button lost the focus")

    def test_after_a_click_on_a_control_the_keys_play_the_game(self):
        self.game.open()
        if not self.page.evaluate(COUNT_FULLSCREEN):
            self.skipTest("%s offers no full screen: the page has no Full screen button"
                          % base.ENGINE)
        x, y = self.centre("#fullscreen")
        self.page.click(x, y)
        self.page.wait_for("window.fullscreenAsked === 1", "a click on Full screen")
        self.assertIsNone(self.page.evaluate(FOCUSED), "a click left the focus on a control")
        self.page.evaluate(RECORD_KEYS)
        self.game.start()
        self.page.press("Space")
        self.assertEqual(self.page.evaluate("window.fullscreenAsked"), 1,
                         "a key pressed the Full screen button again after its click")
        self.assertEqual(self.keys_seen(), ["down Enter taken", "up Enter", "down Space taken",
                                            "up Space"], "the keys after a click")

    def test_each_touch_key_acts_on_a_click(self):
        # A switch, voice control and a screen reader press a key with a click and no pointer.
        # Where the pointer is fine the keys are not shown; click() reaches them all the same.
        if "touch" in base.ABLE[base.ENGINE]:
            self.show_phone()
        self.game.open()
        self.page.evaluate(RECORD_KEYS)

        def click(key):
            self.page.evaluate("document.querySelector('button[data-key=%s]').click()" % key)

        cells = self.game.start(lambda: click("Enter")).occupied()
        self.game.after(lambda: click("Left"),
                        lambda f: f.occupied() in website.one_column_left(cells),
                        "the tetrimino one column to the left after a click on Left")
        for key in ALL_KEYS[2:]:
            click(key)
        seen = self.keys_seen()
        want = []
        for key in ALL_KEYS:
            want += ["down %s taken" % KEY_CODES[key], "up %s" % KEY_CODES[key]]
        self.assertEqual(seen, want, "the keys the clicks sent")

    def test_a_tap_on_a_touch_key_presses_it_once(self):
        self.show_phone()
        self.game.open()
        self.page.evaluate(RECORD_KEYS)
        for key in ("Enter", "Left"):
            self.page.tap(*self.centre("button[data-key=%s]" % key))
            self.page.wait_for("window.keysSeen.length >= 2", "the tap's key on the window")
            self.page.evaluate(TWO_FRAMES, await_promise=True)
            self.assertEqual(self.keys_seen(), ["down %s taken" % KEY_CODES[key],
                                                "up %s" % KEY_CODES[key]],
                             "a tap on %s: its press and release, once" % key)
            self.assertIsNone(self.page.evaluate(FOCUSED),
                              "a tap on %s left the focus on it" % key)

    def test_tab_follows_the_phone_layout(self):
        self.show_phone()
        self.game.open()
        order = []
        for _ in PHONE_TAB_ORDER:
            self.page.press("Tab")
            order.append(self.page.evaluate(FOCUSED))
        self.assertEqual(order, PHONE_TAB_ORDER, "the order Tab takes on a phone")

    def test_a_phone_page_holds_still_as_it_loads(self):
        self.show_phone()
        self.game.open()
        self.page.evaluate(TWO_FRAMES, await_promise=True)
        shifts = self.page.evaluate("""new Promise((done) => {
            const seen = [];
            new PerformanceObserver((list) => {
                for (const e of list.getEntries()) seen.push([e.value, (e.sources || []).map(
                    (s) => s.node ? (s.node.id || s.node.nodeName) : '?').join(' ')]);
            }).observe({type: 'layout-shift', buffered: true});
            setTimeout(() => done(seen), 100);
        })""", await_promise=True)
        self.assertEqual(shifts, [], "the page moved as it loaded (shift, what moved)")


HELP_TEXT = "\n".join([
    "F1 - close/hide help",
    "Enter - start/restart game",
    "Left Arrow - move tetrimino left",
    "Right Arrow - move tetrimino right",
    "Up Arrow - turn tetrimino right",
    "Down Arror - soft drop",
    "Ctrl - turn tetrimino left",
    "Space - hard drop",
    "Esc - pause/unpause game",
])
PROMPT = "press Enter to start"
GAME_OVER = ("Game over!\nYou cleared 0 lines and reached level 1.\n"
             "Press \"Enter\" to restart.")
SAID = """Array.from(document.querySelectorAll('#said > p')).map(
    (p) => [p.dataset.part, p.textContent])"""


class WhatThePictureSays(base.WebCase):
    """The live region that mirrors the picture's words, at each state of the game: in the
    page in every engine, and in Chromium's accessibility tree as a screen reader gets it."""

    def wait_said(self, message, level, left, what):
        want = [["level", level], ["left", left], ["message", message]]
        wanted = json.dumps(json.dumps(want, separators=(",", ":")))
        self.page.wait_for("JSON.stringify(%s) === %s" % (SAID, wanted),
                           "the live region saying %s: %s" % (what, want))
        if base.ENGINE == "chromium":
            self.assertEqual(self.tree_said(), [t for _, t in want],
                             "%s: the live region in the accessibility tree" % what)

    def tree_said(self):
        """The texts of the live region's parts as Chromium's accessibility tree has them."""
        document = self.page.call("DOM.getDocument")["root"]["nodeId"]
        node = self.page.call("DOM.querySelector", {"nodeId": document,
                                                    "selector": "#said"})["nodeId"]
        backend = self.page.call("DOM.describeNode", {"nodeId": node})["node"]["backendNodeId"]
        nodes = {n["nodeId"]: n for n in self.page.call("Accessibility.getFullAXTree")["nodes"]}
        region = [n for n in nodes.values() if n.get("backendDOMNodeId") == backend]
        self.assertEqual(len(region), 1, "the live region is not in the accessibility tree")
        live = {p["name"]: p["value"].get("value") for p in region[0].get("properties", [])}
        self.assertEqual(live.get("live"), "polite", "the region is not a polite live region")

        def text(node):
            if node["role"]["value"] in ("StaticText", "LineBreak"):
                return node["name"]["value"]
            return "".join(text(nodes[c]) for c in node.get("childIds", []) if c in nodes)

        return [text(nodes[c]) for c in region[0].get("childIds", []) if c in nodes]

    def test_the_live_region_says_each_level_reached(self):
        self.game.open()
        self.game.start()
        player = Player(self)
        player.clear(4)
        # Level 2 needs 6 rows, and counts those cleared beyond the 4 of level 1.
        self.wait_said("", "Level: 2", "Left: %d" % (6 - (player.cleared - 4)),
                       "the second level reached")

    def test_the_live_region_says_what_the_picture_shows(self):
        self.game.open()
        if base.ENGINE == "chromium":
            canvas = [n for n in self.page.call("Accessibility.getFullAXTree")["nodes"]
                      if n.get("role", {}).get("value") == "image"
                      and n.get("name", {}).get("value") == "The game's window"]
            self.assertEqual(len(canvas), 1, "no image named \"The game's window\" in the tree")
            self.assertIn("Enter starts a new game",
                          canvas[0].get("description", {}).get("value", ""),
                          "the picture's description in the tree")
        self.wait_said(PROMPT, "Level: 0", "Left: 0", "the start screen")
        self.game.start()
        self.wait_said("", "Level: 1", "Left: 4", "a game in play")
        self.page.press("Escape")
        self.wait_said("PAUSED", "Level: 1", "Left: 4", "the game paused")
        self.page.press("F1")
        self.wait_said(HELP_TEXT, "Level: 1", "Left: 4", "the help over the game")
        self.page.press("F1")
        self.wait_said("PAUSED", "Level: 1", "Left: 4", "the help closed over a paused game")
        self.page.press("Escape")
        self.wait_said("", "Level: 1", "Left: 4", "the game resumed")
        # Dropped where they come in, the tetriminoes pile up in the middle columns and fill no
        # row, until the pile reaches the top.
        for _ in range(60):
            if self.page.evaluate("document.querySelector('#said [data-part=message]')"
                                  ".textContent !== ''"):
                break
            self.page.press("Space")
        self.wait_said(GAME_OVER, "Level: 1", "Left: 4", "the game over")


# What Chromium asks of the screenshots of its richer install dialog: each side 320 to 3840
# pixels, the longer at most 2.3 times the shorter; a wide one for a desktop, a narrow one for a
# phone.
SHOT_SIDES = (320, 3840)
SHOT_RATIO = 2.3

MANIFEST = """fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json())
    .then((m) => Promise.all(m.screenshots.concat(m.icons).map((s) => new Promise((done) => {
        const image = new Image();
        image.onload = () => done(image.naturalWidth + 'x' + image.naturalHeight);
        image.onerror = () => done(null);
        image.src = s.src;
    }))).then((sizes) => ({manifest: m, sizes: sizes,
        theme: document.querySelector('meta[name=theme-color]').content})))"""


class InstallCard(base.WebCase):
    def test_the_manifest_gives_the_rich_install_card(self):
        self.game.open()
        read = self.page.evaluate(MANIFEST, await_promise=True)
        manifest = read["manifest"]
        pictures = manifest["screenshots"] + manifest["icons"]
        for picture, size in zip(pictures, read["sizes"]):
            self.assertEqual(size, picture["sizes"], "%s: its size as the manifest names it"
                             % picture["src"])
        self.assertTrue(manifest.get("id"), "the manifest has no id")
        self.assertTrue(manifest.get("description"), "the manifest has no description")
        self.assertEqual(read["theme"], manifest["theme_color"],
                         "the page's theme-color is not the manifest's")
        forms = sorted(s.get("form_factor") for s in manifest["screenshots"])
        self.assertEqual(forms, ["narrow", "wide"], "the screenshots' form factors")
        for shot in manifest["screenshots"]:
            width, height = (int(v) for v in shot["sizes"].split("x"))
            self.assertTrue(SHOT_SIDES[0] <= min(width, height)
                            and max(width, height) <= SHOT_SIDES[1]
                            and max(width, height) <= SHOT_RATIO * min(width, height),
                            "%s: %s is no size for the install dialog" % (shot["src"],
                                                                          shot["sizes"]))
            self.assertTrue(shot.get("label"), "%s has no label" % shot["src"])
        maskable = [i for i in manifest["icons"] if "maskable" in i.get("purpose", "")]
        self.assertEqual([i["sizes"] for i in maskable], ["512x512"], "the maskable icon")
        if base.ENGINE != "chromium":
            return
        # Chromium's own reading of the manifest and its verdict, once the service worker runs,
        # in the browser's own profile: it installs nothing from a context of a case's own,
        # which it takes for an incognito window.
        page = self.browser.new_page()
        try:
            website.Game(page, self.game.url).open()
            website.Game(page, self.game.url).wait_worker_active()
            parsed = page.call("Page.getAppManifest")
            self.assertEqual(parsed.get("errors"), [], "Chromium's errors in the manifest")
            errors = page.call("Page.getInstallabilityErrors")["installabilityErrors"]
            self.assertEqual(errors, [], "Chromium would not install the site")
        finally:
            page.close()


# axe-core, installed by scripts/install-deps.sh test at the version package-lock.json pins.
AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "node_modules", "axe-core",
                   "axe.min.js")
AXE_RUN = """(() => {
    %s
    return axe.run(document).then((r) => r.violations.map((v) => [v.id, v.help,
        v.nodes.map((n) => n.target.join(' '))]));
})()"""


class Axe(base.WebCase):
    """axe-core's checks of the page with its default rules, best practices among them."""

    def violations(self):
        if not os.path.isfile(AXE):
            self.fail("%s is missing: scripts/install-deps.sh test installs axe-core" % AXE)
        with open(AXE) as f:
            source = f.read()
        return self.page.evaluate(AXE_RUN % source, await_promise=True)

    def check(self, where):
        self.assertEqual(self.violations(), [], "axe-core on %s (rule, what, where)" % where)

    def test_the_desktop_page_passes_axe(self):
        self.game.open()
        self.check("the desktop page's start screen")
        self.game.start()
        self.page.press("F1")
        self.check("the desktop page with the help over a game")

    def test_a_phone_page_passes_axe_in_both_orientations(self):
        self.require("touch")
        self.page.enable_touch()
        for width, height, landscape in ((393, 742, False), (852, 343, True)):
            self.page.emulate_device(width, height, 3, landscape)
            self.game.open()
            self.check("a phone in %s" % ("landscape" if landscape else "portrait"))


def settle(cells, piece):
    """Where `piece` comes to rest dropped straight down onto `cells`: the cells, then the
    board with it locked and its full rows cleared, and how many were cleared."""
    drop = 0
    while all(r + drop + 1 <= website.ROWS and (c, r + drop + 1) not in cells
              for c, r in piece):
        drop += 1
    board = set(cells) | {(c, r + drop) for c, r in piece}
    full = [r for r in range(1, website.ROWS + 1)
            if all((c, r) in board for c in range(1, website.COLUMNS + 1))]
    kept = set()
    for c, r in board:
        if r not in full:
            kept.add((c, r + sum(1 for f in full if f > r)))
    return frozenset(kept), len(full)


def score(board, cleared):
    """A placement's worth: rows cleared, against the pile's height, its holes and how uneven
    its top is."""
    heights = []
    holes = 0
    for c in range(1, website.COLUMNS + 1):
        rows = [r for cc, r in board if cc == c]
        top = min(rows) if rows else website.ROWS + 1
        heights.append(website.ROWS + 1 - top)
        holes += sum(1 for r in range(top, website.ROWS + 1) if (c, r) not in board)
    bumps = sum(abs(a - b) for a, b in zip(heights, heights[1:]))
    return 0.76 * cleared - 0.51 * sum(heights) - 0.36 * holes - 0.18 * bumps


class Player:
    """Plays the game from its canvas until it has cleared `rows` rows: for each tetrimino it
    reads the turns from the picture, tries every turn and column on the board as it stands,
    and moves, turns and drops the tetrimino to the best."""

    def __init__(self, case):
        self.case = case
        self.game = case.game
        self.page = case.page
        self.board = frozenset()
        self.cleared = 0

    def piece(self, frame):
        cells = frame.occupied() - self.board
        return cells if len(cells) == 4 and self.board <= frame.occupied() else None

    def act(self, key, changed, what):
        """Presses `key` and returns the tetrimino once the picture shows changed(piece)."""
        found = self.game.after(lambda: self.page.press(key),
                                lambda f: self.piece(f) is not None and changed(self.piece(f)),
                                what)
        return self.piece(found)

    def place_one(self):
        piece = self.piece(self.game.wait_frame(lambda f: self.piece(f) is not None,
                                                "the next tetrimino, whole on the board"))
        turns = [piece]
        if website.shape(piece) != frozenset({(0, 0), (1, 0), (0, 1), (1, 1)}):
            for _ in range(3):
                turns.append(self.act("Up", lambda p, was=turns[-1]: website.shape(p)
                                      != website.shape(was), "the tetrimino turned"))
        best = None
        for turn, cells in enumerate(turns):
            low, high = min(c for c, _ in cells), max(c for c, _ in cells)
            for dx in range(1 - low, website.COLUMNS - high + 1):
                moved = frozenset((c + dx, r) for c, r in cells)
                worth = score(*settle(self.board, moved))
                if best is None or worth > best[0]:
                    best = (worth, turn, dx)
        _, turn, _ = best
        now = turns[-1]
        for _ in range((turn - (len(turns) - 1)) % len(turns)):
            now = self.act("Up", lambda p, was=now: website.shape(p) != website.shape(was),
                           "the tetrimino turned to its place")
        low = min(c for c, _ in turns[turn]) + best[2]
        while min(c for c, _ in now) != low:
            key = "Left" if min(c for c, _ in now) > low else "Right"
            step = -1 if key == "Left" else 1
            now = self.act(key, lambda p, col=min(c for c, _ in now) + step:
                           min(c for c, _ in p) == col, "the tetrimino a column on")
        self.board, cleared = settle(self.board, now)
        self.cleared += cleared
        self.page.press("Space")

    def clear(self, rows, pieces=120):
        for _ in range(pieces):
            if self.cleared >= rows:
                return
            self.place_one()
        self.case.fail("%d tetriminoes cleared only %d rows" % (pieces, self.cleared))
