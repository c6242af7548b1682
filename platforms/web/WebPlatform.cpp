// The program in the browser. The page's event loop may never be blocked, so the message loop
// is turned inside out: the page calls in here for each key, each change of the window's size,
// each wake of the timer and each display refresh; every call handles what is due through the
// application's steps and returns, after asking for the next wake (the next timer tick) and,
// when something changed, for a frame at the display's next refresh.
#include <emscripten/emscripten.h>

#include <cmath>
#include <exception>
#include <optional>

#include "framework/Application.h"
#include "framework/Errors.h"
#include "framework/FocusKeyFilter.h"
#include "framework/Platform.h"
#include "framework/WindowPlacement.h"
#include "platforms/web/WakePlan.h"
#include "platforms/web/WakeTickets.h"
#include "platforms/web/WebBackend.h"
#include "platforms/web/WebKeys.h"
#include "platforms/web/WebPage.h"

namespace fw {
namespace {

// The application, once the program entry has handed it over; it lives as long as the page.
std::unique_ptr<Application>& App() {
    static std::unique_ptr<Application> app;
    return app;
}

// The browser makes up no key-down at a focus change: each it reports is a press or the
// desktop's auto-repeat of a held key (even of one held as the focus came), so each is a command
// under the rule every platform shares, and the focus change itself presses nothing. The
// desktop repeats keys itself; the page cannot know its repeat timing to add repeats of its own.
FocusKeyFilter& KeyFilter() {
    static FocusKeyFilter filter;
    return filter;
}

WakePlan& Wakes() {
    static WakePlan plan;
    return plan;
}

WakeTickets& Tickets() {
    static WakeTickets tickets;
    return tickets;
}

void AskForWake(std::optional<int> delayMs) {
    if (!delayMs) {
        Tickets().Withdraw();
        return;
    }
    web_schedule_wake(*delayMs, Tickets().Issue());
}

// Asks the page for what the application needs next: a wake at its next tick, and a frame
// when the form waits to be shown.
void ScheduleNext(Application& app) {
    if (app.Terminated()) {
        AskForWake(std::nullopt);
        return;
    }
    if (const auto due = app.NextTickUs()) {
        AskForWake(Wakes().DelayMs(app.GetClock().nowUs(), *due));
    } else {
        AskForWake(std::nullopt);
    }
    const TForm* form = app.MainForm();
    if (form && form->NeedsPaint()) web_request_frame();
}

// Runs one call from the page on the application. A fatal error ends the program as it would
// on the desktop: the page shows its line and the application is gone.
template <class Body>
void Guarded(Body body) {
    std::unique_ptr<Application>& app = App();
    if (!app) return;
    try {
        body(*app);
        ScheduleNext(*app);
        return;
    } catch (const FatalError& e) {
        ReportFatal(e.what());
    } catch (const std::exception& e) {
        ReportFatal(std::string("internal error: ") + e.what());
    }
    AskForWake(std::nullopt);
    app.reset();
}

void Deliver(Application& app, InputEvent ev) {
    app.Step(&ev);
}

// The backend the application was given, for the page's news about the canvas.
WebBackend*& TheBackend() {
    static WebBackend* backend = nullptr;
    return backend;
}

}  // namespace

std::unique_ptr<Backend> MakePlatformBackend(const std::string&) {
    auto backend = std::make_unique<WebBackend>();
    TheBackend() = backend.get();
    return backend;
}

int RunMessageLoop(std::unique_ptr<Application> app) {
    App() = std::move(app);
    Guarded([](Application& a) { a.Start(); });
    return 0;
}

void ReportFatal(const std::string& line) {
    web_report_fatal((ProgramName() + ": " + line).c_str());
}

}  // namespace fw

// The calls the page makes.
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
    if (fw::KeyFilter().KeyDown(fw::PhysicalKey(code), source, true, timestampUs)) {
        fw::InputEvent ev{fw::InputEvent::Kind::KeyDown, vk, timestampUs};
        fw::Guarded([&](fw::Application& app) { fw::Deliver(app, ev); });
    }
    return fw::KeptFromBrowser(vk) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void web_key_up(const char* code) {
    fw::KeyFilter().Released(fw::PhysicalKey(code));
}

// The page lost the keyboard focus: keys held now are not seen going up.
EMSCRIPTEN_KEEPALIVE void web_focus_lost() {
    fw::KeyFilter().FocusLost();
}

// The browser dropped the canvas's picture and gave it back blank: the next frame is put whole.
EMSCRIPTEN_KEEPALIVE void web_canvas_restored() {
    fw::Guarded([](fw::Application& app) {
        fw::TheBackend()->CanvasLost();
        fw::Deliver(app, fw::InputEvent{fw::InputEvent::Kind::Exposed});
    });
}

// The window's client area changed size (full screen entered or left), in frame pixels.
EMSCRIPTEN_KEEPALIVE void web_resized(int width, int height) {
    fw::Guarded([&](fw::Application& app) {
        fw::Deliver(app, fw::InputEvent{fw::InputEvent::Kind::Resized, 0, 0, width, height});
    });
}

// A wake asked for with web_schedule_wake; one that is not the latest asked for is stale.
EMSCRIPTEN_KEEPALIVE void web_wake(std::uint32_t ticket) {
    if (!fw::Tickets().IsLatest(ticket)) return;
    fw::Guarded([](fw::Application& app) {
        fw::Wakes().Woke(app.GetClock().nowUs());
        app.Step(nullptr);
    });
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
    const std::unique_ptr<fw::Application>& app = fw::App();
    return app ? static_cast<double>(app->GetStats().ticksDelivered) : 0;
}

// Device pixels per frame pixel at a device pixel ratio: the desktop's rule for a density.
EMSCRIPTEN_KEEPALIVE int web_scale_for_ratio(double devicePixelRatio) {
    return fw::ScaleFromDpi(96.0 * devicePixelRatio);
}
}
