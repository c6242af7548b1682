#pragma once
#include <string>

#include "harness/Capture.h"
#include "harness/GameProcess.h"
#include "harness/XClient.h"

namespace e2e {

// A desktop's compositor as the desktop tests drive it (KwinSession, MutterSession): the game's
// environment on it, natively or on its Xwayland, keys, pictures of the whole output, its scale,
// and its own actions on the game's window (titled "Form1"), as a player takes them.
class Desktop {
  public:
    virtual ~Desktop() = default;

    virtual GameProcess::Environment GameEnvironment(bool xwayland) const = 0;
    virtual void Press(Key key) = 0;
    // The whole output at its device pixels.
    virtual Capture Grab() = 0;
    // The output's scale, as a player's settings set it; true once the compositor took it.
    virtual bool SetScale(int scale) = 0;
    virtual void Maximise() = 0;
    virtual void Close() = 0;
    // Whether the game's window has the keyboard, where the compositor tells; else true.
    virtual bool GameFocused() = 0;
    // What the compositor tells of the game's window: lines "frame WxH" and "desktop file
    // NAME", or "" where it tells nothing.
    virtual std::string Describe() = 0;
    virtual std::string Log() const = 0;
};

}  // namespace e2e
