"""Headless Chromium driven over its DevTools protocol.

The browser is started with --remote-debugging-pipe: it reads commands from fd 3 and writes
answers and events to fd 4, each message a JSON object ended by a NUL byte. One Browser holds
one such process; each Page is a target attached in flat mode, addressed by its session id.
Waits poll the page with a deadline and never sleep a fixed time.
"""

import base64
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

from . import loopback
from . import png

CHROMIUM = "/usr/bin/chromium"

# Deadlines, generous: a loaded 2-core machine can be slow to start a browser or compile wasm.
DEFAULT_TIMEOUT = 30.0


class ProtocolError(Exception):
    """The browser answered a command with an error, or went away."""


# The keys the game reads: DevTools key name, physical code and Windows virtual-key code.
KEYS = {
    "Left": ("ArrowLeft", "ArrowLeft", 37),
    "Right": ("ArrowRight", "ArrowRight", 39),
    "Up": ("ArrowUp", "ArrowUp", 38),
    "Down": ("ArrowDown", "ArrowDown", 40),
    "Control": ("Control", "ControlLeft", 17),
    "Space": (" ", "Space", 32),
    "Escape": ("Escape", "Escape", 27),
    "Enter": ("Enter", "Enter", 13),
    "F1": ("F1", "F1", 112),
    "Tab": ("Tab", "Tab", 9),
}
# Keys that type a character: their key-down carries the text, as a real key press does.
KEY_TEXT = {"Space": " ", "Enter": "\r"}
MODIFIER_CONTROL = 2


def available():
    """Why Chromium cannot be driven here, or None."""
    if not os.access(CHROMIUM, os.X_OK):
        return "%s is not installed (scripts/install-deps.sh test installs it)" % CHROMIUM
    return None


def version():
    out = subprocess.run([CHROMIUM, "--version"], capture_output=True, text=True,
                         timeout=60).stdout
    return out.strip()


