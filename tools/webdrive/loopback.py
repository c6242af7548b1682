"""What the tests' own processes on this machine share: a free loopback port, the wait for a
process to listen on one, the end of a process that may not end by itself, the CPU time of a process tree and by it the patience of a browser's
start, and the end of a process's log for an error message. The browser bench measures with the
same process tree."""

import os
import signal
import socket
import subprocess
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


def end_process(process, grace, ask=True, group=False):
    """Ends `process` and reaps it: SIGTERM (unless `ask` is false, where it was asked to end
    another way, such as its protocol's quit), then SIGKILL if it has not ended within `grace`
    seconds. With `group` the signals go to its process group (one started with
    start_new_session), so that its children end with it."""
    if process.poll() is not None:
        return

    def send(sig):
        if group:
            os.killpg(process.pid, sig)
        else:
            process.send_signal(sig)

    if ask:
        send(signal.SIGTERM)
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        send(signal.SIGKILL)
        process.wait()


def process_tree(root):
    """The pids of `root` and all its descendants, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue  # gone meanwhile
        children.setdefault(int(fields[1]), []).append(int(entry))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def cpu_ticks(root):
    """The processor time each process of `root`'s tree has used so far, in clock ticks, by
    pid."""
    used = {}
    for pid in process_tree(root):
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        used[pid] = int(fields[11]) + int(fields[12])  # utime, stime
    return used


class StartWatch:
    """The patience of a browser's start, measured by the browser's work rather than the
    clock: the start counts as hung only once the browser's processes have used no CPU time for
    STILL_LIMIT seconds. On a busy machine a start may take minutes of the clock while it gets
    a small share of the cores; a fixed deadline failed such starts that were only slow."""

    def __init__(self, pid, still_limit=STILL_LIMIT):
        self.pid = pid
        self.still_limit = still_limit
        self._ticks = cpu_ticks(pid)
        self._since = time.monotonic()

    def hung(self):
        """Whether the tree has done no work for the limit: work is a process whose time grew,
        or a new one. A child reaped meanwhile takes its time with it, so the tree's sum may
        fall while it works; each process is compared with itself."""
        ticks = cpu_ticks(self.pid)
        now = time.monotonic()
        if any(used > self._ticks.get(pid, -1) for pid, used in ticks.items()):
            self._since = now
        self._ticks = ticks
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
