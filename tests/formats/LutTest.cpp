// The look-up tables' core on a chip in memory: the write's traffic and its 7Fh after a failure
// at each step, a read that loses a block, the files' round trips and the target fitting.
#include <gtest/gtest.h>

#include <ctime>

#include "Conversions.h"
#include "FileText.h"
#include "LineReader.h"
#include "LutFiles.h"
#include "LutFit.h"
#include "LutSample.h"
#include "LutTables.h"
#include "MemoryChipBus.h"
#include "MemoryDump.h"
#include "ProgramLoader.h"
#include "RecordingReport.h"
#include "TempHome.h"
#include "TemplateFile.h"

namespace {

// The accesses as text: "R7F W7F:02 W80:... Z20".
std::string Trace(const MemoryChipBus& bus) {
    std::string text;
    for (const auto& a : bus.log) {
        // Entries of kind 'P' are left out, so they never make two traces differ.
        if (a.kind == 'P') continue;
        text += a.kind + FormatHexPair(a.address);
        if (a.kind == 'W')
            for (uint8_t b : a.data) text += ":" + FormatHexPair(b);
        // A failed access is followed by '!', as in "RA0! ".
        text += a.ok ? " " : "! ";
    }
    return text;
}

}  // namespace

// The window's write is the loader's look-up-table section, access for access.
TEST(LutWrite, SendsWhatTheLoaderSendsForTheSameTables) {
    // For QV7A and QV7B, the loader fed the saved look-up-table text and WriteLookUpTables must
    // cause identical bus traffic and leave the same table bytes.
    for (int variant : {Variant::kQV7A, Variant::kQV7B}) {
        SCOPED_TRACE(variant);
        const LutPair tables = SampleTables();
        MemoryChipBus byLoader, byTables;
        // Both chips start with 0x01 in 7Fh, so the final write that restores it matches too.
        byLoader.lower[0x7F] = byTables.lower[0x7F] = 0x01;
        RecordingReport report;
        ProgramLoader loader(byLoader, variant, report);
        const std::string file = LookUpTablesFileText(variant, tables);
        LineReader lines(file);
        loader.Load(lines, "file");
        ASSERT_EQ(loader.FirstError(), 0);
        LutWrite w = WriteLookUpTables(byTables, variant, tables, {}, false);
        EXPECT_EQ(Trace(byTables), Trace(byLoader));
        EXPECT_TRUE(w.confirmed[0] && w.confirmed[1]);
        // The first 17 characters are "R7F ", the write selecting the variant's table for resistor
        // 0, and the first entry's write at 80h.
        EXPECT_EQ(Trace(byTables).substr(0, 17), "R7F W7F:0" +
                                                     std::to_string(LutTableFor(variant, 0)) +
                                                     " W80:" + FormatHexPair(tables[0][0]));
        for (int r = 0; r < 2; ++r)
            for (int e = 0; e < Reg::kLutTemperatureEntries; ++e)
                EXPECT_EQ(byTables.At(LutTableFor(variant, r), LutAddress(e)), tables[r][e]);
        // The selection read at the start is back in 7Fh afterwards.
        EXPECT_EQ(byTables.lower[0x7F], 0x01);
    }
}

// A failure at any step after 7Fh was read still puts 7Fh back; a 7Fh that was not read is not
// written back.
TEST(LutWrite, PutsTheSelectBackAfterAFailureAtEachStep) {
    // Fails one access at a time by its index: index 0 is the read of 7Fh, and each higher index
    // fails a later step of writing table 2.
    for (size_t failing = 0; failing < 11; ++failing) {
        SCOPED_TRACE(failing);
        MemoryChipBus bus;
        bus.lower[0x7F] = 0x01;
        bus.fails = [failing](const MemoryChipBus::Access&, size_t index) {
            return index == failing;
        };
        LutWrite w =
            WriteLookUpTables(bus, Variant::kQV7A, SampleTables(), LutChoice::Only(0), false);
        EXPECT_FALSE(w.confirmed[0]);
        EXPECT_EQ(w.failure, "Resistor 0 (table 2) could not be written.\n");
        const auto& last = bus.log.back();
        // When the read of 7Fh itself failed its old value is unknown, so the last access must not
        // be a write of 0x01 to 7Fh.
        if (failing == 0) {
            EXPECT_FALSE(last.address == 0x7F && last.kind == 'W' && last.data[0] == 0x01);
        } else {
            EXPECT_EQ(last.kind, 'W');
            EXPECT_EQ(last.address, 0x7F);
            EXPECT_EQ(last.data, std::vector<uint8_t>{0x01});
        }
    }
}

