#!/usr/bin/env python3
"""Pictures of the real page on a phone, in portrait and in landscape, for the README, and in
a desktop browser's window, for the install card (the manifest's screenshots).

    phone_shots.py --site build-web --out docs

Serves the site on loopback, opens it in headless Chromium as the device tests do (an iPhone 15
in Safari, its safe area, touch), starts a game by tapping New game, moves and turns the first
tetrimino by touch, and saves the viewport as OUT/phone-portrait.png and OUT/phone-landscape.png
at the device's density. Then a game played by keys in a desktop window of 1280 x 800, saved as
OUT/desktop-wide.png. The manifest names the pictures with their sizes, which the browser tests
check.
"""

import argparse
import base64
import os
import sys

sys.dont_write_bytecode = True

from webdrive import cdp  # noqa: E402
import test_devices  # noqa: E402
from webdrive import website  # noqa: E402

DEVICE = "iphone_15"
DESKTOP = (1280, 800)


def shoot(browser, server, device, landscape, path):
    context = browser.new_context()
    try:
        page = browser.new_page(context)
        page.enable_touch()
        view = device.landscape if landscape else device.portrait
        page.emulate_device(view.width, view.height, device.density, landscape, view.insets)
        game = website.Game(page, server.url)
        game.open()
        page.wait_for("innerWidth === %d && innerHeight === %d" % (view.width, view.height),
                      "the phone's viewport")
        page.evaluate(test_devices.TWO_FRAMES, await_promise=True)
        layout = page.evaluate(test_devices.LAYOUT)

        def tap(key):
            x, y = test_devices.centre(layout["keys"][key]["box"])
            page.touch("touchStart", {1: (x, y)})
            page.touch("touchEnd", {})

        cells = game.start(lambda: tap("Enter")).occupied()
        moved = website.one_column_left(cells)
        game.after(lambda: tap("Left"), lambda f: f.occupied() in moved,
                   "the tetrimino one column to the left")
        game.after(lambda: tap("Up"), lambda f: len(f.occupied()) == 4, "a turned tetrimino")
        game.wait_frame(lambda f: max(r for _, r in f.occupied()) >= 4,
                        "the tetrimino a few rows down")
        data = page.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        print("%s: %s %s, %d x %d CSS px at density %s" % (
            path, device.name, "landscape" if landscape else "portrait", view.width,
            view.height, device.density))
    finally:
        browser.call("Target.disposeBrowserContext", {"browserContextId": context})


def shoot_desktop(browser, server, path):
    context = browser.new_context()
    try:
        page = browser.new_page(context)
        page.set_metrics(*DESKTOP)
        game = website.Game(page, server.url)
        game.open()
        cells = game.start().occupied()
        moved = website.one_column_left(cells)
        game.after(lambda: page.press("Left"), lambda f: f.occupied() in moved,
                   "the tetrimino one column to the left")
        game.wait_frame(lambda f: max(r for _, r in f.occupied()) >= 4,
                        "the tetrimino a few rows down")
        data = page.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        print("%s: a desktop window of %d x %d CSS px" % ((path,) + DESKTOP))
    finally:
        browser.call("Target.disposeBrowserContext", {"browserContextId": context})


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    reason = website.site_ready(args.site)
    if reason:
        print("cannot take the pictures: " + reason)
        return 1
    device = next(d for d in test_devices.DEVICES if d.name == DEVICE)
    os.makedirs(args.out, exist_ok=True)
    with website.Server(os.path.abspath(args.site)) as server, cdp.Browser() as browser:
        shoot(browser, server, device, False, os.path.join(args.out, "phone-portrait.png"))
        shoot(browser, server, device, True, os.path.join(args.out, "phone-landscape.png"))
        shoot_desktop(browser, server, os.path.join(args.out, "desktop-wide.png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
