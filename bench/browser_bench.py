#!/usr/bin/env python3
"""The loop figures of the browser build, measured in each browser engine on loopback.

    bench/browser_bench.py [build-web [bench-site]] [--engines chromium,firefox,webkit]
                                                   (make bench-web, part of `make bench`)

For each engine (headless Chromium over DevTools, headless Firefox over Marionette, WebKit's
MiniBrowser on a private Xvfb over WebDriver; those not installed are left out with the reason)
prints a report and "figure <name> <value>" lines: transfer size, load to first frame (and what
of it is the browser's own start, from an empty page on the same kind of server), idle CPU of
the browser's processes on the start screen and in pause, key to frame, its processes and
threads; and, on the benchmark's copy of the site (build-emscripten/bench-site, whose program
can set 1 ms gravity), ticks/s at 1 ms gravity on a first visit, then on the returning visit
(the service worker's page, isolated where the worker isolates it) ticks/s, CPU, frames/s and
key to frame at 1 ms gravity, in a visible tab and, where the engine's driver can put another
tab in front, in a hidden one; beside them the
rate of a bare chain of each kind of wake the engine offers; and, in a browser launched as the
controller tests launch it, idle CPU in pause without and with a controller connected and
untouched, and controller press to frame (webdrive/pads.py's pad for the engine). Chromium's figures keep their
plain names (the loop table's Browser column); the others' are named <engine>.<name>. A table
with a column per engine ends the report. Without the bench site the 1 ms figures are printed as
-1 with the reason.
"""

import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

# Nothing written into the source tree.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))

from webdrive import cdp  # noqa: E402
from webdrive import engines  # noqa: E402
from webdrive import loopback  # noqa: E402
from webdrive import pads  # noqa: E402
from webdrive import website  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
# Headless Chromium's window is 800 x 600, in which the game's picture does not fit and is shown
# shrunk; the bench gives it a desktop's window, as Firefox's and WebKit's already are.
WINDOW_ARGS = {"chromium": ("--window-size=1366,768",)}
LOADS = 5
IDLE_SECONDS = 6.0
GRAVITY_SECONDS = 5.0
WARM_UP_SECONDS = 2.0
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


SITE = "site"  # figures of the site itself, the same in every engine
ENGINE = SITE
FIGURES = {}  # engine (or SITE) -> {name: value}


def figure(name, value, note=""):
    FIGURES.setdefault(ENGINE, {})[name] = value
    shown = name if ENGINE in ("chromium", SITE) else "%s.%s" % (ENGINE, name)
    print("figure %s %.3f%s" % (shown, value, ("   # " + note) if note else ""))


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


def cpu_percent(browser, seconds):
    """CPU of the browser's whole process tree over `seconds`, in % of one core; the protocol
    stays quiet meanwhile. A process that ends meanwhile (a closed tab's) counts for nothing,
    one that starts for all it used."""
    before, start = loopback.cpu_ticks(browser.process.pid), time.monotonic()
    browser.pump(seconds)
    after = loopback.cpu_ticks(browser.process.pid)  # the driver's tree too, for WebKit
    used = sum(ticks - before.get(pid, 0) for pid, ticks in after.items())
    return 100.0 * used / CLOCK_TICKS / (time.monotonic() - start)


def processes_and_threads(root):
    """How many processes the browser's tree has, and how many threads they run in all."""
    pids = loopback.process_tree(root)
    threads = 0
    for pid in pids:
        try:
            threads += len(os.listdir("/proc/%d/task" % pid))
        except OSError:
            pass
    return len(pids), threads


def idle_percent(browser):
    """Idle CPU: the lowest of four windows. Other load on the machine and the browser's own
    housekeeping (closing earlier tabs, say) only ever add to a window, never take away."""
    return min(cpu_percent(browser, IDLE_SECONDS / 4) for _ in range(4))


# When the page's own document was asked for and had arrived, in ms from the start of the
# navigation.
NAVIGATION_TIMES = """(() => { const n = performance.getEntriesByType('navigation')[0];
    return [n.requestStart, n.responseEnd, n.domContentLoadedEventEnd]; })()"""


