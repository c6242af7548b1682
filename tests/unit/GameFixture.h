#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>

#include "framework/Application.h"
#include "framework/Random.h"
#include "platforms/headless/HeadlessGame.h"
#include "rules/GameState.h"
#include "ui/Unit1.h"

// A random source that returns queued values (falling back to 0), so tests choose the types of
// new tetriminoes and the background colours.
class ScriptedRandom final : public fw::RandomSource {
  public:
    explicit ScriptedRandom(std::deque<int>* script) : script_(script) {}
    void seed(std::uint64_t) override {}
    int below(int bound) override {
        if (script_->empty()) return 0;
        const int v = script_->front();
        script_->pop_front();
        if (v < 0 || v >= bound) throw std::out_of_range("scripted random value out of range");
        return v;
    }

  private:
    std::deque<int>* script_;
};

// The whole game in the headless backend on a manual clock, started as the program starts it:
// created, then shown.
class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessGame::Options o;
        o.random = std::make_unique<ScriptedRandom>(&randoms);
        run = std::make_unique<HeadlessGame>(std::move(o));
        app = &run->App();
        headless = run->Headless();
        form = run->Form();
    }
    void TearDown() override { run.reset(); }

    void press(std::uint16_t key) { app->DispatchKey(key); }
    void advance(std::int64_t ms) { app->AdvanceMs(ms); }
    std::int64_t nowMs() const { return run->Clock().nowUs() / 1000; }

    // Starts a game whose first tetrimino is of type `type` (1..7).
    void startGame(int type) {
        randoms.push_back(type - 1);
        press(fw::VK_RETURN);
    }

    // Places the falling tetrimino directly (as a turn or move would, without the test).
    void place(std::initializer_list<Cell> cells) {
        int i = 0;
        for (const Cell& c : cells) game.ttmPos[i++] = c;
    }
    void lock(int x, int y, fw::TColor color = fw::RGB(1, 2, 3)) {
        game.cellAt(x, y) = 1;
        game.colorAt(x, y) = color;
    }
    void fillRow(int y, int except = 0) {
        for (int x = 1; x <= kColumns; ++x) {
            if (x != except) lock(x, y);
        }
    }

    fw::TColor boardPixel(int x, int y) { return form->matrix->Canvas().Pixel(x, y); }
    fw::TColor bgPixel(int x, int y) { return form->app_bg->Canvas().Pixel(x, y); }

    std::deque<int> randoms;
    std::unique_ptr<HeadlessGame> run;
    fw::Application* app = nullptr;
    fw::HeadlessBackend* headless = nullptr;
    TForm1* form = nullptr;
};

// Compares the four cells of the falling tetrimino, in order.
inline ::testing::AssertionResult CellsAre(std::initializer_list<Cell> want) {
    int i = 0;
    for (const Cell& c : want) {
        const Cell& got = game.ttmPos[i];
        if (got.x != c.x || got.y != c.y) {
            return ::testing::AssertionFailure()
                   << "cell " << (i + 1) << " is (" << got.x << ", " << got.y << "), want (" << c.x
                   << ", " << c.y << ")";
        }
        ++i;
    }
    return ::testing::AssertionSuccess();
}
