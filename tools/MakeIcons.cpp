// Renders the program's icon into PNG files for the icon theme, at build time, so that the
// installed icons and the window's icon come from the one picture in ui/Icon.cpp.
//
//   make_icons DIR SIZE...   writes DIR/<SIZE>x<SIZE>/apps/blockfall.png for each SIZE, which
//                            must be a whole multiple of the icon's own size
//   make_icons --maskable DIR SIZE...
//                            writes DIR/<SIZE>x<SIZE>/apps/blockfall-maskable.png: the icon
//                            inside the safe zone of a mask, on the form's sky blue
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "IconRaster.h"
#include "framework/Colors.h"
#include "ui/Icon.h"

int main(int argc, char** argv) {
    const bool maskable = argc > 1 && std::string_view(argv[1]) == "--maskable";
    if (maskable) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::cerr << "usage: make_icons [--maskable] DIR SIZE...\n";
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
            (!maskable && size % icon.Width != 0)) {
            std::cerr << "make_icons: " << arg << " is not a whole multiple of the icon's "
                      << icon.Width << " pixels\n";
            return 2;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path file =
            dir / name / "apps" / (maskable ? "blockfall-maskable.png" : "blockfall.png");
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            std::cerr << "make_icons: cannot create " << file.parent_path() << ": " << ec.message()
                      << '\n';
            return 1;
        }
        std::string error;
        const RgbaPicture picture = maskable ? MaskableIconToRgba(icon, size, fw::clSkyBlue)
                                             : IconToRgba(icon, size / icon.Width);
        if (!WritePng(file.string(), picture, &error)) {
            std::cerr << "make_icons: cannot write " << file << ": " << error << '\n';
            return 1;
        }
    }
    return 0;
}
