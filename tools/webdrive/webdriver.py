"""WebKit (WebKitGTK's MiniBrowser) driven by WebKitWebDriver, the W3C WebDriver over HTTP.

MiniBrowser has no headless mode: it runs on a private Xvfb display. WebKitWebDriver starts it
with the capability webkitgtk:browserOptions {binary, args: ["--automation"]}; the binary is the
MiniBrowser that libwebkit2gtk-4.1-0 installs in its library folder. MiniBrowser writes the
pages' console to its stdout, which goes to the driver's log, read when a case asks.
"""

import glob
import http.client
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

from . import cdp
from . import loopback
from . import w3c

DRIVER = "/usr/bin/WebKitWebDriver"
MINIBROWSER_GLOB = "/usr/lib/*/webkit2gtk-4.1/MiniBrowser"
XVFB = "/usr/bin/Xvfb"
DEFAULT_TIMEOUT = cdp.DEFAULT_TIMEOUT
# Xvfb names its display at once; the driver's listening and the session's start (which starts
# MiniBrowser) are waited for while the driver's process tree works (loopback.StartWatch).
START_TIMEOUT = 60.0

# WebDriver's HTTP endpoints for the commands w3c.Page gives.
ENDPOINTS = {
    "Navigate": ("POST", "url"),
    "GetCurrentURL": ("GET", "url"),
    "ExecuteScript": ("POST", "execute/sync"),
    "PerformActions": ("POST", "actions"),
    "ReleaseActions": ("DELETE", "actions"),
    "GetWindowHandle": ("GET", "window"),
    "GetWindowHandles": ("GET", "window/handles"),
    "SwitchToWindow": ("POST", "window"),
    "CloseWindow": ("DELETE", "window"),
    "NewWindow": ("POST", "window/new"),
    "GetWindowRect": ("GET", "window/rect"),
    "SetWindowRect": ("POST", "window/rect"),
    "TakeScreenshot": ("GET", "screenshot"),
}


def minibrowser():
    found = sorted(glob.glob(MINIBROWSER_GLOB))
    return found[0] if found else None


def available():
    """Why WebKit cannot be driven here, or None."""
    for path, package in ((DRIVER, "webkit2gtk-driver"), (XVFB, "xvfb")):
        if not os.access(path, os.X_OK):
            return "%s is not installed (scripts/install-deps.sh test installs %s)" % (path,
                                                                                      package)
    if not minibrowser():
        return ("no MiniBrowser in %s (libwebkit2gtk-4.1-0, which webkit2gtk-driver brings)"
                % MINIBROWSER_GLOB)
    return None


def version():
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libwebkit2gtk-4.1-0"],
                         capture_output=True, text=True).stdout
    return "WebKitGTK " + out.split("-")[0] if out else "WebKitGTK"


