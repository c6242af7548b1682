#include "platforms/win32/XInputPads.h"

#include "framework/PolledPads.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// After our own headers: <windows.h> defines macros (RGB, GetRValue) that our names share.
#include <windows.h>

namespace fw {
namespace {

// XINPUT_STATE and XINPUT_GAMEPAD as xinput.h declares them, so that nothing of XInput is
// linked: the library is found at run time.
struct GamepadState {
    WORD wButtons;
    BYTE bLeftTrigger;
    BYTE bRightTrigger;
    SHORT sThumbLX;
    SHORT sThumbLY;
    SHORT sThumbRX;
    SHORT sThumbRY;
};
struct State {
    DWORD dwPacketNumber;
    GamepadState Gamepad;
};

// wButtons' bits (XINPUT_GAMEPAD_*) by position; the thumbs' presses command nothing. Back comes
// before Start: both pressed within one read are Back held with Start.
constexpr PolledButton kButtons[] = {
    {0x0001, PadButton::DpadUp},       {0x0002, PadButton::DpadDown},
    {0x0004, PadButton::DpadLeft},     {0x0008, PadButton::DpadRight},
    {0x0020, PadButton::Back},         {0x0010, PadButton::Start},
    {0x0100, PadButton::LeftShoulder}, {0x0200, PadButton::RightShoulder},
    {0x1000, PadButton::South},        {0x2000, PadButton::East},
    {0x4000, PadButton::West},         {0x8000, PadButton::North},
};

float AxisValue(int raw) {
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

InputEvent PadEvent(InputEvent::Kind kind, int pad, std::int64_t timestampUs) {
    InputEvent ev{kind, 0, timestampUs};
    ev.pad = pad;
    return ev;
}

// A slot as a poll of it: XInput's Y points up; the framework's points down, as the screen's
// rows do.
PolledPad Polled(const XInputSlot& slot) {
    return {slot.buttons, AxisValue(slot.leftX), -AxisValue(slot.leftY)};
}

}  // namespace

void XInputChanges(int pad, const XInputSlot& before, const XInputSlot& after,
                   std::int64_t timestampUs, std::deque<InputEvent>& out) {
    if (!after.connected) {
        if (before.connected)
            out.push_back(PadEvent(InputEvent::Kind::PadRemoved, pad, timestampUs));
        return;
    }
    // A pad that comes starts from nothing held and the stick at rest.
    const XInputSlot from = before.connected ? before : XInputSlot{};
    if (!before.connected) out.push_back(PadEvent(InputEvent::Kind::PadAdded, pad, timestampUs));
    PolledPadChanges(pad, kButtons, Polled(from), Polled(after), timestampUs, out);
}

XInputPads::~XInputPads() {
    if (library_) FreeLibrary(static_cast<HMODULE>(library_));
}

bool XInputPads::Load() {
    if (loadTried_) return getState_ != nullptr;
    loadTried_ = true;
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput9_1_0.dll"}) {
        HMODULE library = LoadLibraryW(name);
        if (!library) continue;
        auto* proc = GetProcAddress(library, "XInputGetState");
        if (!proc) {
            FreeLibrary(library);
            continue;
        }
        library_ = library;
        getState_ = reinterpret_cast<GetState>(reinterpret_cast<void*>(proc));
        return true;
    }
    return false;
}

void XInputPads::Rescan(std::int64_t nowUs, std::deque<InputEvent>& out) {
    Read(nowUs, false, out);
}

void XInputPads::Read(std::int64_t nowUs, bool attachedOnly, std::deque<InputEvent>& out) {
    nextPollUs_.reset();
    if (!Load()) return;
    bool any = false;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const XInputSlot& before = slots_[i];
        if (attachedOnly && !before.connected) continue;
        State state{};
        XInputSlot next;
        if (getState_(static_cast<DWORD>(i), &state) == ERROR_SUCCESS) {
            next.connected = true;
            next.packet = state.dwPacketNumber;
            next.buttons = state.Gamepad.wButtons;
            next.leftX = state.Gamepad.sThumbLX;
            next.leftY = state.Gamepad.sThumbLY;
        }
        if (next.connected != before.connected || next.packet != before.packet) {
            XInputChanges(static_cast<int>(i), before, next, nowUs, out);
            slots_[i] = next;
        }
        any = any || next.connected;
    }
    if (!firstReadUs_) firstReadUs_ = nowUs;
    if (any) {
        nextPollUs_ = nowUs + kPollIntervalUs;
        startReads_ = std::size(kStartReadsUs);
    } else {
        while (startReads_ < std::size(kStartReadsUs) &&
               *firstReadUs_ + kStartReadsUs[startReads_] <= nowUs) {
            ++startReads_;
        }
        if (startReads_ < std::size(kStartReadsUs)) {
            nextPollUs_ = *firstReadUs_ + kStartReadsUs[startReads_];
        }
    }
}

void XInputPads::PollIfDue(std::int64_t nowUs, std::deque<InputEvent>& out) {
    if (!nextPollUs_ || nowUs < *nextPollUs_) return;
    // While a pad is attached only its slot is read: a read of an empty slot costs more than
    // one of a pad, and a pad that comes is told by the system (Rescan).
    const bool attached = std::any_of(slots_.begin(), slots_.end(),
                                      [](const XInputSlot& slot) { return slot.connected; });
    Read(nowUs, attached, out);
}

}  // namespace fw
