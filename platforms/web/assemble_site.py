#!/usr/bin/env python3
"""Assembles the static site: one release, a set of files that describes itself.

    assemble_site.py --site DIR [--file PATH]... [--icon PATH]... [--as NAME=PATH]...
                     [--template PATH]... [--shot PATH]... --worker sw.js

Files are copied as they are (--file keeps its name, --icon becomes icon-<size>.png or
icon-maskable-<size>.png, --as takes the name given). Pictures the site shows only outside its
pages (--shot: the install card's) are copied too, but are no part of the release the worker
keeps. Templates are then written, each once the files its placeholders name
are placed, with those filled in:
  @SHA256:name@   the file's SHA-256 in hex
  @SRI:name@      the same as an integrity value (sha256-<base64>)
  @SIZE:name@     its size in bytes
The worker is written last, with @RELEASE@, the release's name (from every file's hash),
@FILES@, each file of the release with its SHA-256, index.html also as "./", and @BYTES@, the
size of them all. A file is written
only when its content changes, so an unchanged file keeps its time.
"""

import argparse
import base64
import hashlib
import os
import re
import sys

ICON = re.compile(r"/([0-9]+)x[0-9]+/apps/blockfall(-maskable)?\.png$")
PLACEHOLDER = re.compile(r"@(SHA256|SRI|SIZE):([A-Za-z0-9_.-]+)@")


def write_if_different(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(path, "wb") as f:
        f.write(data)


class Release:
    def __init__(self, site):
        self.site = site
        self.digests = {}  # name -> raw SHA-256, in the order placed
        self.sizes = {}

    def place(self, name, data):
        write_if_different(os.path.join(self.site, name), data)
        self.digests[name] = hashlib.sha256(data).digest()
        self.sizes[name] = len(data)

    def ready(self, text):
        return all(name in self.digests for _, name in PLACEHOLDER.findall(text))

    def fill(self, text):
        def value(match):
            kind, name = match.groups()
            digest = self.digests[name]
            if kind == "SIZE":
                return str(self.sizes[name])
            if kind == "SHA256":
                return digest.hex()
            return "sha256-" + base64.b64encode(digest).decode()
        return PLACEHOLDER.sub(value, text)

    def worker(self, text):
        files = dict(self.digests)
        if "index.html" in files:
            files = {"./": files["index.html"], **files}
        release = hashlib.sha256(b"".join(files.values())).hexdigest()[:16]
        listing = ",\n".join("  '%s': '%s'" % (name, digest.hex())
                             for name, digest in files.items())
        size = sum(self.sizes[name] for name in files if name != "./")
        return (text.replace("@RELEASE@", release).replace("@FILES@", "\n" + listing + ",\n")
                .replace("@BYTES@", str(size)))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True)
    parser.add_argument("--file", action="append", default=[])
    parser.add_argument("--icon", action="append", default=[])
    parser.add_argument("--as", dest="renamed", action="append", default=[])
    parser.add_argument("--template", action="append", default=[])
    parser.add_argument("--shot", action="append", default=[])
    parser.add_argument("--worker", required=True)
    args = parser.parse_args()

    os.makedirs(args.site, exist_ok=True)
    release = Release(args.site)
    for path in args.file:
        release.place(os.path.basename(path), read(path))
    for pair in args.renamed:
        name, path = pair.split("=", 1)
        release.place(name, read(path))
    for path in args.icon:
        match = ICON.search(path)
        if not match:
            sys.exit("assemble_site.py: not an icon of make_icons: " + path)
        release.place("icon%s-%s.png" % (match.group(2) or "", match.group(1)), read(path))
    if not any(name.startswith("icon-") for name in release.digests):
        print("assemble_site.py: warning: the site has no icons: configure with "
              "BLOCKFALL_WEB_ICON_DIR (make build-web does)", file=sys.stderr)
    pending = [(path, read(path).decode()) for path in args.template]
    while pending:
        ready = [(path, text) for path, text in pending if release.ready(text)]
        if not ready:
            sys.exit("assemble_site.py: these name files that are never placed: "
                     + ", ".join(path for path, _ in pending))
        for path, text in ready:
            release.place(os.path.basename(path), release.fill(text).encode())
            pending.remove((path, text))
    for path in args.shot:
        write_if_different(os.path.join(args.site, os.path.basename(path)), read(path))
    worker = read(args.worker).decode()
    if not release.ready(worker):
        sys.exit("assemble_site.py: %s names a file that is not placed" % args.worker)
    worker = release.worker(release.fill(worker))
    write_if_different(os.path.join(args.site, os.path.basename(args.worker)), worker.encode())


if __name__ == "__main__":
    main()
