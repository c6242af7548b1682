#!/usr/bin/env python3
"""Serves the web build on loopback for the browser tests, as a static host does, with faults
a case asks for.

    serve.py FOLDER PORT [--fault NAME]... [--log FILE]

As `python3 -m http.server` and most static hosts by default, files come with Last-Modified and
no Cache-Control, and a request that names the file's time (If-Modified-Since) is answered 304
when the file is no newer. Faults, each the same in every engine since the server makes them:
  drop:<file>      the connection closes before <file> is answered: it never arrives
  missing:<file>   <file> is answered 404
  cut:<file>       <file> is answered 200 with its whole length, but only half of it comes
  cut-unsized:<file>  half of <file> comes, with no Content-Length, ended by the closing
  fallback:<file>  <file> is answered with the host's HTML page for what it lacks, as 200
  hang:<file>      <file> is never answered: the connection stays open and silent
  from:<file>=<folder>  <file> comes from another folder (an upload that is not complete)
  cache:<value>    every file comes with Cache-Control: <value> (max-age=600, no-cache)
  latency:<ms>     every answer waits <ms> first; rate:<bytes>: bodies come at <bytes> a second
  csp-no-wasm      the page comes with a policy that lets scripts run but not WebAssembly
  script:<name>    the page runs the script SCRIPTS[name] before its own
  script-file:<path>  the page runs the script in the file <path> before its own (a tool's probe)
A page with scripts put in is another page than the one built: the service worker it is served
with names the page's hash as served, so that the worker keeps it as its release's page.
--log FILE gets a line for each request: the file asked for and the status of the answer.
"""

import argparse
import email.utils
import functools
import hashlib
import http.server
import os
import threading
import time

# Scripts a case can put before the page's own, as a browser's setting or a broken canvas would.
SCRIPTS = {
    # A browser without WebAssembly.
    "no-webassembly": "delete window.WebAssembly;\n",
    # A canvas that throws when the program puts a frame: the program meets an error it did not
    # expect.
    "canvas-throws": ("CanvasRenderingContext2D.prototype.putImageData = function() {\n"
                      "  throw new Error('the canvas refused the frame (a fault the test made)');\n"
                      "};\n"),
    # The page's console kept where a test can read it, for an engine whose driver cannot.
    "record-console": """(function() {
  var kept = [];
  Object.defineProperty(window, '__blockfallConsole', {value: kept});
  ['error', 'warn'].forEach(function(level) {
    var original = console[level];
    console[level] = function() {
      kept.push([level === 'warn' ? 'warning' : level,
                 Array.prototype.map.call(arguments, String).join(' ')]);
      return original.apply(console, arguments);
    };
  });
  window.addEventListener('error', function(e) {
    kept.push(['error', 'uncaught: ' + (e.message || e.type) + ' (' + (e.filename || '') + ')']);
  }, true);
  window.addEventListener('unhandledrejection', function(e) {
    kept.push(['error', 'unhandled rejection: ' + String(e.reason)]);
  });
  document.addEventListener('securitypolicyviolation', function(e) {
    kept.push(['error', 'policy refused ' + e.blockedURI + ' (' + e.violatedDirective + ')']);
  });
})();
""",
}
FAULT_SCRIPT_PREFIX = "__fault-"
# What a host answers, as 200, where it has no such file: a single-page app's fallback.
FALLBACK_PAGE = (b"<!DOCTYPE html>\n<html><head><title>Not here</title></head>\n"
                 b"<body><p>There is nothing at this address.</p></body></html>\n")
TYPES = {".html": "text/html; charset=utf-8", ".css": "text/css", ".js": "text/javascript",
         ".wasm": "application/wasm", ".woff2": "font/woff2", ".png": "image/png",
         ".webmanifest": "application/manifest+json"}


