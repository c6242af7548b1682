#include "framework/Application.h"
#include "framework/Errors.h"
#include "framework/Platform.h"
#include "ui/Unit1.h"

int main() {
    fw::SetProgramName("blockfall");
    try {
        fw::SteadyClock clock;
        fw::Application app(fw::MakePlatformBackend(fw::ProgramName()), clock);
        app.Initialize();
        app.CreateForm(Form1);
        return app.Run();
    } catch (const fw::FatalError& e) {
        fw::ReportFatal(e.what());
        return 1;
    }
}
