// Writes the Windows icon file from the program's icon picture in ui/Icon.cpp, at each of
// kIcoScales times its size. The file is checked in as data/blockfall.ico, since the Windows
// build, made with a cross compiler, cannot run a program of its own; a test checks that the
// file is what this tool writes, and `make icons` writes it again.
//
//   make_ico FILE
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "IcoWriter.h"
#include "IconRaster.h"
#include "ui/Icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_ico FILE\n";
        return 2;
    }
    const std::vector<std::uint8_t> bytes = BlockfallIco();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::cerr << "make_ico: cannot write " << argv[1] << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    return 0;
}
