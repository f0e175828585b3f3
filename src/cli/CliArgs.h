// The command line of qv7x: global options, the subcommand, its operands and its options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CliArgs {
    std::string command;  // empty: none given
    std::vector<std::string> operands;
    // Global options.
    std::string port;        // --port PATH: the board is there; empty: searched as the program does
    int variant = 0;         // --model
    uint8_t address = 0xA2;  // --address: the chip's address in its 8-bit (write) form
    bool help = false;
    bool version = false;  // --version: the name and version, nothing else
    bool verbose = false;  // what was done, on stdout; the status lines on stderr
    // Subcommand options.
    std::optional<int> table;     // get, set: --table N
    std::optional<int> resistor;  // lut: --resistor 0|1
    std::string output;           // dump: -o FILE
    bool hex = false;             // dump: --hex
    bool csv = false;             // monitor: --csv
    std::optional<long> count;    // monitor: --count N
    bool json = false;            // scan, status, get, dump, monitor: --json
    bool dryRun = false;          // set, program: --dry-run
    bool verify = false;          // set, lut set: --verify
};

// False with a one-line reason (without the program name) when the line is not understood.
bool ParseCliArgs(const std::vector<std::string>& args, CliArgs& out, std::string& error);

// The usage text of a subcommand, or the general one for an empty or unknown name.
std::string HelpText(const std::string& command);
bool IsCommand(const std::string& name);

// A byte in hex: one or two digits, with 0x in front, h behind, or bare.
bool ParseByte(const std::string& text, uint8_t& out);
// The chip's address as a byte: 00h to 7Fh is the 7-bit form (scan's grid, i2c-tools), above
// that the even 8-bit form (the program's A2h). `address8` gets the 8-bit form.
bool ParseChipAddress(const std::string& text, uint8_t& address8);
// A whole decimal number (or 0x hex) within [low, high].
bool ParseNumber(const std::string& text, long low, long high, long& out);
