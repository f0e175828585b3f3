// Every way a front end's call on the board can end badly, and the words for it: the command-line
// tool prints the text after "qv7x: ", the Python module raises the exception of the fault with
// the same text. Plain C++; failures are values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class Fault {
    kNone,
    kNoBoard,     // no board found, or it stopped answering
    kPort,        // the given port cannot be opened (see `reason`)
    kChip,        // the chip does not acknowledge, or a verified byte reads back wrong
    kFileFormat,  // a programming file is faulty (see `section`, `number`)
    kFile,        // a file cannot be opened, read or written
    kArgument,    // a value out of range; nothing was sent
    kClosed,      // the session was closed
    kState,       // a call that needs manual resistor control outside it
    kStopped,     // the user asked to stop (a signal, Ctrl-C, the window's Stop): no fault at all
};

struct Failure {
    Fault fault = Fault::kNone;
    std::string text;
    std::string reason;   // kPort: why
    std::string port;     // kPort: the path
    std::string section;  // program: the first faulty section's name
    int number = 0;       // program: its error number (0: no section was at fault)
    // program: the sections written all the same (empty before the file was read)
    std::optional<std::vector<std::string>> written;

    bool Set(Fault f, std::string message) {
        fault = f;
        text = std::move(message);
        return false;
    }
};

// "1f": a byte as two lower-case digits, as i2c-tools print it.
std::string HexPair(int byte);
// "0x1f": a byte or an address on its own in a text.
std::string HexValue(int byte);
// "0x51": the chip's 7-bit address, as a scan lists it and scripts give it.
std::string ChipAddressText(uint8_t device);
// "the chip at 0x51 does not answer"
std::string ChipSilentText(uint8_t device);
// "the bytes from 0x06 read back differ: wrote 01 02, read 01 12"
std::string ReadBackText(uint8_t address, const std::vector<uint8_t>& written,
                         const std::vector<uint8_t>& read);
// A file tool's message ("Can't open x: No such file or directory") as a failure's text, which
// starts in lower case as every other failure does.
std::string FileFailureText(std::string message);
