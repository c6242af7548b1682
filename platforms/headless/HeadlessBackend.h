#pragma once
#include <deque>

#include "framework/Backend.h"
#include "framework/Bitmap.h"

namespace fw {

// A backend with no display: events come from a queue the caller fills, and each presented
// frame is kept so that its pixels can be read.
class HeadlessBackend final : public Backend {
  public:
    HeadlessBackend() = default;

    void OpenWindow(const WindowSpec& window) override;
    void SetCaption(const std::string& caption) override { caption_ = caption; }
    void SetClientSize(int width, int height) override;
    void SetIcon(const TIcon&) override { hasIcon_ = true; }
    // Pops the next queued event; an empty queue with no time limit reads as Quit, since
    // nothing could ever arrive.
    std::optional<InputEvent> WaitEvent(std::int64_t timeoutUs) override;
    void Present(const Bitmap& frame) override { last_ = frame; }
    int RefreshHz() const override { return 60; }

    void Push(const InputEvent& ev) { queue_.push_back(ev); }
    bool IsOpen() const { return open_; }
    const std::string& Caption() const { return caption_; }
    int ClientWidth() const { return width_; }
    int ClientHeight() const { return height_; }
    bool HasIcon() const { return hasIcon_; }
    // The last presented frame, nullptr before the first.
    const Bitmap* LastFrame() const { return last_ ? &*last_ : nullptr; }

  private:
    std::deque<InputEvent> queue_;
    bool open_ = false;
    bool hasIcon_ = false;
    std::string caption_;
    int width_ = 0, height_ = 0;
    std::optional<Bitmap> last_;
};

}  // namespace fw
