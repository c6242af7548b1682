"""What Firefox (marionette.py) and WebKit (webdriver.py) share: a tab driven by WebDriver's
commands, with the same calls as a DevTools page (cdp.Page) has, so that one test body serves
every engine. Each client gives its session a `command(name, params)` taking the WebDriver
command's name (Navigate, ExecuteScript, PerformActions, ...); this module needs nothing else.

What WebDriver cannot do raises Unsupported with the reason, which a case reports as skipped
for that engine."""

import base64
import json
import time

from . import cdp
from . import png

DEFAULT_TIMEOUT = cdp.DEFAULT_TIMEOUT


class Unsupported(Exception):
    """The engine, as driven here, cannot do what a case needs."""


class WebDriverError(cdp.ProtocolError):
    """A WebDriver command failed: its error code and message."""

    def __init__(self, command, error, message):
        super().__init__("%s failed: %s: %s" % (command, error, message))
        self.error = error


# WebDriver's key values (the Private Use Area codes of its keyboard table). Enter is \ue006:
# \ue007 arrives as NumpadEnter.
KEYS = {
    "Left": "\ue012",
    "Right": "\ue014",
    "Up": "\ue013",
    "Down": "\ue015",
    "Control": "\ue009",
    "Space": " ",
    "Escape": "\ue00c",
    "Enter": "\ue006",
    "F1": "\ue031",
    "Tab": "\ue004",
}

# The canvas's pixels as the engine's own encoder writes them: an uncompressed BMP where it
# writes one (Firefox), else a PNG (WebKit). Reading every pixel with getImageData and handing
# them over as text costs either engine more; a BMP needs no decoding worth the name, where a
# PNG's filters undone in Python take a good part of a second.
CANVAS_SCRIPT = """
const c = document.getElementById(arguments[0]);
if (!c) throw new Error('no canvas #' + arguments[0]);
const bmp = c.toDataURL('image/bmp');
return [c.width, c.height, bmp.startsWith('data:image/bmp') ? bmp : c.toDataURL('image/png')];
"""


def decode_bmp(data):
    """Decodes an uncompressed 24- or 32-bit BMP (rows bottom-up or top-down, blue first) into
    (width, height, RGB bytes), top row first."""
    import struct
    if data[:2] != b"BM":
        raise ValueError("not a BMP")
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits not in (24, 32) or compression not in (0, 3):
        raise ValueError("unsupported BMP: %d bits, compression %d" % (bits, compression))
    if compression == 3:
        masks = struct.unpack_from("<III", data, 54)
        if masks != (0xFF0000, 0xFF00, 0xFF):
            raise ValueError("unsupported BMP channel masks %s" % (masks,))
    bottom_up = height > 0
    height = abs(height)
    step = bits // 8
    stride = (width * step + 3) & ~3
    out = bytearray(width * height * 3)
    for y in range(height):
        source = height - 1 - y if bottom_up else y
        row = data[offset + source * stride:offset + source * stride + width * step]
        line = out[y * width * 3:(y + 1) * width * 3]
        line[0::3] = row[2::step]
        line[1::3] = row[1::step]
        line[2::3] = row[0::step]
        out[y * width * 3:(y + 1) * width * 3] = line
    return width, height, bytes(out)


class Windows:
    """The tabs of a browser driven by WebDriver, for a Browser whose `command` sends a
    session's command and whose `select(handle)` makes a tab the current one."""

    def tab_count(self):
        return len(self.command("GetWindowHandles"))

    def close_window(self, handle):
        self.select(handle)
        self.command("CloseWindow")
        self._current = None
        handles = self.command("GetWindowHandles")
        if handles:
            self.select(handles[0])


