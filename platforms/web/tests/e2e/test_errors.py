"""What the page says when it cannot run the game: its own sentence, never a blank page, and the
sentence says what happened. The faults are made by the test's server (serve.py), the same in
every engine."""

import base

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

    def shown_sentence(self, what):
        self.game.open(wait_ready=False)
        text = self.page.wait_for(SHOWN_MESSAGE, "a message " + what)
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