def page_as_served(page, faults):
    """The page and the headers it comes with under `faults`."""
    scripts = [f[len("script:"):] for f in faults if f.startswith("script:")]
    scripts += [os.path.splitext(os.path.basename(f[len("script-file:"):]))[0]
                for f in faults if f.startswith("script-file:")]
    tags = b"".join(b'<script src="%s%s.js"></script>\n' % (FAULT_SCRIPT_PREFIX.encode(),
                                                             s.encode()) for s in scripts)
    page = page.replace(b"<head>\n", b"<head>\n" + tags, 1)
    headers = {}
    if "csp-no-wasm" in faults:
        # A second policy is enforced beside the page's own: scripts from the site may run,
        # WebAssembly may not be compiled.
        headers["Content-Security-Policy"] = "script-src 'self'"
    return page, headers


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    log_lock = threading.Lock()

    def __init__(self, *args, directory, faults=(), log=None, **kwargs):
        self.directory = directory
        self.faults = faults
        self.log = log
        super().__init__(*args, **kwargs)

    def log_message(self, *args):
        pass

    def log_answer(self, status):
        if self.log:
            with self.log_lock, open(self.log, "a") as f:
                f.write("%s %s\n" % (self.file_name(), status))

    def fault_value(self, kind):
        """The value of the fault `kind:value`, or None."""
        for fault in self.faults:
            if fault.startswith(kind + ":"):
                return fault[len(kind) + 1:]
        return None

    def file_name(self):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        name = path.rsplit("/", 1)[-1]
        return name or "index.html"

    def do_GET(self):
        name = self.file_name()
        latency = self.fault_value("latency")
        if latency:
            time.sleep(int(latency) / 1000)
        if "drop:" + name in self.faults:
            self.log_answer("dropped")
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if "hang:" + name in self.faults:
            self.log_answer("hung")
            threading.Event().wait()
        if "missing:" + name in self.faults:
            self.log_answer(404)
            self.send_error(404)
            return
        if "fallback:" + name in self.faults:
            return self.send_body(FALLBACK_PAGE, TYPES[".html"])
        if name.startswith(FAULT_SCRIPT_PREFIX):
            script = name[len(FAULT_SCRIPT_PREFIX):-len(".js")]
            if "script:" + script in self.faults and script in SCRIPTS:
                return self.send_body(SCRIPTS[script].encode(), "text/javascript")
            for path in self.script_files():
                if os.path.splitext(os.path.basename(path))[0] == script:
                    with open(path, "rb") as f:
                        return self.send_body(f.read(), "text/javascript")
        path = self.path_of(name)
        if not os.path.isfile(path):
            self.log_answer(404)
            self.send_error(404)
            return
        modified = int(os.stat(path).st_mtime)
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                if modified <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.log_answer(304)
                    self.send_response(304)
                    self.send_file_headers(modified)
                    self.end_headers()
                    return
            except (TypeError, ValueError):
                pass
        with open(path, "rb") as f:
            body = f.read()
        headers = {}
        if name == "index.html":
            body, headers = self.page(body)
        elif name == "sw.js":
            body = self.worker(body)
        content_type = TYPES.get(os.path.splitext(name)[1], "application/octet-stream")
        self.send_body(body, content_type, headers, modified)

    def path_of(self, name):
        for fault in self.faults:
            if fault.startswith("from:" + name + "="):
                return os.path.join(fault.split("=", 1)[1], name)
        return os.path.join(self.directory, name)

    def script_files(self):
        return [f[len("script-file:"):] for f in self.faults if f.startswith("script-file:")]

    def page(self, page):
        return page_as_served(page, self.faults)

    def worker(self, worker):
        """The worker with the hash of the page as this server serves it."""
        with open(self.path_of("index.html"), "rb") as f:
            built = f.read()
        served = self.page(built)[0]
        if served == built:
            return worker
        return worker.replace(hashlib.sha256(built).hexdigest().encode(),
                              hashlib.sha256(served).hexdigest().encode())

    def send_file_headers(self, modified):
        if modified is not None:
            self.send_header("Last-Modified", email.utils.formatdate(modified, usegmt=True))
        cache = self.fault_value("cache")
        if cache:
            self.send_header("Cache-Control", cache)

    def send_body(self, body, content_type, headers=None, modified=None):
        name = self.file_name()
        cut = "cut:" + name in self.faults
        unsized = "cut-unsized:" + name in self.faults
        self.log_answer("200 cut" if cut or unsized else 200)
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        if unsized:
            self.close_connection = True
            self.send_header("Connection", "close")
        else:
            self.send_header("Content-Length", str(len(body)))
        self.send_file_headers(modified)
        for key, value in (headers or {}).items():
            self.send_header(key, value)
        self.end_headers()
        if cut or unsized:
            body = body[:len(body) // 2]
        self.write_body(body)
        if cut or unsized:
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(2)

    def write_body(self, body):
        rate = self.fault_value("rate")
        if not rate:
            self.wfile.write(body)
            return
        # A tenth of a second's bytes at a time, as a slow link brings them.
        step = max(1, int(rate) // 10)
        for at in range(0, len(body), step):
            self.wfile.write(body[at:at + step])
            self.wfile.flush()
            time.sleep(0.1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("port", type=int)
    parser.add_argument("--fault", action="append", default=[])
    parser.add_argument("--log", default=None)
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.folder, faults=tuple(args.fault),
                                log=args.log)
    with http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
