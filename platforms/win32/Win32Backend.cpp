#include "platforms/win32/Win32Backend.h"

#include <algorithm>
#include <string>

#include "framework/Clock.h"
#include "framework/Errors.h"
#include "framework/TIcon.h"
#include "framework/WindowPlacement.h"
#include "platforms/win32/Win32Text.h"

// After our own headers: <windows.h> defines macros (RGB, GetRValue) that our names share.
#include <windows.h>

#include <dbt.h>
#include <mmsystem.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace fw {
namespace {

constexpr wchar_t kWindowClass[] = L"blockfall.TForm";
// A single border that cannot be dragged, with a title bar, the system menu and the minimise
// and maximise buttons.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// The icon in the program's resources, the one Explorer shows.
constexpr int kIconResource = 1;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* backend = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!backend) return DefWindowProcW(hwnd, message, wParam, lParam);
    return backend->Handle(hwnd, message, wParam, lParam);
}

// The outer rectangle of a window whose client area is width x height.
SIZE OuterSize(int width, int height) {
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, kStyle, FALSE, 0);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// The usable area (the screen less the task bar) of the monitor nearest to `r`.
PixelRect WorkAreaNear(const PixelRect& r) {
    const RECT rect{r.left, r.top, r.left + r.width, r.top + r.height};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    RECT area{};
    if (GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) {
        area = info.rcWork;
    } else if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        return PixelRect{};
    }
    return PixelRect{area.left, area.top, area.right - area.left, area.bottom - area.top};
}

std::string LastErrorText() {
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = "error " + std::to_string(code);
    if (n && text) {
        std::string message = NarrowFromWide(text);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                    message.back() == ' ' || message.back() == '.')) {
            message.pop_back();
        }
        if (!message.empty()) out = message;
    }
    if (text) LocalFree(text);
    return out;
}

// Copies a 32-bit top-down picture to the device context at (0, 0).
void CopyToDevice(HDC dc, const Bitmap& picture) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.Width();
    info.bmiHeader.biHeight = -picture.Height();  // negative: the first row is the top one
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(picture.Width()),
                      static_cast<DWORD>(picture.Height()), 0, 0, 0,
                      static_cast<UINT>(picture.Height()), picture.Pixels(), &info, DIB_RGB_COLORS);
}

HICON IconFromBitmap(const Bitmap& picture) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = picture.Width();
    header.bV5Height = -picture.Height();
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour) return nullptr;
    std::copy_n(picture.Pixels(), static_cast<std::size_t>(picture.Width()) * picture.Height(),
                static_cast<std::uint32_t*>(bits));
    // The mask is unused with an alpha channel, but an icon must have one.
    HBITMAP mask = CreateBitmap(picture.Width(), picture.Height(), 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    if (mask) DeleteObject(mask);
    return icon;
}

}  // namespace

Win32Backend::Win32Backend() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &WindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw FatalError("cannot open a window: the window class cannot be registered (" +
                         LastErrorText() + ")");
    }
    // A high-resolution waitable timer (Windows 10 1803 and later) ends waits to within a
    // fraction of a millisecond; an ordinary one needs the system timer raised to 1 ms.
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                    TIMER_ALL_ACCESS);
    highResolution_ = timer_ != nullptr;
    if (!timer_) timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    if (!timer_) {
        throw FatalError("cannot run: no waitable timer (" + LastErrorText() + ")");
    }
}