class Browser:
    """One headless Chromium process with a fresh profile, spoken to over the pipe."""

    name = "chromium"
    # Each browser context has its own storage, caches and service workers.
    isolates_contexts = True
    hides_background_tabs = True

    def __init__(self, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="blockfall-chromium-")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def place_pipes():
            # The protocol's fixed descriptors: 3 for commands, 4 for answers. The pipe's own
            # descriptors may be 3 or 4 already, so each goes through a fresh copy first.
            commands, answers = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(commands, 3)
            os.dup2(answers, 4)

        args = [
            CHROMIUM,
            "--headless",
            "--remote-debugging-pipe",
            "--no-sandbox",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-extensions",
            "--mute-audio",
            "--user-data-dir=" + self.profile,
            *extra_args,
            "about:blank",
        ]
        self.process = subprocess.Popen(
            args,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            preexec_fn=place_pipes,
            close_fds=False,
        )
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        self._next_id = 0
        self._events = []  # (session id or None, method, params) not yet taken
        self._handlers = []  # functions (session, method, params) called on every event

    # The wire.

    def _send(self, message):
        data = json.dumps(message).encode() + b"\0"
        while data:
            written = os.write(self._to_browser, data)
            data = data[written:]

    def _receive(self, deadline):
        """Reads one message, or returns None when the deadline passes first."""
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self._from_browser], [], [], left)
            if not ready:
                return None
            chunk = os.read(self._from_browser, 1 << 20)
            if not chunk:
                raise ProtocolError("the browser closed its DevTools pipe (exit code %s)"
                                    % self.process.poll())
            self._buffer += chunk
        raw, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(raw)

    def _dispatch_event(self, message):
        event = (message.get("sessionId"), message["method"], message.get("params", {}))
        for handler in list(self._handlers):
            handler(*event)
        self._events.append(event)
        del self._events[:-2000]

    def pump(self, seconds=0.0):
        """Handles the events that arrive within `seconds` (at least those already waiting)."""
        deadline = time.monotonic() + seconds
        while True:
            message = self._receive(deadline)
            if message is None:
                return
            if "method" in message:
                self._dispatch_event(message)

    def call(self, method, params=None, session=None, timeout=DEFAULT_TIMEOUT):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self._send(message)
        deadline = time.monotonic() + timeout
        while True:
            answer = self._receive(deadline)
            if answer is None:
                raise ProtocolError("%s got no answer within %.0f s" % (method, timeout))
            if "method" in answer:
                self._dispatch_event(answer)
            elif answer.get("id") == self._next_id:
                if "error" in answer:
                    raise ProtocolError("%s failed: %s" % (method, answer["error"].get("message")))
                return answer.get("result", {})

    def add_handler(self, handler):
        self._handlers.append(handler)

    def take_events(self, method, session=None):
        taken = [e for e in self._events if e[1] == method and (session is None or e[0] == session)]
        self._events = [e for e in self._events if e not in taken]
        return [e[2] for e in taken]

    def wait_event(self, method, session=None, timeout=DEFAULT_TIMEOUT, what=None):
        deadline = time.monotonic() + timeout
        while True:
            found = self.take_events(method, session)
            if found:
                return found[0]
            if time.monotonic() >= deadline:
                raise TimeoutError("no %s within %.0f s" % (what or method, timeout))
            self.pump(min(0.05, deadline - time.monotonic()))

    # Targets.

    def targets(self):
        return self.call("Target.getTargets")["targetInfos"]

    def new_context(self):
        """A browser context of its own: cookies, caches and service workers apart."""
        return self.call("Target.createBrowserContext")["browserContextId"]

    def dispose_context(self, context):
        self.call("Target.disposeBrowserContext", {"browserContextId": context})

    def tab_count(self):
        return len([t for t in self.targets() if t["type"] == "page"])

    def processes(self):
        return [self.process.pid]

    def new_page(self, context=None, url="about:blank"):
        params = {"url": url}
        if context:
            params["browserContextId"] = context
        target = self.call("Target.createTarget", params)["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})[
            "sessionId"]
        return Page(self, target, session)

    def close(self):
        if self.process.poll() is None:
            try:
                self.call("Browser.close", timeout=5)
            except (ProtocolError, OSError):
                pass
            loopback.end_process(self.process, grace=10, ask=False)
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Waiting:
    """Waiting on a page, for every engine's page: `evaluate(expression, await_promise)` runs
    script in it, and `browser.pump(seconds)` lets the browser's messages in meanwhile."""

    def wait_for(self, expression, what, timeout=DEFAULT_TIMEOUT, await_promise=False):
        """Waits until `expression` is truthy in the page; returns its value."""
        deadline = time.monotonic() + timeout
        last_error = None
        while True:
            try:
                value = self.evaluate(expression, await_promise)
                if value:
                    return value
            except ProtocolError as e:  # the page may be between documents
                last_error = e
            if time.monotonic() >= deadline:
                raise TimeoutError("%s did not happen within %.0f s%s" % (
                    what, timeout, " (last error: %s)" % last_error if last_error else ""))
            self.browser.pump(0.02)

    def wait_until(self, predicate, what, timeout=DEFAULT_TIMEOUT):
        """Waits until predicate() returns a truthy value, which it returns."""
        deadline = time.monotonic() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() >= deadline:
                raise TimeoutError("%s did not happen within %.0f s" % (what, timeout))
            self.browser.pump(0.02)


