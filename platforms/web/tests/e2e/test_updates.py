"""Releases reaching a returning player through the service worker, whatever the host's caching,
and broken deploys that never break a working player. The host is serve.py, serving releases
made from the built site (webdrive.releases), each of which the page and its cache can be told
apart by; the game is played after each visit that should run it."""

import hashlib
import os
import re
import shutil
import tempfile

import base
from webdrive import releases
from webdrive import serve
from webdrive import website

HOUR = 3600
# How a host may answer about caching: nothing but Last-Modified (python3 -m http.server and
# most static hosts by default), a lifetime, or a revalidation at every use.
HOSTS = {"no Cache-Control": (), "max-age=600": ("cache:max-age=600",),
         "no-cache": ("cache:no-cache",)}
# A deploy whose blockfall.wasm is not the release's: cut short with or without its length,
# the host's fallback page for a file it lacks, the connection dropped before the answer, and
# an upload that has put the new small files but not yet the new program.
BROKEN = {
    "cut with Content-Length": "cut:blockfall.wasm",
    "cut without Content-Length": "cut-unsized:blockfall.wasm",
    "HTML fallback": "fallback:blockfall.wasm",
    "dropped": "drop:blockfall.wasm",
    "upload not complete": "from:blockfall.wasm={old}",
}

# The line that says a new release is ready: its text, and whether it lies over the picture.
UPDATE_LINE = """(() => {
    const line = document.getElementById('update');
    if (!line || line.hidden) return null;
    const r = line.getBoundingClientRect(), c = document.getElementById('screen')
        .getBoundingClientRect();
    if (r.width === 0 || r.height === 0) return null;
    return {text: line.innerText, overlaps: r.left < c.right && c.left < r.right &&
                                            r.top < c.bottom && c.top < r.bottom};
})()"""


