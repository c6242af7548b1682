// Plays the opening of a game on a private Xvfb display and saves the window as a PNG:
// a few tetriminoes moved, turned and dropped, and one more on its way down.
//     blockfall_screenshot <output.png>
#include <exception>
#include <iostream>
#include <vector>

#include "harness/GameScreen.h"
#include "harness/GameSession.h"

namespace {

using e2e::Key;

// Presses `key` and waits until the board shows the effect. A key that changes nothing
// (a move against the wall) only costs the waiting time.
void PressAndSettle(e2e::GameSession& session, Key key) {
    const auto before = e2e::screen::OccupiedCells(session.Grab());
    session.Press(key);
    session.WaitForPicture(
        [&](const e2e::Capture& c) { return e2e::screen::OccupiedCells(c) != before; },
        std::chrono::milliseconds(2000));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: blockfall_screenshot <output.png>\n";
        return 2;
    }
    try {
        e2e::GameSession session;
        session.Press(Key::Return);
        if (!session.WaitForPicture([](const e2e::Capture& c) {
                return !e2e::screen::FindMessageBox(c) && !e2e::screen::OccupiedCells(c).empty();
            })) {
            throw std::runtime_error("the game did not start");
        }
        const std::vector<std::vector<Key>> moves = {
            {Key::Left, Key::Left, Key::Left, Key::Left, Key::Space},
            {Key::Up, Key::Right, Key::Right, Key::Right, Key::Right, Key::Space},
            {Key::ControlL, Key::Left, Key::Space},
            {Key::Up, Key::Right, Key::Space},
            {Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Up},
        };
        for (const auto& piece : moves) {
            for (Key k : piece) PressAndSettle(session, k);
        }
        const e2e::Capture picture = session.Grab();
        if (e2e::screen::FindMessageBox(picture)) {
            throw std::runtime_error("a message covers the game");
        }
        if (!picture.SavePng(argv[1])) {
            std::cerr << "blockfall_screenshot: cannot write " << argv[1] << '\n';
            return 1;
        }
        std::cout << "wrote " << argv[1] << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "blockfall_screenshot: " << e.what() << '\n';
        return 1;
    }
}