PROBE_FILE = None  # PROBE in a file, for the engines whose driver cannot inject it


def fresh_page(browser, server):
    """A tab in a fresh context, a first visit (no cache, no service worker), with PROBE run
    before the page's own scripts: a browser context of its own in Chromium, elsewhere the
    server restarted on an origin the browser has not seen, which serves PROBE with the page.
    Returns (page, context)."""
    if browser.isolates_contexts:
        context = browser.new_context()
        page = browser.new_page(context)
        page.add_script_on_new_document(PROBE)
        return page, context
    server.restart(("script-file:" + PROBE_FILE,))
    return browser.new_page(None), None


def first_visit(browser, server, body):
    """Opens the server's site in a fresh context and returns body(page) once the load event
    has fired."""
    page, context = fresh_page(browser, server)
    try:
        page.navigate(server.url)
        return body(page)
    finally:
        browser.dispose_context(context)


def load_to_first_frame(browser, server, blank_server):
    """From the start of navigation to the first frame, first visits. The browser's own part,
    until it asks for the document, is measured on an empty page too."""
    blank = []
    for _ in range(LOADS):
        blank.append(first_visit(browser, blank_server,
                                 lambda p: p.evaluate(NAVIGATION_TIMES)))
    print("empty page, ms from navigation to request, response, DOMContentLoaded: " +
          ", ".join("%.0f/%.0f/%.0f" % tuple(t) for t in blank))
    figure("blank_request_ms", statistics.median(t[0] for t in blank),
           "the browser's own start: navigation to the empty page's request")

    samples, page_part = [], []
    timeline = None
    for _ in range(LOADS):
        def measure(page):
            first = page.wait_for("window.__firstFrameMs", "the first frame")
            request = page.evaluate(NAVIGATION_TIMES)[0]
            files = page.evaluate("""performance.getEntriesByType('resource').map(
                (e) => [e.name.split('/').pop(), Math.round(e.startTime),
                        Math.round(e.responseEnd)])""")
            return first, request, files
        first, request, files = first_visit(browser, server, measure)
        samples.append(first)
        page_part.append(first - request)
        timeline = timeline or (request, files)
    print("first load, ms from navigation: document asked for at %d; " % timeline[0] + ", ".join(
        "%s %d-%d" % tuple(entry) for entry in timeline[1]))
    print("load to first frame, first visits (ms): " + ", ".join("%.0f" % s for s in samples))
    print("of which the page's, from its request (ms): " + ", ".join("%.0f" % s
                                                                     for s in page_part))
    figure("startup_ms", statistics.median(samples), "goal within 300 ms on loopback")
    figure("startup_page_ms", statistics.median(page_part),
           "the page's part: its request to the first frame")


def refresh_rate(page, seconds=2.0):
    """The display refreshes a tab gets, counted with requestAnimationFrame."""
    return page.evaluate("""new Promise((done) => {
        let n = 0; const t0 = performance.now();
        const step = (t) => { n++; if (t - t0 < %d) requestAnimationFrame(step);
                              else done(1000 * n / (t - t0)); };
        requestAnimationFrame(step); })""" % (seconds * 1000), await_promise=True)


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


def counters(page):
    return page.evaluate("[window.blockfall.ticks, window.blockfall.frames, performance.now()]")


# A bare chain of each kind of wake the page can ask for, each asking for the next as soon as
# it runs, counted for a second: what the engine's timers allow a 1 ms timer at best.
WAKE_CHAINS = """new Promise((done) => {
    const kinds = {
        'setTimeout(1)': (f) => setTimeout(f, 1),
        'message, then setTimeout(1)': (() => {
            const c = new MessageChannel(); let next = null;
            c.port1.onmessage = () => setTimeout(next, 1);
            return (f) => { next = f; c.port2.postMessage(0); }; })(),
        'message': (() => {
            const c = new MessageChannel(); let next = null;
            c.port1.onmessage = () => next();
            return (f) => { next = f; c.port2.postMessage(0); }; })(),
    };
    if (window.scheduler && scheduler.postTask)
        kinds['postTask(delay 1)'] = (f) => scheduler.postTask(f, {delay: 1});
    const names = Object.keys(kinds), rates = {};
    const run = (i) => {
        if (i === names.length) { done(rates); return; }
        const wake = kinds[names[i]]; let n = 0; const t0 = performance.now();
        const step = () => { n++; if (performance.now() - t0 < 1000) wake(step);
                             else { rates[names[i]] = 1000 * n / (performance.now() - t0);
                                    run(i + 1); } };
        wake(step);
    };
    run(0); })"""


