#include "KwinSession.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "harness/TempPaths.h"
#include "harness/Wait.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr auto kStopGrace = std::chrono::seconds(5);
const char kSocket[] = "blockfall-kwin";
// KWin's virtual backend names its one output so.
const char kOutput[] = "Virtual-0";

const DBusClient::Method kScreenshot{"org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                     "org.kde.KWin.ScreenShot2", "CaptureWorkspace"};

// KWin's settings: Breeze's title bars, every new window focused and put in the top left
// corner (where it stays inside the output as the scale grows), no animations (a picture taken
// during one would show a window part way).
void WriteConfig(const std::string& dir) {
    fs::create_directories(dir);
    std::ofstream(dir + "/kwinrc") << "[org.kde.kdecoration2]\nlibrary=org.kde.breeze\n"
                                   << "[Windows]\nFocusStealingPreventionLevel=0\n"
                                   << "Placement=ZeroCornered\n";
    std::ofstream(dir + "/kdeglobals") << "[KDE]\nAnimationDurationFactor=0\n";
}

// A plain copy of kwin_wayland: the installed one carries a file capability that a process
// without it may not execute. The copy keeps the name, by which KWin's own Qt platform plugin
// knows it is loaded into KWin.
std::string PlainCopyOfKwin(const std::string& dir) {
    fs::create_directories(dir + "/bin");
    const std::string copy = dir + "/bin/kwin_wayland";
    fs::copy_file(KWIN_PROGRAM, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all);
    return copy;
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// Reads everything from `fd` until its writer closes it.
std::string ReadAll(int fd) {
    std::string data;
    char buf[65536];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        data.append(buf, static_cast<std::size_t>(n));
    }
    return data;
}

}  // namespace

