/*
 * Message texts for the pause and help toggles, which hand them to printMessage; the help text
 * separates its lines with CR LF.
 */
#pragma once

inline constexpr const char* kPausedText = "PAUSED";
inline constexpr const char* kHelpText =
    "F1 - close/hide help\r\n"
    "Enter - start/restart game\r\n"
    "Left Arrow - move tetrimino left\r\n"
    "Right Arrow - move tetrimino right\r\n"
    "Up Arrow - turn tetrimino right\r\n"
    "Down Arror - soft drop\r\n"
    "Ctrl - turn tetrimino left\r\n"
    "Space - hard drop\r\n"
    "Esc - pause/unpause game";
