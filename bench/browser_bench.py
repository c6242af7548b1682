#!/usr/bin/env python3
"""The loop figures of the browser build, measured in headless Chromium on loopback.

    bench/browser_bench.py [build-web]      (part of `make bench`)

Prints a report and, like the other loop benchmarks, "figure <name> <value>" lines for the
table: transfer size, load to first frame, idle CPU of the browser's processes on the start
screen and in pause, ticks/s, CPU and frames/s at 1 ms gravity, and key to frame. A figure the
page gives no means to measure is printed as -1 with the reason.
"""

import gzip
import os
import statistics
import sys
import time

# Nothing written into the source tree.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))

import cdp  # noqa: E402
import website  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
LOADS = 5
IDLE_SECONDS = 6.0
GRAVITY_SECONDS = 5.0
KEY_PRESSES = 40

# Injected before the page's own scripts: notes when window.blockfall.ready first turns true,
# on the page's clock (ms from the start of navigation), when blockfall.frames last grew, and
# the time stamp of every key event.
PROBE = r"""
(() => {
    let hook;
    const watch = (v) => {
        if (!v || typeof v !== 'object') return;
        let ready = v.ready;
        if (ready && window.__firstFrameMs === undefined) window.__firstFrameMs = performance.now();
        Object.defineProperty(v, 'ready', { configurable: true, enumerable: true,
            get() { return ready; },
            set(x) {
                if (x && !ready && window.__firstFrameMs === undefined)
                    window.__firstFrameMs = performance.now();
                ready = x;
            } });
        let frames = v.frames;
        Object.defineProperty(v, 'frames', { configurable: true, enumerable: true,
            get() { return frames; },
            set(x) { if (x !== frames) window.__frameMs = performance.now(); frames = x; } });
    };
    Object.defineProperty(window, 'blockfall', { configurable: true, enumerable: true,
        get() { return hook; }, set(v) { hook = v; watch(v); } });
    // A page may define the hook with Object.defineProperty instead of assigning it.
    const define = Object.defineProperty;
    Object.defineProperty = function (object, name, descriptor) {
        const result = define(object, name, descriptor);
        if (object === window && name === 'blockfall' && descriptor && descriptor.value)
            watch(descriptor.value);
        return result;
    };
    window.__frameMs = 0;
    window.__keyMs = [];
    addEventListener('keydown', (e) => window.__keyMs.push(e.timeStamp), true);
})();
"""


def figure(name, value, note=""):
    print("figure %s %.3f%s" % (name, value, ("   # " + note) if note else ""))


