/*
 * Turns the argument list into SimOptions. Each name is either a flag applied on its own or an
 * option that consumes the next argument. The first unknown name, missing value or bad number
 * stops parsing with an error. Parsing starts from a live chip with the auxiliary device present,
 * which --no-aux can turn off.
 */
#include "SimOptions.h"

#include <charconv>

namespace sim {

namespace {

// Succeeds only when the whole text is one number in this base; "12x", an empty string or a value
// beyond long's range all fail.
bool ParseNumber(const std::string& text, int base, long& value) {
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, value, base);
    return failure == std::errc() && stop == end;
}

SimOptions LiveDefaults() {
    SimOptions options;
    // Someone watching the program wants a chip that looks alive, and an EEPROM to find.
    options.config.frozen = false;
    options.config.auxDevice = true;
    return options;
}

// Moves i onto the value so the loop in Parse skips it; with no argument left it fails and leaves
// i alone.
bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string& value) {
    if (i + 1 >= args.size()) return false;
    value = args[++i];
    return true;
}

// Unknown names and numbers that fail their check fall through to false; for example --status-byte
// ff gives 255, while 1FF parses as 511 and is refused, and 0x1F fails at the x. --link and
// --announce take any text, an empty one included.
bool ApplyValued(SimOptions& options, const std::string& name, const std::string& value) {
    long number = 0;
    if (name == "--link") {
        options.linkPath = value;
    } else if (name == "--announce") {
        options.config.announcement = value;
    } else if (name == "--latency" && ParseNumber(value, 10, number) && number >= 0) {
        options.config.adapterLatency = std::chrono::milliseconds(number);
    } else if (name == "--status-byte" && ParseNumber(value, 16, number) && number >= 0 &&
               number <= 0xFF) {
        options.statusByte = static_cast<uint8_t>(number);
    } else {
        return false;
    }
    return true;
}

// Flags may repeat harmlessly because each only sets one field.
bool ApplyFlag(SimOptions& options, const std::string& name) {
    if (name == "--wire-timing") {
        options.config.wireTiming = true;
    } else if (name == "--no-aux") {
        options.config.auxDevice = false;
    } else if (name == "--qv7b") {
        options.config.settingsTable = 3;
    } else if (name == "--silent") {
        options.silent = true;
    } else if (name == "--no-chip") {
        options.noChip = true;
    } else if (name == "--help" || name == "-h") {
        options.help = true;
    } else if (name == "--version") {
        options.version = true;
    } else {
        return false;
    }
    return true;
}

bool TakesValue(const std::string& name) {
    return name == "--link" || name == "--announce" || name == "--latency" ||
           name == "--status-byte";
}

}  // namespace

std::optional<SimOptions> SimOptions::Parse(const std::vector<std::string>& args,
                                            std::string* error) {
    SimOptions options = LiveDefaults();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        std::string value;
        // A valued name given last fails inside TakeValue, so the error names that option.
        const bool ok = TakesValue(name)
                            ? TakeValue(args, i, value) && ApplyValued(options, name, value)
                            : ApplyFlag(options, name);
        if (!ok) {
            // error may be null when the caller wants no reason.
            if (error) *error = "bad argument: " + name;
            return std::nullopt;
        }
    }
    return options;
}

// This text is written by hand; nothing ties it to TakesValue, ApplyValued or ApplyFlag.
std::string SimOptions::Usage() {
    return "usage: qv7x-boardsim [options]\n"
           "Simulates a QV7x evaluation board on a pseudo-terminal and prints its path.\n"
           "  --link PATH        also make PATH a symlink to the port (removed on exit)\n"
           "  --wire-timing      answer no faster than a 57600-baud line\n"
           "  --latency MS       hold every answer back MS milliseconds\n"
           "  --announce TEXT    send TEXT after the first purge of the port\n"
           "  --no-aux           no auxiliary EEPROM at A0h\n"
           "  --qv7b             QV7B chip (settings in table 3)\n"
           "  --silent           answer nothing\n"
           "  --no-chip          no chip on the bus\n"
           "  --status-byte HH   answer the status request with HH 00 D2\n"
           "  --help             this text\n"
           "  --version          the program's name and version\n"
           "Commands on stdin, one a line: silent on|off, chip on|off, aux on|off, status HH,\n"
           "drop N [AFTER], notready N [HH], garbage on|off, late MS, hangup [N], temp C,\n"
           "supply V, quit\n";
}

}  // namespace sim
