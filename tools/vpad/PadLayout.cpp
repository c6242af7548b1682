/*
 * Looks up buttons and axes by walking the pad's fixed tables; the pointers returned point into
 * those tables and so stay valid, and null means no entry.
 */
#include "PadLayout.h"

namespace vpad {

const ButtonSpec* FindButton(std::string_view name) {
    for (const ButtonSpec& b : kButtons) {
        if (b.name == name || b.alias == name) return &b;
    }
    return nullptr;
}

const AxisSpec* FindAxis(std::string_view name) {
    for (const AxisSpec& a : kAxes) {
        if (a.name == name) return &a;
    }
    return nullptr;
}

const AxisSpec* AxisByCode(unsigned code) {
    for (const AxisSpec& a : kAxes) {
        if (a.code == code) return &a;
    }
    return nullptr;
}

}  // namespace vpad