def gzipped(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


def transfer_sizes(site):
    fonts = (".woff2", ".woff", ".ttf", ".otf")
    page = font = 0
    print("transfer sizes, gzip -9:")
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        if not os.path.isfile(path) or name.endswith(".png"):
            continue
        size = gzipped(path)
        print("  %-28s %8d bytes (%d raw)" % (name, size, os.path.getsize(path)))
        if name.endswith(fonts):
            font += size
        elif name.endswith((".html", ".js", ".wasm", ".css")) and name != "sw.js":
            page += size
    figure("transfer_kb", page / 1024, "page, scripts and wasm, gzipped")
    figure("font_kb", font / 1024, "font files apart, gzipped")


def process_tree(root):
    """The pids of `root` and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def cpu_ticks(root):
    total = 0
    for pid in process_tree(root):
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += int(fields[11]) + int(fields[12])  # utime, stime
    return total


def cpu_percent(browser, seconds):
    """CPU of the browser's whole process tree over `seconds`, in % of one core; the protocol
    stays quiet meanwhile."""
    before, start = cpu_ticks(browser.process.pid), time.monotonic()
    browser.pump(seconds)
    used = cpu_ticks(browser.process.pid) - before
    return 100.0 * used / CLOCK_TICKS / (time.monotonic() - start)


def idle_percent(browser):
    """Idle CPU: the lowest of four windows. Other load on the machine and the browser's own
    housekeeping (closing earlier tabs, say) only ever add to a window, never take away."""
    return min(cpu_percent(browser, IDLE_SECONDS / 4) for _ in range(4))


def load_to_first_frame(browser, url):
    """Fresh context each time: a first visit, no cache and no service worker."""
    samples = []
    timeline = None
    for _ in range(LOADS):
        context = browser.new_context()
        page = browser.new_page(context)
        page.add_script_on_new_document(PROBE)
        page.navigate(url)
        samples.append(page.wait_for("window.__firstFrameMs", "the first frame"))
        if not timeline:
            # Where the time goes, on the first load: when each file had arrived.
            timeline = page.evaluate("""performance.getEntriesByType('resource').map(
                (e) => [e.name.split('/').pop(), Math.round(e.startTime),
                        Math.round(e.responseEnd)])""")
        browser.call("Target.disposeBrowserContext", {"browserContextId": context})
    print("first load, ms from navigation: " + ", ".join(
        "%s %d-%d" % tuple(entry) for entry in timeline or []))
    print("load to first frame, first visits (ms): " + ", ".join("%.0f" % s for s in samples))
    figure("startup_ms", statistics.median(samples), "goal within 300 ms on loopback")


def key_to_frame(page, game, key="Left"):
    """ms from each key event to the next presented frame, median over KEY_PRESSES keys that
    move the tetrimino back and forth."""
    samples = []
    for i in range(KEY_PRESSES):
        name = key if i % 2 == 0 else "Right"
        drawn = page.evaluate("window.__frameMs")
        keys = page.evaluate("window.__keyMs.length")
        page.press(name)
        page.wait_until(lambda: page.evaluate("window.__frameMs") > drawn
                        and page.evaluate("window.__keyMs.length") > keys, "a frame after a key")
        at_key = page.evaluate("window.__keyMs[%d]" % keys)
        samples.append(page.evaluate("window.__frameMs") - at_key)
    return statistics.median(samples)


def key_flood_frames(page, seconds=3.0):
    """Frames presented per second while Left and Right go in as fast as the protocol takes
    them: each key changes the picture, so only the refresh limits the frames."""
    frames0 = page.evaluate("window.blockfall.frames")
    start = time.monotonic()
    presses = 0
    while time.monotonic() - start < seconds:
        page.press("Left" if presses % 2 == 0 else "Right")
        presses += 1
    frames = page.evaluate("window.blockfall.frames") - frames0
    elapsed = time.monotonic() - start
    print("key flood: %d keys/s, %d frames in %.1f s" % (presses / elapsed, frames, elapsed))
    return frames / elapsed


def main():
    site = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-web")
    reason = website.site_ready(site)
    if reason:
        print("browser bench: " + reason, file=sys.stderr)
        return 1
    transfer_sizes(site)
    with website.Server(site) as server, cdp.Browser() as browser:
        version = browser.call("Browser.getVersion")["product"]
        print("browser: %s, headless, %d cores" % (version, os.cpu_count()))
        load_to_first_frame(browser, server.url)

        # What the browser itself costs at rest, with an empty page: the floor under the
        # page's idle figures.
        blank = browser.new_page(browser.new_context())
        blank.navigate("about:blank")
        figure("idle_blank_pct", idle_percent(browser), "the browser alone, an empty page")
        blank.close()

        page = browser.new_page(browser.new_context())
        page.add_script_on_new_document(PROBE)
        game = website.Game(page, server.url)
        game.open()
        game.wait_frame(lambda f: f.message_box() is not None, "the start prompt")
        figure("idle_start_pct", idle_percent(browser), "goal under 1")

        game.start()
        figure("key_level1_ms", key_to_frame(page, game), "key event to the frame presented")
        figure("frames_per_s_keys", key_flood_frames(page),
               "frames/s under a flood of keys, never more than the refresh")
        game.after(lambda: page.press("Escape"), lambda f: f.message_box() is not None,
                   "the pause message")
        figure("idle_pause_pct", idle_percent(browser), "goal under 1")
        game.after(lambda: page.press("Escape"), lambda f: f.message_box() is None,
                   "the game again")

        # 1 ms gravity needs the page's help: a way to set the interval and a tick counter.
        hooks = page.evaluate("""!!(window.blockfall && typeof window.blockfall.setGravityMs
            === 'function' && typeof window.blockfall.ticks === 'number')""")
        if not hooks:
            for name in ("ticks_per_s", "cpu_1ms_pct", "frames_per_s", "key_1ms_ms"):
                figure(name, -1, "the page has no blockfall.setGravityMs(ms) and "
                       "blockfall.ticks to run and count 1 ms gravity")
            return 0
        page.evaluate("window.blockfall.setGravityMs(1)")
        ticks0, frames0 = page.evaluate("[window.blockfall.ticks, window.blockfall.frames]")
        start = time.monotonic()
        cpu = cpu_percent(browser, GRAVITY_SECONDS)
        ticks1, frames1 = page.evaluate("[window.blockfall.ticks, window.blockfall.frames]")
        seconds = time.monotonic() - start
        figure("ticks_per_s", (ticks1 - ticks0) / seconds, "goal at least 950")
        figure("cpu_1ms_pct", cpu)
        figure("frames_per_s", (frames1 - frames0) / seconds, "never more than the refresh")
        figure("key_1ms_ms", key_to_frame(page, game))
    return 0


if __name__ == "__main__":
    sys.exit(main())
