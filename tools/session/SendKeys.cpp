// Drives a running game from outside through the tests' X client: waits for the top-level
// window titled TITLE on $DISPLAY, points into it (with no window manager, the window under the
// pointer has the keyboard), presses the keys of SCRIPT a fixed time apart, then asks the window
// to close as a window manager's close button does. For scripts/leak-check.sh.
//
//     blockfall_send_keys TITLE SCRIPT
//
// SCRIPT is words apart: a key by its X keysym name (Return F1 Escape Left Right Up Down
// Control_L space), `*n` after it presses it n times, `pause:ms` waits.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "harness/XClient.h"

namespace {

using namespace std::chrono_literals;

// The keys a script may name, by their X keysym names.
constexpr std::pair<const char*, e2e::Key> kKeys[] = {
    {"Return", e2e::Key::Return}, {"F1", e2e::Key::F1},
    {"Escape", e2e::Key::Escape}, {"Left", e2e::Key::Left},
    {"Right", e2e::Key::Right},   {"Up", e2e::Key::Up},
    {"Down", e2e::Key::Down},     {"Control_L", e2e::Key::ControlL},
    {"space", e2e::Key::Space},
};

// A valgrind-run game takes long to map its window: the wait only keeps a broken run from
// hanging.
constexpr auto kWindowDeadline = 120s;
// The gap between presses, long enough for the game to act on each under valgrind.
constexpr auto kKeyGap = 150ms;
// The window is given this long to paint its start screen before the first key.
constexpr auto kSettle = 500ms;

void Play(e2e::XClient& x, const std::string& script) {
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
        if (word.rfind("pause:", 0) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(word.substr(6))));
            continue;
        }
        int repeat = 1;
        if (const auto star = word.find('*'); star != std::string::npos) {
            repeat = std::stoi(word.substr(star + 1));
            word.resize(star);
        }
        const e2e::Key* key = nullptr;
        for (const auto& [name, k] : kKeys) {
            if (word == name) key = &k;
        }
        if (!key) throw std::runtime_error("no key \"" + word + "\" in the script");
        for (int i = 0; i < repeat; ++i) {
            x.Press(*key);
            std::this_thread::sleep_for(kKeyGap);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: blockfall_send_keys TITLE SCRIPT\n";
        return 2;
    }
    try {
        const char* display = std::getenv("DISPLAY");
        if (!display) throw std::runtime_error("DISPLAY is not set");
        e2e::XClient x(display);
        const auto window = x.WaitForMappedWindow(argv[1], kWindowDeadline);
        if (!window) throw std::runtime_error(std::string("no window \"") + argv[1] + "\"");
        std::this_thread::sleep_for(kSettle);
        const e2e::Size size = x.ClientSize(*window);
        x.MovePointer(*window, size.width / 2, size.height / 2);
        Play(x, argv[2]);
        x.Close(*window);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "blockfall_send_keys: " << e.what() << '\n';
        return 1;
    }
}