KwinSession::KwinSession(int width, int height)
    : runtimeDir_(NewTempFolder("blockfall-kwin")), log_("blockfall-kwin") {
    bus_ = std::make_unique<SessionBus>(runtimeDir_);
    busAddress_ = bus_->Address();
    WriteConfig(runtimeDir_ + "/config");

    ChildProcess::Options o;
    o.program = PlainCopyOfKwin(runtimeDir_);
    o.args = {"--virtual", "--width", std::to_string(width), "--height", std::to_string(height),
              "--socket",  kSocket,   "--xwayland"};
    o.env = {{"XDG_RUNTIME_DIR", runtimeDir_},
             {"XDG_CONFIG_HOME", runtimeDir_ + "/config"},
             {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
             {"WAYLAND_DISPLAY", std::nullopt},
             {"WAYLAND_SOCKET", std::nullopt},
             {"DISPLAY", std::nullopt},
             {"QT_QPA_PLATFORM", std::nullopt},
             // The fake input protocol and the screenshots, for any client.
             {"KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1"},
             {"KWIN_SCREENSHOT_NO_PERMISSION_CHECKS", "1"},
             // OpenGL compositing on Mesa's software renderer, which the screenshots need.
             {"KWIN_COMPOSE", "O2"}};
    o.stdoutPath = log_.Path();
    o.stderrPath = log_.Path();
    kwin_ = std::make_unique<ChildProcess>(o);
    const bool up = WaitUntil([&] { return Exists(runtimeDir_ + "/" + kSocket) || kwin_->Poll(); },
                              kStartPatience);
    if (up && !kwin_->Poll()) {
        dbus_ = std::make_unique<DBusClient>(busAddress_);
        WaitUntil(
            [&] {
                return (dbus_->HasOwner("org.kde.KWin") && Exists("/tmp/.X11-unix/X0")) ||
                       kwin_->Poll();
            },
            kStartPatience);
    }
    if (!dbus_ || !dbus_->HasOwner("org.kde.KWin") || !Exists("/tmp/.X11-unix/X0")) {
        throw std::runtime_error("KWin did not start; it printed:\n" + log_.Read());
    }
    // The virtual keyboard is there before any window: a key sent as it appears could reach
    // the first window already held.
    // KWin may offer its fake input a moment after its socket and its bus name.
    std::string refused;
    WaitUntil([&] {
        try {
            input_ = std::make_unique<FakeInput>(runtimeDir_, kSocket);
        } catch (const std::runtime_error& e) {
            refused = e.what();
        }
        return input_ || kwin_->Poll();
    });
    if (!input_) throw std::runtime_error(refused + "; KWin printed:\n" + log_.Read());
}

KwinSession::~KwinSession() {
    input_.reset();
    dbus_.reset();
    if (!kwin_->Poll()) kwin_->Stop(kStopGrace);
    bus_.reset();
    std::error_code ignored;
    fs::remove_all(runtimeDir_, ignored);
}

GameProcess::Environment KwinSession::GameEnvironment(bool xwayland) const {
    GameProcess::Environment env{{"WAYLAND_DISPLAY", kSocket},
                                 {"DISPLAY", ":0"},
                                 {"XDG_RUNTIME_DIR", runtimeDir_},
                                 {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
                                 {"SDL_VIDEODRIVER", std::nullopt}};
    if (xwayland) env["SDL_VIDEODRIVER"] = "x11";
    return env;
}

Capture KwinSession::Grab() {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    std::string data;
    std::thread reader([&] { data = ReadAll(p[0]); });
    std::map<std::string, std::uint32_t> info;
    try {
        info = dbus_->CallWithFd(kScreenshot, {{"native-resolution", true}}, p[1]);
    } catch (...) {
        close(p[1]);
        reader.join();
        close(p[0]);
        throw;
    }
    close(p[1]);
    reader.join();
    close(p[0]);
    Capture c;
    c.width = static_cast<int>(info["width"]);
    c.height = static_cast<int>(info["height"]);
    const std::size_t stride = info["stride"];
    if (c.width <= 0 || c.height <= 0 || data.size() < stride * c.height) {
        throw std::runtime_error("KWin's screenshot came short: " + std::to_string(data.size()) +
                                 " bytes");
    }
    // 32 bits a pixel, 0xAARRGGBB in the machine's order (QImage's ARGB32 and RGB32 formats).
    c.pixels.reserve(static_cast<std::size_t>(c.width) * c.height);
    for (int y = 0; y < c.height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(data.data()) + y * stride;
        for (int x = 0; x < c.width; ++x) {
            c.pixels.push_back(Rgb{row[x * 4 + 2], row[x * 4 + 1], row[x * 4]});
        }
    }
    return c;
}

bool KwinSession::SetScale(int scale) {
    TempFile out("blockfall-kscreen");
    ChildProcess::Options o;
    o.program = KSCREEN_DOCTOR_PROGRAM;
    o.env = {{"XDG_RUNTIME_DIR", runtimeDir_},
             {"WAYLAND_DISPLAY", kSocket},
             {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
             {"QT_QPA_PLATFORM", "wayland"}};
    o.stdoutPath = out.Path();
    o.stderrPath = out.Path();
    o.args = {std::string("output.") + kOutput + ".scale." + std::to_string(scale)};
    ChildProcess(o).WaitFor(kStartPatience);
    return WaitUntil([&] {
        o.args = {"--outputs"};
        ChildProcess(o).WaitFor(kStartPatience);
        return out.Read().find("Scale: \x1b[0;0m" + std::to_string(scale)) != std::string::npos ||
               out.Read().find("Scale: " + std::to_string(scale)) != std::string::npos;
    });
}

std::string KwinSession::RunScript(const std::string& script) {
    const std::string name = "blockfall" + std::to_string(++scripts_);
    const std::string marker = "js: " + name + " done";
    const std::string path = runtimeDir_ + "/" + name + ".js";
    // An error in the script is printed as a line of its own, and the marker follows it.
    std::ofstream(path) << "try {\n"
                        << script << "\n} catch (e) {\n    print(\"error: \" + e);\n}\nprint(\""
                        << name << " done\");\n";
    const std::size_t from = log_.Read().size();
    const DBusClient::Method load{"org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting",
                                  "loadScript"};
    const std::string id = dbus_->Call(load, {path, name});
    dbus_->Call({"org.kde.KWin", "/" + id, "org.kde.kwin.Script", "run"});
    std::string printed;
    const bool done = WaitUntil([&] {
        const std::string log = log_.Read();
        if (log.size() <= from || log.find(marker, from) == std::string::npos) return false;
        printed = log.substr(from);
        return true;
    });
    dbus_->Call({"org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript"}, {name});
    if (!done) throw std::runtime_error("KWin never ran the script " + name);
    std::istringstream lines(printed);
    std::string result;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("js: ", 0) == 0 && line != marker) result += line.substr(4) + "\n";
    }
    return result;
}

namespace {

// The game's window among KWin's, for the scripts below.
const char kGameWindow[] = R"(
function game() {
    var all = workspace.clientList();
    for (var i = 0; i < all.length; ++i) {
        if (all[i].caption == "Form1") return all[i];
    }
    return null;
}
)";

}  // namespace

void KwinSession::Maximise() {
    RunScript(std::string(kGameWindow) + "game().setMaximize(true, true);");
}

void KwinSession::Close() {
    RunScript(std::string(kGameWindow) + "game().closeWindow();");
}

bool KwinSession::GameFocused() {
    return RunScript(std::string(kGameWindow) +
                     "print(game() != null && workspace.activeClient == game() ? 'focused' : "
                     "'not');")
               .find("focused") != std::string::npos;
}

std::string KwinSession::Describe() {
    return RunScript(std::string(kGameWindow) + R"(
var c = game();
if (c) {
    print("frame " + c.frameGeometry.width + "x" + c.frameGeometry.height);
    print("desktop file " + c.desktopFileName);
}
)");
}

}  // namespace e2e
