/*
 * Wraps libdbus for blocking method calls and signal waits over one private connection. A call is
 * built by NewCall, filled through an append iterator and sent by Send, and the reply is then read
 * with an iterator; Message and Error release what libdbus hands out, also when an exception is
 * thrown. Signals take a second route: Subscribe has to come before the action that raises them,
 * after which they queue on the connection until WaitForSignal pops them.
 */
#include "DBusClient.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace e2e {
namespace {

// Long enough for a compositor busy with a screenshot on a loaded machine.
constexpr int kReplyTimeoutMs = 30000;

struct MessageUnref {
    void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// Keeps a DBusError initialised before libdbus writes to it and freed afterwards. The overloaded &
// lets &error be passed straight where libdbus wants a DBusError*. Text() needs an error that is
// set: until then the name is null.
class Error {
  public:
    Error() { dbus_error_init(&e_); }
    ~Error() { dbus_error_free(&e_); }
    DBusError* operator&() { return &e_; }
    bool Set() const { return dbus_error_is_set(&e_); }
    std::string Text() const {
        return std::string(e_.name) + ": " + (e_.message ? e_.message : "");
    }

  private:
    DBusError e_;
};

Message NewCall(const DBusClient::Method& m) {
    Message call(dbus_message_new_method_call(m.service.c_str(), m.path.c_str(),
                                              m.interface.c_str(), m.name.c_str()));
    if (!call) throw std::runtime_error("D-Bus: out of memory");
    return call;
}

// Blocks for up to kReplyTimeoutMs. libdbus returns null for a timeout, a lost connection and an
// error reply alike and fills error, so the exception carries the method's name and the D-Bus
// error.
Message Send(DBusConnection* c, const DBusClient::Method& m, DBusMessage* call) {
    Error error;
    Message reply(dbus_connection_send_with_reply_and_block(c, call, kReplyTimeoutMs, &error));
    if (!reply) throw std::runtime_error(m.interface + "." + m.name + ": " + error.Text());
    return reply;
}

void AppendArg(DBusMessageIter& it, const DBusClient::Arg& arg) {
    if (const auto* text = std::get_if<std::string>(&arg)) {
        const char* t = text->c_str();
        dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &t);
    } else if (const auto* n = std::get_if<std::uint32_t>(&arg)) {
        const dbus_uint32_t u = *n;
        dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &u);
    } else if (const auto* b = std::get_if<bool>(&arg)) {
        // libdbus reads a boolean as four bytes, so the C++ bool is widened first; its own address
        // would not do.
        const dbus_bool_t v = *b;
        dbus_message_iter_append_basic(&it, DBUS_TYPE_BOOLEAN, &v);
    } else if (const auto* options = std::get_if<DBusClient::StringOptions>(&arg)) {
        DBusMessageIter dict;
        // The containers nest as array, dict entry, variant and must be closed from the inside
        // out. An empty map still appends an empty a{sv}, so the argument keeps its place in the
        // signature.
        dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict);
        for (const auto& [key, value] : *options) {
            DBusMessageIter entry;
            DBusMessageIter variant;
            const char* k = key.c_str();
            const char* v = value.c_str();
            dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &k);
            dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &v);
            dbus_message_iter_close_container(&entry, &variant);
            dbus_message_iter_close_container(&dict, &entry);
        }
        dbus_message_iter_close_container(&it, &dict);
    }
}

std::string AsText(DBusMessageIter& it) {
    switch (dbus_message_iter_get_arg_type(&it)) {
        case DBUS_TYPE_STRING:
        case DBUS_TYPE_OBJECT_PATH: {
            const char* text = nullptr;
            dbus_message_iter_get_basic(&it, &text);
            return text;
        }
        case DBUS_TYPE_INT32: {
            dbus_int32_t n = 0;
            dbus_message_iter_get_basic(&it, &n);
            return std::to_string(n);
        }
        case DBUS_TYPE_UINT32: {
            dbus_uint32_t n = 0;
            dbus_message_iter_get_basic(&it, &n);
            return std::to_string(n);
        }
        case DBUS_TYPE_BOOLEAN: {
            dbus_bool_t b = 0;
            dbus_message_iter_get_basic(&it, &b);
            return b ? "1" : "0";
        }
        // Unwrapped by recursion, so a variant holding the unsigned integer 5 gives "5", just as
        // the bare value would.
        case DBUS_TYPE_VARIANT: {
            DBusMessageIter inner;
            dbus_message_iter_recurse(&it, &inner);
            return AsText(inner);
        }
        default:
            return "";
    }
}

std::string MatchRule(const std::string& path, const std::string& interface,
                      const std::string& member) {
    return "type='signal',path='" + path + "',interface='" + interface + "',member='" + member +
           "'";
}

}  // namespace

