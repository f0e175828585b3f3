// The dump's table select: saved at the start, put back at the end, and never written back when
// its read failed.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "MemoryChipBus.h"
#include "MemoryDump.h"
#include "MemoryMap.h"
#include "RecordingReport.h"
#include "TempHome.h"

namespace {

// True when the log holds a write of exactly the one byte value to the table-select register,
// which is how a restore of the old selection shows up.
bool WritesTableSelect(const MemoryChipBus& bus, uint8_t value) {
    for (const auto& a : bus.log)
        if (a.kind == 'W' && a.address == Reg::kTableSelect &&
            a.data == std::vector<uint8_t>{value})
            return true;
    return false;
}

}  // namespace

class DumpFormatTest : public ::testing::Test {
  protected:
    // Runs a QV7A dump into d.txt in the data folder with a fixed start time; tm_year counts from
    // 1900 and tm_mon from zero, which the title's month/day/year text undoes.
    ToolOutcome Dump(const DumpAreas& areas) {
        std::tm started{};
        started.tm_year = 108, started.tm_mon = 2, started.tm_mday = 7;
        started.tm_hour = 14, started.tm_min = 5, started.tm_sec = 9;
        return RunDump(bus, Variant::kQV7A, areas, started, (home.Data() / "d.txt").string(),
                       report);
    }
    // Fails every read of the table-select register while all other accesses go through; the
    // access index is not looked at.
    void FailTableSelectRead() {
        bus.fails = [](const MemoryChipBus::Access& a, size_t) {
            return a.kind == 'R' && a.address == Reg::kTableSelect;
        };
    }

    TempHome home;
    MemoryChipBus bus;
    RecordingReport report;
};

TEST_F(DumpFormatTest, TheTitleCarriesTheStartTimeUnpadded) {
    EXPECT_EQ(DumpTitle(Variant::kQV7DE,
                        [] {
                            std::tm t{};
                            t.tm_year = 108, t.tm_mon = 2, t.tm_mday = 7, t.tm_hour = 14,
                            t.tm_min = 5, t.tm_sec = 9;
                            return t;
                        }()),
              "QV7D/QV7E Memory Map\t3/7/2008\t14:05:09\tV1.0\r\n");
    // A variant number that matches no known variant gets the QV7A/C/D/E title; only the prefix is
    // compared because the rest depends on the time fields.
    EXPECT_EQ(DumpTitle(7, std::tm{}).substr(0, 22), "QV7A/C/D/E Memory Map\t");
}

TEST_F(DumpFormatTest, ACompleteDumpPutsBackTheSelectionItRead) {
    // The chip starts with 0x05 selected, so a write of 0x05 and the register's final value both
    // show the dump put the selection back.
    bus.lower[Reg::kTableSelect] = 0x05;
    EXPECT_EQ(Dump({.table0 = true, .resistor0 = true}), ToolOutcome::kComplete);
    EXPECT_TRUE(WritesTableSelect(bus, 0x05));
    EXPECT_EQ(bus.lower[Reg::kTableSelect], 0x05);
}

TEST_F(DumpFormatTest, AnUnreadSelectionFailsTheMainDeviceAndIsNeverWrittenBack) {
    FailTableSelectRead();
    EXPECT_EQ(Dump({.mainDevice = true, .table0 = true}), ToolOutcome::kAborted);
    // Once the read has failed the old value is unknown, so the dump neither selects a table nor
    // writes anything back.
    EXPECT_EQ(bus.Count('W'), 0u) << "no table selected, nothing restored";
    EXPECT_EQ(report.status, "Dumping Memory to File. . .\r\nCommunication Error.\r\nExiting.\r\n");
}

TEST_F(DumpFormatTest, WithoutTheMainDeviceAnUnreadSelectionEndsTheDumpBeforeAnyTable) {
    FailTableSelectRead();
    EXPECT_EQ(Dump({.table0 = true, .resistor1 = true}), ToolOutcome::kAborted);
    EXPECT_EQ(bus.Count('W'), 0u);
    // Reading up to a NUL takes the rest of the file, which must be only the error line: no table
    // section was written after the title.
    std::ifstream in(home.Data() / "d.txt", std::ios::binary);
    std::string title, rest;
    std::getline(in, title);
    std::getline(in, rest, '\0');
    EXPECT_EQ(rest, "Communication errors occured while reading.\r\n");
}
