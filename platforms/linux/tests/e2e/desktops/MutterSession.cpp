/*
 * Runs a headless mutter with its own bus, PipeWire and runtime directory, and drives it as a
 * remote desktop client would. The constructor brings the services up in order of dependence,
 * opens a remote desktop session with a linked screen cast, and leaves a recorder writing frames
 * to files. Keys then go out as D-Bus calls on that session, and window actions are key chords.
 * Grab reads the newest complete frame file, and SetScale talks to mutter's display configuration
 * through gdbus.
 */
#include "MutterSession.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "EvdevKeys.h"
#include "harness/TempPaths.h"
#include "harness/Wait.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr auto kStopGrace = std::chrono::seconds(5);
const char kSocket[] = "blockfall-mutter";
// mutter's name for its virtual monitor.
const char kMonitor[] = "Meta-0";
const char kRemoteDesktop[] = "org.gnome.Mutter.RemoteDesktop";
const char kScreenCast[] = "org.gnome.Mutter.ScreenCast";
const char kDisplayConfig[] = "org.gnome.Mutter.DisplayConfig";

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// What a program printed on its standard output, once it has ended.
std::string Output(const std::string& program, const std::vector<std::string>& args,
                   const GameProcess::Environment& env) {
    TempFile out("blockfall-out");
    ChildProcess::Options o;
    o.program = program;
    o.args = args;
    o.env = env;
    o.stdoutPath = out.Path();
    // The result of the wait is dropped, so a program that fails or runs too long shows only in
    // its text, which callers have to check.
    ChildProcess(o).WaitFor(kStartPatience);
    return out.Read();
}

}  // namespace

namespace {

// The settings mutter reads (GSettings' keyfile): a held key repeats only after 2 s, so that a
// key's release that a loaded machine delays makes no repeat; the game's repeats are tested
// under weston and X11.
void WriteSettings(const std::string& configDir) {
    // Start points XDG_CONFIG_HOME at this directory's parent and selects the keyfile backend; the
    // two must agree for the file to be read.
    const std::string dir = configDir + "/glib-2.0/settings";
    fs::create_directories(dir);
    std::ofstream(dir + "/keyfile") << "[org/gnome/desktop/peripherals/keyboard]\n"
                                    << "delay=uint32 2000\n";
}

}  // namespace