TEST(LutRead, ALostBlockShowsNothingOfThatTableAndPutsTheSelectBack) {
    MemoryChipBus bus;
    bus.lower[0x7F] = 0x05;
    for (int e = 0; e < Reg::kLutTemperatureEntries; ++e) {
        bus.At(2, LutAddress(e)) = static_cast<uint8_t>(e);
        bus.At(3, LutAddress(e)) = static_cast<uint8_t>(e + 1);
    }
    // Accesses: R7F, W7F, then nine reads of table 2; the fifth of them is lost.
    bus.fails = [](const MemoryChipBus::Access&, size_t index) { return index == 6; };
    LutRead read = ReadLookUpTables(bus, Variant::kQV7A, {});
    EXPECT_FALSE(read.tables[0]);
    ASSERT_TRUE(read.tables[1]);
    // Entry 71 of table 3 was set to 71 + 1, so the other resistor's table is read in full despite
    // the lost block.
    EXPECT_EQ((*read.tables[1])[71], 72);
    EXPECT_EQ(read.failure, "Resistor 0 (table 2) could not be read.\n");
    EXPECT_EQ(bus.lower[0x7F], 0x05);
    // After the lost read at A0h the reader moves straight on: R98 was the last good read of table
    // 2, then 03 is selected and table 3 is read from 80h.
    EXPECT_NE(Trace(bus).find("R98 RA0! W7F:03 R80 "), std::string::npos);
}

TEST(LutRead, AnUnreadSelectSelectsNothing) {
    MemoryChipBus bus;
    // Only the first access, the read of 7Fh, fails.
    bus.fails = [](const MemoryChipBus::Access&, size_t index) { return index == 0; };
    LutRead read = ReadLookUpTables(bus, Variant::kQV7B, {});
    EXPECT_FALSE(read.tables[0] || read.tables[1]);
    // With the select unread, nothing is selected, no table is read, nothing is written back, and
    // both tables are reported as not read.
    EXPECT_EQ(Trace(bus), "R7F! ");
    EXPECT_EQ(read.failure,
              "Resistor 0 (table 4) could not be read.\nResistor 1 (table 5) could not be read.\n");
}

TEST(LutFiles, SavedFileOpensAsTheSameTablesAndNamesWhatItIgnored) {
    for (int variant : {Variant::kQV7A, Variant::kQV7B}) {
        const LutPair tables = SampleTables();
        std::string text = LookUpTablesFileText(variant, tables);
        LutFileTables opened = LookUpTablesFromText(text, variant);
        ASSERT_TRUE(opened.tables[0] && opened.tables[1]);
        EXPECT_EQ(*opened.tables[0], tables[0]);
        EXPECT_EQ(*opened.tables[1], tables[1]);
        EXPECT_TRUE(opened.ignored.empty());
        // The template's own sections are the saved file's with every entry 255.
        LutPair full;
        full[0].fill(255);
        full[1].fill(255);
        EXPECT_NE(TemplateText(variant).find(LookUpTablesFileText(variant, full).substr(80)),
                  std::string::npos);
    }
    // Main Device and Table 1 are known sections this reader does not use, so they are listed as
    // ignored; Table 9 is no known table and is reported as a problem instead.
    LutFileTables mixed = LookUpTablesFromText(
        "Main Device\r\n0\t5\r\n\r\nTable 1\r\n128\t3\r\n\r\nTable 9\r\n1\t1\r\n", Variant::kQV7A);
    EXPECT_FALSE(mixed.Any());
    EXPECT_EQ(IgnoredSectionsText(mixed), "Ignored: Main Device, Table 1.");
    EXPECT_EQ(mixed.problems,
              std::vector<std::string>{"Unknown table found.  It will be ignored."});
}

TEST(LutFiles, ADumpOpensAsTheChipsTables) {
    TempHome home;
    MemoryChipBus bus;
    const LutPair tables = SampleTables();
    // The chip holds the sample tables where a QV7B keeps them, so a full dump writes them out
    // with the other areas.
    for (int r = 0; r < 2; ++r)
        for (int e = 0; e < Reg::kLutTemperatureEntries; ++e)
            bus.At(LutTableFor(Variant::kQV7B, r), LutAddress(e)) = tables[r][e];
    RecordingReport report;
    const std::string path = (home.Path() / "dump.txt").string();
    std::tm started{};
    ASSERT_EQ(RunDump(bus, Variant::kQV7B, DumpAreas::All(), started, path, report),
              ToolOutcome::kComplete);
    LutFileTables opened = OpenLookUpTables(path, Variant::kQV7B);
    ASSERT_TRUE(opened.tables[0] && opened.tables[1]);
    EXPECT_EQ(*opened.tables[0], tables[0]);
    EXPECT_EQ(*opened.tables[1], tables[1]);
    // A full dump also holds sections that are not look-up tables, and those are listed as
    // ignored.
    EXPECT_FALSE(opened.ignored.empty());
}

