/*
 * Parses qv7x's command line into CliArgs and holds each command's help text with the options it
 * accepts. Parser walks the words once: help, version and verbose, flags and valued options are
 * taken wherever they appear, the first other word becomes the command and the rest its operands.
 * Only after the walk is every command option that was used checked against the command's set,
 * since options may come before the command. The byte, chip address and number parsers at the end
 * are shared with the command runners.
 */
#include "CliArgs.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>

#include "Conversions.h"
#include "MemoryMap.h"

namespace {

// `options` lists the flags and valued options allowed with the command; --port, --model,
// --address, help, verbose and version are never recorded as used, so they go with any command and
// need no listing.
struct CommandHelp {
    std::set<std::string> options;  // the subcommand's own options
    const char* text;
};

const std::map<std::string, CommandHelp>& Commands() {
    // These keys are the only names IsCommand accepts and the only ones with their own help.
    static const std::map<std::string, CommandHelp> commands = {
        {"scan",
         {{"--json"},
          "usage: qv7x scan [--json]\n"
          "Searches the 2-wire bus for devices that answer: a grid of 7-bit addresses as\n"
          "i2cdetect prints it ('--' for no answer), then the list of those that answered.\n"
          "--json: {\"addresses\": [81]}, the 7-bit addresses as numbers.\n"}},
        {"get",
         {{"--table", "--json"},
          "usage: qv7x get [--table N] [--json] ADDR [COUNT]\n"
          "Reads COUNT bytes (default 1, at most up to 0xff) from ADDR of the chip. One byte is\n"
          "printed as 0x19; more bytes one line per 16, each line with its address (\"80: 00 "
          "01\").\n"
          "--table N selects table N for the read and puts the table select (7Fh) back after.\n"
          "--json: {\"address\": 128, \"table\": 2, \"bytes\": [0, 1]} (table null without "
          "--table).\n"}},
        {"set",
         {{"--table", "--dry-run", "--verify"},
          "usage: qv7x set [--table N] [--dry-run] [--verify] ADDR BYTE...\n"
          "Writes the bytes from ADDR on. Several bytes are written in pieces that stay inside\n"
          "aligned groups of eight addresses, 20 ms apart (the EEPROM's write time). --table N\n"
          "as for get. --dry-run prints what would be written and sends nothing to the board.\n"
          "--verify reads the bytes back and fails with exit status 1 when they differ.\n"}},
        {"lut",
         {{"--resistor", "--json", "--verify"},
          "usage: qv7x lut get [--resistor 0|1] [--json]\n"
          "       qv7x lut set [--resistor 0|1] [--verify] FILE\n"
          "The resistor look-up tables: 72 positions each, for -40 to +102 degrees C in steps of\n"
          "2 (80h to C7h of the model's tables). get prints them as CSV (temperature_c,r0,r1),\n"
          "which set takes back; --json: {\"model\": \"QV7A\", \"tables\": [{\"resistor\": 0,\n"
          "\"table\": 2, \"positions\": [...]}]}. set writes the tables a CSV (a name ending in\n"
          ".csv) or a programming or dump file holds, as 'qv7x program' writes their sections;\n"
          "--verify reads them back and fails with exit status 1 naming each entry that differs.\n"
          "--resistor takes only that resistor's table.\n"}},
        {"dump",
         {{"-o", "--hex", "--json"},
          "usage: qv7x dump [AREA...] [-o FILE] [--hex | --json]\n"
          "Reads memory areas into a dump file (the tab-delimited format that 'qv7x program' and\n"
          "the program load back), to stdout or to FILE ('-' is stdout). FILE's folder must\n"
          "exist. AREA is main, table0, settings, lut0, lut1 or all (the default); areas are\n"
          "always written in that order. --hex prints hex tables with an ASCII column as\n"
          "i2cdump does; --json: {\"time\": ..., \"sections\": [{\"name\", \"table\", \"first\",\n"
          "\"bytes\"}]}. 7Fh is put back after a complete dump, and when it is interrupted.\n"}},
        {"program",
         {{"--dry-run"},
          "usage: qv7x program [--dry-run] FILE\n"
          "Programs the chip from a programming file (a template or a dump file); FILE '-' is\n"
          "stdin. Each faulty section is told on stderr with its number; the exit status is then\n"
          "3 + the first section's number / 5 (25 gives 8, 230 gives 49). A file that cannot be\n"
          "read, or holds no section, exits with 1. --dry-run checks the file and prints every\n"
          "write it would make (\"7f: 01\", \"80: 12 34\"), sending nothing to the board.\n"}},
        {"monitor",
         {{"--csv", "--json", "--count"},
          "usage: qv7x monitor [--csv | --json] [--count N]\n"
          "Prints the chip's live values every 500 ms: temperature, Vcc, MON1 to MON4, the flag\n"
          "bytes 6Eh to 71h, the temperature index and both resistor positions. Runs until\n"
          "interrupted, or N readings. --csv: a header, then one row a reading, its wall-clock\n"
          "time first (ISO 8601 with the offset) and the bytes in decimal (the columns say\n"
          "_dec). --json: one object a line. The settings table is selected while it runs and\n"
          "the table select is put back however it ends. It ends with status 1 when the board's\n"
          "port goes away or 10 readings in a row fail.\n"}},
        {"status",
         {{"--json"},
          "usage: qv7x status [--json]\n"
          "Tells where the board was found, its identification and status byte, and whether\n"
          "the chip answers at its address.\n"}},
    };
    return commands;
}

// Shown for any name not in Commands(), the empty one included.
const char* kGeneralHelp =
    "usage: qv7x [-p PATH] [--model MODEL] [--address ADDR] [-v] COMMAND [ARGS]\n"
    "Reads and writes a QV7x chip on its evaluation board from the command line.\n"
    "\n"
    "Commands: scan, get, set, dump, program, lut, monitor, status ('qv7x COMMAND --help').\n"
    "\n"
    "  -p, --port PATH   the board's serial device, asked at once (so is each device of\n"
    "                    QV7X_PORTS); without either, COM1 to COM9 are searched as the\n"
    "                    program searches them (the machine's ports)\n"
    "  --model MODEL     QV7A (default), QV7B, QV7C or QV7D/QV7E (QV7D and QV7E also do)\n"
    "  --address ADDR    the chip's address as scan shows it, 7-bit (default 0x51); a value\n"
    "                    above 0x7f is taken as the 8-bit address (0xa2, as the program\n"
    "                    shows it)\n"
    "  -v, --verbose     say what was done on stdout (silent on success without it), and\n"
    "                    the dump and programming status lines on stderr\n"
    "  -h, --help        this text, or a command's\n"
    "  --version         the program's name and version\n"
    "  --                the options end: every word after it is the command or an operand\n"
    "\n"
    "Addresses and bytes: 0x60, 60h or 60 (hex). Counts and tables: decimal, or hex with 0x.\n"
    "Output: lower-case hex; times ISO 8601 with the offset.\n"
    "\n"
    "Exit status: 0 done; 1 the board, the chip or a file failed; 2 a bad argument;\n"
    "program: 3 and above for a faulty section. Ended by a signal: as that signal, with the\n"
    "table select put back first.\n";

// `variant` is left unchanged when the name is not a model.
bool ParseModel(const std::string& text, int& variant) {
    std::optional<int> named = VariantNamed(text);
    if (named) variant = *named;
    return named.has_value();
}

// Splits "--name=value"; returns the name.
std::string OptionName(const std::string& arg, std::optional<std::string>& inlineValue) {
    // Only a word that starts with -- and holds an = is split, at its first =: --table=2 gives
    // --table and "2". -p=x stays whole and ends as an unknown option; a flag given a value, as
    // --json=1, has the value ignored.
    size_t equals = arg.find('=');
    if (arg.rfind("--", 0) != 0 || equals == std::string::npos) return arg;
    inlineValue = arg.substr(equals + 1);
    return arg.substr(0, equals);
}

// Keeps the walk position and the command options seen so far; one Parser serves one parse.
class Parser {
  public:
    Parser(const std::vector<std::string>& args, CliArgs& out) : args_(args), out_(out) {}

