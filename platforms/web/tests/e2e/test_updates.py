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
        """Waits until the worker of `folder`'s release is active and its cache the only one."""
        with open(os.path.join(folder, "sw.js")) as f:
            name = re.search(r"const RELEASE = '([0-9a-f]+)'", f.read()).group(1)
        self.page.wait_for("""navigator.serviceWorker.getRegistration().then(async (r) => {
                if (!r || r.installing || r.waiting || !r.active || r.active.state !==
                    'activated') return false;
                const names = await caches.keys();
                return names.length === 1 && names[0].endsWith(' %s');
            })""" % name, "the worker of release %s active, its cache alone"
                           % os.path.basename(folder), await_promise=True, timeout=60)

    def assert_kept(self, folder):
        """The one cache holds every file of `folder`'s release, each byte for byte."""
        kept = self.page.evaluate("""(async () => {
            const names = await caches.keys();
            const cache = await caches.open(names[0]);
            const sums = {};
            for (const request of await cache.keys()) {
                const body = await (await cache.match(request)).arrayBuffer();
                const sum = new Uint8Array(await crypto.subtle.digest('SHA-256', body));
                sums[new URL(request.url).pathname.replace(/^\\//, '') || 'index.html'] =
                    Array.from(sum, (b) => b.toString(16).padStart(2, '0')).join('');
            }
            return [names.length, sums];
        })()""", await_promise=True)
        count, sums = kept
        self.assertEqual(count, 1, "the browser keeps %d caches, not one" % count)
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
        """A deploy of `folder` reaches the player within two visits."""
        first = self.visit()
        if first == label:
            self.game.start()
            return
        self.installed(folder)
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
