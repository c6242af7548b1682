#pragma once
// The page's side of the program, written in JavaScript (web_library.js) and linked in.
#include <cstdint>

extern "C" {

// The window: the canvas at the designed client size, and the caption as the page's title.
void web_open_window(int width, int height, const char* caption);
void web_set_caption(const char* caption);
void web_set_design_size(int width, int height);
// Puts the rectangle (left, top, w x h; may be empty) of a frame of R, G, B, A bytes on the
// canvas, which shows the rest of the frame already. Counts as a frame presented either way.
void web_present(const std::uint8_t* rgba, int width, int height, int left, int top, int w, int h);
// Starts listening for game controllers (web_pads.js), which then come as web_pad_added.
void web_watch_pads();
// Asks for one call of web_frame at the display's next refresh (once, however often asked).
void web_request_frame();
// Asks for one call of web_wake(ticket) after `delayMs` milliseconds (0: as soon as the page's
// other tasks allow).
void web_schedule_wake(int delayMs, std::uint32_t ticket);
// The page's text for assistive technology: the window's part `part` ("message", "level",
// "left") now says `text` (lines joined by CR LF; empty when the part shows nothing).
void web_say(const char* part, const char* text);
// Shows the one line of a fatal error on the page.
void web_report_fatal(const char* line);

// Text drawn by the browser's canvas; `font` is a CSS font.
// The line height of the font and where its baseline lies in the line, in pixels.
void web_text_metrics(const char* font, int* lineHeight, int* ascent);
int web_text_width(const char* font, const char* text);
// Writes the coverage (0..255) of the text drawn with its baseline at `ascent`, `width` x
// `height` bytes, into `coverage`.
void web_text_render(const char* font, const char* text, int width, int height, int ascent,
                     std::uint8_t* coverage);
}
