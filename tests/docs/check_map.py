#!/usr/bin/env python3
"""The docs' map checked against the tree: every file, folder, make target, CMake target and
test that README.md or a page of docs/ names in backticks must exist.

    check_map.py SOURCE_DIR [--build-dir DIR [--ctest CTEST]]   (the tests DIR's ctest lists)
    check_map.py --self-test

A name is judged by its shape:
  - a path whose first part is a folder or file of the source tree's top (`platforms/web/`,
    `tests/harness/Pieces.h`), or a bare file name of a source kind (`WaylandWindow.cpp`):
    the file or folder must exist (a bare name anywhere in the tree);
  - `make TARGET ...`: TARGET must be a target of the Makefile;
  - a CamelCase name (`WaylandSeat`, `TForm1`): a file of that stem, or the word in the code;
  - a snake_case name (`unit_tests`, `blockfall_frame_hashes`): a CMake target, or the word in
    the code;
  - a dotted lower-case name of a test (`web.chromium.devices`, `web.<engine>.<group>`, where
    <...> stands for any part): a test ctest lists, when the list is given.
Names in build trees (`build-web/`), outside the tree (`/usr/...`), with placeholders in paths
(`<version>`) or of other systems' files are left alone. Exits 1 with one line per name that
names nothing."""
import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile

DOC_FILES = ["README.md"]
DOC_DIRS = ["docs"]
SOURCE_EXTENSIONS = (".cpp", ".h", ".py", ".sh", ".cmake", ".js", ".css", ".html", ".md",
                     ".json", ".in", ".webmanifest", ".supp", ".txt")
CODE_EXTENSIONS = (".cpp", ".h", ".py", ".sh", ".cmake", ".js", ".txt", ".in", ".html")
CAMEL_DOCS = ("architecture.md",)
CAMEL = re.compile(r"^[A-Z][A-Za-z0-9]*[a-z0-9][A-Za-z0-9]*$")
SNAKE = re.compile(r"^[a-z][a-z0-9]*(_[a-z0-9]+)+$")
TEST_NAME = re.compile(r"^[a-z][a-z0-9_-]*(\.(?:[a-z0-9_-]+|<[a-z]+>))+$")
CMAKE_TARGET = re.compile(
    r"\b(?:add_executable|add_library|add_custom_target)\(\s*([A-Za-z0-9_.\-]+)")
MAKE_TARGET = re.compile(r"^([a-z][a-z0-9-]*)\s*:(?!=)", re.M)


