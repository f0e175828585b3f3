/*
 * Turns the converter block from 60h into a ConverterReading: the temperature word first, then one
 * voltage word per channel, Vcc and then MON1 to MON4, each scaled by its weight in CQVApp.
 */
#include "ConverterReading.h"

#include "CQVApp.h"
#include "Conversions.h"
#include "MemoryMap.h"

double CQVApp::*ChannelWeight(int channel) {
    static constexpr double CQVApp::*kWeights[ConverterReading::kChannels] = {
        &CQVApp::VccResolution, &CQVApp::Mon1Resolution, &CQVApp::Mon2Resolution,
        &CQVApp::Mon3Resolution, &CQVApp::Mon4Resolution};
    return kWeights[channel];
}

ConverterReading DecodeConverters(const std::vector<uint8_t>& delivered, const CQVApp& app) {
    std::vector<uint8_t> b(delivered);
    b.resize(Reg::kConverterBlockLength, 0);
    ConverterReading r;
    b[1] &= ConverterMask::kTemperatureLsb;
    r.temperatureWord = FormatHexPair(b[0]) + FormatHexPair(b[1]);
    r.temperature = DecodeTemperature(b[0], b[1], true);
    for (int ch = 0; ch < ConverterReading::kChannels; ++ch) {
        const uint8_t msb = b[2 + 2 * ch];
        const uint8_t lsb = b[3 + 2 * ch] & ConverterMask::kVoltageLsb;
        r.words[ch] = FormatHexPair(msb) + FormatHexPair(lsb);
        // Example: msb 10h and lsb 00h with the start-up weight of 38.1475 µV give 4096 × 38.1475
        // µV, about 0.1563 V.
        r.volts[ch] = (msb * 256 + lsb) * (app.*ChannelWeight(ch));
    }
    return r;
}