def wake_chains(page):
    rates = page.evaluate(WAKE_CHAINS, await_promise=True)
    print("bare wake chains (wakes/s): " + ", ".join("%s %.0f" % kv for kv in rates.items()))
    for name, key in (("setTimeout(1)", "chain_timeout_per_s"),
                      ("message, then setTimeout(1)", "chain_message_timeout_per_s"),
                      ("postTask(delay 1)", "chain_posttask_per_s")):
        figure(key, rates.get(name, -1), "a bare chain of " + name)
    return rates


def rates_1ms(browser, page, game, what, seconds=GRAVITY_SECONDS):
    """Ticks/s, frames/s and CPU at 1 ms gravity over `seconds`, printed as `what`."""
    ticks0, frames0, t0 = counters(page)
    cpu = cpu_percent(browser, seconds)
    ticks1, frames1, t1 = counters(page)
    seconds = (t1 - t0) / 1000
    tps, fps = (ticks1 - ticks0) / seconds, (frames1 - frames0) / seconds
    running = "running" if game.frame().message_box() is None else "OVER"
    print("1 ms gravity, %s tab, over %.1f s (game %s): %.0f ticks/s, %.1f frames/s, "
          "CPU %.1f %% of a core" % (what, seconds, running, tps, fps, cpu))
    return tps, fps, cpu


def gravity_1ms(browser, context, page, game, visible_hz):
    """Ticks/s, CPU and frames/s at 1 ms gravity, visible and then hidden behind another tab
    of its window, and what the player finds on coming back."""
    page.evaluate("Module._web_bench_fast_gravity()")

    def rates(what, seconds=GRAVITY_SECONDS):
        return rates_1ms(browser, page, game, what, seconds)

    # The browser runs the program's code first as its quick compiler made it, and compiles
    # what runs often again, optimised, once it has run a while: the first seconds measure that
    # changeover, not the loop. They are reported apart.
    tps, _, _ = rates("visible, first", WARM_UP_SECONDS)
    figure("ticks_per_s_first", tps, "the first %.0f s, while the browser optimises the code"
           % WARM_UP_SECONDS)
    tps, fps, cpu = rates("visible")
    figure("ticks_per_s", tps, "goal at least 950, a returning visit")
    figure("cpu_1ms_pct", cpu)
    figure("frames_per_s", fps, "never more than the refresh, %.0f Hz" % visible_hz)
    figure("key_1ms_ms", key_to_frame(page, game))

    if ENGINE == "webkit":
        print("hidden tab: not measured: WebKitWebDriver cannot put another tab in front")
        return
    other = browser.new_page(context)
    other.activate()
    page.wait_for("document.visibilityState === 'hidden'", "the game's tab hidden")
    tps, fps, cpu = rates("hidden")
    figure("ticks_per_s_hidden", tps, "the browser's timers in a hidden tab")
    figure("frames_per_s_hidden", fps, "no display refresh for a hidden tab")
    figure("cpu_1ms_hidden_pct", cpu)
    page.activate()
    page.wait_for("document.visibilityState === 'visible'", "the game's tab shown again")
    other.close()
    frames = page.evaluate("window.blockfall.frames")
    page.wait_until(lambda: page.evaluate("window.blockfall.frames") > frames,
                    "a frame once the tab is shown again")
    tps, _, _ = rates("visible again")
    figure("ticks_per_s_shown_again", tps)


