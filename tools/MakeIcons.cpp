// Renders the program's icon into PNG files for the icon theme, at build time, so that the
// installed icons and the window's icon come from the one picture in ui/Icon.cpp.
//
//   make_icons DIR SIZE...   writes DIR/<SIZE>x<SIZE>/apps/blockfall.png for each SIZE, which
//                            must be a whole multiple of the icon's own size
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "IconRaster.h"
#include "ui/Icon.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: make_icons DIR SIZE...\n";
        return 2;
    }
    const fw::TIcon& icon = BlockfallIcon();
    if (icon.Width <= 0 || icon.Width != icon.Height) {
        std::cerr << "make_icons: the icon is not square\n";
        return 1;
    }
    const std::filesystem::path dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        int size = 0;
        const auto [end, err] = std::from_chars(arg.data(), arg.data() + arg.size(), size);
        if (err != std::errc{} || end != arg.data() + arg.size() || size <= 0 ||
            size % icon.Width != 0) {
            std::cerr << "make_icons: " << arg << " is not a whole multiple of the icon's "
                      << icon.Width << " pixels\n";
            return 2;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path file = dir / name / "apps" / "blockfall.png";
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            std::cerr << "make_icons: cannot create " << file.parent_path() << ": " << ec.message()
                      << '\n';
            return 1;
        }
        std::string error;
        if (!WritePng(file.string(), IconToRgba(icon, size / icon.Width), &error)) {
            std::cerr << "make_icons: cannot write " << file << ": " << error << '\n';
            return 1;
        }
    }
    return 0;
}
