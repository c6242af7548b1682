"""What the page says as it loads and when it cannot run the game: its own sentence, never a
blank page, and the sentence says what happened. The faults are made by the test's server
(serve.py), the same in every engine."""

import json
import os
import re
import shutil
import tempfile

import base
from webdrive import releases

# Faults of the page's files, with words the sentence must hold and words it must not: a file
# cut short with its length said (the transfer breaks off) or without (it ends early), the
# host's fallback page in a file's place, a download that hangs.
DAMAGE = [
    ("cut:blockfall.wasm", ["blockfall.wasm", "did not arrive (", "reload"], ["whole", "refused"]),
    ("cut-unsized:blockfall.wasm", ["blockfall.wasm", "did not arrive whole", "Reload"],
     ["refused"]),
    ("fallback:blockfall.wasm", ["blockfall.wasm", "did not arrive whole"], ["refused"]),
    ("cut:blockfall.js", ["blockfall.js", "did not arrive"], ["refused"]),
    ("cut-unsized:blockfall.js", ["blockfall.js", "did not arrive whole"], ["refused"]),
    ("fallback:blockfall.js", ["blockfall.js", "did not arrive whole"], ["refused"]),
    ("cut:page.js", ["page.js", "did not arrive whole"], ["refused"]),
    ("cut-unsized:loader.js", ["loader.js", "did not arrive whole"], ["refused"]),
    ("hang:blockfall.wasm", ["blockfall.wasm", "did not arrive (nothing came for"], ["whole"]),
    ("hang:blockfall.js", ["blockfall.js", "did not arrive (nothing came for"], ["whole"]),
]
# Longer than the page's deadline for a download from which nothing comes (loader.js).
STALL_PATIENCE = 90
LOADING_LINE = """(() => {
    const m = document.getElementById('loading');
    if (!m) return null;
    const r = m.getBoundingClientRect();
    return r.width > 0 && r.height > 0 ? m.innerText.trim() : null;
})()"""

SHOWN_MESSAGE = """(() => {
    const m = document.getElementById('message');
    if (!m) return null;
    const r = m.getBoundingClientRect();
    const text = m.innerText.trim();
    return text && r.width > 0 && r.height > 0 && getComputedStyle(m).visibility !== 'hidden'
        ? text : null;
})()"""


