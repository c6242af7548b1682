// A platform that lends its window's memory gets each frame composed there in place, pixel for
// pixel the frame the form composes in a picture of its own, whatever the memory held before;
// where it lends none (another size), the frame is presented as a copy.
#include <cstdint>
#include <memory>
#include <vector>

#include "GameFixture.h"
#include "framework/Bitmap.h"

namespace {

// A window with memory of a fixed size, filled with rubbish, that it lends for frames of that
// size only.
class LendingBackend final : public fw::Backend {
  public:
    LendingBackend(int width, int height)
        : width_(width),
          height_(height),
          memory_(static_cast<std::size_t>(width) * height, 0xDEADBEEF) {}

    void OpenWindow(const fw::WindowSpec&) override {}
    void SetCaption(const std::string&) override {}
    void SetClientSize(int, int) override {}
    void SetIcon(const fw::TIcon&) override {}
    std::optional<fw::InputEvent> WaitEvent(std::int64_t) override { return std::nullopt; }
    void Present(const fw::Bitmap& frame) override { copied = frame; }
    int RefreshHz() const override { return 60; }
    fw::Bitmap* ComposeTarget(int width, int height) override {
        if (width != width_ || height != height_) return nullptr;
        target_ = fw::Bitmap(memory_.data(), width, height);
        return &target_;
    }
    void PresentComposed() override { ++composedPresents; }

    const std::vector<std::uint32_t>& Memory() const { return memory_; }
    std::optional<fw::Bitmap> copied;
    int composedPresents = 0;

  private:
    int width_;
    int height_;
    std::vector<std::uint32_t> memory_;
    fw::Bitmap target_;
};

class ComposeInPlaceTest : public ::testing::Test {
  protected:
    void Start(int lentWidth, int lentHeight) {
        HeadlessGame::Options o;
        o.random = std::make_unique<ScriptedRandom>(&randoms);
        auto owned = std::make_unique<LendingBackend>(lentWidth, lentHeight);
        backend = owned.get();
        o.backend = std::move(owned);
        run = std::make_unique<HeadlessGame>(std::move(o));
        app = &run->App();
    }
    void TearDown() override { run.reset(); }

    std::deque<int> randoms{40, 90, 160, 200, 30, 120};
    LendingBackend* backend = nullptr;
    std::unique_ptr<HeadlessGame> run;
    fw::Application* app = nullptr;
};

TEST_F(ComposeInPlaceTest, TheStartFrameIsComposedInTheLentMemoryPixelForPixel) {
    Start(466, 566);
    ASSERT_TRUE(app->PresentIfDirty());
    EXPECT_EQ(backend->composedPresents, 1);
    EXPECT_FALSE(backend->copied);
    const fw::Bitmap expected = Form1->ComposeFrame();
    ASSERT_EQ(expected.Width() * expected.Height(), static_cast<int>(backend->Memory().size()));
    for (int y = 0; y < expected.Height(); ++y) {
        for (int x = 0; x < expected.Width(); ++x) {
            ASSERT_EQ(backend->Memory()[static_cast<std::size_t>(y) * expected.Width() + x],
                      expected.Row(y)[x])
                << "at " << x << "," << y;
        }
    }
}

TEST_F(ComposeInPlaceTest, AFrameOfAnotherSizeThanTheLentMemoryIsPresentedAsACopy) {
    Start(400, 300);
    ASSERT_TRUE(app->PresentIfDirty());
    EXPECT_EQ(backend->composedPresents, 0);
    ASSERT_TRUE(backend->copied);
    EXPECT_EQ(backend->copied->Width(), 466);
    EXPECT_EQ(backend->copied->Height(), 566);
    EXPECT_EQ(backend->Memory()[0], 0xDEADBEEFu);
}

}  // namespace
