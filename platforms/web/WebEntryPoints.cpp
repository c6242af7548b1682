// The calls the page makes into the program (web_library.js and site/page.js call them by
// name). Each runs on the page's one thread and returns at once; those that reach the game go
// through the turned-inside-out loop (WebLoop.h).
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/Application.h"
#include "framework/FocusKeyFilter.h"
#include "framework/WindowPlacement.h"
#include "platforms/web/WebBackend.h"
#include "platforms/web/WebKeys.h"
#include "platforms/web/WebLoop.h"
#include "platforms/web/WebPads.h"

namespace {

fw::WebPads& PagePads() {
    static fw::WebPads pads;
    return pads;
}

// Runs the application on the controller events `make` gives at the application's time now
// (the page polls, so an event's time is its poll's); with none it does not run at all, so that
// a poll that finds nothing new costs no step and asks for no wake.
template <class Make>
void StepPads(Make make) {
    const fw::Application* app = fw::WebApp();
    if (!app) return;
    std::vector<fw::InputEvent> events;
    make(app->GetClock().nowUs(), events);
    if (events.empty()) return;
    fw::Guarded([&](fw::Application& a) {
        for (const fw::InputEvent& ev : events) a.Step(&ev);
    });
}

fw::StandardPadState PadState(std::uint32_t buttons, double x, double y) {
    return {buttons, static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace

extern "C" {

// A key went down. `flags`: 1 an automatic repeat, 2 Shift held, 4 NumLock on. Returns 1 when
// the page should keep the key from the browser.
EMSCRIPTEN_KEEPALIVE int web_key_down(const char* code, const char* key, int flags,
                                      double timeStampMs) {
    const std::uint16_t vk =
        fw::VirtualKeyFromBrowser(code, key, (flags & 2) != 0, (flags & 4) != 0);
    if (vk == 0) return 0;
    const auto timestampUs = static_cast<std::int64_t>(std::llround(timeStampMs * 1000.0));
    const auto source = (flags & 1) != 0 ? fw::KeyDownSource::Repeat : fw::KeyDownSource::Press;
    if (fw::PageKeyFilter().KeyDown(fw::PhysicalKey(code), source, true, timestampUs)) {
        fw::InputEvent ev{fw::InputEvent::Kind::KeyDown, vk, timestampUs};
        fw::Guarded([&](fw::Application& app) { app.Step(&ev); });
    }
    return fw::KeptFromBrowser(vk) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void web_key_up(const char* code) {
    fw::PageKeyFilter().Released(fw::PhysicalKey(code));
}

// The browser dropped the canvas's picture and gave it back blank: the next frame is put whole.
EMSCRIPTEN_KEEPALIVE void web_canvas_restored() {
    fw::Guarded([](fw::Application& app) {
        fw::TheBackend()->CanvasLost();
        fw::InputEvent ev{fw::InputEvent::Kind::Exposed};
        app.Step(&ev);
    });
}

// The window's client area changed size (full screen entered or left), in frame pixels.
EMSCRIPTEN_KEEPALIVE void web_resized(int width, int height) {
    fw::Guarded([&](fw::Application& app) {
        fw::InputEvent ev{fw::InputEvent::Kind::Resized, 0, 0, width, height};
        app.Step(&ev);
    });
}

// A wake asked for with web_schedule_wake; one that is not the latest asked for is stale.
EMSCRIPTEN_KEEPALIVE void web_wake(std::uint32_t ticket) {
    fw::WakeArrived(ticket);
}

// Handles what is due now and asks for the next wake, as a wake does: for a caller that changed
// the timers outside the page's events (the benchmark's hook).
void web_step_now() {
    fw::Guarded([](fw::Application& app) { app.Step(nullptr); });
}

// The display's refresh asked for with web_request_frame. The ticks due are handled before the
// frame is composed, so that it shows them, and again once it is put: composing and putting it,
// and the browser's own work on the frame after this call, hold the page's thread for about a
// millisecond, and a tick due meanwhile would wait for the next wake, often more than a period
// late and so lost (no tick is made up).
EMSCRIPTEN_KEEPALIVE void web_frame() {
    fw::Guarded([](fw::Application& app) {
        app.Step(nullptr);
        app.PresentIfDirty();
        app.Step(nullptr);
    });
}

// The timer ticks the application has delivered: a figure for the page's tools (benchmarks).
EMSCRIPTEN_KEEPALIVE double web_ticks() {
    const fw::Application* app = fw::WebApp();
    return app ? static_cast<double>(app->GetStats().ticksDelivered) : 0;
}

// Device pixels per frame pixel at a device pixel ratio: the desktop's rule for a density.
EMSCRIPTEN_KEEPALIVE int web_scale_for_ratio(double devicePixelRatio) {
    return fw::ScaleFromDpi(96.0 * devicePixelRatio);
}

// The page's focus: 1 when the page has the keyboard's focus and shows, 0 when it lost either.
// Controllers act only while it has; the page tells it while a controller is connected.
EMSCRIPTEN_KEEPALIVE void web_focus(int focused) {
    fw::Guarded([&](fw::Application& app) {
        const auto kind =
            focused ? fw::InputEvent::Kind::FocusGained : fw::InputEvent::Kind::FocusLost;
        fw::InputEvent ev{kind, 0, app.GetClock().nowUs()};
        app.Step(&ev);
    });
}

// The controller with the Gamepad API's `index` connected, holding `buttons` (bit i: its
// "standard" buttons[i] pressed) with the left stick at (x, y); or polled again, found so; or
// gone (web_pads.js).
EMSCRIPTEN_KEEPALIVE void web_pad_added(int index, std::uint32_t buttons, double x, double y) {
    StepPads([&](std::int64_t nowUs, std::vector<fw::InputEvent>& out) {
        PagePads().Added(index, PadState(buttons, x, y), nowUs, out);
    });
}

EMSCRIPTEN_KEEPALIVE void web_pad_polled(int index, std::uint32_t buttons, double x, double y) {
    StepPads([&](std::int64_t nowUs, std::vector<fw::InputEvent>& out) {
        PagePads().Polled(index, PadState(buttons, x, y), nowUs, out);
    });
}

EMSCRIPTEN_KEEPALIVE void web_pad_removed(int index) {
    StepPads([&](std::int64_t nowUs, std::vector<fw::InputEvent>& out) {
        PagePads().Removed(index, nowUs, out);
    });
}
}