class Updates(base.WebCase):
    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp(prefix="blockfall-releases-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.server.log = os.path.join(self.folder, "requests.log")

    def release(self, label, age=HOUR, js_of=None):
        """Release `label`, its files `age` seconds old (but a blockfall.js taken from `js_of`,
        which keeps that one's time)."""
        folder = os.path.join(self.folder, label)
        releases.make(base.SITE_DIR, folder, label)
        releases.age(folder, age)
        if js_of:
            releases.make(base.SITE_DIR, folder, label, js_of=js_of)
        return folder

    def deploy(self, folder, *faults):
        """Puts `folder` on the host, at the same origin."""
        self.server.deploy(folder, base.ENGINE_FAULTS.get(base.ENGINE, ()) + faults)

    def new_visitor(self, folder, *faults):
        """A player who has never been here: a fresh context and an origin of its own."""
        self.browser.dispose_context(self.context)
        self.context = None
        self.server.folder = folder
        self.server.restart(base.ENGINE_FAULTS.get(base.ENGINE, ()) + faults)
        self.context = self.browser.new_context()
        self.page = self.browser.new_page(self.context)
        self.game = website.Game(self.page, self.server.url)

    def visit(self):
        """A visit to the site from elsewhere; returns the release the page says it is."""
        self.page.navigate("about:blank")
        self.game.open()
        return self.label()

    def label(self):
        """The release of the page on screen."""
        return self.page.evaluate(
            "document.querySelector('meta[name=blockfall-test-release]').content")

    def installed(self, folder):
        """Waits until the worker of `folder`'s release is active, its cache there."""
        with open(os.path.join(folder, "sw.js")) as f:
            name = re.search(r"const RELEASE = '([0-9a-f]+)'", f.read()).group(1)
        self.page.wait_for("""navigator.serviceWorker.getRegistration().then(async (r) => {
                if (!r || r.installing || r.waiting || !r.active || r.active.state !==
                    'activated') return false;
                return (await caches.keys()).some((name) => name.endsWith(' %s'));
            })""" % name, "the worker of release %s active, with its cache"
                           % os.path.basename(folder), await_promise=True, timeout=60)

    def assert_kept(self, folder):
        """The browser keeps one cache once no page of an earlier release is open, and it
        holds every file of `folder`'s release, each byte for byte."""
        self.page.wait_for("caches.keys().then((names) => names.length === 1)",
                           "one cache of the site, the release's", await_promise=True)
        sums = self.page.evaluate("""(async () => {
            const cache = await caches.open((await caches.keys())[0]);
            const sums = {};
            for (const request of await cache.keys()) {
                const body = await (await cache.match(request)).arrayBuffer();
                const sum = new Uint8Array(await crypto.subtle.digest('SHA-256', body));
                sums[new URL(request.url).pathname.replace(/^\\//, '') || 'index.html'] =
                    Array.from(sum, (b) => b.toString(16).padStart(2, '0')).join('');
            }
            return sums;
        })()""", await_promise=True)
        for name in sorted(sums):
            self.assertEqual(sums[name], self.served_digest(folder, name),
                             "the cache's %s is not release %s's"
                             % (name, os.path.basename(folder)))

    def served_digest(self, folder, name):
        """The SHA-256 of `name` as the host serves it: the page may have scripts put in."""
        if name != "index.html":
            return releases.digest(folder, name)
        with open(os.path.join(folder, name), "rb") as f:
            page = serve.page_as_served(f.read(), self.server.faults)[0]
        return hashlib.sha256(page).hexdigest()

    def assert_runs(self, label, what):
        """The page is release `label`'s, its program too, and the game plays."""
        self.assertEqual(self.label(), label, what + ": the page is not release " + label)
        self.game.start()

    def reaches(self, folder, label, what):
        """A deploy of `folder` reaches the player within two visits. A game on screen as the
        release is installed goes on; a line of its own, clear of the picture, says that
        reloading brings the new release."""
        first = self.visit()
        if first == label:
            self.game.start()
            return
        self.game.start()
        self.installed(folder)
        line = self.page.wait_for(UPDATE_LINE, what + ": the line that a new release is ready")
        self.assertIn("reload", line["text"], what + ": the update line says " + line["text"])
        self.assertFalse(line["overlaps"], what + ": the update line covers the picture")
        self.assertEqual(self.label(), first, what + ": the page reloaded by itself")
        self.game.after(lambda: self.page.press("Space"), lambda f: True,
                        what + ": the game going on under the update line")
        self.assertEqual(self.visit(), label, what + ": the second visit still runs " + first)
        self.game.start()

    def test_a_release_reaches_a_returning_player_on_any_host(self):
        # Files an hour old are fresh by their age in an HTTP cache; the third release changes
        # only the C++, so that its blockfall.js is the second's, with its time, as `make
        # build-web` and a copy by `cp -a` leave it.
        a = self.release("A", age=10 * HOUR)
        b = self.release("B")
        c = self.release("C", js_of=b)
        for host, faults in HOSTS.items():
            with self.subTest(host=host):
                self.new_visitor(a, *faults)
                self.assertEqual(self.visit(), "A")
                self.game.wait_worker_active()
                self.installed(a)
                for folder, label in ((b, "B"), (c, "C")):
                    self.deploy(folder, *faults)
                    self.reaches(folder, label, "%s on a host with %s" % (label, host))
                    self.assert_kept(folder)

    def test_a_broken_deploy_keeps_the_release_that_works(self):
        # The broken install fails aloud in some engines' consoles: what the page says is not
        # the subject here.
        self.console_must_be_clean = False
        a = self.release("A", age=2 * HOUR)
        b = self.release("B")
        for name, fault in BROKEN.items():
            with self.subTest(deploy=name):
                fault = fault.format(old=a)
                self.new_visitor(a)
                self.visit()
                self.game.wait_worker_active()
                self.installed(a)
                self.deploy(b, fault)
                start = len(self.server.requests())
                self.assertEqual(self.visit(), "A", name + ": the visit after the deploy")
                # The new worker tried its release: it asked for the broken file.
                self.page.wait_until(
                    lambda: any(f == "blockfall.wasm" for f, _ in self.server.requests()[start:]),
                    "the new worker asking for blockfall.wasm")
                self.page.wait_for("""navigator.serviceWorker.getRegistration().then(
                    (r) => !r.installing && !r.waiting)""", "the broken install to end",
                                   await_promise=True, timeout=60)
                self.installed(a)
                self.assert_kept(a)
                self.assertEqual(self.visit(), "A", name + ": a visit after the broken install")
                self.assert_runs("A", name + ", online")
                with self.offline():
                    self.page.reload()
                    self.game.wait_ready()
                    self.assert_runs("A", name + ", offline")
                # The host mended: the next visits bring the release.
                self.deploy(b)
                self.reaches(b, "B", name + ", once the host is mended")
                self.assert_kept(b)

    def test_a_cache_cleared_under_its_worker_is_kept_again(self):
        # The site's storage cleared while its worker stays: the next visit refills it, and the
        # game then starts offline again.
        a = self.release("A")
        self.new_visitor(a)
        self.visit()
        self.game.wait_worker_active()
        self.installed(a)
        self.page.evaluate("""caches.keys().then((names) => Promise.all(
            names.map((name) => caches.delete(name)))).then(() => true)""", await_promise=True)
        self.assertEqual(self.visit(), "A", "the visit after the cache was cleared")
        self.installed(a)
        self.assert_kept(a)
        with self.offline():
            self.page.reload()
            self.game.wait_ready()
            self.assert_runs("A", "offline, once the cache was kept again")

    def test_a_refused_quota_is_not_asked_for_at_every_visit(self):
        # Room for less than the release: the game plays from the host, and the visits after
        # the first ask for no more than a visit's own files, not the whole release again.
        self.require("quota")
        a = self.release("A")
        self.new_visitor(a)
        self.page.call("Storage.overrideQuotaForOrigin",
                       {"origin": self.server.url.rstrip("/"), "quotaSize": 32 * 1024})
        self.visit()
        self.game.wait_worker_active()
        files = len(releases.kept_files(a))
        for visit in range(3):
            start = len(self.server.requests())
            self.assertEqual(self.visit(), "A")
            self.game.start()
            self.page.wait_for("""navigator.serviceWorker.getRegistration().then(
                (r) => !!r && !r.installing && !r.waiting)""", "the worker at rest",
                               await_promise=True)
            asked = self.server.requests()[start:]
            self.assertLess(len(asked), files, "visit %d with the room refused asked for %r"
                            % (visit + 2, asked))
        self.assertEqual(self.page.evaluate("caches.keys()", await_promise=True), [],
                         "a cache is left behind though the room was refused")

    def test_storage_refused_leaves_the_console_clean(self):
        # Cookies and storage blocked by the player: the game plays from the host, visit after
        # visit, and nothing the page does has the browser complain on its console.
        self.require("storage_blocked")
        self.browser.block_storage(True)
        try:
            self.new_visitor(self.release("A"))
            for _ in range(2):
                self.assertEqual(self.visit(), "A")
                self.game.start()
        finally:
            self.browser.block_storage(False)
