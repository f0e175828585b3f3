// Steps one of the chip's resistors through a range of positions with temperature control off
// and logs the source meter's readings at each position.
#pragma once

#include <QString>

struct EngHost;
class SourceMeter;

struct ResistanceSweepSettings {
    int resistor0 = 0;
    int resistor1 = 0;
    int start = 0;
    int stop = 255;
    int step = 1;
    int delay = 1;  // ms
    int samples = 4;
};

// The first message of the checks in their order, or an empty text with the positions counted.
QString CheckResistanceSweep(const ResistanceSweepSettings& settings, int& positions);

void RunResistanceSweep(const EngHost& host, SourceMeter& meter,
                        const ResistanceSweepSettings& settings, int positions);
