"""Releases of the site for the update tests: each made from the built site as a new build
would be, by the build's own assembler (platforms/web/assemble_site.py) from the page's sources,
with a program of its own that a test can tell apart from every other release's.

A release's page says its label (<meta name="blockfall-test-release">), its blockfall.js too
(window.blockfallTestRelease), and its blockfall.wasm carries it in a custom section, which the
engine reads past: the same program, other bytes, other hashes."""

import hashlib
import os
import re
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SOURCES = os.path.join(ROOT, "platforms", "web", "site")
ASSEMBLER = os.path.join(ROOT, "platforms", "web", "assemble_site.py")
WORKER = "sw.js"


def leb128(n):
    out = bytearray()
    while True:
        byte, n = n & 0x7F, n >> 7
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)


def labelled_program(built, label):
    """The built program's two files with `label` written into each: (js, wasm) bytes."""
    with open(os.path.join(built, "blockfall.js"), "rb") as f:
        js = f.read() + b"\nself.blockfallTestRelease = '%s';\n" % label.encode()
    with open(os.path.join(built, "blockfall.wasm"), "rb") as f:
        wasm = f.read()
    name = b"blockfall-test-release"
    content = leb128(len(name)) + name + label.encode()
    return js, wasm + b"\x00" + leb128(len(content)) + content


def make(built, folder, label, js_of=None):
    """Release `label` in `folder` from the site built in `built`: the page's sources of this
    tree, the built site's other files, and a labelled program. With `js_of`, a release made
    before, its blockfall.js is that release's, byte for byte and with its time, as a deploy by
    `cp -a` leaves a file that a change of the C++ alone does not change."""
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        js, wasm = labelled_program(built, label)
        program = {"blockfall.js": js, "blockfall.wasm": wasm}
        arguments = []
        for name, data in program.items():
            path = os.path.join(scratch, name)
            if name == "blockfall.js" and js_of:
                path = os.path.join(js_of, name)
            else:
                with open(path, "wb") as f:
                    f.write(data)
            arguments += ["--as", "%s=%s" % (name, path)]
        kept = kept_files(built)
        for name in sorted(os.listdir(built)):
            if name in program or name == WORKER:
                continue
            if name not in kept:
                arguments += ["--shot", os.path.join(built, name)]
                continue
            source = os.path.join(SOURCES, name)
            if name == "index.html":
                with open(source, "rb") as f:
                    page = f.read().replace(b"<head>\n", b'<head>\n<meta name="blockfall-test-'
                                            b'release" content="%s">\n' % label.encode(), 1)
                source = os.path.join(scratch, name)
                with open(source, "wb") as f:
                    f.write(page)
            if name.endswith((".html", ".js")) and os.path.isfile(source):
                arguments += ["--template", source]
            else:
                arguments += ["--file", os.path.join(built, name)]
        subprocess.run([sys.executable, ASSEMBLER, "--site", folder] + arguments
                       + ["--worker", os.path.join(SOURCES, WORKER)], check=True)
    if js_of:
        stat = os.stat(os.path.join(js_of, "blockfall.js"))
        os.utime(os.path.join(folder, "blockfall.js"), (stat.st_atime, stat.st_mtime))
    return folder


def kept_files(site):
    """The files of the release built in `site`, as its worker names them."""
    with open(os.path.join(site, WORKER)) as f:
        listing = re.search(r"const FILES = \{(.*?)\};", f.read(), re.S).group(1)
    return set(re.findall(r"'([^']+)': '[0-9a-f]{64}'", listing))


def age(folder, seconds):
    """Dates every file of `folder` `seconds` back: a build the host has had that long."""
    when = time.time() - seconds
    for name in os.listdir(folder):
        os.utime(os.path.join(folder, name), (when, when))


def digest(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()
