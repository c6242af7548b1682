"""The three browser engines the tests and the benchmark drive, each by a client of our own:
Chromium over DevTools (cdp.py), Firefox over Marionette (marionette.py), WebKit (MiniBrowser)
over WebDriver (webdriver.py). Each client's Browser gives new_context, dispose_context,
new_page, tab_count, processes and close; its pages give the calls of cdp.Page, raising
w3c.Unsupported, with the reason, for what the engine cannot do here."""

from . import cdp
from . import marionette
from . import w3c
from . import webdriver

CLIENTS = {
    "chromium": cdp,
    "firefox": marionette,
    "webkit": webdriver,
}
NAMES = tuple(CLIENTS)
Unsupported = w3c.Unsupported


def available(engine):
    """Why `engine` cannot be driven here, or None."""
    return CLIENTS[engine].available()


def version(engine):
    return CLIENTS[engine].version()


def launch(engine, extra_args=(), test_pads=False):
    """The engine's browser, with `extra_args` on its command line. With `test_pads`, Firefox
    opens its test gamepad service to pages; the other engines have none."""
    if engine == "firefox":
        return marionette.Browser(extra_args, test_pads=test_pads)
    return CLIENTS[engine].Browser(extra_args)
