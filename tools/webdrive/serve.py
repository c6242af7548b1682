#!/usr/bin/env python3
"""Serves the web build on loopback for the browser tests, with faults a case asks for.

    serve.py FOLDER PORT [--fault NAME]...

Faults, each the same in every engine since the server makes them:
  drop:<file>      the connection closes before <file> is answered: it never arrives
  missing:<file>   <file> is answered 404
  csp-no-wasm      the page comes with a policy that lets scripts run but not WebAssembly
  script:<name>    the page runs the script SCRIPTS[name] before its own
  script-file:<path>  the page runs the script in the file <path> before its own (a tool's probe)
"""

import argparse
import functools
import http.server
import os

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


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".webmanifest": "application/manifest+json"})

    def __init__(self, *args, faults=(), **kwargs):
        self.faults = faults
        super().__init__(*args, **kwargs)

    def log_message(self, *args):
        pass

    def file_name(self):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        name = path.rsplit("/", 1)[-1]
        return name or "index.html"

    def do_GET(self):
        name = self.file_name()
        if "drop:" + name in self.faults:
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if "missing:" + name in self.faults:
            self.send_error(404)
            return
        if name.startswith(FAULT_SCRIPT_PREFIX):
            script = name[len(FAULT_SCRIPT_PREFIX):-len(".js")]
            if "script:" + script in self.faults and script in SCRIPTS:
                return self.send_body(SCRIPTS[script].encode(), "text/javascript")
            for path in self.script_files():
                if os.path.splitext(os.path.basename(path))[0] == script:
                    with open(path, "rb") as f:
                        return self.send_body(f.read(), "text/javascript")
        if name == "index.html":
            return self.send_page()
        return super().do_GET()

    def script_files(self):
        return [f[len("script-file:"):] for f in self.faults if f.startswith("script-file:")]

    def send_page(self):
        with open(os.path.join(self.directory, "index.html"), "rb") as f:
            page = f.read()
        scripts = [f[len("script:"):] for f in self.faults if f.startswith("script:")]
        scripts += [os.path.splitext(os.path.basename(path))[0] for path in self.script_files()]
        tags = b"".join(b'<script src="%s%s.js"></script>\n' % (FAULT_SCRIPT_PREFIX.encode(),
                                                                 s.encode()) for s in scripts)
        page = page.replace(b"<head>\n", b"<head>\n" + tags, 1)
        headers = {}
        if "csp-no-wasm" in self.faults:
            # A second policy is enforced beside the page's own: scripts from the site may run,
            # WebAssembly may not be compiled.
            headers["Content-Security-Policy"] = "script-src 'self'"
        self.send_body(page, "text/html; charset=utf-8", headers)

    def send_body(self, body, content_type, headers=None):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for key, value in (headers or {}).items():
            self.send_header(key, value)
        self.end_headers()
        self.wfile.write(body)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("port", type=int)
    parser.add_argument("--fault", action="append", default=[])
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.folder, faults=tuple(args.fault))
    with http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
