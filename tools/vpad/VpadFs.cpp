// vpad: a virtual game pad for the end-to-end tests. A FUSE file system whose file `event0`
// answers like the evdev node of a wired Xbox 360 pad (PadLayout.h): the evdev ioctls, reads of
// `struct input_event`, blocking or not, and poll; `js0` is the same pad's joydev node
// (Joydev.h), which Chromium reads. Lines written to `control` (Commands.h) press and release
// its buttons, move its axes, and unplug or plug it; reading `control` tells the pad's state.
// Programs find the pad where they are told to look (SDL by SDL_JOYSTICK_DEVICE) or, in a
// private udev, by udev's messages.
//
//   vpad MOUNTPOINT [--watch-fd N] [--udev] [--rmdir] [--debug]
//
// With --rmdir it removes MOUNTPOINT, an empty folder made for it, once unmounted.
//
// With --udev, in a private udev (PrivateUdev.h), it sends udev's add and remove messages for
// event0 as the pad comes (at start, and on each plug) and goes (on unplug, and as it ends), as
// udev would for a real pad; elsewhere --udev does nothing.
//
// It serves until SIGTERM, SIGINT or SIGHUP, or, with --watch-fd, until descriptor N reaches its
// end (the other end of a pipe held by whoever started it), and unmounts as it ends. It mounts
// with auto_unmount, so the mount goes even if the server is killed.
#define FUSE_USE_VERSION 35
#include <fuse_lowlevel.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Commands.h"
#include "PadDevice.h"
#include "PrivateUdev.h"

namespace vpad {
namespace {

constexpr fuse_ino_t kRootIno = FUSE_ROOT_ID;
constexpr fuse_ino_t kControlIno = 2;
// The nodes' inodes are this plus twice the plug's generation (event0), plus one (js0): a pad
// plugged in again is a new file, and files still open on the old one keep their inode and fail
// as a removed device's do.
constexpr fuse_ino_t kPadBaseIno = 100;
constexpr const char* kControlName = "control";

struct NodeSpec {
    const char* name;
    PadDevice::Interface interface;
};
constexpr NodeSpec kNodes[] = {
    {"event0", PadDevice::Interface::Evdev},
    {"js0", PadDevice::Interface::Joydev},
};

struct PendingRead {
    fuse_req_t req;
    std::size_t size;
    bool interrupted = false;
};

// What the server keeps for one open event0: its reads waiting for events and its poll.
struct Waiters {
    std::vector<PendingRead*> reads;
    fuse_pollhandle* poll = nullptr;
};

struct Server {
    PadDevice pad;
    std::map<PadDevice::ClientId, Waiters> waiters;
    bool debug = false;
    // event0's path in udev's messages, where they are sent.
    std::string udevNode;
};

void Announce(const Server& s, const char* action) {
    if (s.udevNode.empty()) return;
    if (auto why = AnnounceJoystick(action, s.udevNode)) {
        std::fprintf(stderr, "vpad: udev's %s message: %s\n", action, why->c_str());
    }
}

Server& TheServer(fuse_req_t req) {
    return *static_cast<Server*>(fuse_req_userdata(req));
}

fuse_ino_t NodeIno(const PadDevice& pad, std::size_t node) {
    return kPadBaseIno + 2 * pad.Generation() + node;
}

bool IsPadIno(fuse_ino_t ino) {
    return ino >= kPadBaseIno;
}

struct stat AttrOf(fuse_ino_t ino) {
    struct stat st {};
    st.st_ino = ino;
    st.st_uid = getuid();
    st.st_gid = getgid();
    if (ino == kRootIno) {
        st.st_mode = S_IFDIR | 0755;
        st.st_nlink = 2;
    } else {
        st.st_mode = S_IFREG | 0666;
        st.st_nlink = 1;
    }
    return st;
}

// Nothing is cached: a lookup always asks, so event0 is there exactly while the pad is plugged.
fuse_entry_param EntryOf(fuse_ino_t ino) {
    fuse_entry_param e{};
    e.ino = ino;
    e.attr = AttrOf(ino);
    return e;
}

// Answers every waiting read of `id` that can be answered, and wakes its poll.
void Wake(Server& s, PadDevice::ClientId id) {
    auto it = s.waiters.find(id);
    if (it == s.waiters.end()) return;
    Waiters& w = it->second;
    const bool alive = s.pad.Alive(id);
    auto& reads = w.reads;
    while (!reads.empty() && (!alive || s.pad.HasEvents(id) || reads.front()->interrupted)) {
        PendingRead* r = reads.front();
        reads.erase(reads.begin());
        if (r->interrupted) {
            fuse_reply_err(r->req, EINTR);
        } else if (!alive) {
            fuse_reply_err(r->req, ENODEV);
        } else {
            const auto records = s.pad.Take(id, r->size);
            fuse_reply_buf(r->req, reinterpret_cast<const char*>(records.data()), records.size());
        }
        delete r;
    }
    // Interrupted reads behind one that still waits are answered too.
    for (auto r = reads.begin(); r != reads.end();) {
        if ((*r)->interrupted) {
            fuse_reply_err((*r)->req, EINTR);
            delete *r;
            r = reads.erase(r);
        } else {
            ++r;
        }
    }
    if (w.poll && (!alive || s.pad.HasEvents(id))) {
        fuse_lowlevel_notify_poll(w.poll);
        fuse_pollhandle_destroy(w.poll);
        w.poll = nullptr;
    }
}

void WakeAll(Server& s) {
    for (auto& [id, w] : s.waiters) Wake(s, id);
}

void OnInterrupt(fuse_req_t, void* data) {
    // Called while the request is locked: only marked here, answered by the loop (WakeAll).
    static_cast<PendingRead*>(data)->interrupted = true;
}

void Lookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    Server& s = TheServer(req);
    if (parent == kRootIno && std::strcmp(name, kControlName) == 0) {
        const fuse_entry_param e = EntryOf(kControlIno);
        fuse_reply_entry(req, &e);
        return;
    }
    for (std::size_t node = 0; node < std::size(kNodes); ++node) {
        if (parent == kRootIno && std::strcmp(name, kNodes[node].name) == 0 && s.pad.Plugged()) {
            const fuse_entry_param e = EntryOf(NodeIno(s.pad, node));
            fuse_reply_entry(req, &e);
            return;
        }
    }
    fuse_reply_err(req, ENOENT);
}

void GetAttr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
    const struct stat st = AttrOf(ino);
    fuse_reply_attr(req, &st, 0);
}

