#include <memory>

#include "framework/Application.h"
#include "framework/Errors.h"
#include "framework/Platform.h"
#include "ui/Unit1.h"

int main() {
    fw::SetProgramName("blockfall");
    try {
        // Static: on a platform whose loop outlives the program entry the clock must too.
        static fw::SteadyClock clock;
        auto app = std::make_unique<fw::Application>(fw::MakePlatformBackend(fw::ProgramName()),
                                                     clock);
        app->Initialize();
        app->CreateForm(Form1);
        return fw::RunMessageLoop(std::move(app));
    } catch (const fw::FatalError& e) {
        fw::ReportFatal(e.what());
        return 1;
    }
}