DBusClient::DBusClient(const std::string& address) {
    Error error;
    connection_ = dbus_connection_open_private(address.c_str(), &error);
    if (!connection_) throw std::runtime_error("D-Bus: cannot connect: " + error.Text());
    // A privately opened connection has to register before it can use the bus. The destructor does
    // not run when the constructor throws, so a failure closes and releases the connection here.
    if (!dbus_bus_register(connection_, &error)) {
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
        throw std::runtime_error("D-Bus: cannot register: " + error.Text());
    }
}

DBusClient::~DBusClient() {
    // A private connection must be closed explicitly before its last reference is dropped.
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
}

std::string DBusClient::Call(const Method& method, const std::vector<Arg>& args) {
    Message call = NewCall(method);
    DBusMessageIter it;
    dbus_message_iter_init_append(call.get(), &it);
    for (const Arg& a : args) AppendArg(it, a);
    Message reply = Send(connection_, method, call.get());
    DBusMessageIter r;
    // False means a reply without arguments, which is still a success: failures have already
    // thrown in Send.
    if (!dbus_message_iter_init(reply.get(), &r)) return "";
    return AsText(r);
}

std::map<std::string, std::uint32_t> DBusClient::CallWithFd(
    const Method& method, const std::map<std::string, bool>& options, int fd) {
    Message call = NewCall(method);
    DBusMessageIter it;
    dbus_message_iter_init_append(call.get(), &it);
    DBusMessageIter dict;
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict);
    for (const auto& [key, value] : options) {
        DBusMessageIter entry;
        DBusMessageIter variant;
        const char* name = key.c_str();
        const dbus_bool_t b = value;
        dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &b);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&dict, &entry);
    }
    dbus_message_iter_close_container(&it, &dict);
    // The descriptor follows the dictionary, giving the signature a{sv}h. libdbus puts a duplicate
    // into the message, so the caller still owns fd and has to close it.
    dbus_message_iter_append_basic(&it, DBUS_TYPE_UNIX_FD, &fd);
    Message reply = Send(connection_, method, call.get());

    std::map<std::string, std::uint32_t> results;
    DBusMessageIter r;
    if (!dbus_message_iter_init(reply.get(), &r) ||
        dbus_message_iter_get_arg_type(&r) != DBUS_TYPE_ARRAY) {
        return results;
    }
    DBusMessageIter entries;
    dbus_message_iter_recurse(&r, &entries);
    // Past the last entry the type reads as invalid, which ends the loop; an array of anything but
    // dict entries leaves the results empty.
    for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&entries)) {
        DBusMessageIter entry;
        dbus_message_iter_recurse(&entries, &entry);
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        dbus_message_iter_next(&entry);
        DBusMessageIter variant;
        dbus_message_iter_recurse(&entry, &variant);
        // Values of other types are skipped: of a uint32 800 and a string, only the 800 is kept
        // under its key.
        if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_UINT32) {
            dbus_uint32_t n = 0;
            dbus_message_iter_get_basic(&variant, &n);
            results[key] = n;
        }
    }
    return results;
}

void DBusClient::Subscribe(const std::string& path, const std::string& interface,
                           const std::string& member) {
    Error error;
    // Because an error is passed, this waits for the bus's answer: the rule is in force on return,
    // and a refused one throws.
    dbus_bus_add_match(connection_, MatchRule(path, interface, member).c_str(), &error);
    if (error.Set()) throw std::runtime_error("D-Bus: cannot subscribe: " + error.Text());
}

std::optional<std::uint32_t> DBusClient::WaitForSignal(const std::string& path,
                                                       const std::string& interface,
                                                       const std::string& member,
                                                       std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Drains the queue before looking at the clock, so even a zero timeout finds a signal that
        // arrived earlier, for instance while Send waited for a reply. Messages that do not match
        // are dropped, and a later wait cannot find them.
        while (DBusMessage* m = dbus_connection_pop_message(connection_)) {
            const Message message(m);
            DBusMessageIter it;
            if (dbus_message_is_signal(m, interface.c_str(), member.c_str()) &&
                dbus_message_has_path(m, path.c_str()) && dbus_message_iter_init(m, &it) &&
                dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_UINT32) {
                dbus_uint32_t n = 0;
                dbus_message_iter_get_basic(&it, &n);
                return n;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        // Waits at most 100 ms a turn: with 250 ms left and nothing arriving, about 100, 100 and
        // 50. It reads without dispatching, which leaves messages for the pop above; false means
        // the connection is gone.
        if (!dbus_connection_read_write(connection_,
                                        static_cast<int>(std::min<long>(left.count(), 100)))) {
            return std::nullopt;
        }
    }
}

bool DBusClient::HasOwner(const std::string& name) {
    Error error;
    // A query that fails counts as no owner instead of throwing.
    const bool owned = dbus_bus_name_has_owner(connection_, name.c_str(), &error);
    return owned && !error.Set();
}

}  // namespace e2e