class Tree:
    """What exists in a source tree: its files, folders, make and CMake targets, code words."""

    def __init__(self, root, test_names=()):
        self.root = root
        self.files = set()
        self.dirs = set()
        self.basenames = set()
        self.stems = set()
        code = []
        cmake = []
        skip = {".git", "node_modules"}
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if d not in skip and not d.startswith("build")]
            rel = os.path.relpath(folder, root)
            if rel != ".":
                self.dirs.add(rel)
            for f in files:
                path = f if rel == "." else os.path.join(rel, f)
                self.files.add(path)
                self.basenames.add(f)
                self.stems.add(os.path.splitext(f)[0])
                if f.endswith(CODE_EXTENSIONS) or f in ("Makefile", "CMakeLists.txt"):
                    try:
                        with open(os.path.join(folder, f), encoding="utf-8") as text:
                            content = text.read()
                    except (UnicodeDecodeError, OSError):
                        continue
                    code.append(content)
                    if f == "CMakeLists.txt" or f.endswith(".cmake"):
                        cmake.append(content)
        self.top = {p.split(os.sep)[0] for p in self.files | self.dirs}
        self.words = set(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", "\n".join(code)))
        self.cmake_targets = set(CMAKE_TARGET.findall("\n".join(cmake)))
        makefile = os.path.join(root, "Makefile")
        self.make_targets = set()
        if os.path.exists(makefile):
            with open(makefile, encoding="utf-8") as f:
                self.make_targets = set(MAKE_TARGET.findall(f.read()))
        self.test_names = set(test_names)

    def exists(self, path):
        path = path.rstrip("/")
        return path in self.files or path in self.dirs

    def test_exists(self, pattern):
        parts = ("[^.]+" if re.match(r"^<[a-z]+>$", p) else re.escape(p)
                 for p in pattern.split("."))
        regex = re.compile("^" + r"\.".join(parts) + "$")
        return any(regex.match(name) for name in self.test_names)


def doc_paths(root):
    paths = [p for p in DOC_FILES if os.path.exists(os.path.join(root, p))]
    for d in DOC_DIRS:
        for folder, _, files in os.walk(os.path.join(root, d)):
            paths += [os.path.relpath(os.path.join(folder, f), root)
                      for f in sorted(files) if f.endswith(".md")]
    return paths


def names_in(text):
    """The backticked names of a Markdown text with the line each is on, fenced code left out
    but for its `make` commands."""
    found = []
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if fenced:
            command = re.match(r"\s*(make\s+[a-z][^#]*)", line)
            if command:
                found.append((number, command.group(1).strip()))
            continue
        found += [(number, m) for m in re.findall(r"`([^`\n]+)`", line)]
    return found


def problem(tree, doc, name, camel_docs=CAMEL_DOCS):
    """Why `name`, named in the doc at path `doc`, names nothing; None when it is fine or is not
    a name this check judges."""
    name = name.strip()
    # A header and its source on one line: `framework/Bitmap.h/.cpp` names both.
    pair = re.match(r"^(.*)\.h/\.cpp$", name)
    if pair:
        for one in (pair.group(1) + ".h", pair.group(1) + ".cpp"):
            why = problem(tree, doc, one, camel_docs)
            if why:
                return why
        return None
    make = re.match(r"^make\s+(.*)$", name)
    if make:
        try:
            words = shlex.split(make.group(1))
        except ValueError:
            return None
        after_option = False
        for word in words:
            if after_option:
                after_option = False
                continue
            if word in ("-C", "-f", "-j"):
                after_option = True
                continue
            if "=" in word or word.startswith("-"):
                continue
            if not re.match(r"^[a-z][a-z0-9-]*$", word):
                break
            if word not in tree.make_targets:
                return "no make target %s" % word
        return None
    if " " in name or "<" in name and "/" in name or "*" in name or "$" in name:
        return None
    if "/" in name:
        if name.startswith(("/", "~", ".", "build", "http")) or ":" in name:
            return None
        first = name.split("/")[0]
        if first not in tree.top:
            return None
        local = os.path.normpath(os.path.join(os.path.dirname(doc), name))
        if tree.exists(name) or tree.exists(local):
            return None
        return "no file or folder %s" % name
    if name.endswith(SOURCE_EXTENSIONS) and re.match(r"^[A-Za-z0-9_.\-]+$", name):
        if name in tree.basenames or tree.exists(os.path.join(os.path.dirname(doc), name)):
            return None
        # A file the build writes or a system file is named with its folder; a bare name of
        # ours in CamelCase or snake_case must be in the tree.
        stem = os.path.splitext(name)[0]
        if CAMEL.match(stem) or SNAKE.match(stem):
            return "no file %s" % name
        return None
    if TEST_NAME.match(name) and tree.test_names and not re.search(r"\.(md|[ch]pp|h|py)$", name):
        first = name.split(".")[0]
        if first in {n.split(".")[0] for n in tree.test_names} and not tree.test_exists(name):
            return "no test %s" % name
        return None
    # CamelCase names are judged on the map alone: the other pages name the browsers' and the
    # systems' own interfaces too.
    if CAMEL.match(name) and os.path.basename(doc) in camel_docs:
        if name in tree.stems or name in tree.words:
            return None
        return "%s is named nowhere in the code" % name
    if SNAKE.match(name):
        if name in tree.cmake_targets or name in tree.words or name in tree.stems:
            return None
        return "%s is no target and named nowhere in the code" % name
    return None


def check(root, test_names=(), camel_docs=CAMEL_DOCS):
    tree = Tree(root, test_names)
    problems = []
    for doc in doc_paths(root):
        with open(os.path.join(root, doc), encoding="utf-8") as f:
            text = f.read()
        for number, name in names_in(text):
            why = problem(tree, doc, name, camel_docs)
            if why:
                problems.append("%s:%d: %s" % (doc, number, why))
    return problems


def self_test():
    """The check against a small tree of its own: each kind of stale name is found, and the
    names that are fine or not ours are left alone."""
    cases = [
        # (the name in backticks, whether it must be reported)
        ("framework/Backend.h", False),
        ("framework/Gone.h", True),
        ("framework/", False),
        ("platforms/sdl/", True),
        ("Backend.h", False),
        ("framework/Backend.h/.cpp", True),
        ("Backend.h/.cpp", True),
        ("framework/Both.h/.cpp", False),
        ("SdlWaylandShm.cpp", True),
        ("WaylandSeat", False),
        ("SdlWaylandShm", True),
        ("game_tests", False),
        ("gone_tests", True),
        ("make test", False),
        ("make build-web JOBS=2", False),
        ("make build-gone", True),
        ('make -C ../other test LOAD_GROUPS="wayland x11"', False),
        ("web.chromium.play", False),
        ("web.<engine>.play", False),
        ("web.devices", True),
        ("build-web/", False),
        ("/usr/games/blockfall", False),
        ("share/doc/blockfall", False),
        ("image-rendering: pixelated", False),
    ]
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "framework"))
        os.makedirs(os.path.join(root, "docs"))
        os.makedirs(os.path.join(root, "platforms", "linux"))
        with open(os.path.join(root, "framework", "Backend.h"), "w") as f:
            f.write("class WaylandSeat;\n")
        for name in ("Both.h", "Both.cpp"):
            open(os.path.join(root, "framework", name), "w").close()
        with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
            f.write("add_executable(game_tests a.cpp)\n")
        with open(os.path.join(root, "Makefile"), "w") as f:
            f.write("test: build\n\techo\nbuild-web: deps\n\techo\nJOBS := 2\n")
        with open(os.path.join(root, "docs", "page.md"), "w") as f:
            f.write("".join("`%s`\n" % name for name, _ in cases))
        problems = check(root, ["web.chromium.play", "web.firefox.play", "unit.Thing"],
                         camel_docs=("page.md",))
    failed = False
    for number, (name, stale) in enumerate(cases, 1):
        reported = any(p.startswith("docs/page.md:%d:" % number) for p in problems)
        if reported != stale:
            print("self-test: `%s` %s" % (name, "was not reported" if stale else
                                          "was reported: " + "; ".join(problems)))
            failed = True
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source", nargs="?")
    parser.add_argument("--build-dir", help="a build tree whose tests the docs may name")
    parser.add_argument("--ctest", default="ctest")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    names = []
    if args.build_dir:
        listed = subprocess.run([args.ctest, "-N"], cwd=args.build_dir, capture_output=True,
                                text=True, check=True).stdout
        names = re.findall(r"^\s*Test\s+#\d+:\s+(\S+)", listed, re.M)
    problems = check(os.path.abspath(args.source), names)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