class Page(Waiting):
    """One tab, attached in flat mode."""

    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session
        self.messages = []  # (level, text, url) of the page's console, as they come
        browser.add_handler(self._on_event)
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Log.enable")
        self.call("Audits.enable")

    def _on_event(self, session, method, params):
        if session != self.session:
            return
        if method == "Runtime.consoleAPICalled":
            level = {"warning": "warning", "error": "error", "assert": "error"}.get(
                params.get("type"), params.get("type"))
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in
                            params.get("args", []))
            frames = (params.get("stackTrace") or {}).get("callFrames") or [{}]
            self.messages.append((level, text, frames[0].get("url", "")))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            text = (details.get("exception") or {}).get("description") or details.get("text")
            self.messages.append(("error", "uncaught: %s" % text, details.get("url", "")))
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            self.messages.append((entry.get("level"), "%s [%s]" % (entry.get("text"),
                                                                   entry.get("source")),
                                  entry.get("url", "")))
        elif method == "Audits.issueAdded":
            issue = params.get("issue", {})
            if issue.get("code") == "DeprecationIssue":
                details = issue.get("details", {}).get("deprecationIssueDetails", {})
                location = details.get("sourceCodeLocation", {})
                self.messages.append(("warning", "deprecated: %s" % details.get("type"),
                                      location.get("url", "")))

    def console(self, origin):
        """(level, text) of the page's console, the engine's own messages and deprecations
        among them, from scripts of `origin` or of no script."""
        self.browser.pump()
        return [(level, "%s (%s)" % (text, url)) for level, text, url in self.messages
                if not url or url.startswith(origin)]

    def call(self, method, params=None, timeout=DEFAULT_TIMEOUT):
        return self.browser.call(method, params, self.session, timeout)

    def take_events(self, method):
        return self.browser.take_events(method, self.session)

    # Loading and scripts.

    def navigate(self, url, wait_load=True):
        self.take_events("Page.loadEventFired")
        result = self.call("Page.navigate", {"url": url})
        if result.get("errorText"):
            raise ProtocolError("navigating to %s failed: %s" % (url, result["errorText"]))
        if wait_load:
            self.browser.wait_event("Page.loadEventFired", self.session,
                                    what="load event of " + url)

    def reload(self, wait_load=True):
        self.take_events("Page.loadEventFired")
        self.call("Page.reload", {"ignoreCache": False})
        if wait_load:
            self.browser.wait_event("Page.loadEventFired", self.session, what="load after reload")

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", {
            "expression": expression,
            "returnByValue": True,
            "awaitPromise": await_promise,
        })
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise ProtocolError("script %r threw: %s" % (expression[:80], text))
        return result["result"].get("value")

    def add_script_on_new_document(self, source):
        return self.call("Page.addScriptToEvaluateOnNewDocument", {"source": source})["identifier"]

    # Keys and touches.

    def key(self, name, down, modifiers=0, repeat=False):
        """One key event; `repeat` marks a key-down as the platform's repeat of a held key."""
        key, code, vk = KEYS[name]
        params = {
            "autoRepeat": repeat,
            "type": ("keyDown" if name in KEY_TEXT else "rawKeyDown") if down else "keyUp",
            "key": key,
            "code": code,
            "windowsVirtualKeyCode": vk,
            "nativeVirtualKeyCode": vk,
            "modifiers": modifiers,
        }
        if down and name in KEY_TEXT:
            params["text"] = params["unmodifiedText"] = KEY_TEXT[name]
        self.call("Input.dispatchKeyEvent", params)

    def press(self, name):
        self.key(name, True)
        self.key(name, False)

    def click(self, x, y):
        """A left mouse button's click at (x, y), in CSS pixels of the viewport."""
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            params = {"type": kind, "x": x, "y": y}
            if kind != "mouseMoved":
                params.update(button="left", buttons=1 if kind == "mousePressed" else 0,
                              clickCount=1)
            self.call("Input.dispatchMouseEvent", params)

    def enable_touch(self):
        self.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.call("Emulation.setEmulatedMedia", {"features": [
            {"name": "pointer", "value": "coarse"},
            {"name": "any-pointer", "value": "coarse"},
            {"name": "hover", "value": "none"},
        ]})

    def tap(self, x, y):
        point = {"x": x, "y": y, "id": 1, "radiusX": 2, "radiusY": 2, "force": 1}
        self.call("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
        self.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def touch(self, kind, points):
        """One touch event: `kind` touchStart, touchMove, touchEnd or touchCancel; `points`
        maps each finger's id to its (x, y) in CSS pixels. For touchStart and touchMove they are
        the fingers on the screen, a new id a finger put down; for touchEnd and touchCancel the
        fingers lifted, none meaning all."""
        self.call("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
            {"x": x, "y": y, "id": finger, "radiusX": 2, "radiusY": 2, "force": 1}
            for finger, (x, y) in sorted(points.items())]})

    # Display and environment.

    def set_metrics(self, width, height, scale=1, mobile=False):
        self.call("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})

    def emulate_device(self, width, height, scale, landscape, insets=None):
        """A phone's or a tablet's viewport: `width` x `height` CSS pixels at density `scale`,
        mobile (the viewport meta tag applies), turned to landscape or portrait, with the safe
        area's insets {"top": .., "right": .., "bottom": .., "left": ..} in CSS pixels."""
        self.call("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": True,
            "screenWidth": width, "screenHeight": height,
            "screenOrientation": {"type": "landscapePrimary" if landscape else "portraitPrimary",
                                  "angle": 90 if landscape else 0}})
        self.call("Emulation.setSafeAreaInsetsOverride", {"insets": dict(insets or {})})

    def set_offline(self, offline):
        self.call("Network.enable")
        self.call("Network.emulateNetworkConditions", {
            "offline": offline, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        return True

    def set_scripts_disabled(self, disabled):
        self.call("Emulation.setScriptExecutionDisabled", {"value": disabled})

    def fail_requests(self, url_pattern):
        """Fails every request whose URL matches the pattern, as a broken network would."""
        session = self.session

        def on_paused(event_session, method, params):
            if event_session == session and method == "Fetch.requestPaused":
                self.browser._send({"id": 0, "sessionId": session, "method": "Fetch.failRequest",
                                    "params": {"requestId": params["requestId"],
                                               "errorReason": "Failed"}})

        self.browser.add_handler(on_paused)
        self.call("Fetch.enable", {"patterns": [{"urlPattern": url_pattern}]})

    def activate(self):
        self.browser.call("Target.activateTarget", {"targetId": self.target})

    def close(self):
        self.browser.call("Target.closeTarget", {"targetId": self.target})

    # Pictures.

    def screenshot(self, clip=None):
        """The page's viewport as it is shown, in device pixels: (width, height, RGB bytes).
        `clip`, in CSS pixels (left, top, width, height), takes a part of the page instead."""
        params = {"format": "png", "optimizeForSpeed": True}
        if clip:
            params["clip"] = {"x": clip[0], "y": clip[1], "width": clip[2], "height": clip[3],
                              "scale": 1}
        data = self.call("Page.captureScreenshot", params)["data"]
        return png.decode_png(base64.b64decode(data))

    def canvas(self, element_id="screen"):
        """The pixels of a canvas: (width, height, RGB bytes), read with getImageData from a
        copy made for reading: reading the game's own canvas again and again would have the
        browser warn, on the page's console, that it was not made for that."""
        width, height, data = self.evaluate("""(() => {
            const c = document.getElementById(%s);
            const key = Symbol.for('blockfall-test-readback');
            const copy = window[key] || (window[key] = document.createElement('canvas')
                .getContext('2d', {willReadFrequently: true}));
            copy.canvas.width = c.width;
            copy.canvas.height = c.height;
            copy.drawImage(c, 0, 0);
            const d = copy.getImageData(0, 0, c.width, c.height).data;
            const rgb = new Uint8Array(c.width * c.height * 3);
            for (let i = 0, j = 0; i < d.length; i += 4, j += 3) {
                rgb[j] = d[i]; rgb[j + 1] = d[i + 1]; rgb[j + 2] = d[i + 2];
            }
            let s = '';
            for (let i = 0; i < rgb.length; i += 8192)
                s += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
            return [c.width, c.height, btoa(s)];
        })()""" % json.dumps(element_id))
        return width, height, base64.b64decode(data)
