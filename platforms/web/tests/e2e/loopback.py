"""What the tests' own processes on this machine share: a free loopback port, the wait for a
process to listen on one, the patience of a browser's start, and the end of a process's log for
an error message."""

import os
import socket
import time

# How long a starting browser may do no work at all before it counts as hung.
STILL_LIMIT = 60.0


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


def tree_cpu_seconds(root):
    """The CPU time used so far by the process `root` and every process under it, in seconds,
    from /proc; the children it has reaped count in its own figure."""
    parents, used = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue  # gone meanwhile
        pid = int(entry)
        parents[pid] = int(fields[1])
        # utime, stime, cutime, cstime
        used[pid] = sum(int(x) for x in fields[11:15])
    tree, grew = {root}, True
    while grew:
        grew = False
        for pid, parent in parents.items():
            if parent in tree and pid not in tree:
                tree.add(pid)
                grew = True
    return sum(used.get(pid, 0) for pid in tree) / os.sysconf("SC_CLK_TCK")


class StartWatch:
    """The patience of a browser's start, measured by the browser's work rather than the
    clock: the start counts as hung only once the browser's processes have used no CPU time for
    STILL_LIMIT seconds. On a busy machine a start may take minutes of the clock while it gets
    a small share of the cores; a fixed deadline failed such starts that were only slow."""

    def __init__(self, pid, still_limit=STILL_LIMIT):
        self.pid = pid
        self.still_limit = still_limit
        self._cpu = tree_cpu_seconds(pid)
        self._since = time.monotonic()

    def hung(self):
        cpu = tree_cpu_seconds(self.pid)
        now = time.monotonic()
        if cpu > self._cpu:
            self._cpu, self._since = cpu, now
        return now - self._since >= self.still_limit

    def describe(self):
        return "did no work for %.0f s" % self.still_limit


def log_tail(path, limit=4000):
    """The last `limit` bytes of the log at `path`, as text; empty when it cannot be read."""
    try:
        with open(path, "rb") as f:
            return f.read()[-limit:].decode(errors="replace")
    except OSError:
        return ""
