#pragma once
#include <cstdint>
#include <optional>

namespace fw {

// Where a key-down that a platform reports comes from. Each backend tells them apart by what
// its platform gives it: on X11 a press or an auto-repeat has a KeyPress event of the server
// behind it, while the key-downs SDL makes up at a focus change to bring its key state up to
// date have none; Win32, the browser and the game's own Wayland window report only real
// key-downs (the keys a Wayland compositor reports held as the focus arrives press nothing).
enum class KeyDownSource {
    Press,        // the key went down
    Repeat,       // the desktop's auto-repeat of a key held down, wherever it was pressed
    FocusReport,  // made up by the platform to report a key found held as the focus arrived
};

// Decides which key-downs are commands, the same way on every platform:
//
//   key-down                                        command   our own repeats follow it
//   Press                                           yes       yes, if the desktop does not
//                                                             repeat that key itself
//   Repeat (also of a key held across the focus)    yes       (the desktop repeats it)
//   FocusReport                                     no        no
//   our own repeat                                  yes       (it is one)
//
// A focus change itself presses nothing, and a key held across it acts only through the
// desktop's repeats of it, as a key held into a window does on Windows.
//
// Some desktops leave keys out of their auto-repeat (the X server's default repeat mask leaves
// out both Ctrl keys) while the game wants every held key to repeat. For such a key the filter
// makes the repeats itself, at the desktop's delay and interval, on the caller's clock: they
// follow only a press seen here, so a key held while the focus arrives, whose press went
// elsewhere, repeats nothing. As desktops do, only the latest key pressed repeats: another
// press, the key's release or the loss of the focus ends its repeats.
//
// Keys are the platform's physical key numbers.
class FocusKeyFilter {
  public:
    // The desktop's repeat delay and interval for our own repeats; an interval of 0 (as at
    // first) makes none.
    void SetRepeatTiming(std::int64_t delayUs, std::int64_t intervalUs);

    // A key-down of `key` at `nowUs`; `desktopRepeats` tells whether the desktop auto-repeats
    // that key itself. True if it is a command.
    bool KeyDown(int key, KeyDownSource source, bool desktopRepeats, std::int64_t nowUs);
    void Released(int key);
    void FocusLost();

    // When our next repeat falls due, if one will.
    std::optional<std::int64_t> RepeatDueUs() const;
    // The key of a repeat of our own that is due at `nowUs`, if any; each is a command.
    std::optional<int> TakeRepeat(std::int64_t nowUs);

  private:
    std::int64_t delayUs_ = 0;
    std::int64_t intervalUs_ = 0;
    std::optional<int> repeating_;  // the key our repeats follow
    std::int64_t dueUs_ = 0;
};

}  // namespace fw
