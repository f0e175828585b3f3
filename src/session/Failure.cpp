/*
 * Builds the text of failures: bytes and addresses in hex, and the sentences for a silent chip, a
 * read-back mismatch and a file tool's message.
 */
#include "Failure.h"

#include <cctype>
#include <cstdio>

std::string HexPair(int byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02x", byte & 0xFF);
    return text;
}

std::string HexValue(int byte) { return "0x" + HexPair(byte); }

// The device byte is shifted right one bit, so 0xA2 gives "0x51".
std::string ChipAddressText(uint8_t device) { return HexValue(device >> 1); }

std::string ChipSilentText(uint8_t device) {
    return "the chip at " + ChipAddressText(device) + " does not answer";
}

std::string ReadBackText(uint8_t address, const std::vector<uint8_t>& written,
                         const std::vector<uint8_t>& read) {
    auto spaced = [](const std::vector<uint8_t>& bytes) {
        std::string text;
        for (uint8_t b : bytes) text += " " + HexPair(b);
        return text;
    };
    return "the bytes from " + HexValue(address) + " read back differ: wrote" + spaced(written) +
           ", read" + spaced(read);
}

std::string FileFailureText(std::string message) {
    // Only the first character is lower-cased, and each newline becomes a space; an empty message
    // stays empty.
    if (!message.empty()) message[0] = static_cast<char>(std::tolower(message[0]));
    for (char& c : message)
        if (c == '\n') c = ' ';
    return message;
}
