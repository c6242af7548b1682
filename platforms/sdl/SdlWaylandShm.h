#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Bitmap.h"

struct SDL_Window;

namespace fw {

// Shows frames on an SDL window under Wayland by handing the compositor buffers of shared
// memory, as SDL does not. No graphics driver is involved: a frame is one copy into memory
// the compositor reads. The buffers have the window's size in device pixels, and the frame is
// enlarged into them as many times as the compositor's scale asks (SDL sets that scale on the
// surface for a window that allows high density).
class WaylandShmPresenter {
  public:
    // Throws FatalError when the window is not a Wayland window or the compositor offers no
    // shared memory.
    explicit WaylandShmPresenter(SDL_Window* window);
    ~WaylandShmPresenter();
    WaylandShmPresenter(const WaylandShmPresenter&) = delete;
    WaylandShmPresenter& operator=(const WaylandShmPresenter&) = delete;

    void Present(const Bitmap& frame);
    // Where the compositor's scale is 1, the pixels of a free buffer of the frame's size, for
    // the frame to be composed in place and shown by PresentComposed; nullptr otherwise.
    std::uint32_t* ComposeTarget(int width, int height);
    void PresentComposed();
    // Whether the connection to the compositor has failed (SDL reports that only as a request
    // to quit).
    bool ConnectionLost() const;
    // Device pixels per window unit, as of the last present.
    int Scale() const { return scale_; }

  private:
    struct Connection;
    struct Buffer;
    // A buffer the compositor does not hold, of the given size: one made before if it can,
    // else a new one.
    Buffer& FreeBuffer(int width, int height);
    // The window's scale now, in device pixels per window unit.
    int WindowScale() const;
    // Hands `b` to the compositor as the window's next frame.
    void Attach(Buffer& b);

    SDL_Window* window_;
    std::unique_ptr<Connection> wl_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    int scale_ = 1;
    Buffer* composed_ = nullptr;  // the buffer ComposeTarget lent
};

}  // namespace fw
