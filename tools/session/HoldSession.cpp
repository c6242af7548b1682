// Starts the game on a private Xvfb display, waits until its window shows the start screen,
// prints
//     pid <process id of the game>
//     display :<n>
// on stdout, and keeps game and display running until stdin reaches end of file. For scripts
// that watch the running game from outside, such as scripts/measure-idle-cpu.sh.
#include <unistd.h>

#include <exception>
#include <iostream>

#include "harness/GameScreen.h"
#include "harness/GameSession.h"

int main() {
    try {
        e2e::GameSession session;
        if (!session.WaitForPicture(
                [](const e2e::Capture& c) { return e2e::screen::FindMessageBox(c).has_value(); })) {
            throw std::runtime_error("the start prompt did not appear");
        }
        std::cout << "pid " << session.Game().Pid() << '\n'
                  << "display " << session.DisplayName() << std::endl;
        char buf[256];
        while (read(STDIN_FILENO, buf, sizeof buf) > 0) {
        }
        if (auto status = session.Game().Poll()) {
            std::cerr << "blockfall_session: the game " << status->Describe() << '\n';
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "blockfall_session: " << e.what() << '\n';
        return 1;
    }
}
