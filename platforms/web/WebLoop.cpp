#include "platforms/web/WebLoop.h"

#include <exception>
#include <optional>

#include "framework/Errors.h"
#include "framework/FocusKeyFilter.h"
#include "framework/Platform.h"
#include "platforms/web/WakePlan.h"
#include "platforms/web/WakeTickets.h"
#include "platforms/web/WebPage.h"

namespace fw {
namespace {

std::unique_ptr<Application>& App() {
    static std::unique_ptr<Application> app;
    return app;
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

}  // namespace

void StartWebLoop(std::unique_ptr<Application> app) {
    App() = std::move(app);
    Guarded([](Application& a) { a.Start(); });
}

const Application* WebApp() {
    return App().get();
}

void RunGuarded(void (*body)(Application&, void*), void* context) {
    std::unique_ptr<Application>& app = App();
    if (!app) return;
    try {
        body(*app, context);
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

void WakeArrived(std::uint32_t ticket) {
    if (!Tickets().IsLatest(ticket)) return;
    Guarded([](Application& app) {
        Wakes().Woke(app.GetClock().nowUs());
        app.Step(nullptr);
    });
}

// The browser makes up no key-down at a focus change: each it reports is a press or the
// desktop's auto-repeat of a held key (even of one held as the focus came), so each is a command
// under the rule every platform shares, and the focus change itself presses nothing. The
// desktop repeats keys itself; the page cannot know its repeat timing to add repeats of its own.
// So the page passes on no loss of the focus: there are no repeats of its own for it to end. It
// also runs no script as it loses the focus to a navigation that moves the tab to another
// process (Firefox's, to or from the isolated page), which Firefox would cut short, and warn of.
FocusKeyFilter& PageKeyFilter() {
    static FocusKeyFilter filter;
    return filter;
}

WebBackend*& TheBackend() {
    static WebBackend* backend = nullptr;
    return backend;
}

}  // namespace fw