// Truncation (a shell's `>` on control) and the like change nothing.
void SetAttr(fuse_req_t req, fuse_ino_t ino, struct stat*, int, fuse_file_info*) {
    const struct stat st = AttrOf(ino);
    fuse_reply_attr(req, &st, 0);
}

void ReadDir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset, fuse_file_info*) {
    Server& s = TheServer(req);
    if (ino != kRootIno) {
        fuse_reply_err(req, ENOTDIR);
        return;
    }
    std::vector<std::pair<std::string, fuse_ino_t>> entries{
        {".", kRootIno}, {"..", kRootIno}, {kControlName, kControlIno}};
    for (std::size_t node = 0; node < std::size(kNodes) && s.pad.Plugged(); ++node) {
        entries.emplace_back(kNodes[node].name, NodeIno(s.pad, node));
    }
    std::vector<char> buf(size);
    size_t used = 0;
    for (size_t i = size_t(offset); i < entries.size(); ++i) {
        const struct stat st = AttrOf(entries[i].second);
        const size_t n = fuse_add_direntry(req, buf.data() + used, size - used,
                                           entries[i].first.c_str(), &st, off_t(i + 1));
        if (n > size - used) break;
        used += n;
    }
    fuse_reply_buf(req, buf.data(), used);
}

void Open(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    Server& s = TheServer(req);
    fi->direct_io = 1;
    fi->nonseekable = IsPadIno(ino);
    fi->fh = 0;
    if (ino == kRootIno) {
        fuse_reply_err(req, EISDIR);
        return;
    }
    if (IsPadIno(ino)) {
        const std::size_t node = (ino - kPadBaseIno) % 2;
        if (!s.pad.Plugged() || ino != NodeIno(s.pad, node)) {
            fuse_reply_err(req, ENODEV);
            return;
        }
        fi->fh = s.pad.Open(kNodes[node].interface);
        s.waiters[fi->fh];
    }
    fuse_reply_open(req, fi);
}

void Release(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    Server& s = TheServer(req);
    if (IsPadIno(ino)) {
        auto it = s.waiters.find(fi->fh);
        if (it != s.waiters.end()) {
            if (it->second.poll) fuse_pollhandle_destroy(it->second.poll);
            s.waiters.erase(it);
        }
        s.pad.Close(fi->fh);
    }
    fuse_reply_err(req, 0);
}

