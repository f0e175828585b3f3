// The chip's six converter words (60h to 6Bh) as the pages show them: the masked words in hex and
// their values in degrees Celsius and volts. Plain C++, no Qt.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CQVApp;

struct ConverterReading {
    static constexpr int kChannels = 5;  // Vcc, MON1 to MON4

    double temperature = 0;  // degrees Celsius
    std::string temperatureWord = "0000";
    std::array<double, kChannels> volts{};
    std::array<std::string, kChannels> words{"0000", "0000", "0000", "0000", "0000"};
};

// The weight of each voltage channel, Vcc first, in volts per count.
double CQVApp::*ChannelWeight(int channel);

// `bytes` start at 60h; missing bytes count as 0. The low bits that carry no information are
// masked before both the words and the values are formed.
ConverterReading DecodeConverters(const std::vector<uint8_t>& bytes, const CQVApp& app);
