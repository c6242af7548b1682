#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

namespace stress {

// A broken invariant: which one (a short name, the same for the same fault) and the detail.
struct Violation {
    std::string invariant;
    std::string detail;
    std::string ToString() const { return invariant + ": " + detail; }
};

// A violation of `invariant` with its detail formatted as printf does.
__attribute__((format(printf, 2, 3))) inline Violation Broken(const char* invariant,
                                                              const char* fmt, ...) {
    char buf[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return Violation{invariant, buf};
}

}  // namespace stress
