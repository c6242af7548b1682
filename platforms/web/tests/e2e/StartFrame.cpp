// Writes the desktop's composed start frame for the browser tests to compare against: the game
// started in the headless backend on a manual clock, with the background base colour given on
// the command line (the browser picks its own at random), and the rectangles of the controls
// that show text, whose pixels each platform rasterises its own way.
//
//   blockfall_start_frame R G B OUTPUT
//
// OUTPUT: a line "blockfall-start-frame WIDTH HEIGHT COUNT", COUNT lines
// "NAME LEFT TOP WIDTH HEIGHT", then WIDTH x HEIGHT pixels of three bytes R, G, B, top row first.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "framework/Bitmap.h"
#include "framework/Random.h"
#include "platforms/headless/HeadlessGame.h"
#include "ui/Unit1.h"

namespace {

// Answers every draw with the next of the given values, in a cycle: the three components of the
// base colour at each of the start-up's background paints.
class RepeatingRandom final : public fw::RandomSource {
  public:
    explicit RepeatingRandom(std::vector<int> values) : values_(std::move(values)) {}
    void seed(std::uint64_t) override {}
    int below(int bound) override {
        const int v = values_[next_++ % values_.size()];
        return v < bound ? v : bound - 1;
    }

  private:
    std::vector<int> values_;
    std::size_t next_ = 0;
};

struct NamedRect {
    std::string name;
    const fw::TControl* control;
};

int Component(const char* text) {
    const int v = std::atoi(text);
    return v < 0 ? 0 : (v > 254 ? 254 : v);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: blockfall_start_frame R G B OUTPUT\n";
        return 2;
    }
    HeadlessGame::Options start;
    start.random = std::make_unique<RepeatingRandom>(
        std::vector<int>{Component(argv[1]), Component(argv[2]), Component(argv[3])});
    HeadlessGame session(std::move(start));
    session.App().PresentIfDirty();
    const fw::Bitmap* frame = session.Headless()->LastFrame();
    if (frame == nullptr) {
        std::cerr << "blockfall_start_frame: start-up presented no frame\n";
        return 1;
    }

    const std::vector<NamedRect> text = {
        {"current_level_head", Form1->current_level_head},
        {"current_level", Form1->current_level},
        {"next_level_head", Form1->next_level_head},
        {"next_level", Form1->next_level},
        {"help_head", Form1->help_head},
        {"help", Form1->help},
        {"message_box", Form1->message_box},
    };
    std::ofstream out(argv[4], std::ios::binary);
    out << "blockfall-start-frame " << frame->Width() << ' ' << frame->Height() << ' '
        << text.size() << '\n';
    for (const NamedRect& r : text) {
        out << r.name << ' ' << r.control->Left() << ' ' << r.control->Top() << ' '
            << r.control->Width() << ' ' << r.control->Height() << '\n';
    }
    std::vector<char> row(static_cast<std::size_t>(frame->Width()) * 3);
    for (int y = 0; y < frame->Height(); ++y) {
        const std::uint32_t* p = frame->Row(y);
        for (int x = 0; x < frame->Width(); ++x) {
            row[x * 3] = static_cast<char>((p[x] >> 16) & 0xff);
            row[x * 3 + 1] = static_cast<char>((p[x] >> 8) & 0xff);
            row[x * 3 + 2] = static_cast<char>(p[x] & 0xff);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    if (!out) {
        std::cerr << "blockfall_start_frame: cannot write " << argv[4] << '\n';
        return 1;
    }
    return 0;
}
