// vpad_private_udev: runs a command in a private udev (PrivateUdev.h), for tests that are not
// C++ programs, the browsers' among them:
//   vpad_private_udev COMMAND [ARG...]
// There vpad --udev tells the command's programs of the pad's comings and goings.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "PrivateUdev.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vpad_private_udev COMMAND [ARG...]\n");
        return 2;
    }
    if (auto why = vpad::EnterPrivateUdev()) {
        std::fprintf(stderr, "vpad_private_udev: %s\n", why->c_str());
        return 1;
    }
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "vpad_private_udev: cannot run %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
