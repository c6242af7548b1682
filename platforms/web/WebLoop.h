#pragma once
// The message loop turned inside out. The page's event loop may never be blocked, so the page
// calls into the program (WebEntryPoints.cpp) for each key, each change of the window's size,
// each wake of the timer and each display refresh. Each call runs on the application through
// Guarded, which handles what is due through the application's steps and returns, after asking
// for the next wake (the next timer tick) and, when something changed, for a frame at the
// display's next refresh. Called only from the page's one thread.
#include <cstdint>
#include <memory>

#include "framework/Application.h"

namespace fw {

class FocusKeyFilter;
class WebBackend;

// Hands the application over from RunMessageLoop and starts it; it lives as long as the page.
void StartWebLoop(std::unique_ptr<Application> app);

// The application, or null before it started and after a fatal error ended it.
const Application* WebApp();

// Runs `body` on the application, then asks for what it needs next. A fatal error ends the
// program as it would on the desktop: the page shows its line and the application is gone.
// Does nothing once the application is gone.
void RunGuarded(void (*body)(Application&, void*), void* context);
template <class Body>
void Guarded(Body body) {
    RunGuarded([](Application& app, void* context) { (*static_cast<Body*>(context))(app); }, &body);
}

// A wake asked for with `ticket` arrived: runs the application unless a later wake was asked
// for since (a wake once asked for cannot be taken back, and may come after a later one).
void WakeArrived(std::uint32_t ticket);

// The rule of focus changes for the page's keys (framework/FocusKeyFilter.h).
FocusKeyFilter& PageKeyFilter();

// The backend the application was given, for the page's news about the canvas.
WebBackend*& TheBackend();

}  // namespace fw