void Read(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset, fuse_file_info* fi) {
    Server& s = TheServer(req);
    if (ino == kControlIno) {
        const std::string text = s.pad.Status();
        const size_t from = std::min(size_t(offset), text.size());
        fuse_reply_buf(req, text.data() + from, std::min(size, text.size() - from));
        return;
    }
    const PadDevice::ClientId id = fi->fh;
    if (!s.pad.Alive(id)) {
        fuse_reply_err(req, ENODEV);
    } else if (size < s.pad.RecordSize(id)) {
        fuse_reply_err(req, EINVAL);
    } else if (s.pad.HasEvents(id)) {
        const auto records = s.pad.Take(id, size);
        fuse_reply_buf(req, reinterpret_cast<const char*>(records.data()), records.size());
    } else if (fi->flags & O_NONBLOCK) {
        fuse_reply_err(req, EAGAIN);
    } else {
        auto* r = new PendingRead{req, size};
        s.waiters[id].reads.push_back(r);
        fuse_req_interrupt_func(req, OnInterrupt, r);
    }
}

void Write(fuse_req_t req, fuse_ino_t ino, const char* data, size_t size, off_t,
           fuse_file_info* fi) {
    Server& s = TheServer(req);
    if (IsPadIno(ino)) {
        // Events written to the node (SDL's rumble would be) go nowhere, as on a pad without it.
        if (!s.pad.Alive(fi->fh)) {
            fuse_reply_err(req, ENODEV);
        } else if (size % s.pad.RecordSize(fi->fh) != 0) {
            fuse_reply_err(req, EINVAL);
        } else {
            fuse_reply_write(req, size);
        }
        return;
    }
    std::vector<Command> commands;
    std::string error;
    if (!ParseCommands(std::string_view(data, size), commands, error)) {
        std::fprintf(stderr, "vpad: %s\n", error.c_str());
        fuse_reply_err(req, EINVAL);
        return;
    }
    const bool wasPlugged = s.pad.Plugged();
    const unsigned generation = s.pad.Generation();
    s.pad.Apply(commands);
    if (s.debug) std::fprintf(stderr, "vpad: %.*s", int(size), data);
    fuse_reply_write(req, size);
    WakeAll(s);
    if (wasPlugged && (!s.pad.Plugged() || s.pad.Generation() != generation)) {
        Announce(s, "remove");
    }
    if (s.pad.Plugged() && (!wasPlugged || s.pad.Generation() != generation)) Announce(s, "add");
}

void Ioctl(fuse_req_t req, fuse_ino_t ino, unsigned int cmd, void*, fuse_file_info* fi, unsigned,
           const void*, size_t, size_t outSize) {
    Server& s = TheServer(req);
    if (!IsPadIno(ino)) {
        fuse_reply_err(req, ENOTTY);
        return;
    }
    if (!s.pad.Alive(fi->fh)) {
        fuse_reply_err(req, ENODEV);
        return;
    }
    const IoctlAnswer a = s.pad.Ioctl(fi->fh, cmd, std::min<size_t>(_IOC_SIZE(cmd), outSize));
    if (a.error) {
        fuse_reply_err(req, a.error);
    } else {
        fuse_reply_ioctl(req, a.result, a.out.data(), a.out.size());
    }
}

void Poll(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi, fuse_pollhandle* ph) {
    Server& s = TheServer(req);
    if (!IsPadIno(ino)) {
        if (ph) fuse_pollhandle_destroy(ph);
        fuse_reply_poll(req, POLLIN | POLLRDNORM | POLLOUT | POLLWRNORM);
        return;
    }
    const PadDevice::ClientId id = fi->fh;
    unsigned events = 0;
    if (!s.pad.Alive(id)) {
        events = POLLHUP | POLLERR;
    } else {
        events = POLLOUT | POLLWRNORM;
        if (s.pad.HasEvents(id)) events |= POLLIN | POLLRDNORM;
    }
    if (ph) {
        Waiters& w = s.waiters[id];
        if (w.poll) fuse_pollhandle_destroy(w.poll);
        w.poll = ph;
    }
    fuse_reply_poll(req, events);
}

// The signals that end the server in order: blocked from the start, read by the loop.
sigset_t EndingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, sig);
    return signals;
}

