"""Headless Firefox driven over Marionette.

Marionette is a TCP socket carrying `<length>:<json>` messages: a command is
[0, id, name, parameters], its answer [1, id, error, result]. The profile's user.js asks for
port 0, so Firefox takes a free port and writes it to <profile>/MarionetteActivePort. One
Browser holds one Firefox and one session; each Page is one of its tabs (a window handle).
The page's console is read from Firefox's own console services in its chrome context.
"""

import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

from . import cdp
from . import loopback
from . import w3c

FIREFOX = "/usr/bin/firefox-esr"
DEFAULT_TIMEOUT = cdp.DEFAULT_TIMEOUT
# A session starts in several seconds on a quiet machine; the wait for it lasts while Firefox
# works (loopback.StartWatch).

# A profile that starts quietly: no first-run pages, no updates, no network of its own.
PREFERENCES = {
    "marionette.port": 0,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "browser.aboutwelcome.enabled": False,
    "browser.tabs.warnOnClose": False,
    "browser.warnOnQuit": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "toolkit.startup.max_resumed_crashes": -1,
    "app.update.disabledForTesting": True,
    "app.update.auto": False,
    "extensions.update.enabled": False,
    "extensions.autoDisableScopes": 0,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.manage-offline-status": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.blockedURIs.enabled": False,
    "browser.region.network.url": "",
    "browser.search.update": False,
    "media.autoplay.default": 0,
    "dom.disable_open_during_load": False,
    # Each tab's console also on Firefox's stdout, for the failure's record.
    "devtools.console.stdout.content": True,
    # Firefox's own services, which would reach for the network.
    "app.normandy.enabled": False,
    "messaging-system.rsexperimentloader.enabled": False,
    "services.settings.server": "data:,",
    "browser.newtabpage.enabled": False,
    "browser.topsites.contile.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "identity.fxaccounts.enabled": False,
    # The tests open and leave the site with no user activation, which Firefox would take for
    # a bounce tracker's redirects, and warn about on the page's console.
    "privacy.bounceTrackingProtection.mode": 0,
}

# What the test gamepad service (navigator.requestGamepadServiceTest(), which adds pads and
# presses their buttons) needs, for a browser of the controller tests only: the service is
# open to pages only with the second preference, and that one only with the environment's
# MOZ_DISABLE_NONLOCAL_CONNECTIONS.
TEST_PAD_PREFERENCES = {
    "dom.gamepad.test.enabled": True,
    "security.turn_off_all_security_so_that_viruses_can_take_over_this_computer": True,
}

# The engine's own messages (syntax, CSP, deprecations) about pages of `origin` since `since`
# (milliseconds of the epoch), from the script error service of the chrome context. Some name no
# source and no window (the WebAssembly compiler's warnings about the module's instructions):
# those are counted too, since only the page under test runs WebAssembly.
ENGINE_MESSAGES_SCRIPT = """
const [origin, since] = arguments;
const found = [];
for (const m of Services.console.getMessageArray() || []) {
  if (!(m instanceof Ci.nsIScriptError) || m.timeStamp < since) continue;
  const unplaced = !m.sourceName && !m.innerWindowID;
  if (!unplaced && !(m.sourceName || '').startsWith(origin)) continue;
  const level = (m.flags & Ci.nsIScriptError.warningFlag) ? 'warning'
              : (m.flags & Ci.nsIScriptError.infoFlag) ? 'info' : 'error';
  found.push([level, m.errorMessage + ' (' + m.sourceName + ':' + m.lineNumber + ') [' +
              m.category + ']']);
}
return found;
"""

# The page's console calls since `since`, from the console API's store of the tab's own content
# process (run there with the system's rights).
CONSOLE_CALLS_SCRIPT = """
const [origin, since] = arguments;
const storage = Cc['@mozilla.org/consoleAPI-storage;1'].getService(Ci.nsIConsoleAPIStorage);
const found = [];
for (const e of storage.getEvents()) {
  if ((e.timeStamp || 0) < since || !(e.filename || '').startsWith(origin)) continue;
  const text = (e.arguments || []).map(a => { try { return String(a); }
                                             catch (x) { return '?'; } }).join(' ');
  found.push([e.level === 'warn' ? 'warning' : e.level, text + ' (' + e.filename + ':' +
              e.lineNumber + ')']);
}
return found;
"""


def available():
    """Why Firefox cannot be driven here, or None."""
    if not os.access(FIREFOX, os.X_OK):
        return "%s is not installed (scripts/install-deps.sh test installs firefox-esr)" % FIREFOX
    return None


