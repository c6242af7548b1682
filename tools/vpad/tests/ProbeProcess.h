#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/VirtualPad.h"
#include "harness/Wait.h"

namespace vpad {

// vpad_sdl_probe started with these changes to the environment, and the lines it has printed.
class ProbeProcess {
  public:
    explicit ProbeProcess(const e2e::VirtualPad::Environment& env);

    std::vector<std::string> Lines() const;
    // The next line after those already taken that starts with `prefix`, waiting for it; ""
    // if none comes. Lines before it are taken too.
    std::string Next(const std::string& prefix, std::chrono::milliseconds timeout = e2e::kPatience);
    // Everything it has printed, for a failure's message.
    std::string Output() const { return out_.Read() + err_.Read(); }

  private:
    e2e::TempFile out_, err_;
    std::unique_ptr<e2e::ChildProcess> process_;
    size_t taken_ = 0;
};

}  // namespace vpad