class Page(cdp.Waiting):
    """One tab (a WebDriver window handle) of a WebDriver browser."""

    def __init__(self, browser, handle):
        self.browser = browser
        self.handle = handle
        self.target = handle
        self.held = set()

    def command(self, name, params=None, timeout=DEFAULT_TIMEOUT):
        self.browser.select(self.handle)
        return self.browser.command(name, params or {}, timeout)

    # Loading and scripts.

    def navigate(self, url, wait_load=True):
        # WebDriver's Navigate returns once the document has loaded.
        self.command("Navigate", {"url": url})
        if wait_load:
            self.wait_for("document.readyState === 'complete'", "the load of " + url)

    def reload(self, wait_load=True):
        """Reloads as the page's own script does. WebDriver's Refresh shows the engine's
        connection-error page when the server is gone, even where a service worker would
        answer."""
        marker = "blockfall-reload-%d" % time.monotonic_ns()
        self.evaluate("(window[%s] = true, setTimeout(() => location.reload(), 0), true)"
                      % json.dumps(marker))
        self.wait_for("!window[%s] && document.readyState === 'complete'" % json.dumps(marker),
                      "the page loaded again after location.reload()")

    def evaluate(self, expression, await_promise=False):
        # WebDriver waits for a promise the script returns.
        return self.command("ExecuteScript", {"script": "return (\n%s\n);" % expression,
                                              "args": []})

    def add_script_on_new_document(self, source):
        raise Unsupported("WebDriver has no script run before a document's own")

    # Keys and touches.

    def key(self, name, down, modifiers=0, repeat=False):
        if repeat:
            raise Unsupported("WebDriver cannot mark a key-down as the system's repeat of a "
                              "held key")
        if modifiers:
            raise Unsupported("modifier masks are a DevTools notion")
        value = KEYS[name]
        if down:
            self.held.add(name)
        else:
            self.held.discard(name)
        self.command("PerformActions", {"actions": [{
            "type": "key", "id": "keyboard",
            "actions": [{"type": "keyDown" if down else "keyUp", "value": value}]}]})

    def press(self, name):
        self.command("PerformActions", {"actions": [{
            "type": "key", "id": "keyboard",
            "actions": [{"type": "keyDown", "value": KEYS[name]},
                        {"type": "keyUp", "value": KEYS[name]}]}]})

    def click(self, x, y):
        """A left mouse button's click at (x, y), in CSS pixels of the viewport."""
        self.command("PerformActions", {"actions": [{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "origin": "viewport", "x": round(x),
                         "y": round(y), "duration": 0},
                        {"type": "pointerDown", "button": 0},
                        {"type": "pointerUp", "button": 0}]}]})

    def enable_touch(self):
        raise Unsupported("WebDriver cannot make the page's pointer coarse (touch emulation)")

    def tap(self, x, y):
        raise Unsupported("WebDriver cannot make the page's pointer coarse (touch emulation)")

    # Display and environment.

    def set_metrics(self, width, height, scale=1, mobile=False):
        if mobile:
            raise Unsupported("WebDriver cannot make the viewport a phone's")
        if scale != 1 and not self.browser.set_pixel_ratio(scale):
            raise Unsupported("WebDriver cannot set a device pixel ratio")
        # The window's size is set; the viewport is what is left of it, so the window grows by
        # what its frame takes.
        for _ in range(3):
            inner = self.evaluate("[window.innerWidth, window.innerHeight]")
            rect = self.command("GetWindowRect")
            if inner == [width, height]:
                return
            self.command("SetWindowRect", {"width": rect["width"] + width - inner[0],
                                           "height": rect["height"] + height - inner[1]})
        inner = self.evaluate("[window.innerWidth, window.innerHeight]")
        if inner != [width, height]:
            raise Unsupported("the engine's window does not take a viewport of %d x %d (it "
                              "gives %s)" % (width, height, inner))

    def set_offline(self, offline):
        """Cuts the engine from the network, where it can; returns whether it did."""
        return self.browser.set_offline(offline)

    def set_scripts_disabled(self, disabled):
        if not self.browser.set_scripts_allowed(self.handle, not disabled):
            raise Unsupported("WebDriver cannot turn JavaScript off for one tab")

    def fail_requests(self, url_pattern):
        raise Unsupported("WebDriver cannot intercept requests")

    def console(self, origin):
        """(level, text) of what the page's console showed since the tab was opened."""
        return self.browser.console(self, origin, getattr(self, "since", 0))

    def activate(self):
        self.browser.select(self.handle, focus=True)

    def close(self):
        self.browser.close_window(self.handle)

    # Pictures.

    def screenshot(self, clip=None):
        """The viewport in device pixels; `clip`, in CSS pixels, takes a part of it."""
        data = self.command("TakeScreenshot", timeout=10)
        width, height, rgb = png.decode_png(base64.b64decode(data))
        if clip:
            ratio = width / self.evaluate("window.innerWidth")
            left, top, w, h = (int(round(v * ratio)) for v in clip)
            rows = [rgb[((top + y) * width + left) * 3:((top + y) * width + left + w) * 3]
                    for y in range(h)]
            return w, h, b"".join(rows)
        return width, height, rgb

    def canvas(self, element_id="screen"):
        width, height, url = self.command("ExecuteScript", {"script": CANVAS_SCRIPT,
                                                            "args": [element_id]})
        data = base64.b64decode(url.split(",", 1)[1])
        w, h, rgb = decode_bmp(data) if url.startswith("data:image/bmp") else png.decode_png(data)
        if (w, h) != (width, height):
            raise cdp.ProtocolError("the canvas's picture is %d x %d, the canvas %d x %d"
                                    % (w, h, width, height))
        return w, h, rgb


def unwrap(value):
    """A WebDriver command's answer: {"value": ...} or the bare value."""
    if isinstance(value, dict) and set(value) == {"value"}:
        return value["value"]
    return value
