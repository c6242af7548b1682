#!/usr/bin/env python3
"""The screen the end-to-end tests expect, written twice: in C++ for the desktop's and Wine's
tests (tests/harness/GameScreen.h) and in Python for the browser's (tools/webdrive/website.py).
Each name of the one has its twin in the other, and the two must agree, so that a layout change
made in one copy fails here rather than in the tests of one platform only.

    check_geometry.py SOURCE_DIR      (tools/ on PYTHONPATH, as the browser tests have it)

Exits 1 with one line per name whose copies differ or that is missing."""
import re
import sys

from webdrive import website

# C++ name in GameScreen.h, Python name in website.py.
TWINS = [
    ("kClientWidth", "FRAME_WIDTH"),
    ("kClientHeight", "FRAME_HEIGHT"),
    ("kBoardLeft", "BOARD_LEFT"),
    ("kBoardTop", "BOARD_TOP"),
    ("kBoardWidth", "BOARD_WIDTH"),
    ("kBoardHeight", "BOARD_HEIGHT"),
    ("kColumns", "COLUMNS"),
    ("kRows", "ROWS"),
    ("kCellPitch", "CELL_PITCH"),
    ("kGridInset", "GRID_INSET"),
    ("kFrameColour", "FRAME_COLOUR"),
    ("kFillColour", "FILL_COLOUR"),
    ("kGuideColour", "GUIDE_COLOUR"),
    ("kMessageGrey", "MESSAGE_GREY"),
    ("kMessageCentreX", "MESSAGE_CENTRE_X"),
    ("kMessageMargin", "MESSAGE_MARGIN"),
]

NUMBER = re.compile(r"constexpr\s+int\s+(k\w+)\s*=\s*(\d+)\s*;")
COLOUR = re.compile(r"constexpr\s+Rgb\s+(k\w+)\s*\{\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\}\s*;")


def cpp_values(header_text):
    values = {name: int(v) for name, v in NUMBER.findall(header_text)}
    values.update({name: (int(r), int(g), int(b))
                   for name, r, g, b in COLOUR.findall(header_text)})
    return values


def mismatches(cpp, python):
    """One line per twin whose copies differ or where a copy is missing."""
    found = []
    for cpp_name, py_name in TWINS:
        if cpp_name not in cpp:
            found.append("GameScreen.h has no %s (website.py's %s)" % (cpp_name, py_name))
        elif not hasattr(python, py_name):
            found.append("website.py has no %s (GameScreen.h's %s)" % (py_name, cpp_name))
        elif cpp[cpp_name] != getattr(python, py_name):
            found.append("%s is %s in GameScreen.h but %s is %s in website.py"
                         % (cpp_name, cpp[cpp_name], py_name, getattr(python, py_name)))
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1] + "/tests/harness/GameScreen.h") as f:
        problems = mismatches(cpp_values(f.read()), website)
    for line in problems:
        print("check_geometry: " + line)
    if not problems:
        print("check_geometry: the %d names of the screen agree" % len(TWINS))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
