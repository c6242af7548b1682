#!/usr/bin/env python3
"""Runs one group of the browser tests against the web build.

    run.py GROUP [--engine chromium|firefox|webkit] --site build-web --failures DIR
           --start-frame TOOL [--vpad VPAD]

GROUP is one of start_screen, play, focus_and_display, touch_and_offline, errors, accessibility,
updates, pads (a game controller), devices (phones and tablets by device emulation: Chromium
only). Exits 77, which ctest reports as skipped, with the reason when the site is not built or
the engine's browser is missing; pictures and the console of failures go to DIR, named by
engine. VPAD, the virtual pad's program, is for WebKit's pads in a run under vpad_private_udev.
"""

import argparse
import os
import signal
import sys
import unittest

# Nothing written into the source tree.
sys.dont_write_bytecode = True

import base  # noqa: E402
from webdrive import engines  # noqa: E402
from webdrive import website  # noqa: E402

GROUPS = {
    "start_screen": "test_start_screen",
    "play": "test_play",
    "focus_and_display": "test_focus_and_display",
    "touch_and_offline": "test_touch_and_offline",
    "errors": "test_errors",
    "accessibility": "test_accessibility",
    "devices": "test_devices",
    "updates": "test_updates",
    "pads": "test_pads",
}
SKIPPED = 77


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("group", choices=sorted(GROUPS) + ["all"])
    parser.add_argument("--engine", choices=engines.NAMES, default="chromium")
    parser.add_argument("--site", required=True)
    parser.add_argument("--failures", default=None)
    parser.add_argument("--start-frame", default=None)
    parser.add_argument("--vpad", default=None,
                        help="the virtual pad's program, for a run under vpad_private_udev")
    parser.add_argument("-k", dest="pattern", default=None, help="only cases matching this")
    args = parser.parse_args()

    reason = website.site_ready(args.site, args.engine)
    if reason:
        print("skipped: " + reason)
        return SKIPPED
    base.ENGINE = args.engine
    base.SITE_DIR = os.path.abspath(args.site)
    base.FAILURE_DIR = args.failures
    base.START_FRAME_TOOL = args.start_frame
    base.VPAD = args.vpad

    loader = unittest.TestLoader()
    if args.pattern:
        loader.testNamePatterns = ["*%s*" % args.pattern]
    modules = GROUPS.values() if args.group == "all" else [GROUPS[args.group]]
    suite = unittest.TestSuite(loader.loadTestsFromName(m) for m in modules)
    # A run stopped from outside (a harness's stop, ctest's end of a run) closes the browsers
    # and servers its cases hold: WebKitWebDriver and its browser run in a session of their
    # own, which the signal to the run's process group does not reach.
    def stop(*_):
        raise KeyboardInterrupt("stopped by SIGTERM")

    signal.signal(signal.SIGTERM, stop)
    try:
        result = unittest.TextTestRunner(verbosity=2).run(suite)
    except KeyboardInterrupt as e:
        base.close_everything()
        print("run.py: %s" % (e or "interrupted"), file=sys.stderr)
        return 128 + signal.SIGTERM
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