    bool Run(std::string& error) {
        // i_ is a member so Take can step over a value word by advancing it.
        for (i_ = 0; i_ < args_.size(); ++i_) {
            // After --, every remaining word is the command or an operand, even one that looks
            // like an option.
            if (args_[i_] == "--") {
                for (++i_; i_ < args_.size(); ++i_) Word(args_[i_]);
                break;
            }
            if (!Take(error)) return false;
        }
        return CheckOptionsBelong(error);
    }

  private:
    bool Take(std::string& error) {
        const std::string& arg = args_[i_];
        std::optional<std::string> inlineValue;
        std::string name = OptionName(arg, inlineValue);
        // Assigning true and returning it reports success; these three are never recorded as used.
        if (name == "-h" || name == "--help") return out_.help = true;
        if (name == "--version") return out_.version = true;
        if (name == "-v" || name == "--verbose") return out_.verbose = true;
        static const std::map<std::string, bool CliArgs::*> flags = {
            {"--hex", &CliArgs::hex},
            {"--csv", &CliArgs::csv},
            {"--json", &CliArgs::json},
            {"--dry-run", &CliArgs::dryRun},
            {"--verify", &CliArgs::verify}};
        // Flags take no value, and a repeated flag just sets it again.
        if (auto flag = flags.find(name); flag != flags.end()) {
            used_.insert(name);
            out_.*(flag->second) = true;
            return true;
        }
        // -p is the only short alias folded here; -o is already its own name, and --output is
        // folded into -o below.
        if (name == "-p") name = "--port";
        static const std::set<std::string> valued = {
            "--port", "--model", "--address", "--table", "-o", "--output", "--count", "--resistor"};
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
        // A lone "-" and a word such as -5 are not options and fall through as words; "-" is how
        // FILE names stdin or stdout.
        if (name.size() > 1 && name[0] == '-' && !IsNegativeNumber(name)) {
            error = "unknown option " + name;
            return false;
        }
        Word(arg);
        return true;
    }

