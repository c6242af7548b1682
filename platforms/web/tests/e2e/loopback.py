"""What the tests' own processes on this machine share: a free loopback port, the wait for a
process to listen on one, and the end of a process's log for an error message."""

import socket
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_listening(port, process, deadline):
    """Waits until something accepts connections on the loopback `port`. False when `process`
    ended first or `deadline` (on time.monotonic()) passed."""
    while True:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return True
        except OSError:
            if process.poll() is not None or time.monotonic() > deadline:
                return False
            time.sleep(0.02)  # polling for the port; not a wait for a page


def log_tail(path, limit=4000):
    """The last `limit` bytes of the log at `path`, as text; empty when it cannot be read."""
    try:
        with open(path, "rb") as f:
            return f.read()[-limit:].decode(errors="replace")
    except OSError:
        return ""
