// The framework's link-time hooks in the browser (framework/Platform.h): the page's canvas as
// the window, the turned-inside-out loop (WebLoop.h) as the message loop, and fatal errors shown
// on the page.
#include "framework/Errors.h"
#include "framework/Platform.h"
#include "platforms/web/WebBackend.h"
#include "platforms/web/WebLoop.h"
#include "platforms/web/WebPage.h"

namespace fw {

std::unique_ptr<Backend> MakePlatformBackend(const std::string&) {
    auto backend = std::make_unique<WebBackend>();
    TheBackend() = backend.get();
    return backend;
}

// Returns at once: the page's events drive the application from here on.
int RunMessageLoop(std::unique_ptr<Application> app) {
    StartWebLoop(std::move(app));
    return 0;
}

void ReportFatal(const std::string& line) {
    web_report_fatal(FatalLine(line).c_str());
}

// Pages are mapped as they are first touched.
void PrepareFreshMemory(void*, std::size_t) {}

}  // namespace fw
