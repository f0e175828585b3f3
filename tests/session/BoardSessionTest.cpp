// The session both front ends stand on, against the simulated board: a board lost during a scan
// or at the start of a dump is a failure (and no file of zeros), a verify waits out the EEPROM's
// write time, a stop ends the work and is told as a stop, a dry run takes a healthy chip's path;
// the table select is checked after each.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "BoardSession.h"
#include "DryRunBus.h"
#include "FileTools.h"
#include "MemoryMap.h"
#include "SimulatedBoard.h"
#include "TempHome.h"
#include "TemplateFile.h"

namespace {

constexpr uint8_t kChip = 0xA2;
constexpr uint8_t kFoundSelect = 0x02;

class BoardSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
        sim.PokeLower(Reg::kTableSelect, kFoundSelect);
    }
    std::unique_ptr<BoardSession> Open(
        BoardSession::PutBack putBack = BoardSession::PutBack::kAlways) {
        Failure failure;
        auto session = BoardSession::Open(sim.PortPath(), Variant::kQV7A, kChip, putBack, failure);
        EXPECT_TRUE(session) << failure.text;
        return session;
    }

    TempHome home;
    sim::BoardSim sim{SimulatedBoard::Announcing()};
};

TEST_F(BoardSessionTest, ABoardLostDuringAScanIsAFailureNotAnEmptyBus) {
    auto session = Open();
    sim.DropAnswers(1'000'000, 40);  // a dozen addresses in
    std::vector<int> found{0x7F};
    Failure failure;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(session->Scan(found, failure));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << "the scan ends once the board is lost, not after every address has timed out";
    EXPECT_EQ(failure.fault, Fault::kNoBoard);
    EXPECT_EQ(failure.text, "the board stopped answering (scanning)");
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(sim.PeekLower(Reg::kTableSelect), kFoundSelect);
}

TEST_F(BoardSessionTest, AScanOfALiveBoardListsWhatAnswers) {
    auto session = Open();
    std::vector<int> found;
    Failure failure;
    ASSERT_TRUE(session->Scan(found, failure)) << failure.text;
    EXPECT_EQ(found, std::vector<int>{0x51});
}

TEST_F(BoardSessionTest, ABoardLostAtTheStartOfADumpLeavesNoFileOfZeros) {
    auto session = Open();
    const std::string path = (home.Path() / "dump.txt").string();
    sim.SetStatusByteAt(1, 0x20);  // the dump's presence query: the board is not ready
    Failure failure;
    EXPECT_FALSE(session->Dump(path, DumpAreas::All(), nullptr, failure));
    EXPECT_EQ(failure.fault, Fault::kNoBoard);
    EXPECT_EQ(failure.text, "the board stopped answering (dumping)");
    EXPECT_FALSE(std::filesystem::exists(path));
    session->Close();
    EXPECT_EQ(sim.PeekLower(Reg::kTableSelect), kFoundSelect);
}

TEST_F(BoardSessionTest, AVerifyWaitsOutTheEepromWriteTime) {
    auto session = Open();
    sim.SetChipWriteCycle(std::chrono::milliseconds(15));
    Failure failure;
    EXPECT_TRUE(session->Write(0x06, {0x01, 0x02, 0x03}, std::nullopt, true, failure))
        << failure.text;
    EXPECT_TRUE(session->Write(0x86, {0x44, 0x55, 0x66}, 2, true, failure)) << failure.text;
    EXPECT_EQ(sim.PeekTable(2, 0x88), 0x66);
    EXPECT_EQ(sim.PeekLower(Reg::kTableSelect), kFoundSelect);
    // The switch works: a read at once after a write is not acknowledged.
    ASSERT_TRUE(session->Bus().WriteByte(0x06, 0x11));
    uint8_t byte = 0;
    EXPECT_FALSE(session->Bus().ReadByte(0x06, byte));
}

TEST_F(BoardSessionTest, AStopEndsTheWorkIsToldAsAStopAndPutsTheSelectBack) {
    auto session = Open(BoardSession::PutBack::kAfterStop);
    Failure failure;
    ASSERT_TRUE(session->SaveTableSelect(failure)) << failure.text;
    ASSERT_TRUE(session->Bus().WriteByte(Reg::kTableSelect, 0x05));  // a command's own select
    session->Stop().Request();
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(session->Read(0x00, 4, std::nullopt, bytes, failure));
    EXPECT_EQ(failure.fault, Fault::kStopped);
    EXPECT_TRUE(bytes.empty());
    session->Close();
    EXPECT_EQ(sim.PeekLower(Reg::kTableSelect), kFoundSelect);
}

TEST_F(BoardSessionTest, AFinishedCommandLineSessionLeavesTheSelectToItsCommand) {
    auto session = Open(BoardSession::PutBack::kAfterStop);
    Failure failure;
    ASSERT_TRUE(session->SaveTableSelect(failure)) << failure.text;
    ASSERT_TRUE(session->Bus().WriteByte(Reg::kTableSelect, 0x05));
    sim.ClearTraffic();
    session->Close();
    EXPECT_EQ(sim.RequestsText(), "") << "closing sends nothing without a stop";
}

// A dry run on a fresh dump and on the template: the path of a healthy chip, every section
// listed before its writes, and no failure, since neither file is at fault.
TEST_F(BoardSessionTest, ADryRunPassesOnGoodFilesAndListsEachSection) {
    auto session = Open();
    const std::string dump = (home.Path() / "dump.txt").string();
    Failure failure;
    ASSERT_TRUE(session->Dump(dump, DumpAreas::All(), nullptr, failure)) << failure.text;
    const std::string templ = (home.Path() / "template.txt").string();
    {
        StopToken unused;
        ToolWatch watch(nullptr, unused);
        ASSERT_EQ(RunTemplate(Variant::kQV7A, templ, watch), ToolOutcome::kComplete);
    }
    for (const std::string& path : {dump, templ}) {
        SCOPED_TRACE(path);
        std::ostringstream listing;
        DryRunBus dry(listing);
        StopToken stop;
        ToolWatch watch(nullptr, stop, &dry);
        std::vector<std::string> written;
        Failure dryFailure;
        EXPECT_TRUE(ProgramFromFile(dry, Variant::kQV7A, path, watch, written, dryFailure))
            << dryFailure.text << "\n"
            << listing.str();
        EXPECT_FALSE(written.empty());
        for (const std::string& name : written)
            EXPECT_NE(listing.str().find("# " + name + "\n"), std::string::npos) << name;
        EXPECT_NE(listing.str().find("7f: (put back as read)\n"), std::string::npos)
            << listing.str();
    }
}

}  // namespace
