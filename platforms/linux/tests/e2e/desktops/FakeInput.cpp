/*
 * Plays keyboard and mouse to KWin over a Wayland connection of its own. The constructor connects,
 * lets the registry callback bind the fake input object, and authenticates before any event is
 * sent. Keys pass through Send and clicks go straight to the protocol, and both end in Flush,
 * whose roundtrip means the compositor has handled the request before the next one goes out.
 */
#include "FakeInput.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "EvdevKeys.h"
#include "fake-input-client-protocol.h"

namespace e2e {
namespace {

// `data` is the address of the constructor's input_, which stays null if the interface is never
// announced. The version is capped at 4: an offer of 5 binds 4, while an offer of 3 binds 3 and
// the constructor then refuses it.
void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0) return;
    *static_cast<org_kde_kwin_fake_input**>(data) =
        static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(
            registry, name, &org_kde_kwin_fake_input_interface, std::min(version, 4u)));
}

void OnGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemoved};

}  // namespace

FakeInput::FakeInput(const std::string& runtimeDir, const std::string& socket) {
    display_ = wl_display_connect((runtimeDir + "/" + socket).c_str());
    if (!display_) throw std::runtime_error("cannot connect to the compositor at " + socket);
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, &input_);
    // The globals are announced during this roundtrip, so input_ can be judged right after it.
    wl_display_roundtrip(display_);
    if (!input_ || org_kde_kwin_fake_input_get_version(input_) < 4) {
        throw std::runtime_error("the compositor offers no fake input of keys");
    }
    org_kde_kwin_fake_input_authenticate(input_, "blockfall tests", "plays the game");
    Flush();
}

FakeInput::~FakeInput() {
    if (input_) org_kde_kwin_fake_input_destroy(input_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) wl_display_disconnect(display_);
}

void FakeInput::Flush() {
    if (wl_display_roundtrip(display_) < 0) throw std::runtime_error("the compositor went away");
}

void FakeInput::Send(int evdevCode, bool pressed) {
    org_kde_kwin_fake_input_keyboard_key(
        input_, static_cast<std::uint32_t>(evdevCode),
        pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    Flush();
}

void FakeInput::Press(Key key) {
    Hold(key);
    Release(key);
}

void FakeInput::Hold(Key key) {
    Send(EvdevCode(key), true);
}

void FakeInput::Release(Key key) {
    Send(EvdevCode(key), false);
}

void FakeInput::Click(int x, int y) {
    // The pointer moves first, since a button event carries no position.
    org_kde_kwin_fake_input_pointer_motion_absolute(input_, wl_fixed_from_int(x),
                                                    wl_fixed_from_int(y));
    Flush();
    org_kde_kwin_fake_input_button(input_, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
    Flush();
    org_kde_kwin_fake_input_button(input_, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
    Flush();
}

}  // namespace e2e