class Xvfb:
    """A private X display, numbered by the server itself (-displayfd)."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            [XVFB, "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + START_TIMEOUT
        try:
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline:
                    raise cdp.ProtocolError("Xvfb did not start")
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise cdp.ProtocolError("Xvfb ended before naming its display")
                number += chunk
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()

    def stop(self):
        loopback.end_process(self.process, grace=10)


class Browser(w3c.Windows):
    """One MiniBrowser on its own Xvfb, with one WebDriver session."""

    name = "webkit"
    isolates_contexts = False
    # Each WebDriver window of MiniBrowser is a window of its own, shown beside the others: a
    # page behind another is not hidden.
    hides_background_tabs = False

    def __init__(self, extra_args=()):
        self.home = tempfile.mkdtemp(prefix="blockfall-webkit-")
        self.xvfb = Xvfb()
        self.port = loopback.free_port()
        self.log_path = os.path.join(self.home, "webkit.log")
        self._log = open(self.log_path, "wb")
        # A home of its own: MiniBrowser's caches, storage and service workers start empty.
        env = dict(os.environ, DISPLAY=self.xvfb.display, HOME=self.home,
                   XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                   XDG_DATA_HOME=os.path.join(self.home, "data"),
                   XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_RUNTIME_DIR=self.home,
                   GDK_BACKEND="x11", NO_AT_BRIDGE="1")
        env.pop("WAYLAND_DISPLAY", None)
        self.process = subprocess.Popen(
            [DRIVER, "--host=127.0.0.1", "--port=%d" % self.port],
            stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT, env=env,
            start_new_session=True)
        self.session = None
        self._current = None
        try:
            watch = loopback.StartWatch(self.process.pid)
            self._wait_listening(watch)
            capabilities = {"capabilities": {"alwaysMatch": {
                "webkitgtk:browserOptions": {
                    "binary": minibrowser(),
                    "args": ["--automation", "--enable-write-console-messages-to-stdout=true",
                             *extra_args]},
                "timeouts": {"script": int(DEFAULT_TIMEOUT * 1000)},
            }}}
            answer = self._http("POST", "/session", capabilities, watch)
            self.session = answer["sessionId"]
            self._current = self.command("GetWindowHandle")
            self.first_handle = self._current
        except Exception:
            self.close()
            raise

    def _start_failed(self, watch):
        """Why the driver's start is over though it has not answered, or None while it works."""
        if self.process.poll() is not None:
            return "ended"
        return watch.describe() if watch.hung() else None

    def _wait_listening(self, watch):
        while not loopback.wait_listening(self.port, self.process, time.monotonic() + 1.0):
            why = self._start_failed(watch)
            if why:
                raise cdp.ProtocolError("WebKitWebDriver did not listen, and %s: %s"
                                        % (why, self.log_tail()))

    def log_tail(self, limit=4000):
        return loopback.log_tail(self.log_path, limit)

    # The wire.

    def _http(self, method, path, body=None, timeout=DEFAULT_TIMEOUT):
        """Sends a request and returns its answer's value. `timeout` is seconds, or a StartWatch:
        then the answer is waited for while the driver and its browser work."""
        data = json.dumps(body).encode() if body is not None else None
        if method == "POST" and data is None:
            data = b"{}"
        watch = timeout if isinstance(timeout, loopback.StartWatch) else None
        connection = http.client.HTTPConnection("127.0.0.1", self.port,
                                                timeout=DEFAULT_TIMEOUT if watch else timeout)
        try:
            connection.request(method, path, body=data,
                               headers={"Content-Type": "application/json"})
            while watch and not select.select([connection.sock], [], [], 1.0)[0]:
                why = self._start_failed(watch)
                if why:
                    raise cdp.ProtocolError("%s %s got no answer: WebKitWebDriver %s; its log: %s"
                                            % (method, path, why, self.log_tail()))
            answer = connection.getresponse()
            status, payload = answer.status, answer.read()
        except (OSError, http.client.HTTPException) as e:
            raise cdp.ProtocolError("%s %s got no answer: %s" % (method, path, e))
        finally:
            connection.close()
        try:
            value = json.loads(payload or b"{}").get("value")
        except ValueError:
            value = None
        if status >= 400:
            value = value if isinstance(value, dict) else {}
            raise w3c.WebDriverError("%s %s" % (method, path), value.get("error", status),
                                     value.get("message", ""))
        return value

    def command(self, name, params=None, timeout=DEFAULT_TIMEOUT):
        method, path = ENDPOINTS[name]
        return self._http(method, "/session/%s/%s" % (self.session, path),
                          params if method == "POST" else None, timeout)

    def pump(self, seconds=0.0):
        if seconds > 0:
            time.sleep(seconds)  # WebDriver sends nothing unasked: a poll's pause

    # Windows.

    def select(self, handle, focus=False):
        # WebDriver's switch also brings the window to the front; nothing hides the others.
        if handle != self._current or focus:
            self.command("SwitchToWindow", {"handle": handle})
            self._current = handle

    def new_context(self):
        return None

    def dispose_context(self, context):
        for handle in self.command("GetWindowHandles"):
            if handle != self.first_handle:
                self.close_window(handle)
        self.select(self.first_handle)
        self.command("Navigate", {"url": "about:blank"})

    def new_page(self, context=None, url="about:blank"):
        if self.command("GetWindowHandles") == [self.first_handle] and \
                self._page_blank(self.first_handle):
            page = w3c.Page(self, self.first_handle)
        else:
            handle = self.command("NewWindow", {"type": "tab"})["handle"]
            page = w3c.Page(self, handle)
        self.select(page.handle, focus=True)
        page.since = time.time() * 1000
        page.log_offset = os.path.getsize(self.log_path)
        if url != "about:blank":
            page.navigate(url)
        return page

    def _page_blank(self, handle):
        self.select(handle)
        return self.command("GetCurrentURL") in ("about:blank", "")

    def set_offline(self, offline):
        return False

    def set_pixel_ratio(self, ratio):
        return False

    def set_scripts_allowed(self, handle, allowed):
        return False

    def console(self, page, origin, since_ms):
        """(level, text) of the page's console, as the page kept it (serve.py's
        record-console): MiniBrowser under automation writes it nowhere a client can read."""
        try:
            kept = page.evaluate("location.href.startsWith(%s) && window.__blockfallConsole"
                                 % json.dumps(origin))
        except cdp.ProtocolError:
            return []
        return [tuple(m) for m in kept or []]

    def processes(self):
        return [self.process.pid]

    def close(self):
        if self.session:
            try:
                self._http("DELETE", "/session/%s" % self.session, timeout=15)
            except cdp.ProtocolError:
                pass
            self.session = None
        loopback.end_process(self.process, grace=15, group=True)
        self.xvfb.stop()
        self._log.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
