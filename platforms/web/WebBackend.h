#pragma once
#include <cstdint>

#include "framework/Backend.h"
#include "platforms/web/CanvasCopy.h"

namespace fw {

// The browser page as the program's window: the picture is the page's canvas, the caption its
// title. Input does not come through WaitEvent: the page's event loop calls into the program
// (WebEntryPoints.cpp) for each event, and WaitEvent has nothing to give.
class WebBackend final : public Backend {
  public:
    void OpenWindow(const WindowSpec& window) override;
    void SetCaption(const std::string& caption) override;
    void SetClientSize(int width, int height) override;
    void SetIcon(const TIcon&) override {}  // the page carries its icon
    std::optional<InputEvent> WaitEvent(std::int64_t) override { return std::nullopt; }
    // Puts what changed of the frame on the canvas; the page sizes and scales the canvas to it.
    void Present(const Bitmap& frame) override;
    // The browser dropped the canvas's picture: the next frame is put whole.
    void CanvasLost() { canvas_.Forget(); }
    // The window's words go to the page's text for assistive technology.
    void SpokenTextChanged(const std::string& part, const std::string& text) override;
    // The browser paces frames itself, once per display refresh.
    int RefreshHz() const override { return 60; }

  private:
    CanvasCopy canvas_;
};

}  // namespace fw
