// The simulator's text of the 2-wire transfers to a device (A2h unless given), for tests that
// assert the exact wire traffic of an action.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace wire {

inline constexpr const char* kPresent = "C2 00";

inline std::string Hex(int byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", byte & 0xFF);
    return text;
}

// START, write address, memory address: how every transfer begins.
inline std::string AddressPhase(int address, int device = 0xA2) {
    return "A0 00, A1 " + Hex(device & 0xFE) + ", A1 " + Hex(address);
}

inline std::string Read(int address, int count = 1, int device = 0xA2) {
    std::string text = AddressPhase(address, device) + ", A0 00, A1 " + Hex(device | 1);
    for (int i = 1; i < count; ++i) text += ", A2 01";
    return text + ", A2 00, A3 00";
}

inline std::string Write(int address, const std::vector<int>& data, int device = 0xA2) {
    std::string text = AddressPhase(address, device);
    for (int d : data) text += ", A1 " + Hex(d);
    return text + ", A3 00";
}

// The requests joined as the simulator prints them; empty parts (steps left out) are skipped.
inline std::string Join(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts)
        if (!part.empty()) text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace wire