def pad_figures(server):
    """In a browser of its own, launched as the controller tests launch it (Firefox's test
    gamepad service open): idle CPU in pause without a controller and then with one connected
    and untouched, and a controller's press to the frame presented. Firefox's pad is its test
    service's, through its own Gamepad API; Chromium's and WebKit's the page's stand-in for
    navigator.getGamepads() (webdrive/pads.py), whose reads cost less than an engine's."""
    browser = engines.launch(ENGINE, WINDOW_ARGS.get(ENGINE, ()), test_pads=True)
    try:
        page, context = fresh_page(browser, server)
        game = website.Game(page, server.url)
        game.open()
        game.start()
        game.after(lambda: page.press("Escape"), lambda f: f.message_box() is not None,
                   "the pause message")
        figure("idle_pause_nopad_pct", idle_percent(browser), "the same, in this browser")
        pad = pads.attach(ENGINE, page)
        # West turns, which a paused game ignores: the pad is shown to the page and left alone.
        pads.wait_seen(page, pad.button(pads.WEST, True))
        pads.wait_seen(page, pad.button(pads.WEST, False))
        figure("idle_pad_pct", idle_percent(browser), "in pause, a pad connected and untouched")
        game.after(lambda: pads.wait_seen(page, pad.button(pads.START, True)),
                   lambda f: f.message_box() is None, "the game resumed by Start")
        pads.wait_seen(page, pad.button(pads.START, False))
        samples = []
        for i in range(KEY_PRESSES):
            button = pads.LEFT if i % 2 == 0 else pads.RIGHT
            drawn = page.evaluate("window.__frameMs")
            shows = pad.button(button, True)
            page.wait_until(lambda: page.evaluate("window.__frameMs") > drawn,
                            "a frame after a pad press")
            samples.append(page.evaluate("window.__frameMs - window.padPressMs"))
            pads.wait_seen(page, shows)
            pads.wait_seen(page, pad.button(button, False))
        figure("pad_level1_ms", statistics.median(samples),
               "pad press to the frame presented (a poll of 16 ms and a frame at most)")
        browser.dispose_context(context)
    finally:
        browser.close()


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--engines")]
    chosen = engines.NAMES
    for a in sys.argv[1:]:
        if a.startswith("--engines="):
            chosen = tuple(a.split("=", 1)[1].split(","))
    site = os.path.abspath(args[0] if args else "build-web")
    bench_site = os.path.abspath(args[1]) if len(args) > 1 else None
    reason = website.site_ready(site, engine=chosen[0])
    if reason and not os.path.isfile(os.path.join(site, "index.html")):
        print("browser bench: " + reason, file=sys.stderr)
        return 1
    print("load average: %.2f %.2f %.2f (the machine's other work counts in every figure)"
          % os.getloadavg())
    transfer_sizes(site)
    global ENGINE, PROBE_FILE
    empty = tempfile.mkdtemp(prefix="blockfall-empty-site-")
    PROBE_FILE = os.path.join(empty, "bench-probe.js")
    with open(PROBE_FILE, "w") as f:
        f.write(PROBE)
    with open(os.path.join(empty, "index.html"), "w") as f:
        f.write("<!DOCTYPE html><title>empty</title>\n")
    failed = 0
    try:
        for engine in chosen:
            ENGINE = engine
            why = engines.available(engine)
            if why:
                print("\n%s: not measured: %s" % (engine, why))
                continue
            print("\n== %s" % engine)
            try:
                with website.Server(site) as server, website.Server(empty) as blank_server:
                    browser = engines.launch(engine, WINDOW_ARGS.get(engine, ()))
                    try:
                        measure(browser, server, blank_server, bench_site)
                    finally:
                        browser.close()
                    pad_figures(server)
            except Exception as e:  # one engine's trouble leaves the others' figures
                print("%s: the bench failed: %r" % (engine, e))
                failed = 1
    finally:
        shutil.rmtree(empty, ignore_errors=True)
    print_table()
    return failed


