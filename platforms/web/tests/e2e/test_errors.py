"""What the page says when it cannot run the game: its sentence, never a blank page."""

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
    def assert_sentence(self, text, case):
        self.assertTrue(text and text[-1] in ".!", "%s: the message %r is no sentence"
                        % (case, text))
        self.assertFalse(self.page.evaluate("!!(window.blockfall && window.blockfall.ready)"),
                         "%s: the game claims to run" % case)

    def test_javascript_off_shows_the_noscript_sentence(self):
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
        self.page.add_script_on_new_document("delete window.WebAssembly;")
        self.game.open(wait_ready=False)
        text = self.page.wait_for(SHOWN_MESSAGE, "a message when WebAssembly is missing")
        self.assert_sentence(text, "without WebAssembly")

    def test_wasm_failing_to_load_shows_a_sentence(self):
        self.page.fail_requests("*.wasm")
        self.game.open(wait_ready=False)
        text = self.page.wait_for(SHOWN_MESSAGE, "a message when blockfall.wasm fails to load")
        self.assert_sentence(text, "when the .wasm fails to load")
