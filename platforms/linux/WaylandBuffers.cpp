/*
 * Hands out frames in shared memory for drawing. A caller asks for a size and gets a buffer whose
 * busy flag is clear; the flag is set when the buffer is attached, and the compositor's release
 * event clears it through the listener, so a frame still being read is not drawn over.
 */
#include "platforms/linux/WaylandBuffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "framework/Errors.h"
#include "framework/Platform.h"

namespace fw {

namespace {

void OnBufferRelease(void* data, wl_buffer*) {
    static_cast<ShmBuffer*>(data)->busy = false;
}

const wl_buffer_listener kBufferListener{OnBufferRelease};

[[noreturn]] void NoSharedMemory() {
    throw FatalError("cannot show the window: no shared memory for its frames");
}

}  // namespace

ShmBuffer::~ShmBuffer() {
    if (buffer) wl_buffer_destroy(buffer);
    if (pixels) munmap(pixels, bytes);
}

ShmBuffer& ShmBuffers::Free(int width, int height) {
    std::unique_ptr<ShmBuffer>* slot = nullptr;
    for (auto& b : buffers_) {
        if (b->busy) continue;
        if (b->width == width && b->height == height) return *b;
        slot = &b;  // free but of another size: made anew
    }
    if (!slot) slot = &buffers_.emplace_back();
    auto b = std::make_unique<ShmBuffer>();
    b->width = width;
    b->height = height;
    // Widening before the multiplication keeps the product out of int: 640 by 480 gives 1228800
    // bytes.
    b->bytes = static_cast<std::size_t>(width) * height * 4;
    const int fd = memfd_create("blockfall-frame", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(b->bytes)) != 0) {
        if (fd >= 0) close(fd);
        NoSharedMemory();
    }
    void* pixels = mmap(nullptr, b->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        NoSharedMemory();
    }
    b->pixels = pixels;
    PrepareFreshMemory(b->pixels, b->bytes);
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(b->bytes));
    b->buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, and the mapping outlasts
    // its descriptor, so both handles can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(b->buffer, &kBufferListener, b.get());
    *slot = std::move(b);
    return **slot;
}

}  // namespace fw