def version():
    out = subprocess.run([FIREFOX, "--version"], capture_output=True, text=True,
                         timeout=60).stdout
    return out.strip()


class Browser(w3c.Windows):
    """One headless Firefox with a fresh profile and one Marionette session."""

    name = "firefox"
    # Tabs share the profile: a case's isolation is an origin of its own (a fresh server port).
    isolates_contexts = False
    hides_background_tabs = True

    def __init__(self, extra_args=(), test_pads=False):
        self.profile = tempfile.mkdtemp(prefix="blockfall-firefox-")
        preferences = dict(PREFERENCES, **(TEST_PAD_PREFERENCES if test_pads else {}))
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for key, value in preferences.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(key), json.dumps(value)))
        self.log_path = os.path.join(self.profile, "firefox.log")
        self._log = open(self.log_path, "wb")
        env = dict(os.environ, MOZ_HEADLESS="1", MOZ_CRASHREPORTER_DISABLE="1")
        if test_pads:
            env["MOZ_DISABLE_NONLOCAL_CONNECTIONS"] = "1"
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        self.process = subprocess.Popen(
            [FIREFOX, "-headless", "-marionette", "-remote-allow-system-access", "-no-remote",
             "-profile", self.profile, *extra_args, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT, env=env)
        self.sock = None
        self._buffer = b""
        self._next_id = 0
        self._current = None
        try:
            watch = loopback.StartWatch(self.process.pid)
            self._connect(watch)
            self.command("NewSession", {"pageLoadStrategy": "normal",
                                        "timeouts": {"script": int(DEFAULT_TIMEOUT * 1000)}},
                         watch, raw_name="WebDriver:NewSession")
            self._current = self.command("GetWindowHandle")
            self.first_handle = self._current
            self._offline = False
        except Exception:
            self.close()
            raise

    def _connect(self, watch):
        port_file = os.path.join(self.profile, "MarionetteActivePort")
        while True:
            if self.process.poll() is not None:
                raise cdp.ProtocolError(
                    "firefox ended (exit code %s) before Marionette listened; its output: %s"
                    % (self.process.returncode, self.log_tail()))
            try:
                with open(port_file) as f:
                    port = int(f.read().strip() or "0")
                if port:
                    self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
                    break
            except (OSError, ValueError):
                pass
            if watch.hung():
                raise cdp.ProtocolError("firefox's Marionette did not listen, and firefox %s; its "
                                        "output: %s" % (watch.describe(), self.log_tail()))
            time.sleep(0.05)  # polling for the port file; not a wait for a page
        while self._read_message(time.monotonic() + 1.0) is None:  # the server's hello
            if watch.hung():
                raise cdp.ProtocolError("firefox's Marionette said no hello, and firefox %s"
                                        % watch.describe())

    def log_tail(self, limit=4000):
        return loopback.log_tail(self.log_path, limit)

    # The wire.

    def _read_message(self, deadline):
        while True:
            head, sep, rest = self._buffer.partition(b":")
            if sep:
                length = int(head)
                if len(rest) >= length:
                    self._buffer = rest[length:]
                    return json.loads(rest[:length])
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self.sock.settimeout(left)
            try:
                chunk = self.sock.recv(1 << 20)
            except socket.timeout:
                return None
            if not chunk:
                raise cdp.ProtocolError("firefox closed its Marionette connection (exit code %s)"
                                        % self.process.poll())
            self._buffer += chunk

    def command(self, name, params=None, timeout=DEFAULT_TIMEOUT, raw_name=None):
        """Sends a command and returns its answer. `timeout` is seconds, or a StartWatch: then
        the answer is waited for while Firefox works."""
        self._next_id += 1
        command = raw_name or (name if ":" in name else "WebDriver:" + name)
        if name in ("SetContext",):
            command = "Marionette:" + name
        data = json.dumps([0, self._next_id, command, params or {}]).encode()
        self.sock.sendall(b"%d:%s" % (len(data), data))
        watch = timeout if isinstance(timeout, loopback.StartWatch) else None
        deadline = time.monotonic() + (1.0 if watch else timeout)
        while True:
            message = self._read_message(deadline)
            if message is None and watch and not watch.hung():
                deadline = time.monotonic() + 1.0
                continue
            if message is None:
                raise cdp.ProtocolError("%s got no answer: %s; its output: %s" % (
                    command, watch.describe() if watch else "not within %.0f s" % timeout,
                    self.log_tail()))
            if message[0] == 1 and message[1] == self._next_id:
                if message[2]:
                    raise w3c.WebDriverError(command, message[2].get("error"),
                                             message[2].get("message"))
                return w3c.unwrap(message[3])

    def pump(self, seconds=0.0):
        if seconds > 0:
            time.sleep(seconds)  # Marionette sends nothing unasked: a poll's pause

    # Tabs.

    def select(self, handle, focus=False):
        if handle != self._current or focus:
            self.command("SwitchToWindow", {"handle": handle, "focus": focus})
            self._current = handle

    def new_context(self):
        return None

    def dispose_context(self, context):
        """Closes every tab but the first, which goes back to a blank page with the settings a
        case may have changed as they were."""
        self.chrome_script("""
            Services.prefs.clearUserPref('layout.css.devPixelsPerPx');
            for (const win of Services.wm.getEnumerator('navigator:browser')) {
              for (const b of win.gBrowser.browsers) b.browsingContext.allowJavascript = true;
            }""")
        for handle in self.command("GetWindowHandles"):
            if handle != self.first_handle:
                self.close_window(handle)
        self.select(self.first_handle, focus=True)
        self.command("Navigate", {"url": "about:blank"})

    def new_page(self, context=None, url="about:blank"):
        if self._current == self.first_handle and not self._first_used():
            page = w3c.Page(self, self.first_handle)
        else:
            handle = self.command("NewWindow", {"type": "tab", "focus": True})["handle"]
            self.select(handle, focus=True)
            page = w3c.Page(self, handle)
        page.since = time.time() * 1000
        if url != "about:blank":
            page.navigate(url)
        return page

    def _first_used(self):
        return self.command("GetCurrentURL") != "about:blank"

    # Chrome context: the browser's own services.

    def chrome_script(self, script, args=()):
        self.command("SetContext", {"value": "chrome"})
        try:
            return self.command("ExecuteScript", {"script": script, "args": list(args)})
        finally:
            self.command("SetContext", {"value": "content"})

    def block_storage(self, blocked):
        """Refuses every site its cookies and storage, as a player's setting does, or gives
        them back."""
        if blocked:
            self.chrome_script("Services.prefs.setIntPref('network.cookie.cookieBehavior', 2);")
        else:
            self.chrome_script("Services.prefs.clearUserPref('network.cookie.cookieBehavior');")

    def set_pixel_ratio(self, ratio):
        """Sets the device pixel ratio of every page, until the context is disposed."""
        self.chrome_script("Services.prefs.setCharPref('layout.css.devPixelsPerPx', "
                           "String(arguments[0]));", [ratio])
        return True

    def set_scripts_allowed(self, handle, allowed):
        """Turns JavaScript on or off in one tab, as a setting of its own browsing context."""
        return self.chrome_script("""
            const [handle, allowed] = arguments;
            // Marionette's window handles are the ids its navigable manager gives each tab.
            const { NavigableManager } = ChromeUtils.importESModule(
                'chrome://remote/content/shared/NavigableManager.sys.mjs');
            for (const win of Services.wm.getEnumerator('navigator:browser')) {
              for (const b of win.gBrowser.browsers) {
                if (NavigableManager.getIdForBrowser(b) === handle) {
                  b.browsingContext.allowJavascript = allowed;
                  return true;
                }
              }
            }
            return false;""", [handle, bool(allowed)])

    def set_offline(self, offline):
        self.chrome_script("Services.io.offline = arguments[0];", [bool(offline)])
        self._offline = offline
        return True

    def console(self, page, origin, since_ms):
        """(level, text) of the console calls and engine messages of pages from `origin` in
        `page`'s tab since `since_ms` (milliseconds of the epoch)."""
        self.select(page.handle)
        calls = self.command("ExecuteScript", {"script": CONSOLE_CALLS_SCRIPT,
                                               "args": [origin, since_ms], "sandbox": "system"})
        engine = self.chrome_script(ENGINE_MESSAGES_SCRIPT, [origin, since_ms])
        return [tuple(m) for m in calls + engine]

    def processes(self):
        return [self.process.pid]

    def close(self):
        if self.sock:
            try:
                self.command("Quit", {"flags": ["eForceQuit"]}, timeout=10,
                             raw_name="Marionette:Quit")
            except (cdp.ProtocolError, OSError):
                pass
            self.sock.close()
            self.sock = None
        loopback.end_process(self.process, grace=15, ask=False)
        self._log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
