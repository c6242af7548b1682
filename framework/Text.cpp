/*
 * Splitting keeps empty lines: "a\r\n\r\nb" gives "a", "" and "b", and empty text gives one empty
 * line. A lone CR or LF stays in its line.
 */
#include "framework/Text.h"

namespace fw {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t brk = text.find("\r\n", start);
        if (brk == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, brk - start));
        start = brk + 2;
    }
}

std::string IntToStr(long long value) {
    return std::to_string(value);
}

}  // namespace fw