    // The command, then its operands.
    void Word(const std::string& arg) {
        if (out_.command.empty())
            out_.command = arg;
        else
            out_.operands.push_back(arg);
    }

    // Only the first two characters are checked: '-' then a digit.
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
            if (!ParseChipAddress(value, out_.address)) return Bad(error, "bad address " + value);
        } else if (name == "--table") {
            // Table numbers run 0 to 255, decimal or 0x hex.
            if (!ParseNumber(value, 0, 255, number)) return Bad(error, "bad table " + value);
            out_.table = static_cast<int>(number);
        } else if (name == "--resistor") {
            if (!ParseNumber(value, 0, 1, number)) return Bad(error, "bad resistor " + value);
            out_.resistor = static_cast<int>(number);
        } else if (name == "-o") {
            out_.output = value;
        } else if (name == "--count") {
            // --count takes 1 to 1000000000.
            if (!ParseNumber(value, 1, 1000000000, number)) return Bad(error, "bad count " + value);
            out_.count = number;
        }
        // Port, model and address are global, so they are kept out of used_ and allowed with any
        // command.
        if (name != "--port" && name != "--model" && name != "--address") used_.insert(name);
        return true;
    }

    static bool Bad(std::string& error, const std::string& text) {
        error = text;
        return false;
    }

    // With no command or an unknown one, any used command option fails here, the first in sorted
    // order since used_ is a std::set; so "qv7x foo --json" is refused for the option before the
    // unknown command is reported.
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
    // `out` is reset first, so no field from an earlier parse survives, even when this one fails
    // part way.
    out = {};
    return Parser(args, out).Run(error);
}

bool IsCommand(const std::string& name) { return Commands().count(name) != 0; }

// An empty or unknown name gives the general text.
std::string HelpText(const std::string& command) {
    auto found = Commands().find(command);
    return found == Commands().end() ? kGeneralHelp : found->second.text;
}

// Takes 0x12, 12h or a bare 12; a prefix or suffix is dropped only when something remains after
// it, so "0x" and "h" reach ParseHexPair as they are.
bool ParseByte(const std::string& text, uint8_t& out) {
    std::string_view digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    else if (digits.size() > 1 && (digits.back() == 'h' || digits.back() == 'H'))
        digits.remove_suffix(1);
    return ParseHexPair(digits, out) == kHexOk;
}

// Values up to 7Fh are 7-bit and are doubled into the 8-bit form, so 51 gives A2h; larger even
// values are taken as 8-bit as they stand.
bool ParseChipAddress(const std::string& text, uint8_t& address8) {
    uint8_t value = 0;
    if (!ParseByte(text, value)) return false;
    if (value <= 0x7F) {
        address8 = static_cast<uint8_t>(value << 1);
        return true;
    }
    if (value & 1) return false;  // the read form of an 8-bit address is not an address to use
    address8 = value;
    return true;
}

bool ParseNumber(const std::string& text, long low, long high, long& out) {
    if (text.empty()) return false;
    // Only a 0x prefix switches to base 16; without it the text is decimal, so "10" is ten.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* start = text.c_str() + (hex ? 2 : 0);
    // The first character must be a digit, or in hex a character up to 'f', which keeps strtol
    // from skipping leading spaces or taking a sign: "-1", "+1" and " 5" fail.
    if (*start < '0' || *start > (hex ? 'f' : '9')) return false;
    char* end = nullptr;
    // errno is cleared so that only an overflow from this strtol call (ERANGE) is caught.
    errno = 0;
    long value = std::strtol(start, &end, hex ? 16 : 10);
    // *end must be the terminator, so trailing text as in "12x" fails; the range is then checked,
    // so "0x100" is too large for --table.
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}
