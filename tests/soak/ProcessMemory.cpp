#include "ProcessMemory.h"

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime: the bytes its allocator has handed out and not taken back.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#ifdef _WIN32
#include <windows.h>

#include <psapi.h>
#else
#include <unistd.h>

#include <fstream>
#endif

namespace soak {

#ifdef _WIN32

long ResidentKiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<long>(counters.WorkingSetSize / 1024);
}

long HeapInUseBytes() {
    long used = 0;
    _HEAPINFO block{};
    while (_heapwalk(&block) == _HEAPOK) {
        if (block._useflag == _USEDENTRY) used += static_cast<long>(block._size);
    }
    return used;
}

#elif defined(__EMSCRIPTEN__)

// WebAssembly: the program's memory is its linear memory, which only grows, in pages of 64 KiB.
long ResidentKiB() {
    return static_cast<long>(__builtin_wasm_memory_size(0)) * 64;
}

long HeapInUseBytes() {
    return static_cast<long>(mallinfo().uordblks);
}

#else

long ResidentKiB() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long HeapInUseBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<long>(mallinfo2().uordblks);
#endif
}

#endif

}  // namespace soak
