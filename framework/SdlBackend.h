#pragma once
#include "framework/Backend.h"

struct SDL_Window;
union SDL_Event;

namespace fw {

// A real window through SDL2. Construction fails with FatalError when there is no display.
class SdlBackend final : public Backend {
  public:
    // `windowClass` names the program to the desktop, which matches it against the StartupWMClass
    // of desktop entries: it becomes the X11 window class (and, under Wayland, SDL's app id).
    // Empty leaves SDL's default; a class the user has set in the environment stays.
    explicit SdlBackend(const std::string& windowClass = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void OpenWindow(const WindowSpec& window) override;
    void SetCaption(const std::string& caption) override;
    void SetClientSize(int width, int height) override;
    void SetIcon(const TIcon& icon) override;
    std::optional<InputEvent> WaitEvent(std::int64_t timeoutUs) override;
    void Present(const Bitmap& frame) override;
    int RefreshHz() const override;

  private:
    // Waits for the next SDL event until `deadlineUs` on the steady clock (-1: without limit).
    bool NextEvent(SDL_Event& ev, std::int64_t deadlineUs);

    SDL_Window* window_ = nullptr;
};

}  // namespace fw
