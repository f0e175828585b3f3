// The memory dump: the ticked areas of the chip read into one tab-delimited text file, one line a
// byte in decimal and hexadecimal, with a temperature column for the look-up-table entries.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "ToolReport.h"

class ChipBus;

struct DumpAreas {
    bool mainDevice = false;
    bool table0 = false;
    bool deviceSettings = false;
    bool resistor0 = false;
    bool resistor1 = false;

    bool Any() const { return mainDevice || table0 || deviceSettings || resistor0 || resistor1; }
    static DumpAreas All() { return {true, true, true, true, true}; }
    // Ticks the area a script names: main, table0, settings, lut0, lut1, or all of them with
    // all. False for any other name.
    bool Tick(const std::string& name);
    static constexpr const char* kNames = "main, table0, settings, lut0, lut1, all";
};

// One ticked area: where it lies on the chip and how it stands in the file.
struct DumpSection {
    std::string lines;    // the empty line and the section's name
    std::string heading;  // the column heading
    int table = -1;       // -1: the lower memory, read without selecting a table
    uint8_t first = 0;
    size_t count = 0;
    bool temperatures = false;  // look-up table: the entries 128 to 199 carry their temperature
    std::string done;           // the status line of a section read without fault
};

// The ticked areas of this model in file order: main device, table 0, device settings,
// resistor 0 table, resistor 1 table.
std::vector<DumpSection> DumpSectionsFor(int deviceVariant, const DumpAreas& areas);
// The title line with the local time the dump started.
std::string DumpTitle(int deviceVariant, const std::tm& started);
// One row: address and data in decimal and hexadecimal, and the temperature where it has one.
std::string DumpRow(uint8_t address, uint8_t data, bool temperatures);

// Writes the dump to `path` (its folder is created when missing), reporting every step. Without a
// board every data byte is 0. A completed dump leaves 7Fh as it found it.
ToolOutcome RunDump(ChipBus& bus, int deviceVariant, const DumpAreas& areas, const std::tm& started,
                    const std::string& path, ToolReport& report);