// Serves until a signal, the end of `watchFd`, or the end of the session; true if it ended
// in order.
bool Serve(fuse_session* se, Server& server, int watchFd) {
    const sigset_t signals = EndingSignals();
    const int sigFd = signalfd(-1, &signals, SFD_CLOEXEC);
    if (sigFd < 0) return false;
    fuse_buf buf{};
    bool ok = true;
    while (!fuse_session_exited(se)) {
        pollfd fds[3] = {{fuse_session_fd(se), POLLIN, 0}, {sigFd, POLLIN, 0}, {watchFd, 0, 0}};
        if (poll(fds, watchFd >= 0 ? 3 : 2, -1) < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (fds[1].revents || (watchFd >= 0 && fds[2].revents)) break;
        if (fds[0].revents & POLLIN) {
            const int r = fuse_session_receive_buf(se, &buf);
            if (r == -EINTR || r == -EAGAIN) continue;
            if (r <= 0) {
                ok = r == 0;
                break;
            }
            fuse_session_process_buf(se, &buf);
            WakeAll(server);
        } else if (fds[0].revents) {
            break;
        }
    }
    std::free(buf.mem);
    close(sigFd);
    return ok;
}

int Run(int argc, char** argv) {
    const sigset_t signals = EndingSignals();
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    // Whoever started the server may have asked for it to be killed as they die (the harness's
    // ChildProcess does); SIGTERM instead lets it unmount and remove its folder as it goes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const char* mountpoint = nullptr;
    int watchFd = -1;
    bool removeFolder = false;
    Server server;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--watch-fd" && i + 1 < argc) {
            watchFd = std::atoi(argv[++i]);
        } else if (arg == "--debug") {
            server.debug = true;
        } else if (arg == "--udev") {
            server.udevNode = "event0";
        } else if (arg == "--rmdir") {
            removeFolder = true;
        } else if (!mountpoint && !arg.starts_with("-")) {
            mountpoint = argv[i];
        } else {
            std::fprintf(stderr,
                         "usage: vpad MOUNTPOINT [--watch-fd N] [--udev] [--rmdir] [--debug]\n");
            return 2;
        }
    }
    if (!mountpoint) {
        std::fprintf(stderr,
                     "usage: vpad MOUNTPOINT [--watch-fd N] [--udev] [--rmdir] [--debug]\n");
        return 2;
    }

    // The folder's own path, taken before the mount covers it (once mounted, looking at it asks
    // this very server, which does not answer before its loop).
    if (!server.udevNode.empty()) {
        char* folder = realpath(mountpoint, nullptr);
        server.udevNode = folder && InPrivateUdev() ? std::string(folder) + "/event0" : "";
        std::free(folder);
    }

    fuse_lowlevel_ops ops{};
    ops.lookup = Lookup;
    ops.getattr = GetAttr;
    ops.setattr = SetAttr;
    ops.readdir = ReadDir;
    ops.open = Open;
    ops.release = Release;
    ops.read = Read;
    ops.write = Write;
    ops.ioctl = Ioctl;
    ops.poll = Poll;

    std::vector<const char*> fuseArgv{argv[0], "-o", "fsname=vpad,subtype=vpad,auto_unmount"};
    if (server.debug) fuseArgv.push_back("-d");
    fuse_args args = FUSE_ARGS_INIT(int(fuseArgv.size()), const_cast<char**>(fuseArgv.data()));
    fuse_session* se = fuse_session_new(&args, &ops, sizeof(ops), &server);
    if (!se) {
        std::fprintf(stderr, "vpad: cannot start a FUSE session\n");
        return 1;
    }
    if (fuse_session_mount(se, mountpoint) != 0) {
        std::fprintf(stderr, "vpad: cannot mount on %s (is /dev/fuse there?)\n", mountpoint);
        fuse_session_destroy(se);
        return 1;
    }
    Announce(server, "add");
    const bool ok = Serve(se, server, watchFd);
    // Readers still waiting are told the pad has gone before the mount goes.
    if (server.pad.Plugged()) Announce(server, "remove");
    server.pad.Apply({Command{Command::Kind::Unplug}});
    WakeAll(server);
    fuse_session_unmount(se);
    fuse_session_destroy(se);
    if (removeFolder && rmdir(mountpoint) != 0) {
        std::fprintf(stderr, "vpad: cannot remove %s: %s\n", mountpoint, std::strerror(errno));
    }
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace vpad

int main(int argc, char** argv) {
    return vpad::Run(argc, argv);
}