MutterSession::MutterSession(int width, int height)
    : width_(width),
      height_(height),
      runtimeDir_(NewTempFolder("blockfall-mutter")),
      log_("blockfall-mutter") {
    // The bus comes first because Start hands its address to each program, and the settings are
    // written before mutter is there to read them.
    bus_ = std::make_unique<SessionBus>(runtimeDir_);
    WriteSettings(runtimeDir_ + "/config");
    pipewire_ = Start(PIPEWIRE_PROGRAM, {}, log_);
    // The wait also ends when PipeWire exits, so that a crash does not use up the whole patience;
    // the second Poll tells the two outcomes apart.
    if (!WaitUntil([&] { return Exists(runtimeDir_ + "/pipewire-0") || pipewire_->Poll(); },
                   kStartPatience) ||
        pipewire_->Poll()) {
        throw std::runtime_error("PipeWire did not start; the log:\n" + log_.Read());
    }
    wireplumber_ = Start(WIREPLUMBER_PROGRAM, {}, log_);
    mutter_ = Start(MUTTER_PROGRAM,
                    {"--headless", "--wayland", "--wayland-display=" + std::string(kSocket),
                     "--virtual-monitor", std::to_string(width) + "x" + std::to_string(height)},
                    log_);
    dbus_ = std::make_unique<DBusClient>(bus_->Address());
    // The socket alone is not enough: the calls below need the three bus names, and games on
    // Xwayland need the X socket.
    const bool up = WaitUntil(
        [&] {
            return (Exists(runtimeDir_ + "/" + kSocket) && dbus_->HasOwner(kRemoteDesktop) &&
                    dbus_->HasOwner(kScreenCast) && dbus_->HasOwner(kDisplayConfig) &&
                    Exists("/tmp/.X11-unix/X0")) ||
                   mutter_->Poll();
        },
        kStartPatience);
    if (!up || mutter_->Poll()) {
        throw std::runtime_error("mutter did not start; the log:\n" + log_.Read());
    }
    // One remote desktop session for keys, its screen cast for pictures: the virtual keyboard is
    // there before any window.
    remoteSession_ = dbus_->Call(
        {kRemoteDesktop, "/org/gnome/Mutter/RemoteDesktop", kRemoteDesktop, "CreateSession"});
    // The session's id ties the screen cast to it, which is why only the remote desktop session is
    // started below and never the cast itself.
    const std::string id = dbus_->Call(
        {kRemoteDesktop, remoteSession_, "org.freedesktop.DBus.Properties", "Get"},
        {std::string("org.gnome.Mutter.RemoteDesktop.Session"), std::string("SessionId")});
    const std::string cast =
        dbus_->Call({kScreenCast, "/org/gnome/Mutter/ScreenCast", kScreenCast, "CreateSession"},
                    {DBusClient::StringOptions{{"remote-desktop-session-id", id}}});
    const std::string stream =
        dbus_->Call({kScreenCast, cast, "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor"},
                    {std::string(kMonitor), DBusClient::StringOptions{}});
    const char kStream[] = "org.gnome.Mutter.ScreenCast.Stream";
    // Subscribed before Start, as the signal may come while that call is still running and would
    // otherwise be missed.
    dbus_->Subscribe(stream, kStream, "PipeWireStreamAdded");
    dbus_->Call(
        {kRemoteDesktop, remoteSession_, "org.gnome.Mutter.RemoteDesktop.Session", "Start"});
    const auto node = dbus_->WaitForSignal(stream, kStream, "PipeWireStreamAdded", kStartPatience);
    if (!node) throw std::runtime_error("mutter's screen cast never started");
    // mutter makes the virtual keyboard at its first key: that key, were it the game's, would
    // reach the game held as the keyboard appears, which presses nothing.
    Key(KEY_LEFTSHIFT, true);
    Key(KEY_LEFTSHIFT, false);
    // Every frame mutter sends, as raw RGB, the last few kept: the newest is what the monitor
    // shows, for mutter sends a frame only when the picture changes.
    framesDir_ = runtimeDir_ + "/frames";
    fs::create_directories(framesDir_);
    // The node number from the signal tells pipewiresrc which stream to read. Grab depends on the
    // rest: raw RGB without a header gives each frame a known size, and nine-digit, zero-padded
    // names sort in the order of recording.
    recorder_ = Start(GST_LAUNCH_PROGRAM,
                      {"-q", "pipewiresrc", "path=" + std::to_string(*node), "!", "videoconvert",
                       "!", "video/x-raw,format=RGB", "!", "multifilesink",
                       "location=" + framesDir_ + "/%09d.raw", "max-files=4"},
                      log_);
}

MutterSession::~MutterSession() {
    // Stopped in reverse order of their start, so that each program ends before those it relies
    // on. The bus outlives them all, and the directory goes last.
    for (auto* p : {&recorder_, &mutter_, &wireplumber_, &pipewire_}) {
        if (*p && !(*p)->Poll()) (*p)->Stop(kStopGrace);
    }
    dbus_.reset();
    bus_.reset();
    std::error_code ignored;
    fs::remove_all(runtimeDir_, ignored);
}

std::unique_ptr<ChildProcess> MutterSession::Start(const std::string& program,
                                                   const std::vector<std::string>& args,
                                                   const TempFile& log) {
    ChildProcess::Options o;
    o.program = program;
    o.args = args;
    o.env = {{"XDG_RUNTIME_DIR", runtimeDir_},
             {"DBUS_SESSION_BUS_ADDRESS", bus_->Address()},
             {"HOME", runtimeDir_},
             {"XDG_CONFIG_HOME", runtimeDir_ + "/config"},
             // mutter's default settings, none of the machine's, but for WriteSettings'.
             {"GSETTINGS_BACKEND", "keyfile"},
             {"WAYLAND_DISPLAY", std::nullopt},
             {"DISPLAY", std::nullopt}};
    o.stdoutPath = log.Path();
    o.stderrPath = log.Path();
    return std::make_unique<ChildProcess>(o);
}

GameProcess::Environment MutterSession::GameEnvironment(bool xwayland) const {
    GameProcess::Environment env{{"WAYLAND_DISPLAY", kSocket},
                                 {"DISPLAY", ":0"},
                                 {"XDG_RUNTIME_DIR", runtimeDir_},
                                 {"DBUS_SESSION_BUS_ADDRESS", bus_->Address()},
                                 {"SDL_VIDEODRIVER", std::nullopt}};
    if (xwayland) env["SDL_VIDEODRIVER"] = "x11";
    // mutter's Xwayland takes clients that show the key in the file it gives its own children.
    std::error_code e;
    // With the error code, a directory that cannot be read gives an empty loop rather than an
    // exception, and XAUTHORITY is then not set.
    for (const auto& f : fs::directory_iterator(runtimeDir_, e)) {
        if (f.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0) {
            env["XAUTHORITY"] = f.path().string();
        }
    }
    return env;
}

