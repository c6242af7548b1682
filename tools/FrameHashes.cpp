// Plays a fixed session of the game on the headless backend and a manual clock, and prints a
// hash of every frame it composes, then one hash of them all. The session is the same on every
// run (the clock's seed fixes the random draws), so two builds that paint the same print the
// same lines: a check that a change to the code's shape left every pixel as it was.
//
//   blockfall_frame_hashes [STEPS]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "framework/Application.h"
#include "framework/Bitmap.h"
#include "framework/Keys.h"
#include "platforms/headless/HeadlessGame.h"

namespace {

// FNV-1a over the frame's size and pixels.
std::uint64_t Hash(const fw::Bitmap& frame, std::uint64_t h = 1469598103934665603ull) {
    const auto mix = [&h](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    mix(static_cast<std::uint32_t>(frame.Width()));
    mix(static_cast<std::uint32_t>(frame.Height()));
    for (int y = 0; y < frame.Height(); ++y) {
        const std::uint32_t* row = frame.Row(y);
        for (int x = 0; x < frame.Width(); ++x) mix(row[x]);
    }
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 3000;
    HeadlessGame session;
    fw::Application& app = session.App();
    const fw::HeadlessBackend* headless = session.Headless();

    std::uint64_t all = 1469598103934665603ull;
    int frames = 0;
    const auto present = [&] {
        if (!app.PresentIfDirty() || headless->LastFrame() == nullptr) return;
        const std::uint64_t h = Hash(*headless->LastFrame());
        all = Hash(*headless->LastFrame(), all);
        std::printf("frame %d %016llx\n", frames++, static_cast<unsigned long long>(h));
    };
    present();

    // Help shown and hidden, a game started, then a cycle of every play key between gravity
    // ticks, a pause and resume now and then, a new game every 500 keys, and a maximised window.
    const std::uint16_t cycle[] = {fw::VK_LEFT,  fw::VK_RIGHT, fw::VK_UP,    fw::VK_CONTROL,
                                   fw::VK_DOWN,  fw::VK_LEFT,  fw::VK_LEFT,  fw::VK_DOWN,
                                   fw::VK_RIGHT, fw::VK_UP,    fw::VK_RIGHT, fw::VK_SPACE};
    app.DispatchKey(fw::VK_F1);
    present();
    app.DispatchKey(fw::VK_F1);
    present();
    app.DispatchKey(fw::VK_RETURN);
    present();
    for (int i = 0; i < steps; ++i) {
        app.DispatchKey(cycle[i % (sizeof cycle / sizeof cycle[0])]);
        present();
        if (i % 97 == 50) {
            app.DispatchKey(fw::VK_ESCAPE);
            present();
            app.AdvanceMs(700);
            present();
            app.DispatchKey(fw::VK_ESCAPE);
            present();
        }
        if (i == steps / 2) {
            fw::InputEvent resized{fw::InputEvent::Kind::Resized, 0, 0, 900, 700};
            app.Handle(resized);
            present();
        }
        if (i % 500 == 499) {
            app.DispatchKey(fw::VK_RETURN);
            present();
        }
        app.AdvanceMs(37 + (i * 53) % 400);
        present();
    }
    std::printf("frames %d all %016llx\n", frames, static_cast<unsigned long long>(all));
    return 0;
}
