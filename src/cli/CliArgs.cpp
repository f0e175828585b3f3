#include "CliArgs.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>

#include "Conversions.h"
#include "MemoryMap.h"

namespace {

struct CommandHelp {
    std::set<std::string> options;  // the subcommand's own options
    const char* text;
};

const std::map<std::string, CommandHelp>& Commands() {
    static const std::map<std::string, CommandHelp> commands = {
        {"scan",
         {{},
          "usage: qv7x scan\n"
          "Searches the 2-wire bus for devices that answer: a grid of 7-bit addresses ('--' for\n"
          "no answer), then the 8-bit addresses as the program's 2-wire page lists them.\n"}},
        {"get",
         {{"--table"},
          "usage: qv7x get [--table N] ADDR [COUNT]\n"
          "Reads COUNT bytes (default 1, at most up to FFh) from ADDR (hex) at the software slave\n"
          "address and prints them in hex, 16 a line. --table N selects table N (decimal or 0x\n"
          "hex) for the read and puts the table select (7Fh) back afterwards.\n"}},
        {"set",
         {{"--table"},
          "usage: qv7x set [--table N] ADDR BYTE...\n"
          "Writes the bytes (hex) from ADDR on. Several bytes are written in pieces that stay\n"
          "inside aligned groups of eight addresses, 20 ms apart (the EEPROM's write time).\n"
          "--table N as for get.\n"}},
        {"dump",
         {{"-o", "--hex"},
          "usage: qv7x dump [AREA...] [-o FILE] [--hex]\n"
          "Reads memory areas into the File page's dump format (to stdout, or to FILE). AREA is\n"
          "main, table0, settings, lut0, lut1 or all (the default); areas are always written in\n"
          "that order. --hex prints a hex table instead. 7Fh is put back after a complete "
          "dump.\n"}},
        {"program",
         {{},
          "usage: qv7x program FILE\n"
          "Programs the chip from a programming file (a template or a dump), as the File page's\n"
          "Fill Device does. Each faulty section is told on stderr with its number; the exit\n"
          "status is then 3 + the first section's number / 5 (25 gives 8, 230 gives 49).\n"}},
        {"monitor",
         {{"--csv", "--count"},
          "usage: qv7x monitor [--csv] [--count N]\n"
          "Prints the Real-time page's values every 500 ms: temperature, Vcc, MON1 to MON4,\n"
          "the flag bytes 6Eh to 71h, the temperature index and both resistor positions.\n"
          "Runs until interrupted, or N readings. The settings table is selected while it runs\n"
          "and the table select is put back at the end.\n"}},
        {"status",
         {{},
          "usage: qv7x status\n"
          "Tells where the board was found, its identification and status byte, and whether\n"
          "the chip answers at the software slave address.\n"}},
    };
    return commands;
}

const char* kGeneralHelp =
    "usage: qv7x [--port PATH] [--model MODEL] [--address HH] [-v] COMMAND [ARGS]\n"
    "Reads and writes a QV7x chip on its evaluation board from the command line.\n"
    "\n"
    "Commands: scan, get, set, dump, program, monitor, status ('qv7x COMMAND --help').\n"
    "\n"
    "  --port PATH     the board's serial device; without it COM1 to COM9 are searched as\n"
    "                  the program searches them (QV7X_PORTS, else the machine's ports)\n"
    "  --model MODEL   QV7A (default), QV7B, QV7C or QV7D/QV7E (QV7D and QV7E also do)\n"
    "  --address HH    the software slave address (default A2)\n"
    "  -v, --verbose   the File page's status lines on stderr (dump, program)\n"
    "  -h, --help      this text, or a command's\n"
    "  --version       the program's name and version\n"
    "\n"
    "Exit status: 0 done; 1 the board, the chip or a file failed; 2 a bad argument;\n"
    "program: 3 and above for a faulty section.\n";

bool ParseModel(const std::string& text, int& variant) {
    std::optional<int> named = VariantNamed(text);
    if (named) variant = *named;
    return named.has_value();
}

// Splits "--name=value"; returns the name.
std::string OptionName(const std::string& arg, std::optional<std::string>& inlineValue) {
    size_t equals = arg.find('=');
    if (arg.rfind("--", 0) != 0 || equals == std::string::npos) return arg;
    inlineValue = arg.substr(equals + 1);
    return arg.substr(0, equals);
}

class Parser {
  public:
    Parser(const std::vector<std::string>& args, CliArgs& out) : args_(args), out_(out) {}