void MutterSession::Key(int evdevCode, bool pressed) {
    // The argument types matter: D-Bus matches the method by signature, here an unsigned 32-bit
    // integer and a boolean.
    dbus_->Call({kRemoteDesktop, remoteSession_, "org.gnome.Mutter.RemoteDesktop.Session",
                 "NotifyKeyboardKeycode"},
                {static_cast<std::uint32_t>(evdevCode), pressed});
}

// The parameter is written e2e::Key because the member function Key hides the enum inside this
// class.
void MutterSession::Press(e2e::Key key) {
    Key(EvdevCode(key), true);
    Key(EvdevCode(key), false);
}

// The modifier goes down first and up last, so that mutter sees it held for the whole of the key's
// press.
void MutterSession::Chord(int modifier, int key) {
    Key(modifier, true);
    Key(key, true);
    Key(key, false);
    Key(modifier, false);
}

void MutterSession::Maximise() {
    // Super+Up is mutter's default shortcut to maximise and acts on the focused window, so the
    // game must have the focus first. Close relies on Alt+F4 in the same way.
    Chord(KEY_LEFTMETA, KEY_UP);
}

void MutterSession::Close() {
    Chord(KEY_LEFTALT, KEY_F4);
}

Capture MutterSession::Grab() {
    // Three bytes a pixel with no row padding: 2560 x 1600 gives 12,288,000 bytes. GStreamer pads
    // RGB rows to a multiple of 4 bytes, so the width must need none, as 2560 x 3 = 7680 does.
    const std::size_t size = static_cast<std::size_t>(width_) * height_ * 3;
    std::string data;
    const bool got = WaitUntil(
        [&] {
            std::vector<fs::path> frames;
            std::error_code e;
            for (const auto& f : fs::directory_iterator(framesDir_, e)) frames.push_back(f.path());
            // Sorting through reverse iterators puts the highest number, the newest frame, first.
            std::sort(frames.rbegin(), frames.rend());
            for (const auto& f : frames) {
                std::ifstream in(f, std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                // A file the recorder deletes between the listing and the opening reads as empty
                // and is passed over here too; the next older frame is tried instead.
                if (bytes.str().size() != size) continue;  // still being written
                data = bytes.str();
                return true;
            }
            return false;
        },
        kStartPatience);
    if (!got) throw std::runtime_error("mutter's screen cast gave no frame; the log:\n" + Log());
    Capture c;
    c.width = width_;
    c.height = height_;
    c.pixels.resize(static_cast<std::size_t>(width_) * height_);
    for (std::size_t i = 0; i < c.pixels.size(); ++i) {
        c.pixels[i] =
            Rgb{static_cast<std::uint8_t>(data[i * 3]), static_cast<std::uint8_t>(data[i * 3 + 1]),
                static_cast<std::uint8_t>(data[i * 3 + 2])};
    }
    return c;
}

bool MutterSession::SetScale(int scale) {
    const GameProcess::Environment env{{"DBUS_SESSION_BUS_ADDRESS", bus_->Address()}};
    const std::vector<std::string> state{
        "call",          "--session",
        "--dest",        kDisplayConfig,
        "--object-path", "/org/gnome/Mutter/DisplayConfig",
        "--method",      "org.gnome.Mutter.DisplayConfig.GetCurrentState"};
    const std::string before = Output(GDBUS_PROGRAM, state, env);
    std::smatch serial;
    std::smatch mode;
    if (!std::regex_search(before, serial, std::regex("^\\(uint32 (\\d+),")) ||
        !std::regex_search(before, mode, std::regex("\\('(\\d+x\\d+@[0-9.]+)'"))) {
        throw std::runtime_error("mutter's display state is not understood: " + before);
    }
    const std::string monitors = "[(0, 0, " + std::to_string(scale) + ".0, uint32 0, true, [('" +
                                 kMonitor + "', '" + mode[1].str() + "', @a{sv} {})])]";
    Output(GDBUS_PROGRAM,
           {"call", "--session", "--dest", kDisplayConfig, "--object-path",
            "/org/gnome/Mutter/DisplayConfig", "--method",
            "org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig", serial[1].str(), "1", monitors,
            "@a{sv} {}"},
           env);
    // The reply to the change is not looked at; success means that the state, asked for again,
    // lists a monitor at the origin with the new scale.
    return WaitUntil([&] {
        return Output(GDBUS_PROGRAM, state, env).find("[(0, 0, " + std::to_string(scale) + ".0,") !=
               std::string::npos;
    });
}

}  // namespace e2e
