// A dump of every area, loaded back into a cleared chip, gives back the chip's memory: every byte
// of every dumped area that the loader programs.
#include "FilePageFixture.h"

namespace {

constexpr int kConverterFirst = 0x60, kConverterLast = 0x6B;  // results: the chip ignores writes
constexpr int kLogicStates = 0x6E;                            // bit 7 is read-only

struct Area {
    int table;  // -1: lower memory
    int first, last;
};

}  // namespace

class RoundTripTest : public FilePageTest, public ::testing::WithParamInterface<int> {
  protected:
    // What the loader writes back of a dump: the lower memory, table 0, the settings table up to
    // B7h, and the 72 temperature entries of each look-up table.
    std::vector<Area> Programmed(int variant) {
        return {{-1, 0x00, 0x7F},
                {0, 0x80, 0xFF},
                {SettingsTableFor(variant), 0x80, 0xB7},
                {LutTableFor(variant, 0), 0x80, 0xC7},
                {LutTableFor(variant, 1), 0x80, 0xC7}};
    }
    uint8_t Peek(int table, int address) {
        return table < 0 ? hw.sim.PeekLower(address) : hw.sim.PeekTable(table, address);
    }
    void Poke(int table, int address, uint8_t value) {
        if (table < 0)
            hw.sim.PokeLower(address, value);
        else
            hw.sim.PokeTable(table, address, value);
    }
    static bool Skipped(int table, int address) {
        return (table < 0 && address >= kConverterFirst && address <= kConverterLast) ||
               (table == 1 && address == Reg::kDeviceAddress);  // the chip's own address
    }
};

TEST_P(RoundTripTest, DumpClearLoadGivesTheSameMemory) {
    const int variant = GetParam();
    OpenFile(variant);
    std::map<std::pair<int, int>, uint8_t> pattern;
    for (const Area& area : Programmed(variant))
        for (int a = area.first; a <= area.last; ++a) {
            if (Skipped(area.table, a)) continue;
            uint8_t value = static_cast<uint8_t>(a * 5 + area.table * 29 + 11);
            if (area.table < 0 && a == kLogicStates) value &= 0x7F;
            if (area.table < 0 && a == Reg::kTableSelect) value = 0x02;
            Poke(area.table, a, value);
            pattern[{area.table, a}] = value;
        }
    AnswerFileDialog(Chosen("roundtrip.txt"));
    Tick({"dumpMain", "dumpSettings", "dumpResistor0", "dumpResistor1", "dumpTable0"});
    Click("dump");
    ASSERT_EQ(LastStatusLine(), WrittenTo(Chosen("roundtrip.txt")));
    ASSERT_TRUE(ui.messages.isEmpty());

    for (const auto& [where, value] : pattern) Poke(where.first, where.second, 0);
    ClearRecords();
    AnswerFileDialog(Chosen("roundtrip.txt"));
    Click("fill");

    EXPECT_TRUE(ui.messages.contains("Table 0" + QString(variant == Variant::kQV7B ? "/1" : "") +
                                     " programmed successfully."));
    EXPECT_EQ(ui.messages.size(), 1) << ui.messages.join("|").toStdString();
    EXPECT_EQ(LastStatusLine(), "Done.");
    int differences = 0;
    for (const auto& [where, value] : pattern) {
        if (where == std::pair{-1, int(Reg::kTableSelect)}) continue;  // sections select tables
        if (Peek(where.first, where.second) != value && ++differences < 10)
            ADD_FAILURE() << "table " << where.first << " address " << where.second;
    }
    EXPECT_EQ(differences, 0);
    // One write per lower-memory byte (7Fh and the password entry bytes among them).
    for (int a : {0x00, 0x7B, 0x7E, 0x7F})
        EXPECT_NE(Traffic().find(wire::Write(a, {pattern[{-1, a}]})), std::string::npos) << a;
}

INSTANTIATE_TEST_SUITE_P(Models, RoundTripTest,
                         ::testing::Values(Variant::kQV7A, Variant::kQV7B, Variant::kQV7C,
                                           Variant::kQV7DE));
