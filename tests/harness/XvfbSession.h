#pragma once
#include <memory>
#include <string>

#include "harness/ChildProcess.h"

namespace e2e {

// The X display name of display number `n`, ":<n>".
std::string DisplayNameOf(int n);

// The lowest display number from `first` upwards that has neither a socket in /tmp/.X11-unix
// nor a lock file in /tmp, that is one no X server on this machine uses or claims: a display
// for checking what the game does where nothing serves it.
int FindUnusedDisplayNumber(int first);

// A private X server: Xvfb on a display number it picks itself among the free ones, with one
// screen of 24-bit colour (1024 x 768 unless told) and no TCP listener. The constructor returns
// once the server accepts connections; the destructor stops it. It never touches a display it
// did not start.
class XvfbSession {
  public:
    XvfbSession(int screenWidth = 1024, int screenHeight = 768);
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    int Number() const { return number_; }
    std::string DisplayName() const { return DisplayNameOf(number_); }
    // Ends the server at once, as a crash would, and waits until it has gone.
    void Kill();

  private:
    int number_ = -1;
    std::unique_ptr<TempFile> log_;
    std::unique_ptr<ChildProcess> server_;
};

}  // namespace e2e