class Errors(base.WebCase):
    # The page tells the console what went wrong, for a developer.
    console_must_be_clean = False

    def shown_sentence(self, what, timeout=30, loads=True):
        """The sentence the page shows; where the page never ends loading (a file that hangs
        holds its load event), it is opened from a script, whose navigation no driver waits
        for."""
        if loads:
            self.game.open(wait_ready=False)
        else:
            self.page.navigate("about:blank")
            self.page.evaluate("(setTimeout(() => { location.href = %s; }, 0), true)"
                               % json.dumps(self.game.url))
        text = self.page.wait_for(SHOWN_MESSAGE, "a message " + what, timeout=timeout)
        self.assertTrue(text and text[-1] in ".!", "%s: the message %r is no sentence"
                        % (what, text))
        return text

    def assert_says(self, text, what, words, not_words=()):
        for word in words:
            self.assertIn(word, text, "%s the page says %r, which does not say %r"
                          % (what, text, word))
        for word in not_words:
            self.assertNotIn(word, text, "%s the page says %r, which wrongly says %r"
                             % (what, text, word))

    def assert_not_running(self, what):
        self.assertFalse(self.page.evaluate("!!(window.blockfall && window.blockfall.ready)"),
                         "%s the game claims to run" % what)

    def test_javascript_off_shows_the_noscript_sentence(self):
        self.require("scripts_disabled")
        self.page.set_scripts_disabled(True)
        self.game.open(wait_ready=False)
        # With scripting off the parser builds the <noscript>'s content as elements, and
        # they are shown.
        text = self.page.evaluate("""(() => {
            for (const e of document.querySelectorAll('noscript *')) {
                const r = e.getBoundingClientRect();
                if (r.width > 0 && r.height > 0 && e.innerText.trim()) return e.innerText.trim();
            }
            return null; })()""")
        self.assertTrue(text, "with JavaScript off the page shows no <noscript> sentence")
        self.assertIn(text[-1], ".!", "with JavaScript off the page shows %r, no sentence"
                      % text)

    def test_webassembly_missing_shows_a_sentence(self):
        self.serve("script:no-webassembly")
        what = "without WebAssembly:"
        text = self.shown_sentence(what)
        self.assert_says(text, what, ["WebAssembly"])
        self.assert_not_running(what)

    def test_wasm_not_arriving_says_the_file_did_not_arrive(self):
        # Two ways a file fails to arrive: the connection drops, or the server has no such file.
        for fault in ("drop:blockfall.wasm", "missing:blockfall.wasm"):
            with self.subTest(fault=fault):
                self.serve(fault)
                what = "when blockfall.wasm does not arrive (%s):" % fault
                text = self.shown_sentence(what)
                self.assert_says(text, what, ["blockfall.wasm", "did not arrive"],
                                 ["refused", "internal"])
                self.assert_not_running(what)

    def test_wasm_refused_by_policy_names_the_likely_cause(self):
        # The file arrives whole, but the page's policy forbids compiling WebAssembly.
        self.serve("csp-no-wasm")
        what = "when a policy forbids WebAssembly:"
        text = self.shown_sentence(what)
        self.assert_says(text, what, ["refused", "WebAssembly", "blocked", "policy"],
                         ["did not arrive", "did not load"])
        self.assert_not_running(what)

    def test_internal_error_says_so(self):
        # The program meets an error of its own as it puts its first frame.
        self.serve("script:canvas-throws")
        what = "when the program fails as it runs:"
        text = self.shown_sentence(what)
        self.assert_says(text, what, ["internal error"], ["did not arrive", "refused"])

    def test_each_damaged_or_missing_file_has_its_sentence(self):
        for fault, words, not_words in DAMAGE:
            with self.subTest(fault=fault):
                self.serve(fault)
                what = "with %s:" % fault
                if fault == "hang:blockfall.js":
                    self.require("page_still_loading")
                text = self.shown_sentence(what, STALL_PATIENCE, not fault.startswith("hang:"))
                self.assert_says(text, what, words, not_words + ["internal", "loading"])
                self.assert_not_running(what)
                self.assertIsNone(self.page.evaluate(LOADING_LINE),
                                  what + " the loading line is still shown beside the sentence")

    def test_a_program_of_another_release_never_runs(self):
        # An upload caught halfway: this release's page and blockfall.js, another's program.
        folder = tempfile.mkdtemp(prefix="blockfall-release-")
        self.addCleanup(shutil.rmtree, folder, True)
        other = releases.make(base.SITE_DIR, os.path.join(folder, "other"), "other")
        self.serve("from:blockfall.wasm=" + other)
        what = "with another release's blockfall.wasm:"
        text = self.shown_sentence(what)
        self.assert_says(text, what, ["blockfall.wasm", "did not arrive whole"],
                         ["refused", "internal"])
        self.assert_not_running(what)

    def test_a_page_whose_scripts_never_run_says_it_is_loading(self):
        # The connection lost right after the page came: neither script arrives.
        self.serve("drop:loader.js", "drop:page.js")
        self.game.open(wait_ready=False)
        text = self.page.wait_for(LOADING_LINE, "the page's loading line")
        self.assertIn("loading", text)
        # Nothing replaces it: after a while it says what to do.
        self.page.wait_for("""(() => { const late = document.querySelector('#loading .late');
            return late && getComputedStyle(late).visibility === 'visible'; })()""",
                           "the loading line's advice to reload", timeout=STALL_PATIENCE)
        self.assertIn("reload", self.page.evaluate(LOADING_LINE))

    def test_a_slow_first_visit_shows_the_program_arriving(self):
        # A slow mobile link: 400 ms for each answer, 20 KB/s.
        self.serve("latency:400", "rate:20000")
        self.game.open(wait_ready=False)
        shown = self.page.wait_for(
            "((t) => t && /[0-9]+ of [0-9]+ KB/.test(t) ? t : null)(%s)" % LOADING_LINE,
            "the program's bytes counted on the loading line", timeout=STALL_PATIENCE)
        came, size = (int(n) for n in re.search(r"([0-9]+) of ([0-9]+) KB", shown).groups())
        self.assertLess(came, size, "the loading line showed no part of the program: %r" % shown)
        self.game.wait_ready(timeout=STALL_PATIENCE)
        self.assertIsNone(self.page.evaluate(LOADING_LINE),
                          "the loading line is still shown with the game")
