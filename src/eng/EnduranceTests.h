// The board-only tests of the engineering page: EEPROM write cycling of the Resistor 0 look-up
// table, the temperature logger, the 2-wire read stress and the P6 pulse train. Each runs to
// its end inside its handler and reports in the status box.
#pragma once

struct EngHost;

// Cycles in blocks of 1000, each block verified; the cycle count is rounded up to a whole
// number of blocks.
void CycleEeprom(const EngHost& host, int cycles);
void LogTemperature(const EngHost& host, int samples, int delayMs);
void StressReads(const EngHost& host, int reads = 50000);
void WiggleP6(const EngHost& host, int risingEdges, bool leaveHigh);
