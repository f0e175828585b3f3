/*
 * Tests of the simulated chip on the bus. Each test boots a board, optionally with a BoardConfig,
 * and drives it through BusHost's START, byte write, byte read and STOP commands. It then checks
 * the results on the bus and through the board's Peek and Poke access, which bypasses the bus.
 * Lower memory spans 00h–7Fh, and the upper half 80h–FFh is the table whose number was last
 * written to 7Fh.
 */
#include <cmath>

#include "BoardFixture.h"

namespace simtest {
namespace {

constexpr uint8_t kChip = 0xA2;
constexpr uint8_t kAux = 0xA0;
constexpr uint8_t kTableSelect = 0x7F;

class ChipTest : public BoardFixture {
  protected:
    // A failed ASSERT_TRUE inside this helper ends only the helper, so the calling test goes on
    // with whatever table was selected before.
    void SelectTable(uint8_t table) { ASSERT_TRUE(bus->WriteBlock(kChip, kTableSelect, {table})); }
};

TEST_F(ChipTest, RandomReadThenSequentialReadWrapsAround) {
    Boot();
    board->PokeLower(0x10, 0x11);
    board->PokeLower(0x11, 0x22);
    EXPECT_EQ(bus->ReadBlock(kChip, 0x10, 2), (std::vector<int>{0x11, 0x22}));

    // A read starting at FFh gets table 0's last byte and then wraps to lower 00h, so 0xCD is
    // followed by 0xAB.
    board->PokeLower(0x00, 0xAB);
    board->PokeTable(0, 0xFF, 0xCD);
    SelectTable(0);
    EXPECT_EQ(bus->ReadBlock(kChip, 0xFF, 2), (std::vector<int>{0xCD, 0xAB}));
}

TEST_F(ChipTest, BlockWriteStoresWithAutoIncrement) {
    Boot();
    ASSERT_TRUE(bus->WriteBlock(kChip, 0x20, {0x01, 0x02, 0x03}));
    EXPECT_EQ(board->PeekLower(0x20), 0x01);
    EXPECT_EQ(board->PeekLower(0x21), 0x02);
    EXPECT_EQ(board->PeekLower(0x22), 0x03);
}

TEST_F(ChipTest, TableSelectPagesTheUpperHalf) {
    Boot();
    SelectTable(2);
    ASSERT_TRUE(bus->WriteBlock(kChip, 0x90, {0x77}));
    EXPECT_EQ(board->PeekTable(2, 0x90), 0x77);
    EXPECT_NE(board->PeekTable(3, 0x90), 0x77);

    SelectTable(1);
    // Table 1 starts with F8h at 88h and with the chip's own bus address, A2h, at 8Ch;
    // ChipFollowsItsConfiguredAddress moves the chip by changing that byte.
    EXPECT_EQ(bus->ReadBlock(kChip, 0x88, 1), std::vector<int>{0xF8});
    EXPECT_EQ(bus->ReadBlock(kChip, 0x8C, 1), std::vector<int>{0xA2});

    SelectTable(7);  // no such table
    EXPECT_TRUE(bus->WriteBlock(kChip, 0x80, {0x12}));
    EXPECT_EQ(bus->ReadBlock(kChip, 0x80, 1), std::vector<int>{0xFF});
}

TEST_F(ChipTest, BytesForOtherAddressesAreNotAcknowledged) {
    Boot();
    // A0h and A1h belong to the second memory, absent by default, and A4h and 50h to no device.
    // None is acknowledged, later bytes are ignored, and a read returns FFh because nothing drives
    // the bus.
    for (uint8_t address : {0xA0, 0xA4, 0x50, 0xA1}) {
        SCOPED_TRACE(int(address));
        ASSERT_TRUE(bus->Start());
        EXPECT_FALSE(bus->Write(address));
        EXPECT_FALSE(bus->Write(0x00));  // a device not addressed ignores what follows
        EXPECT_EQ(bus->Read(false), 0xFF);
        bus->Stop();
    }
}

TEST_F(ChipTest, AbsentChipAcknowledgesNothingAndReadsFF) {
    Boot();
    board->PokeLower(0x00, 0x12);
    board->SetChipPresent(false);
    ASSERT_TRUE(bus->Start());
    EXPECT_FALSE(bus->Write(kChip | 1));
    EXPECT_EQ(bus->Read(true), 0xFF);
    bus->Stop();
    board->SetChipPresent(true);
    EXPECT_EQ(bus->ReadBlock(kChip, 0x00, 1), std::vector<int>{0x12});
}

TEST_F(ChipTest, ChipFollowsItsConfiguredAddress) {
    Boot();
    // Poking B8h into table 1 at 8Ch moves the chip at once, with no bus write, so A2h is no
    // longer acknowledged and B8h is.
    board->PokeTable(1, 0x8C, 0xB8);
    ASSERT_TRUE(bus->Start());
    EXPECT_FALSE(bus->Write(kChip));
    bus->Stop();
    EXPECT_TRUE(bus->WriteBlock(0xB8, 0x30, {0x44}));
    EXPECT_EQ(board->PeekLower(0x30), 0x44);
}

TEST_F(ChipTest, AuxEepromAnswersAtA0WhenPresent) {
    sim::BoardConfig config;
    config.auxDevice = true;
    Boot(config);
    // Three bytes written from FEh land at FEh, FFh and then 00h, because the second memory's
    // address wraps after FFh.
    ASSERT_TRUE(bus->WriteBlock(kAux, 0xFE, {0x01, 0x02, 0x03}));
    EXPECT_EQ(board->PeekAux(0xFF), 0x02);
    EXPECT_EQ(board->PeekAux(0x00), 0x03);
    EXPECT_EQ(board->PeekLower(0x00), 0x00);  // the chip was not addressed
    board->PokeAux(0x10, 0x99);
    EXPECT_EQ(bus->ReadBlock(kAux, 0x10, 1), std::vector<int>{0x99});

    board->SetAuxPresent(false);
    ASSERT_TRUE(bus->Start());
    EXPECT_FALSE(bus->Write(kAux));
    bus->Stop();
}

TEST_F(ChipTest, ReadCorruptionSpoilsOnlyWhatTheBusDelivers) {
    Boot();
    board->PokeLower(0x40, 0xA0);
    // The mask spoils only the byte on the bus: A0h comes out as AFh while memory keeps A0h, and a
    // mask of 00h gives true reads again.
    board->SetReadCorruption(0x40, 0x0F);
    EXPECT_EQ(bus->ReadBlock(kChip, 0x40, 1), std::vector<int>{0xAF});
    EXPECT_EQ(board->PeekLower(0x40), 0xA0);
    board->SetReadCorruption(0x40, 0x00);
    EXPECT_EQ(bus->ReadBlock(kChip, 0x40, 1), std::vector<int>{0xA0});
}

TEST_F(ChipTest, ProtectedByteIsAcknowledgedButKept) {
    Boot();
    board->SetWriteProtected(1, 0x88, true);
    SelectTable(1);
    // Both bytes are acknowledged; 88h keeps its F8h, yet the address still advances, so 89h takes
    // 20h.
    EXPECT_TRUE(bus->WriteBlock(kChip, 0x88, {0x00, 0x20}));
    EXPECT_EQ(board->PeekTable(1, 0x88), 0xF8);
    EXPECT_EQ(board->PeekTable(1, 0x89), 0x20);
}

TEST_F(ChipTest, QV7BKeepsItsSettingsInTable3) {
    sim::BoardConfig config;
    // With the settings in table 3, 8Ch there holds the chip address A2h and 80h holds 03h. The
    // empty block write (START, device, address, STOP) shows the chip still answers at A2h.
    config.settingsTable = 3;
    Boot(config);
    EXPECT_EQ(board->PeekTable(3, 0x8C), 0xA2);
    EXPECT_EQ(board->PeekTable(3, 0x80), 0x03);
    EXPECT_TRUE(bus->WriteBlock(kChip, 0x00, {}));
}

// Reads a word high byte first; -1 when ReadBlock returned anything but two entries, as after a
// refused START sequence.
double WordAt(BusHost& bus, uint8_t address) {
    const auto bytes = bus.ReadBlock(kChip, address, 2);
    return bytes.size() == 2 ? bytes[0] * 256 + bytes[1] : -1;
}

TEST_F(ChipTest, LiveChipMeasuresTheConditionsSet) {
    Boot();
    board->SetFrozen(false);
    board->SetTemperature(60.0);
    board->SetSupply(3.0);
    // 60h–61h hold the temperature as a signed word in 1/256-degree units: 60.0 degrees is 3C00h,
    // and 15360 / 256 = 60.
    const double temperature = int16_t(WordAt(*bus, 0x60)) / 256.0;
    EXPECT_NEAR(temperature, 60.0, 1.0);
    EXPECT_NEAR(WordAt(*bus, 0x62) * 100e-6, 3.0, 0.02);
    EXPECT_EQ(int(WordAt(*bus, 0x64)) & 0x07, 0);

    SelectTable(1);
    // 81h is the look-up index, about 50 at 60 degrees ((60 + 40) / 2); 82h and 83h equal the
    // entries of tables 2 and 3 at 80h plus that index.
    const auto index = bus->ReadBlock(kChip, 0x81, 3);
    ASSERT_EQ(index.size(), 3u);
    EXPECT_NEAR(index[0], 50, 1);
    EXPECT_EQ(index[1], board->PeekTable(2, uint8_t(0x80 + index[0])));
    EXPECT_EQ(index[2], board->PeekTable(3, uint8_t(0x80 + index[0])));
}

// The look-up ramps: resistor 0 rises 2 a step from 20, resistor 1 falls 3 a step from 250.
struct ModeCase {
    // Written to 80h of table 1: bit 1 is TEN and bit 0 is AEN, so 03h sets both, 01h clears TEN
    // and 02h clears AEN.
    uint8_t mode;
    std::vector<std::pair<uint8_t, uint8_t>> handWritten;  // written after the mode
    std::vector<int> shown;                                // 81h, 82h, 83h afterwards
};

TEST_F(ChipTest, TenAndAenDecideWhatFollowsTheTemperature) {
    Boot();
    board->SetFrozen(false);
    board->SetTemperature(25.0);  // index 32 throughout: (25 + 40) / 2, with the wander inside
    SelectTable(1);
    // At index 32, resistor 0 is 20 + 2 * 32 = 84 and resistor 1 is 250 - 3 * 32 = 154; once 81h
    // is written as 10 they become 40 and 220.
    const ModeCase cases[] = {
        {0x03, {}, {32, 84, 154}},
        // TEN cleared: the positions stay where the look-up left them, and then as written.
        {0x01, {}, {32, 84, 154}},
        {0x01, {{0x82, 0x11}, {0x83, 0xEE}}, {32, 0x11, 0xEE}},
        {0x01, {}, {32, 0x11, 0xEE}},
        // TEN set again: the look-up takes over, a position written meanwhile is overruled.
        {0x03, {{0x82, 0x55}}, {32, 84, 154}},
        // AEN cleared: the index stays as written and the positions follow it.
        {0x02, {{0x81, 10}}, {10, 40, 220}},
        {0x00, {{0x82, 0x01}}, {10, 0x01, 220}},
    };
    // The cases run in order on one chip, and each expects the state the one before left, so
    // reordering them changes the expected values.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        ASSERT_TRUE(bus->WriteBlock(kChip, 0x80, {c.mode}));
        for (auto [address, value] : c.handWritten)
            ASSERT_TRUE(bus->WriteBlock(kChip, address, {value}));
        EXPECT_EQ(bus->ReadBlock(kChip, 0x81, 3), c.shown);
    }
}

TEST_F(ChipTest, ConversionFlagsRefillAfterClearing) {
    Boot();
    board->SetFrozen(false);
    ASSERT_TRUE(bus->WriteBlock(kChip, 0x6F, {0x00}));
    // Vectors compare element by element, so this checks that the flag byte read back below FFh
    // right after clearing.
    EXPECT_LT(bus->ReadBlock(kChip, 0x6F, 1), std::vector<int>{0xFF});
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (bus->ReadBlock(kChip, 0x6F, 1) != std::vector<int>{0xFF}) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    }
}

TEST_F(ChipTest, FrozenChipChangesOnlyWhenWritten) {
    Boot();
    const uint8_t before = board->PeekLower(0x61);
    board->SetTemperature(-20.0);
    EXPECT_EQ(board->PeekLower(0x61), before);
    ASSERT_TRUE(bus->WriteBlock(kChip, 0x6F, {0x00}));
    EXPECT_EQ(bus->ReadBlock(kChip, 0x6F, 1), std::vector<int>{0x00});
}

}  // namespace
}  // namespace simtest
