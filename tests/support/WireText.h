// The wire text of 2-wire transfers at the chip (A2h), as the simulator records it, so that page
// tests can spell out the traffic they expect.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace wire {

inline std::string Hex(uint8_t b) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", b);
    return text;
}

inline constexpr const char* kPresent = "C2 00";

inline std::string WriteAt(uint8_t address, std::initializer_list<uint8_t> data) {
    std::string text = "A0 00, A1 A2, A1 " + Hex(address);
    for (uint8_t d : data) text += ", A1 " + Hex(d);
    return text + ", A3 00";
}

inline std::string ReadAt(uint8_t address, int count = 1) {
    std::string text = "A0 00, A1 A2, A1 " + Hex(address) + ", A0 00, A1 A3";
    for (int i = 1; i < count; ++i) text += ", A2 01";
    return text + ", A2 00, A3 00";
}

// Requests joined as the simulator's RequestsText joins them.
inline std::string Then(std::initializer_list<std::string> parts) {
    std::string text;
    for (const auto& p : parts) {
        if (p.empty()) continue;
        if (!text.empty()) text += ", ";
        text += p;
    }
    return text;
}

}  // namespace wire
