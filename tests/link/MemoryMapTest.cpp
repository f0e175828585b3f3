#include <gtest/gtest.h>

#include "MemoryMap.h"
#include "PortMap.h"

TEST(MemoryMap, TablesPerModel) {
    struct Case {
        int variant, settings, lut0, lut1;
        const char* name;
    } cases[] = {
        {0, 1, 2, 3, "QV7A"}, {1, 1, 2, 3, "QV7C"},       {2, 1, 2, 3, "QV7D/QV7E"},
        {3, 3, 4, 5, "QV7B"}, {4, 1, 2, 3, "QV7A/C/D/E"}, {5, 1, 2, 3, "QV7A/C/D/E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingsTableFor(c.variant), c.settings) << c.variant;
        EXPECT_EQ(LutTableFor(c.variant, 0), c.lut0) << c.variant;
        EXPECT_EQ(LutTableFor(c.variant, 1), c.lut1) << c.variant;
        EXPECT_EQ(ModelListName(c.variant), c.name);
    }
}

TEST(MemoryMap, LutEntryTemperatures) {
    EXPECT_EQ(LutEntryTemperature(0x80), -40);
    EXPECT_EQ(LutEntryTemperature(0x94), 0);
    EXPECT_EQ(LutEntryTemperature(0xC7), 102);
}

TEST(PortMap, ListEntriesAreComPortsInOrder) {
    PortMap map = PortMap::FromList("/dev/a,,/dev/c");
    EXPECT_EQ(map.devices[0], "/dev/a");
    EXPECT_EQ(map.devices[1], "");
    EXPECT_EQ(map.devices[2], "/dev/c");
    EXPECT_EQ(map.devices[3], "");
    EXPECT_EQ(PortMap::FromList("").devices[0], "");
}
