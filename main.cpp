#include <iostream>
#include <memory>

#include "framework/Application.h"
#include "framework/Errors.h"
#include "framework/SdlBackend.h"
#include "ui/Unit1.h"

int main() {
    fw::SetProgramName("blockfall");
    try {
        fw::SteadyClock clock;
        fw::Application app(std::make_unique<fw::SdlBackend>("blockfall"), clock);
        app.Initialize();
        app.CreateForm(Form1);
        return app.Run();
    } catch (const fw::FatalError& e) {
        std::cerr << fw::ProgramName() << ": " << e.what() << '\n';
        return 1;
    }
}