TEST(LutFiles, CsvRoundTripAndRefusals) {
    TempHome home;
    const std::string path = (home.Path() / "t.csv").string();
    ASSERT_EQ(ExportLookUpTablesCsv(path, SampleTables()), "");
    LutPair back{};
    ASSERT_EQ(ImportLookUpTablesCsv(path, back), "");
    EXPECT_EQ(back, SampleTables());
    // The CSV starts with a header row, then one row per temperature from -40 with the two
    // resistors' values.
    EXPECT_EQ(ReadAll(path).substr(0, 34), "temperature_c,r0,r1\n-40,0,250\n-38,");

    const std::string csv = LookUpTablesCsv(SampleTables());
    struct Case {
        std::string from, to, fault;
    };
    const Case cases[] = {
        {"-38,3,249", "-38,3,256", "Line 3: Invalid Resistor 1 value."},
        {"-38,3,249", "-38,3.5,249", "Line 3: Please enter an integer."},
        {"-38,3,249", "-37,3,249", "Line 3: no table entry is at -37 °C"},
        {"-38,3,249", "-40,3,249", "Line 3: -40 °C again"},
        {"-38,3,249\n", "", "No row for -38 °C."},
    };
    for (const Case& c : cases) {
        std::string text = csv;
        text.replace(text.find(c.from), c.from.size(), c.to);
        LineReader lines(text);
        LutPair t = SampleTables();
        EXPECT_EQ(ParseLookUpTablesCsv(lines, t), c.fault);
    }
}

TEST(LutFiles, TypedValuesInTheProgramsNotation) {
    uint8_t v = 0;
    // Spaces around the number are accepted; a comma or a decimal point is not, and values outside
    // 0 to 255 name the resistor in the message.
    EXPECT_EQ(CheckLutValue(" 17 ", 0, v), "");
    EXPECT_EQ(v, 17);
    EXPECT_EQ(CheckLutValue("17,0", 0, v), "Please enter an integer.");
    EXPECT_EQ(CheckLutValue("17.0", 0, v), "Please enter an integer.");
    EXPECT_EQ(CheckLutValue("-1", 1, v), "Invalid Resistor 1 value.");
    EXPECT_EQ(CheckLutValue("256", 0, v), "Invalid Resistor 0 value.");
}

// Measured value 100 + position between positions 0 and 200 (from the sweep's log, one sample
// unmeasured), and a target line from 150 at -40 °C rising 1.5 a degree: the position is the
// target less 100, and targets above 300 are out of reach.
TEST(LutFit, NearestPositionOnAStraightCharacterisation) {
    const std::string log =
        "DAC\t1\t2\tDelay(ms)=0\tForcing V=1\r\n0\t99\t101\r\n100\t\t200\r\n200\t300\t300";
    LineReader lines(log);
    Characterisation c;
    ASSERT_EQ(ParseCharacterisation(lines, c), "");
    ASSERT_EQ(c.points.size(), 3u);
    LutTargets targets{};
    // The line through 150 at -40 °C and 300 at 60 °C rises 1.5 a degree.
    ASSERT_TRUE(TargetsThroughLine(-40, 150, 60, 300, targets));
    LutFit fit = FitLookUpTable(c, targets);
    for (int e = 0; e < Reg::kLutTemperatureEntries; ++e) {
        const double target = 150 + 1.5 * (LutTemperature(e) + 40);
        SCOPED_TRACE(e);
        EXPECT_EQ(fit.outside[e], target > 300);
        // At 20 °C the target is 150 + 1.5 × 60 = 240, so position 140; targets above 300 take the
        // last position, 200.
        EXPECT_EQ(fit.positions[e], target > 300 ? 200 : target - 100);
    }
    EXPECT_EQ(fit.OutsideCount(), 21);  // 62 °C to 102 °C ask for more than 300

    // The same characterisation as a CSV, coarser: interpolated between 0 and 200.
    LineReader csv("position,value\n0,100\n200,300\n");
    Characterisation two;
    ASSERT_EQ(ParseCharacterisation(csv, two), "");
    // With only the two end points, interpolating the straight line between them gives the same
    // positions.
    EXPECT_EQ(FitLookUpTable(two, targets).positions, fit.positions);

    // The two target points lie on the same line: 150 + 1.5 × (102 + 40) = 363.
    LineReader targetCsv("temperature_c,value\n-40,150\n102,363\n");
    LutTargets fromCsv{};
    ASSERT_EQ(ParseTargets(targetCsv, fromCsv), "");
    EXPECT_EQ(FitLookUpTable(c, fromCsv).positions, fit.positions);
}
