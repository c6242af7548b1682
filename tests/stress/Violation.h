#pragma once
#include <string>

namespace stress {

// A broken invariant: which one (a short name, the same for the same fault) and the detail.
struct Violation {
    std::string invariant;
    std::string detail;
    std::string ToString() const { return invariant + ": " + detail; }
};

}  // namespace stress
