#pragma once
#include <deque>
#include <string>

#include "framework/Backend.h"
#include "framework/Bitmap.h"
#include "framework/FocusKeyFilter.h"
#include "platforms/win32/XInputPads.h"

struct HWND__;
struct HICON__;

namespace fw {

// A real window through the Win32 API. Frames are copied to the window with SetDIBitsToDevice;
// waits sleep in MsgWaitForMultipleObjectsEx on a waitable timer, so that 1 ms timers are met.
// Controllers come through XInput (XInputPads), first read once the first frame is shown.
class Win32Backend final : public Backend {
  public:
    Win32Backend();
    ~Win32Backend() override;
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    void OpenWindow(const WindowSpec& window) override;
    void SetCaption(const std::string& caption) override;
    void SetClientSize(int width, int height) override;
    void SetIcon(const TIcon& icon) override;
    std::optional<InputEvent> WaitEvent(std::int64_t timeoutUs) override;
    void Present(const Bitmap& frame) override;
    int RefreshHz() const override;
    // Windows' keyboard delay and speed, as the control panel sets them.
    PadRepeatTiming PadRepeat() const override;

    // The window procedure's work, called for every message of our window, from its creation.
    std::intptr_t Handle(HWND__* window, unsigned message, std::uintptr_t wParam,
                         std::intptr_t lParam);

  private:
    // Dispatches every waiting message; true if any was there.
    bool PumpMessages();
    // Sleeps until a message arrives or the steady clock reaches `deadlineUs` (-1: no limit).
    void Sleep(std::int64_t deadlineUs);
    void Paint(void* dc) const;
    // Reads the controllers when due; queues what changed.
    void ReadPads(std::int64_t nowUs);

    HWND__* window_ = nullptr;
    void* timer_ = nullptr;        // the waitable timer's handle
    bool highResolution_ = false;  // the timer is a high-resolution one
    bool periodRaised_ = false;    // timeBeginPeriod(1) is in force
    HICON__* bigIcon_ = nullptr;
    HICON__* smallIcon_ = nullptr;
    std::deque<InputEvent> queue_;  // events the window procedure saw, oldest first
    FocusKeyFilter focusKeys_;      // Windows repeats every key itself: it makes no repeats
    Bitmap shown_;                  // the last presented frame, painted again on WM_PAINT
    XInputPads pads_;
    bool padsStarted_ = false;      // XInput was read for the first time
    bool padsRescan_ = false;       // a device change or an activation: read every slot again
    void* deviceNotify_ = nullptr;  // the registration for devices' arrivals and removals
};

}  // namespace fw
