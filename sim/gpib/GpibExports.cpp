// The entry points and status variables of the Linux GPIB library, served by one simulated
// source-measure unit. Only the user-interface thread of the program calls them.
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "GpibSimControl.h"
#include "SourceMeterModel.h"

// Gives the entry points plain C names and default visibility, so a program linked against this
// library finds them.
#define GPIB_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
// The status of the last call, always set together by Status(); ibcnt is ibcntl cut down to int.
__attribute__((visibility("default"))) volatile int ibsta = 0;
__attribute__((visibility("default"))) volatile int iberr = 0;
__attribute__((visibility("default"))) volatile int ibcnt = 0;
__attribute__((visibility("default"))) volatile long ibcntl = 0;
}

namespace {

// kErr through kCmpl are bits of ibsta; the remaining constants are values for iberr.
constexpr int kErr = 0x8000;
constexpr int kTimo = 0x4000;
constexpr int kEnd = 0x2000;
constexpr int kCmpl = 0x0100;
constexpr int kEdvr = 0;
constexpr int kEnol = 2;
constexpr int kEarg = 4;
constexpr int kEabo = 6;
constexpr int kEneb = 7;
// Only a descriptor opened at this primary address on instrumentBoard reaches the meter.
constexpr int kInstrumentAddress = 23;
constexpr int kFirstDescriptor = 32;  // below: the interface boards by index

// The board and primary address an ibdev descriptor was opened with; the secondary address and
// timing are not kept.
struct Device {
    int board;
    int pad;
};

// All state of the simulated library, which qv7xsim_gpib_reset rebuilds from defaults.
// pendingReply holds only the newest answer, so a second query written before ibrd replaces the
// first.
struct Bus {
    int boards = 1;
    int instrumentBoard = 0;
    std::map<int, Device> devices;
    int nextDescriptor = kFirstDescriptor;
    std::string pendingReply;
    bool replyWaiting = false;
    std::string failName;
    int failNth = 0;
    int failError = 0;
    // Counts every call by name since the reset, failed ones included; failNth is compared against
    // this count.
    std::map<std::string, int> callCounts;
    std::string calls;
    gpibsim::SourceMeterModel meter;
};

// A function-local static, so the Bus exists before the Loader below runs ApplyEnvironment during
// static initialisation.
Bus& TheBus() {
    static Bus bus;
    return bus;
}

void Status(int status, int error, long count) {
    ibsta = status;
    iberr = error;
    ibcnt = static_cast<int>(count);
    ibcntl = count;
}

// Returns the new ibsta, which is kErr alone, so callers can return it directly.
int Fail(int error) {
    Status(kErr, error, 0);
    return ibsta;
}

// Records the call; true when the armed failure strikes it.
bool Enter(const char* name, const std::string& arguments) {
    // The call is logged and counted before the failure check, so a call that fails still appears
    // in calls.
    Bus& bus = TheBus();
    bus.calls += std::string(name) + " " + arguments + "\n";
    int count = ++bus.callCounts[name];
    // Fires only once, because the count keeps growing; for example fail=ibrd:2:6 fails the second
    // ibrd and lets every later one through.
    if (bus.failName == name && bus.failNth == count) {
        Fail(bus.failError);
        return true;
    }
    return false;
}

// The instrument answers through this descriptor: it is a device at its address on its board.
bool Reaches(int ud) {
    Bus& bus = TheBus();
    auto it = bus.devices.find(ud);
    return it != bus.devices.end() && it->second.board == bus.instrumentBoard &&
           it->second.pad == kInstrumentAddress;
}

// Space-separated decimals, for example {0, 23, 0} gives "0 23 0".
std::string Join(std::initializer_list<long> values) {
    std::string text;
    for (long v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}

void ApplyEnvironment();

// A global object whose constructor reads the environment during this file's static
// initialisation.
struct Loader {
    Loader() { ApplyEnvironment(); }
} loader;

// QV7X_GPIB_SIM="boards=0;board=none;identity=TEXT;output=off;function=CURR;fail=ibrd:2:6"
void ApplyEnvironment() {
    // Without the variable the defaults stand. Items without '=' and unknown keys are skipped, and
    // atoi turns a bad number into 0.
    const char* text = std::getenv("QV7X_GPIB_SIM");
    if (!text) return;
    std::stringstream all(text);
    for (std::string item; std::getline(all, item, ';');) {
        size_t eq = item.find('=');
        if (eq == std::string::npos) continue;
        std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        if (key == "boards") qv7xsim_gpib_set_boards(std::atoi(value.c_str()));
        if (key == "board")
            qv7xsim_gpib_set_instrument_board(value == "none" ? -1 : std::atoi(value.c_str()));
        if (key == "identity") qv7xsim_gpib_set_identity(value.c_str());
        if (key == "output") qv7xsim_gpib_set_output(value == "on" || value == "1");
        if (key == "function") qv7xsim_gpib_set_function(value.c_str());
        // Missing parts default to the first call and kEabo; for example fail=ibwrt fails the
        // first ibwrt with error 6.
        if (key == "fail") {
            std::stringstream parts(value);
            std::string name, nth, error;
            std::getline(parts, name, ':');
            std::getline(parts, nth, ':');
            std::getline(parts, error, ':');
            qv7xsim_gpib_fail_call(name.c_str(), nth.empty() ? 1 : std::atoi(nth.c_str()),
                                   error.empty() ? kEabo : std::atoi(error.c_str()));
        }
    }
}

}  // namespace

// Every board in range gets a new descriptor, counting up from 32, whether or not anything listens
// at pad; only the later calls test Reaches. An armed failure returns -1, just like a bad board.
GPIB_EXPORT int ibdev(int board, int pad, int sad, int tmo, int eot, int eos) {
    if (Enter("ibdev", Join({board, pad, sad, tmo, eot, eos}))) return -1;
    Bus& bus = TheBus();
    if (board < 0 || board >= bus.boards) {
        Status(kErr, kEneb, 0);
        return -1;
    }
    int ud = bus.nextDescriptor++;
    bus.devices[ud] = {board, pad};
    Status(kCmpl, 0, 0);
    return ud;
}

// found must point to writable storage. ud must be a device descriptor, because a board index
// fails with kEdvr.
GPIB_EXPORT int ibln(int ud, int pad, int sad, short* found) {
    if (Enter("ibln", Join({ud, pad, sad}))) return ibsta;
    Bus& bus = TheBus();
    auto it = bus.devices.find(ud);
    if (it == bus.devices.end()) return Fail(kEdvr);
    *found = (it->second.board == bus.instrumentBoard && pad == kInstrumentAddress) ? 1 : 0;
    Status(kCmpl, 0, 0);
    return ibsta;
}

GPIB_EXPORT int ibclr(int ud) {
    if (Enter("ibclr", Join({ud}))) return ibsta;
    if (!Reaches(ud)) return Fail(kEnol);
    // Discards any reply that has not been read.
    TheBus().replyWaiting = false;
    Status(kCmpl, 0, 0);
    return ibsta;
}

GPIB_EXPORT int ibwrt(int ud, const void* buffer, long count) {
    // A negative count is taken as an empty message. The text is built before Enter so that the
    // call record shows it.
    std::string message(static_cast<const char*>(buffer), count > 0 ? count : 0);
    if (Enter("ibwrt", std::to_string(ud) + " " + message)) return ibsta;
    if (!Reaches(ud)) return Fail(kEnol);
    Bus& bus = TheBus();
    // Only a message containing a query leaves a reply; a message with settings only keeps any
    // earlier unread reply waiting.
    if (auto reply = bus.meter.Handle(message)) {
        bus.pendingReply = *reply;
        bus.replyWaiting = true;
    }
    // ibcnt reports the whole count written.
    Status(kCmpl, 0, count);
    return ibsta;
}

GPIB_EXPORT int ibrd(int ud, void* buffer, long count) {
    if (Enter("ibrd", Join({ud, count}))) return ibsta;
    if (!Reaches(ud)) return Fail(kEnol);
    Bus& bus = TheBus();
    if (!bus.replyWaiting) {
        Status(kErr | kTimo | kCmpl, kEabo, 0);  // nothing to talk: the time limit runs out
        return ibsta;
    }
    // A reply longer than count is cut off and its rest discarded, since replyWaiting is cleared;
    // for example a 30-byte reply read with count 10 yields 10 bytes, and the next ibrd times out.
    long n = std::min<long>(count, static_cast<long>(bus.pendingReply.size()));
    std::memcpy(buffer, bus.pendingReply.data(), n);
    bus.replyWaiting = false;
    Status(kCmpl | kEnd, 0, n);
    return ibsta;
}

// A device descriptor taken offline is forgotten, so later calls with it fail with kEnol or kEdvr.
// A board index in range is accepted and changes nothing.
GPIB_EXPORT int ibonl(int ud, int online) {
    if (Enter("ibonl", Join({ud, online}))) return ibsta;
    Bus& bus = TheBus();
    if (bus.devices.count(ud)) {
        if (!online) bus.devices.erase(ud);
    } else if (ud < 0 || ud >= bus.boards) {
        return Fail(kEarg);
    }
    Status(kCmpl, 0, 0);
    return ibsta;
}

// Only recorded: Enter's result is ignored and Status overwrites anything an armed failure set, so
// the failure never shows here.
GPIB_EXPORT int ibtmo(int ud, int) {
    Enter("ibtmo", Join({ud}));
    Status(kCmpl, 0, 0);
    return ibsta;
}

GPIB_EXPORT int ibloc(int ud) {
    Enter("ibloc", Join({ud}));
    Status(kCmpl, 0, 0);
    return ibsta;
}

// These return the shared globals, so they match per-thread status only while a single thread
// makes calls.
GPIB_EXPORT int ThreadIbsta(void) { return ibsta; }
GPIB_EXPORT int ThreadIberr(void) { return iberr; }
GPIB_EXPORT int ThreadIbcnt(void) { return ibcnt; }
GPIB_EXPORT long ThreadIbcntl(void) { return ibcntl; }

// Replaces every field with a default-constructed Bus, so the call record, counts, armed failure
// and callbacks start over; QV7X_GPIB_SIM is not read again.
GPIB_EXPORT void qv7xsim_gpib_reset(void) {
    Bus& bus = TheBus();
    bus = Bus{};
    Status(0, 0, 0);
}

// Not checked; a negative count makes every ibdev fail, just as 0 does.
GPIB_EXPORT void qv7xsim_gpib_set_boards(int count) { TheBus().boards = count; }
GPIB_EXPORT void qv7xsim_gpib_set_instrument_board(int board) { TheBus().instrumentBoard = board; }
GPIB_EXPORT void qv7xsim_gpib_set_identity(const char* identity) {
    TheBus().meter.identity = identity;
}
GPIB_EXPORT void qv7xsim_gpib_set_output(int on) { TheBus().meter.outputOn = on != 0; }
GPIB_EXPORT void qv7xsim_gpib_set_function(const char* function) {
    TheBus().meter.function = function;
}
GPIB_EXPORT void qv7xsim_gpib_set_levels(double volts, double amps) {
    TheBus().meter.voltLevel = volts;
    TheBus().meter.currLevel = amps;
}
GPIB_EXPORT void qv7xsim_gpib_fail_call(const char* name, int nth, int error) {
    Bus& bus = TheBus();
    bus.failName = name;
    bus.failNth = nth;
    bus.failError = error;
}
// A null load restores a fixed 10000 ohms. context is captured as given and must stay valid for as
// long as readings are taken.
GPIB_EXPORT void qv7xsim_gpib_set_load(double (*load)(void*), void* context) {
    if (load)
        TheBus().meter.load = [=] { return load(context); };
    else
        TheBus().meter.load = [] { return 10000.0; };
}
// A null listener stops the notifications.
GPIB_EXPORT void qv7xsim_gpib_set_level_listener(void (*listener)(void*, double), void* context) {
    if (listener)
        TheBus().meter.onVoltLevel = [=](double v) { listener(context, v); };
    else
        TheBus().meter.onVoltLevel = nullptr;
}
// The pointer refers into the record and is invalidated by the next call or reset.
GPIB_EXPORT const char* qv7xsim_gpib_calls(void) { return TheBus().calls.c_str(); }
GPIB_EXPORT int qv7xsim_gpib_output(void) { return TheBus().meter.outputOn ? 1 : 0; }
