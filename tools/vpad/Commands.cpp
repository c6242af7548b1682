/*
 * Turns the text of one write into commands: the text is cut into lines, each line into words, and
 * the words are matched against the pad's tables in PadLayout.h. Names and ranges are checked
 * here, so the commands that come out name only buttons and axes the pad has. Nothing is kept
 * between calls.
 */
#include "Commands.h"

#include <charconv>
#include <sstream>

#include "PadLayout.h"

namespace vpad {
namespace {

// The words are views into `line`, so they last only as long as the caller's text. A '\r'
// separates words like a space, so lines ending in CRLF parse too.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// The whole word must be a number: "12x" stops short of `end` and fails, as do "+5" and a value
// too big for 32 bits.
bool ParseInt(std::string_view word, std::int32_t& value) {
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc() && p == end;
}

// One line's command, or an error text.
std::variant<Command, std::string> ParseLine(const std::vector<std::string_view>& w) {
    using Kind = Command::Kind;
    const std::string_view verb = w[0];
    if ((verb == "sync" || verb == "unplug" || verb == "plug") && w.size() == 1) {
        return Command{verb == "sync" ? Kind::Sync : verb == "plug" ? Kind::Plug : Kind::Unplug};
    }
    if ((verb == "press" || verb == "release") && w.size() == 2) {
        const ButtonSpec* b = FindButton(w[1]);
        if (!b) return "unknown button '" + std::string(w[1]) + "'";
        return Command{Kind::Key, b->code, verb == "press" ? 1 : 0};
    }
    if ((verb == "axis" || verb == "hat") && w.size() == 3) {
        const std::string name = verb == "hat" ? "hat" + std::string(w[1]) : std::string(w[1]);
        const AxisSpec* a = FindAxis(name);
        // `hat x` looks up "hatx"; this test keeps `axis hatx 1` from reaching the same entry.
        if (!a || (verb == "axis") == name.starts_with("hat")) {
            return "unknown " + std::string(verb) + " '" + std::string(w[1]) + "'";
        }
        std::int32_t value = 0;
        if (!ParseInt(w[2], value) || value < a->info.minimum || value > a->info.maximum) {
            std::ostringstream why;
            why << "'" << w[2] << "' is not a value of " << verb << " " << w[1] << " ("
                << a->info.minimum << ".." << a->info.maximum << ")";
            return why.str();
        }
        return Command{Kind::Abs, a->code, value};
    }
    return "cannot read '" + std::string(verb) + "' with " + std::to_string(w.size() - 1) +
           " argument(s)";
}

}  // namespace

bool ParseCommands(std::string_view text, std::vector<Command>& out, std::string& error) {
    std::vector<Command> commands;
    int number = 0;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        // Without the npos case, npos + 1 would wrap to 0 and the last line would be read for
        // ever.
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        // Skipped lines count too, so the number in an error matches the text as written.
        ++number;
        const std::vector<std::string_view> words = Words(line);
        if (words.empty() || words[0].starts_with('#')) continue;
        auto parsed = ParseLine(words);
        if (auto* why = std::get_if<std::string>(&parsed)) {
            error = "line " + std::to_string(number) + ": " + *why;
            return false;
        }
        commands.push_back(std::get<Command>(parsed));
    }
    out.insert(out.end(), commands.begin(), commands.end());
    return true;
}

}  // namespace vpad
