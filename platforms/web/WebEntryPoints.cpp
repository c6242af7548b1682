// The calls the page makes into the program (web_library.js and site/page.js call them by
// name). Each runs on the page's one thread and returns at once; those that reach the game go
// through the turned-inside-out loop (WebLoop.h).
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdint>

#include "framework/Application.h"
#include "framework/FocusKeyFilter.h"
#include "framework/WindowPlacement.h"
#include "platforms/web/WebBackend.h"
#include "platforms/web/WebKeys.h"
#include "platforms/web/WebLoop.h"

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
}
