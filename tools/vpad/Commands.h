#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vpad {

// One line written to the control file:
//   press BUTTON | release BUTTON     a button (PadLayout.h names them: south, east, start, ...)
//   axis AXIS VALUE                   lx ly rx ry (-32768..32767), lt rt (0..255)
//   hat x|y -1|0|1                    the d-pad
//   sync                              ends the report here (every write ends one anyway)
//   unplug | plug                     event0 goes away (its readers get ENODEV) or comes back
struct Command {
    enum class Kind { Key, Abs, Sync, Unplug, Plug };
    Kind kind;
    std::uint16_t code = 0;
    std::int32_t value = 0;
};

// Parses a whole write: every line or none. On a bad line, returns false and says why in
// `error` ("line 2: unknown button 'sotuh'"). Blank lines and lines starting with '#' are skipped.
bool ParseCommands(std::string_view text, std::vector<Command>& out, std::string& error);

}  // namespace vpad