    bool Run(std::string& error) {
        for (i_ = 0; i_ < args_.size(); ++i_)
            if (!Take(error)) return false;
        return CheckOptionsBelong(error);
    }

  private:
    bool Take(std::string& error) {
        const std::string& arg = args_[i_];
        std::optional<std::string> inlineValue;
        std::string name = OptionName(arg, inlineValue);
        if (name == "-h" || name == "--help") return out_.help = true;
        if (name == "--version") return out_.version = true;
        if (name == "-v" || name == "--verbose") return out_.verbose = true;
        if (name == "--hex" || name == "--csv") {
            used_.insert(name);
            (name == "--hex" ? out_.hex : out_.csv) = true;
            return true;
        }
        static const std::set<std::string> valued = {"--port", "--model",  "--address", "--table",
                                                     "-o",     "--output", "--count"};
        if (valued.count(name)) {
            std::string value;
            if (inlineValue) {
                value = *inlineValue;
            } else if (i_ + 1 < args_.size()) {
                value = args_[++i_];
            } else {
                error = "option " + name + " needs a value";
                return false;
            }
            return Valued(name == "--output" ? "-o" : name, value, error);
        }
        if (name.size() > 1 && name[0] == '-' && !IsNegativeNumber(name)) {
            error = "unknown option " + name;
            return false;
        }
        if (out_.command.empty())
            out_.command = arg;
        else
            out_.operands.push_back(arg);
        return true;
    }

    static bool IsNegativeNumber(const std::string& s) {
        return s.size() > 1 && s[0] == '-' && s[1] >= '0' && s[1] <= '9';
    }

    bool Valued(const std::string& name, const std::string& value, std::string& error) {
        long number = 0;
        if (name == "--port") {
            out_.port = value;
        } else if (name == "--model") {
            if (!ParseModel(value, out_.variant)) return Bad(error, "unknown model " + value);
        } else if (name == "--address") {
            if (!ParseByte(value, out_.address)) return Bad(error, "bad address " + value);
        } else if (name == "--table") {
            if (!ParseNumber(value, 0, 255, number)) return Bad(error, "bad table " + value);
            out_.table = static_cast<int>(number);
        } else if (name == "-o") {
            out_.output = value;
        } else if (name == "--count") {
            if (!ParseNumber(value, 1, 1000000000, number)) return Bad(error, "bad count " + value);
            out_.count = number;
        }
        if (name != "--port" && name != "--model" && name != "--address") used_.insert(name);
        return true;
    }

    static bool Bad(std::string& error, const std::string& text) {
        error = text;
        return false;
    }

    bool CheckOptionsBelong(std::string& error) {
        auto found = Commands().find(out_.command);
        for (const std::string& option : used_)
            if (found == Commands().end() || !found->second.options.count(option)) {
                error = "option " + option + " does not go with " +
                        (out_.command.empty() ? std::string("no command") : out_.command);
                return false;
            }
        return true;
    }

    const std::vector<std::string>& args_;
    CliArgs& out_;
    size_t i_ = 0;
    std::set<std::string> used_;
};

}  // namespace

bool ParseCliArgs(const std::vector<std::string>& args, CliArgs& out, std::string& error) {
    out = {};
    return Parser(args, out).Run(error);
}

bool IsCommand(const std::string& name) { return Commands().count(name) != 0; }

std::string HelpText(const std::string& command) {
    auto found = Commands().find(command);
    return found == Commands().end() ? kGeneralHelp : found->second.text;
}

bool ParseByte(const std::string& text, uint8_t& out) {
    std::string_view digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    return ParseHexPair(digits, out) == kHexOk;
}

bool ParseNumber(const std::string& text, long low, long high, long& out) {
    if (text.empty()) return false;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* start = text.c_str() + (hex ? 2 : 0);
    if (*start < '0' || *start > (hex ? 'f' : '9')) return false;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(start, &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}
