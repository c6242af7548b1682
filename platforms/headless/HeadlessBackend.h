#pragma once
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "framework/Backend.h"
#include "framework/Bitmap.h"

namespace fw {

// A backend with no display: events come from a queue the caller fills, and each presented
// frame is kept so that its pixels can be read. Its window has the focus as it opens: a
// FocusGained is queued then, ahead of anything queued before.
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
    void SpokenTextChanged(const std::string& part, const std::string& text) override {
        spoken_.emplace_back(part, text);
    }
    PadRepeatTiming PadRepeat() const override { return padRepeat_; }
    void SetPadRepeat(PadRepeatTiming timing) { padRepeat_ = timing; }

    void Push(const InputEvent& ev) { queue_.push_back(ev); }
    bool IsOpen() const { return open_; }
    const std::string& Caption() const { return caption_; }
    int ClientWidth() const { return width_; }
    int ClientHeight() const { return height_; }
    bool HasIcon() const { return hasIcon_; }
    // The last presented frame, nullptr before the first.
    const Bitmap* LastFrame() const { return last_ ? &*last_ : nullptr; }
    // Every change of the window's words passed on, in order: (part, text).
    std::vector<std::pair<std::string, std::string>>& Spoken() { return spoken_; }
    // What `part` says now: the last text passed on for it ("" before any).
    std::string SpokenNow(const std::string& part) const {
        for (auto it = spoken_.rbegin(); it != spoken_.rend(); ++it) {
            if (it->first == part) return it->second;
        }
        return "";
    }

  private:
    std::deque<InputEvent> queue_;
    bool open_ = false;
    bool hasIcon_ = false;
    std::string caption_;
    int width_ = 0, height_ = 0;
    std::optional<Bitmap> last_;
    std::vector<std::pair<std::string, std::string>> spoken_;
    PadRepeatTiming padRepeat_ = kDefaultPadRepeat;
};

}  // namespace fw