def print_table():
    names = []
    for figures in FIGURES.values():
        names += [n for n in figures if n not in names]
    columns = [c for c in FIGURES if c != SITE]
    for c in columns:
        for name, value in FIGURES.get(SITE, {}).items():
            FIGURES[c].setdefault(name, value)
    print("\nbrowser figures by engine (load average now %.2f %.2f %.2f)" % os.getloadavg())
    print("| %-28s | " % "figure" + " | ".join("%10s" % c for c in columns) + " |")
    print("|" + "-" * 30 + "|" + "|".join("-" * 12 for _ in columns) + "|")
    for name in names:
        cells = []
        for c in columns:
            v = FIGURES[c].get(name)
            cells.append("%10s" % ("-" if v is None else "%.1f" % v))
        print("| %-28s | " % name + " | ".join(cells) + " |")


def measure(browser, server, blank_server, bench_site):
    print("browser: %s, %s, %d cores" % (engines.version(ENGINE),
                                          "under Xvfb" if ENGINE == "webkit" else "headless",
                                          os.cpu_count()))
    load_to_first_frame(browser, server, blank_server)

    # What the browser itself costs at rest, with an empty page: the floor under the page's
    # idle figures.
    blank_context = browser.new_context()
    blank = browser.new_page(blank_context)
    blank.navigate("about:blank")
    figure("idle_blank_pct", idle_percent(browser), "the browser alone, an empty page")
    visible_hz = refresh_rate(blank)
    figure("refresh_hz", visible_hz, "requestAnimationFrame in a visible tab")
    browser.dispose_context(blank_context)

    page, context = fresh_page(browser, server)
    game = website.Game(page, server.url)
    game.open()
    game.wait_frame(lambda f: f.message_box() is not None, "the start prompt")
    figure("idle_start_pct", idle_percent(browser), "goal under 1")
    # The game runs on the page's one thread; the browser adds its own processes and threads
    # (the tab's renderer, the GPU and network services, their worker pools).
    processes, threads = processes_and_threads(browser.process.pid)
    figure("browser_processes", processes, "the browser's, with the game's tab open")
    figure("browser_threads", threads, "in all the browser's processes")
    wake_chains(page)

    game.start()
    figure("key_level1_ms", key_to_frame(page, game), "key event to the frame presented")
    figure("frames_per_s_keys", key_flood_frames(page),
           "frames/s under a flood of keys, never more than the refresh")
    game.after(lambda: page.press("Escape"), lambda f: f.message_box() is not None,
               "the pause message")
    figure("idle_pause_pct", idle_percent(browser), "goal under 1")
    browser.dispose_context(context)

    # 1 ms gravity needs the benchmark's copy of the program, which can set it.
    if not bench_site or website.site_ready(bench_site, ENGINE):
        for name in ("ticks_per_s", "cpu_1ms_pct", "frames_per_s", "key_1ms_ms"):
            figure(name, -1, "no bench site (make bench-web builds it) to run 1 ms gravity")
        return 0
    with website.Server(bench_site) as bench_server:
        page, context = fresh_page(browser, bench_server)
        game = website.Game(page, bench_server.url)
        game.open()
        game.start()
        first_visit_ticks(browser, page, game)
        returning_visit(page, game)
        game.start()
        gravity_1ms(browser, context, page, game, visible_hz)
    return 0


def first_visit_ticks(browser, page, game):
    """Ticks/s at 1 ms gravity on the first visit, the page as the host sent it, once the
    browser has optimised the code."""
    page.evaluate("Module._web_bench_fast_gravity()")
    rates_1ms(browser, page, game, "first visit, warming up", WARM_UP_SECONDS)
    tps, _, _ = rates_1ms(browser, page, game, "first visit")
    figure("ticks_per_s_first_visit", tps, "before the service worker's page")


def returning_visit(page, game):
    """Reloads once the service worker is active: the page a returning player gets, which the
    worker isolates from other origins in the engines where that makes the clock fine."""
    game.wait_worker_active()
    page.reload()
    game.wait_ready()
    isolated = page.evaluate("self.crossOriginIsolated")
    print("returning visit, the service worker's page: %s, %s clock" % (
        "isolated" if isolated else "not isolated",
        "a fine" if game.clock_is_fine() else "a whole-ms"))
    figure("returning_isolated", 1 if isolated else 0, "1: the worker isolates the page")


if __name__ == "__main__":
    sys.exit(main())
