// Two look-up tables that differ in every entry and from each other, for the tables' tests.
#pragma once

#include "LutTables.h"

inline LutPair SampleTables() {
    LutPair tables{};
    for (int e = 0; e < Reg::kLutTemperatureEntries; ++e) {
        tables[0][e] = static_cast<uint8_t>(e * 3);
        tables[1][e] = static_cast<uint8_t>(250 - e);
    }
    return tables;
}
