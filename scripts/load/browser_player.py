#!/usr/bin/env python3
"""Plays the site in headless Chromium until it is stopped: a browser's share of a test load.

    browser_player.py --site build-web

Serves the site on loopback, opens it in one headless Chromium (the browser tests' DevTools
client) and keeps a game going: Enter starts one, and a steady stream of moves, turns and drops
plays it; a new game starts every half minute, and a new browser should one stop answering.
Ends cleanly on SIGTERM or SIGINT. Not a test: it checks nothing about the game.
"""

import argparse
import os
import signal
import sys
import time

sys.dont_write_bytecode = True
from webdrive import cdp  # noqa: E402
from webdrive import website  # noqa: E402

MOVES = ["Left", "Right", "Up", "Down", "Left", "Up", "Right", "Space"]
KEY_INTERVAL = 0.1
GAME_SECONDS = 30

stopping = False


def stop(*_):
    global stopping
    stopping = True


def play(browser, url):
    page = browser.new_page(browser.new_context())
    page.navigate(url)
    started = 0.0
    move = 0
    while not stopping:
        if time.monotonic() - started > GAME_SECONDS:
            page.press("Enter")
            started = time.monotonic()
        page.press(MOVES[move % len(MOVES)])
        move += 1
        browser.pump(KEY_INTERVAL)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True)
    args = parser.parse_args()
    reason = website.site_ready(args.site)
    if reason:
        print("browser_player: " + reason, file=sys.stderr)
        return 1
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    with website.Server(os.path.abspath(args.site)) as server:
        while not stopping:
            try:
                with cdp.Browser() as browser:
                    play(browser, server.url)
            except (cdp.ProtocolError, TimeoutError, OSError) as error:
                # A browser that stops answering under the load is started anew.
                print("browser_player: " + str(error), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
