/*
 * Drives the byte, block and probe transactions against a simulated board. It checks the exact
 * two-byte commands each one sends, the result of each step and the bytes returned or stored.
 * Every case expects the closing STOP (A3 00) to be sent, even after earlier steps fail.
 */
#include <gtest/gtest.h>

#include "SimulatedBoard.h"
#include "Transactions.h"

namespace {

using Bytes = std::vector<uint8_t>;

class Transactions : public ::testing::Test {
  protected:
    SimulatedBoard hw;
    // Declared after hw, so it binds to the board that hw has already built.
    EvalBoard& board = *hw.board;
};

TEST_F(Transactions, ReadByteAtSendsSevenSteps) {
    hw.sim.PokeLower(0x6F, 0x5A);
    auto r = ReadByteAt(board, 0xA2, 0x6F);
    // The order is START, device write address, memory address, repeated START, device read
    // address, one byte read without acknowledge (A2 00), then STOP.
    EXPECT_EQ(hw.sim.RequestsText(), "A0 00, A1 A2, A1 6F, A0 00, A1 A3, A2 00, A3 00");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.steps.size(), 7u);
    EXPECT_EQ(r.bytes, Bytes{0x5A});
}

TEST_F(Transactions, ReadBlockAcknowledgesAllButTheLastByte) {
    for (uint8_t a = 0x60; a < 0x63; ++a) hw.sim.PokeLower(a, a + 1);
    auto r = ReadBlockAt(board, 0xA2, 0x60, 3);
    // Each byte but the last is read with A2 01, which acknowledges it so the chip sends the next
    // one. The last byte uses A2 00.
    EXPECT_EQ(hw.sim.RequestsText(),
              "A0 00, A1 A2, A1 60, A0 00, A1 A3, A2 01, A2 01, A2 00, A3 00");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.bytes, (Bytes{0x61, 0x62, 0x63}));
}

TEST_F(Transactions, WriteBlockOfEightIsTwelveCommands) {
    Bytes data{1, 2, 3, 4, 5, 6, 7, 8};
    auto r = WriteBlockAt(board, 0xA2, 0x08, data);
    // Twelve commands: START, device address, memory address, eight data bytes, then STOP.
    EXPECT_EQ(hw.sim.RequestsText(),
              "A0 00, A1 A2, A1 08, A1 01, A1 02, A1 03, A1 04, A1 05, A1 06, A1 07, A1 08, "
              "A3 00");
    EXPECT_TRUE(r.ok);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(hw.sim.PeekLower(0x08 + i), data[i]);
}

TEST_F(Transactions, WriteByteAtThenTablePaging) {
    // Writing 02h to 7Fh selects table 2, so the next write to 94h lands in table 2's upper half.
    EXPECT_TRUE(WriteByteAt(board, 0xA2, 0x7F, 0x02).ok);
    EXPECT_TRUE(WriteByteAt(board, 0xA2, 0x94, 0x33).ok);
    EXPECT_EQ(hw.sim.PeekTable(2, 0x94), 0x33);
    EXPECT_EQ(hw.sim.RequestsText(),
              "A0 00, A1 A2, A1 7F, A1 02, A3 00, A0 00, A1 A2, A1 94, A1 33, A3 00");
}

TEST_F(Transactions, AddressWithBitZeroSetIsWrittenClearedAndReadSet) {
    ReadByteAt(board, 0xA3, 0x10);
    // Device A3 is sent as A2 in the write phase and as A3 in the read phase, giving the same
    // traffic as A2.
    EXPECT_EQ(hw.sim.RequestsText(), "A0 00, A1 A2, A1 10, A0 00, A1 A3, A2 00, A3 00");
}

TEST_F(Transactions, NoDeviceStillSendsEveryStepAndTheStop) {
    hw.sim.SetChipPresent(false);
    auto r = ReadBlockAt(board, 0xA2, 0x00, 2);
    EXPECT_EQ(hw.sim.RequestsText(), "A0 00, A1 A2, A1 00, A0 00, A1 A3, A2 01, A2 00, A3 00");
    EXPECT_FALSE(r.ok);
    // Both STARTs, the two byte reads and the STOP succeed at the board. The device address bytes
    // and the memory address go unacknowledged.
    EXPECT_EQ(r.steps, (std::vector<bool>{true, false, false, true, false, true, true, true}));
    EXPECT_EQ(r.bytes.size(), 2u);  // delivered, though meaningless
}

TEST_F(Transactions, SilentBoardFailsEveryStepButSendsThemAll) {
    hw.sim.SetSilent(true);
    auto r = WriteByteAt(board, 0xA2, 0x10, 0x00);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.steps, std::vector<bool>(5, false));
    EXPECT_EQ(hw.sim.RequestsText(), "A0 00, A1 A2, A1 10, A1 00, A3 00");
}

TEST_F(Transactions, ProbeFindsAcknowledgingAddressesOnly) {
    hw.sim.SetAuxPresent(true);
    EXPECT_TRUE(ProbeAddress(board, 0xA2));
    EXPECT_TRUE(ProbeAddress(board, 0xA0));
    EXPECT_FALSE(ProbeAddress(board, 0xA4));
    // Each probe is START, the address, then STOP. With the auxiliary device present, A0h
    // acknowledges as well as A2h, while A4h does not.
    EXPECT_EQ(hw.sim.RequestsText(),
              "A0 00, A1 A2, A3 00, A0 00, A1 A0, A3 00, A0 00, A1 A4, A3 00");
}

}  // namespace
