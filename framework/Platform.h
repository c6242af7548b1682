#pragma once
#include <memory>
#include <string>

namespace fw {

class Application;
class Backend;

// What each platform provides at link time (beside PlatformText of Text.h), so that the
// program entry names no platform.

// The backend of the platform's one window. Throws FatalError when there is no display.
std::unique_ptr<Backend> PlatformBackend();

// Runs the application's message loop and returns the program's exit code. A desktop blocks
// here until the window is closed. The browser may not be blocked: there the application is
// handed to the page's event loop, which drives it from then on, and the call returns at once;
// the application lives on after the program entry has returned.
int RunMessageLoop(std::unique_ptr<Application> app);

// Shows the one line of a fatal error where the user sees it ("<program>: <line>").
void ReportFatal(const std::string& line);

}  // namespace fw
