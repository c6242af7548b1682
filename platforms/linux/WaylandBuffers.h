#pragma once
#include <wayland-client.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace fw {

// One buffer in a pool of shared memory of its own; busy from its attaching until the
// compositor releases it.
struct ShmBuffer {
    int width = 0;
    int height = 0;
    std::size_t bytes = 0;
    void* pixels = nullptr;
    wl_buffer* buffer = nullptr;
    bool busy = false;

    ShmBuffer() = default;
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;
    ~ShmBuffer();
};

// The window's frames in shared memory (XRGB8888, rows without padding), owned by
// WaylandWindow. Usually two buffers take turns: the compositor gives one back as it takes the
// next. A free buffer of another size is made anew in its place.
class ShmBuffers {
  public:
    explicit ShmBuffers(wl_shm* shm) : shm_(shm) {}

    // A buffer of this size that the compositor does not hold. Throws FatalError when no
    // shared memory can be had.
    ShmBuffer& Free(int width, int height);
    void Clear() { buffers_.clear(); }

  private:
    wl_shm* shm_;
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
};

}  // namespace fw
