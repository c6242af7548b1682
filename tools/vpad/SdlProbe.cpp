// vpad_sdl_probe: opens every game controller SDL finds, through SDL's own joystick backends,
// and prints one line per thing it sees, flushed at once, until SIGTERM:
//   ready (SDL's joystick subsystem has started, and with it its udev monitor)
//   added name="<joystick name>" controller="<controller name>" vendor=045e product=028e
//       buttons=<n> axes=<n> hats=<n> mapping=<SDL's mapping string>      (one line)
//   joystick name="<name>" (a joystick SDL has no controller mapping for)
//   button <SDL's button name> down|up
//   axis <SDL's axis name> <value>
//   removed
// With SDL_JOYSTICK_DEVICE naming a vpad's event0 it shows what a game would see of that pad.
#include <SDL.h>

#include <cstdio>
#include <string>

namespace {

void Line(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void Added(int index) {
    if (!SDL_IsGameController(index)) {
        Line("joystick name=\"" + std::string(SDL_JoystickNameForIndex(index)) + "\"");
        return;
    }
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    if (!pad) {
        Line("error " + std::string(SDL_GetError()));
        return;
    }
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(pad);
    char* mapping = SDL_GameControllerMapping(pad);
    char ids[64];
    std::snprintf(ids, sizeof ids, "vendor=%04x product=%04x", SDL_JoystickGetVendor(joystick),
                  SDL_JoystickGetProduct(joystick));
    Line("added name=\"" + std::string(SDL_JoystickName(joystick)) + "\" controller=\"" +
         SDL_GameControllerName(pad) + "\" " + ids +
         " buttons=" + std::to_string(SDL_JoystickNumButtons(joystick)) +
         " axes=" + std::to_string(SDL_JoystickNumAxes(joystick)) + " hats=" +
         std::to_string(SDL_JoystickNumHats(joystick)) + " mapping=" + (mapping ? mapping : ""));
    SDL_free(mapping);
}

}  // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "vpad_sdl_probe: %s\n", SDL_GetError());
        return 1;
    }
    Line("ready");
    SDL_Event e;
    while (SDL_WaitEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                SDL_Quit();
                return 0;
            case SDL_CONTROLLERDEVICEADDED:
                Added(e.cdevice.which);
                break;
            case SDL_JOYDEVICEADDED:
                if (!SDL_IsGameController(e.jdevice.which)) Added(e.jdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which)) {
                    SDL_GameControllerClose(pad);
                }
                Line("removed");
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                Line(std::string("button ") +
                     SDL_GameControllerGetStringForButton(
                         SDL_GameControllerButton(e.cbutton.button)) +
                     (e.type == SDL_CONTROLLERBUTTONDOWN ? " down" : " up"));
                break;
            case SDL_CONTROLLERAXISMOTION:
                Line(std::string("axis ") +
                     SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(e.caxis.axis)) +
                     " " + std::to_string(e.caxis.value));
                break;
            default:
                break;
        }
    }
    std::fprintf(stderr, "vpad_sdl_probe: %s\n", SDL_GetError());
    return 1;
}
