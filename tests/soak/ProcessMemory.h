#pragma once

namespace soak {

// The process's resident memory (its working set on Windows), in KiB.
long ResidentKiB();
// The bytes the allocator has handed out and not taken back.
long HeapInUseBytes();

}  // namespace soak
