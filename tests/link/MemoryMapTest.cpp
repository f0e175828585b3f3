/*
 * Checks the table numbers and list name MemoryMap gives each model, the temperature of LUT
 * entries, and how PortMap fills its COM slots from a comma list or from the serial device files
 * in a folder. The device folder is a temporary folder of empty files named like serial devices.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "MemoryMap.h"
#include "PortMap.h"

// Only variant 3 puts its settings in table 3 and its LUTs in tables 4 and 5. Variants 4 and 5
// share the combined list name.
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
    // The three points fit two degrees per entry, starting at -40 for 80h: 94h is 20 entries on,
    // giving 0, and C7h is 71 entries on, giving 102.
    EXPECT_EQ(LutEntryTemperature(0x80), -40);
    EXPECT_EQ(LutEntryTemperature(0x94), 0);
    EXPECT_EQ(LutEntryTemperature(0xC7), 102);
}

TEST(PortMap, ListEntriesAreComPortsInOrder) {
    // An empty item keeps its slot empty instead of moving later devices down, and slots past the
    // end of the list stay empty.
    PortMap map = PortMap::FromList("/dev/a,,/dev/c");
    EXPECT_EQ(map.devices[0], "/dev/a");
    EXPECT_EQ(map.devices[1], "");
    EXPECT_EQ(map.devices[2], "/dev/c");
    EXPECT_EQ(map.devices[3], "");
    EXPECT_EQ(PortMap::FromList("").devices[0], "");
}

// A stand-in for /dev: empty files named like the machine's serial devices.
struct FakeDevFolder {
    FakeDevFolder() { std::filesystem::create_directories(path); }
    ~FakeDevFolder() { std::filesystem::remove_all(path); }
    void Add(const std::string& name) { std::ofstream(path / name).put('\0'); }
    std::string Device(const std::string& name) const { return (path / name).string(); }
    // The process id in the folder name keeps test runs that overlap from sharing one folder.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qv7x-dev-" + std::to_string(getpid()));
};

TEST(PortMap, MachinePortsAreUsbThenAcmThenBuiltInInNumericOrderNineAtMost) {
    FakeDevFolder dev;
    // ttyUSB, ttyUSBx, ttyUSB02x and tty1 have no all-digit number and are expected to be left
    // out. ttyS10 falls past the ninth slot. The twenty-digit name is still kept, last among the
    // USB devices.
    for (const char* name :
         {"ttyS10", "ttyS2", "ttyACM1", "ttyS0", "ttyUSB10", "ttyUSB2", "ttyS3", "ttyACM0",
          "ttyUSB99999999999999999999", "ttyS1", "ttyUSB", "ttyUSBx", "tty1", "ttyUSB02x"})
        dev.Add(name);
    const PortMap map = PortMap::FromDevices(dev.path.string());
    const char* expected[] = {"ttyUSB2", "ttyUSB10", "ttyUSB99999999999999999999",
                              "ttyACM0", "ttyACM1",  "ttyS0",
                              "ttyS1",   "ttyS2",    "ttyS3"};
    for (int i = 0; i < PortMap::kPorts; ++i)
        EXPECT_EQ(map.devices[i], dev.Device(expected[i])) << "COM" << i + 1;
}

TEST(PortMap, MissingDeviceFolderMeansNoPorts) {
    const PortMap map = PortMap::FromDevices("/nonexistent-qv7x-dev");
    for (const auto& device : map.devices) EXPECT_EQ(device, "");
}