Win32Backend::~Win32Backend() {
    if (deviceNotify_) UnregisterDeviceNotification(deviceNotify_);
    if (window_) {
        // Destroying the window sends it messages that no longer reach us.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
    if (periodRaised_) timeEndPeriod(1);
    if (timer_) CloseHandle(timer_);
}

void Win32Backend::OpenWindow(const WindowSpec& window) {
    const SIZE outer = OuterSize(window.clientWidth, window.clientHeight);
    const PixelRect designed{window.left, window.top, static_cast<int>(outer.cx),
                             static_cast<int>(outer.cy)};
    const PixelRect placed = FitToWorkArea(designed, WorkAreaNear(designed));
    window_ = CreateWindowExW(0, kWindowClass, WideFromUtf8(window.caption).c_str(), kStyle,
                              placed.left, placed.top, placed.width, placed.height, nullptr,
                              nullptr, GetModuleHandleW(nullptr), this);
    if (!window_) {
        // Without a desktop to show it on, Windows may refuse the window without saying why.
        const bool why = GetLastError() != ERROR_SUCCESS;
        throw FatalError("cannot open a window: " +
                         (why ? LastErrorText() : std::string("the system has no desktop for it")));
    }
    if (window.icon) SetIcon(*window.icon);
    // Devices of every interface class coming and going, controllers among them, are told to
    // the window (WM_DEVICECHANGE), so that a controller is found while none is read.
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    deviceNotify_ = RegisterDeviceNotificationW(
        window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
}

void Win32Backend::SetCaption(const std::string& caption) {
    if (window_) SetWindowTextW(window_, WideFromUtf8(caption).c_str());
}

void Win32Backend::SetClientSize(int width, int height) {
    if (!window_) return;
    const SIZE outer = OuterSize(width, height);
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Backend::SetIcon(const TIcon& icon) {
    if (!window_) return;
    const int big = GetSystemMetrics(SM_CXICON);
    const int small = GetSystemMetrics(SM_CXSMICON);
    // The picture repeated to the nearest whole multiple of the size asked for; Windows scales
    // what is left.
    const auto scaled = [&icon](int size) { return icon.ToBitmap(std::max(1, size / icon.Width)); };
    HICON newBig = IconFromBitmap(scaled(big));
    HICON newSmall = IconFromBitmap(scaled(small));
    if (newBig) SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(newBig));
    if (newSmall) SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(newSmall));
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
    bigIcon_ = newBig;
    smallIcon_ = newSmall;
}

std::intptr_t Win32Backend::Handle(HWND window, unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
    const SteadyClock clock;
    switch (message) {
        case WM_CLOSE:
            // The loop ends; the window goes with the backend.
            queue_.push_back(InputEvent{InputEvent::Kind::Quit, 0, clock.nowUs()});
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            // One message per press, and one per repeat the keyboard makes while a key is held,
            // also of a key held as the window gains the focus; Windows reports no key-down
            // for the focus change itself. With Alt held, or for F10, the message is the
            // system's key-down: the form sees those keys all the same.
            const auto vk = static_cast<std::uint16_t>(wParam & 0xFFFF);
            const bool wasDown = (lParam & (1 << 30)) != 0;
            const KeyDownSource source = wasDown ? KeyDownSource::Repeat : KeyDownSource::Press;
            if (focusKeys_.KeyDown(vk, source, true, clock.nowUs())) {
                queue_.push_back(InputEvent{InputEvent::Kind::KeyDown, vk, clock.nowUs()});
            }
            // Alt+F4 closes the window through the system's own handling. Nothing else goes
            // there: Alt or F10 alone would enter the menu mode, where the next keys are lost.
            if (message == WM_SYSKEYDOWN && wParam == VK_F4) break;
            return 0;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            focusKeys_.Released(static_cast<int>(wParam & 0xFFFF));
            return 0;
        case WM_SETFOCUS:
            queue_.push_back(InputEvent{InputEvent::Kind::FocusGained, 0, clock.nowUs()});
            break;
        case WM_KILLFOCUS:
            focusKeys_.FocusLost();
            queue_.push_back(InputEvent{InputEvent::Kind::FocusLost, 0, clock.nowUs()});
            break;
        case WM_ACTIVATE:
        case WM_DEVICECHANGE:
            // A controller plugged in or out while none is read, or while the window was in the
            // background, is found at the next wait.
            padsRescan_ = true;
            break;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) {
                InputEvent ev{InputEvent::Kind::Resized, 0, clock.nowUs()};
                ev.width = LOWORD(lParam);
                ev.height = HIWORD(lParam);
                queue_.push_back(ev);
            }
            return 0;
        case WM_ERASEBKGND:
            return 1;  // every pixel is painted from the frame
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            Paint(dc);
            EndPaint(window, &ps);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Win32Backend::Paint(void* dc) const {
    if (shown_.Width() > 0) CopyToDevice(static_cast<HDC>(dc), shown_);
}

bool Win32Backend::PumpMessages() {
    bool any = false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        any = true;
        if (msg.message == WM_QUIT) {
            queue_.push_back(InputEvent{InputEvent::Kind::Quit, 0, SteadyClock().nowUs()});
            continue;
        }
        // No TranslateMessage: key-downs are all we read, and character messages are not.
        DispatchMessageW(&msg);
    }
    return any;
}

void Win32Backend::Sleep(std::int64_t deadlineUs) {
    if (deadlineUs < 0) {
        // Idle: nothing is timed, so the system timer may go back to its usual rate.
        if (periodRaised_) {
            timeEndPeriod(1);
            periodRaised_ = false;
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        return;
    }
    const std::int64_t left = deadlineUs - SteadyClock().nowUs();
    if (left <= 0) return;
    if (!highResolution_ && !periodRaised_) {
        periodRaised_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
    LARGE_INTEGER due;
    due.QuadPart = -left * 10;  // relative, in units of 100 ns
    HANDLE timer = timer_;
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
        MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        CancelWaitableTimer(timer);
    } else {
        const DWORD ms = static_cast<DWORD>(std::max<std::int64_t>(1, left / 1000));
        MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

std::optional<InputEvent> Win32Backend::WaitEvent(std::int64_t timeoutUs) {
    const SteadyClock clock;
    const std::int64_t deadline = timeoutUs < 0 ? -1 : clock.nowUs() + timeoutUs;
    for (;;) {
        if (queue_.empty()) PumpMessages();
        if (queue_.empty()) ReadPads(clock.nowUs());
        if (!queue_.empty()) {
            const InputEvent ev = queue_.front();
            queue_.pop_front();
            return ev;
        }
        if (deadline >= 0 && clock.nowUs() >= deadline) return std::nullopt;
        std::int64_t wake = deadline;
        if (const auto poll = pads_.NextPollUs(); poll && (wake < 0 || *poll < wake)) wake = *poll;
        Sleep(wake);
    }
}

void Win32Backend::ReadPads(std::int64_t nowUs) {
    // XInput's first read, which loads it and can take tens of milliseconds, waits for the first
    // frame to be shown.
    if (shown_.Width() == 0) return;
    if (!padsStarted_ || padsRescan_) {
        padsStarted_ = true;
        padsRescan_ = false;
        pads_.Rescan(nowUs, queue_);
        return;
    }
    pads_.PollIfDue(nowUs, queue_);
}

PadRepeatTiming Win32Backend::PadRepeat() const {
    // The delay from 0 (250 ms) to 3 (1 s); the speed from 0 (about 2.5 a second) to 31 (about
    // 30 a second).
    int delay = 1;
    DWORD speed = 31;
    if (!SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0)) delay = 1;
    if (!SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0)) speed = 31;
    const double perSecond = 2.5 + std::min<DWORD>(speed, 31) * (30.0 - 2.5) / 31;
    return PadRepeatTiming{(std::clamp(delay, 0, 3) + 1) * 250'000LL,
                           static_cast<std::int64_t>(1'000'000 / perSecond)};
}

void Win32Backend::Present(const Bitmap& frame) {
    shown_ = frame;
    if (!window_) return;
    HDC dc = GetDC(window_);
    if (!dc) return;
    Paint(dc);
    ReleaseDC(window_, dc);
}

int Win32Backend::RefreshHz() const {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) &&
        mode.dmDisplayFrequency > 1) {
        return static_cast<int>(mode.dmDisplayFrequency);
    }
    return 60;
}

}  // namespace fw
