#include "harness/Scaled.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

namespace e2e {

Capture Crop(const Capture& c, int left, int top, int width, int height) {
    // With two opposite corners inside, the whole rectangle is.
    if (!c.Contains(left, top) || !c.Contains(left + width - 1, top + height - 1)) {
        throw std::out_of_range("the area to crop reaches outside the picture");
    }
    Capture out;
    out.width = width;
    out.height = height;
    out.pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) out.pixels.push_back(c.At(x, y));
    }
    return out;
}

int MixedSquares(const Capture& c, int n) {
    int mixed = 0;
    // Incomplete squares at the right and bottom edges are skipped: at width 10 and n = 4, x takes
    // 0 and 4.
    for (int y = 0; y + n <= c.height; y += n) {
        for (int x = 0; x + n <= c.width; x += n) {
            const Rgb corner = c.At(x, y);
            bool same = true;
            for (int dy = 0; dy < n && same; ++dy) {
                for (int dx = 0; dx < n && same; ++dx) same = c.At(x + dx, y + dy) == corner;
            }
            if (!same) ++mixed;
        }
    }
    return mixed;
}

Capture Shrunk(const Capture& c, int n) {
    Capture out;
    out.width = c.width / n;
    out.height = c.height / n;
    out.pixels.reserve(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) out.pixels.push_back(c.At(x * n, y * n));
    }
    return out;
}

std::optional<screen::Point> FindGameOrigin(const Capture& c, int n) {
    // The frame's bottom edge: the last row with a run of the frame colour nearly as wide as the
    // board; the run begins at the board's left edge. Its top-left corner has the frame colour
    // too. Nothing the game draws covers the bottom edge or that corner, where a tetrimino
    // entering the board partly above it covers part of the top edge until it falls a row, and
    // the falling tetrimino's column covers the side it is beside.
    const int wanted = (screen::kBoardWidth - 4) * n;
    for (int y = c.height - 1; y >= 0; --y) {
        int run = 0;
        for (int x = 0; x < c.width; ++x) {
            run = c.At(x, y) == screen::kFrameColour ? run + 1 : 0;
            if (run < wanted) continue;
            const int left = x - wanted + 1;
            const int top = y + 1 - screen::kBoardHeight * n;
            if (top < 0 || c.At(left, top) != screen::kFrameColour) break;
            return screen::Point{left - screen::kBoardLeft * n, top - screen::kBoardTop * n};
        }
    }
    return std::nullopt;
}

int TitleBarRows(const Capture& c, screen::Point origin, int width) {
    const Rgb background = c.At(c.width - 1, 0);
    int rows = 0;
    for (int y = origin.y - 1; y >= 0; --y, ++rows) {
        std::map<std::tuple<int, int, int>, int> colours;
        int most = 0;
        for (int x = std::max(0, origin.x); x < origin.x + width && x < c.width; ++x) {
            const Rgb p = c.At(x, y);
            if (p != background) most = std::max(most, ++colours[{p.r, p.g, p.b}]);
        }
        if (most * 4 < width * 3) break;
    }
    return rows;
}

std::optional<GameOnOutput> FindGameOnOutput(const Capture& output, int n) {
    const auto origin = FindGameOrigin(output, n);
    const int width = screen::kClientWidth * n;
    const int height = screen::kClientHeight * n;
    if (!origin || origin->x < 0 || origin->y < 0 ||
        !output.Contains(origin->x + width - 1, origin->y + height - 1)) {
        return std::nullopt;
    }
    return GameOnOutput{*origin, Crop(output, origin->x, origin->y, width, height)};
}

}  // namespace e2e
