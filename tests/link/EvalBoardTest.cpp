#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "BoardSim.h"
#include "EvalBoard.h"
#include "SimulatedBoard.h"
#include "Transactions.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Several simulated ports, each a board with its own behaviour, mapped onto COM1 ... COM9.
struct Ports {
    sim::BoardSim& Add(int com, sim::BoardConfig config) {
        sims[com - 1] = std::make_unique<sim::BoardSim>(config);
        EXPECT_TRUE(sims[com - 1]->Start());
        return *sims[com - 1];
    }
    PortMap Map() const {
        PortMap map;
        for (int i = 0; i < PortMap::kPorts; ++i)
            if (sims[i]) map.devices[i] = sims[i]->PortPath();
        return map;
    }
    bool CanOpen(int com) const {  // proves the port was closed again
        CommPort port;
        std::string status;
        return port.OpenPort("COM", sims[com - 1]->PortPath(), status);
    }
    std::unique_ptr<sim::BoardSim> sims[PortMap::kPorts];
};

sim::BoardConfig Mute() {
    sim::BoardConfig config;
    config.answersIdentify = false;
    return config;
}

TEST(Discovery, NoPortsEndsAtOnceWithoutABoard) {
    auto start = std::chrono::steady_clock::now();
    EvalBoard board(PortMap{});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms);
    EXPECT_FALSE(board.PortOpen());
    EXPECT_FALSE(board.Present());
    EXPECT_FALSE(board.BoardPresent());
    EXPECT_EQ(board.IdentificationText(), "");
}

TEST(Discovery, BoardAnnouncingItselfOnCom3StopsTheSearch) {
    Ports ports;
    sim::BoardConfig announcing;
    announcing.announcement = "EVB";
    auto& com3 = ports.Add(3, announcing);
    auto& com4 = ports.Add(4, {});
    EvalBoard board(ports.Map());
    EXPECT_TRUE(board.Present());
    EXPECT_TRUE(board.PortOpen());
    EXPECT_EQ(board.PortName(), "COM3");
    EXPECT_EQ(board.IdentificationText(), "EVB");
    EXPECT_EQ(com3.RequestsText(), "");  // the announcement needs no question
    EXPECT_EQ(com4.PurgesSeen(), 0);
    EXPECT_TRUE(ports.CanOpen(4));
}

TEST(Discovery, BoardAnsweringOnlyIdentifyOnCom5AfterFourSilentPorts) {
    Ports ports;
    for (int com = 1; com <= 4; ++com) ports.Add(com, Mute());
    auto& com5 = ports.Add(5, {});
    EvalBoard board(ports.Map());
    EXPECT_TRUE(board.Present());
    EXPECT_EQ(board.PortName(), "COM5");
    EXPECT_EQ(board.IdentificationText(), "1234 V01.05");
    EXPECT_EQ(com5.RequestsText(), "C3");
    for (int com = 1; com <= 4; ++com) {
        EXPECT_EQ(ports.sims[com - 1]->RequestsText(), "C3") << "COM" << com;
        EXPECT_TRUE(ports.CanOpen(com)) << "COM" << com << " was left open";
    }
}

TEST(Discovery, WrongFifthByteIsNoBoardAndThePortIsClosed) {
    Ports ports;
    auto& com1 = ports.Add(1, {});
    com1.SetIdentifyAnswer(Bytes{0x12, 0x34, 0x01, 0x05, 0xC4});
    EvalBoard board(ports.Map());
    EXPECT_FALSE(board.Present());
    EXPECT_FALSE(board.PortOpen());
    EXPECT_EQ(board.IdentificationText(), "");
    EXPECT_TRUE(ports.CanOpen(1));
}

TEST(Discovery, AnnouncementKeepsItsFirst19BytesAndTheRestIsPurged) {
    Ports ports;
    sim::BoardConfig announcing;
    announcing.announcement = "QV7x EVALUATION BOARD REV 2";
    auto& com1 = ports.Add(1, announcing);
    EvalBoard board(ports.Map());
    EXPECT_TRUE(board.Present());
    EXPECT_EQ(board.IdentificationText(), "QV7x EVALUATION BOA");
    com1.ClearTraffic();
    EXPECT_TRUE(board.BoardPresent());  // the last 8 bytes are not taken for its answer
    EXPECT_TRUE(board.BoardStart());
    EXPECT_EQ(com1.RequestsText(), "C2 00, A0 00");
}

TEST(Discovery, NotFoundMeansNoTrafficForPresence) {
    Ports ports;
    auto& com1 = ports.Add(1, Mute());
    EvalBoard board(ports.Map());
    com1.ClearTraffic();
    EXPECT_FALSE(board.BoardPresent());
    EXPECT_FALSE(board.BoardStart());
    EXPECT_EQ(com1.RequestsText(), "");
}

// A known port is asked first: a board that is up answers C3 at once, with no pause, pulse or
// wait for an announcement.
TEST(CheckFirst, ABoardThatIsUpAnswersAtOnce) {
    Ports ports;
    sim::BoardConfig announcing;
    announcing.announcement = "EVB";
    auto& com1 = ports.Add(1, announcing);
    auto start = std::chrono::steady_clock::now();
    PortCause cause = PortCause::kRefused;
    auto board = EvalBoard::OpenKnownPort(com1.PortPath(), cause);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 90ms) << "it waited as at start-up";
    EXPECT_EQ(cause, PortCause::kNone);
    EXPECT_TRUE(board->Present());
    EXPECT_EQ(board->PortName(), "COM1");
    EXPECT_EQ(board->IdentificationText(), "1234 V01.05");
    EXPECT_EQ(com1.RequestsText(), "C3");
    board.reset();
    EXPECT_TRUE(ports.CanOpen(1)) << "released at the end";
}

TEST(CheckFirst, ABoardThatDoesNotAnswerIsWokenAsAtStartUp) {
    Ports ports;
    sim::BoardConfig announcing = Mute();
    announcing.announcement = "EVB";
    auto& com2 = ports.Add(2, announcing);
    EvalBoard board(ports.Map(), EvalBoard::CheckFirst{});
    EXPECT_TRUE(board.Present());
    EXPECT_EQ(board.PortName(), "COM2");
    EXPECT_EQ(board.IdentificationText(), "EVB");
    EXPECT_EQ(com2.RequestsText(), "C3");  // the check, then the announcement after the pulse
}

TEST(CheckFirst, ADeviceThatCannotBeOpenedGivesItsCause) {
    PortCause cause = PortCause::kNone;
    auto board = EvalBoard::OpenKnownPort("/dev/null", cause);
    EXPECT_EQ(cause, PortCause::kNotSerial);
    EXPECT_FALSE(board->Present());
    board = EvalBoard::OpenKnownPort("/dev/qv7x-no-such-port", cause);
    EXPECT_EQ(cause, PortCause::kNoSuchDevice);
}

// The search names the ports that exist but could not be opened; missing ones are no news.
TEST(Discovery, PortProblemsNameWhatStoodInTheWay) {
    PortMap map;
    map.devices[0] = "/dev/qv7x-no-such-port";
    map.devices[2] = "/dev/null";
    EvalBoard board(map);
    EXPECT_FALSE(board.Present());
    EXPECT_EQ(board.OpenCause(0), PortCause::kNoSuchDevice);
    EXPECT_EQ(board.PortProblems(), "COM3 (/dev/null): not a serial device\n");
    // The window names the missing one too, as the reason it runs in emulation.
    EXPECT_EQ(board.PortProblems(true),
              "COM1 (/dev/qv7x-no-such-port): no such device\n"
              "COM3 (/dev/null): not a serial device\n");
}

TEST(Discovery, ShutdownClosesThePort) {
    SimulatedBoard hw;
    hw.board->BoardShutdown();
    EXPECT_FALSE(hw.board->Present());
    CommPort port;
    std::string status;
    EXPECT_TRUE(port.OpenPort("COM1", hw.sim.PortPath(), status));
}

TEST(BoardPresent, StatusAnswers) {
    struct Case {
        std::optional<Bytes> answer;
        bool present;
    } cases[] = {
        {std::nullopt, true},
        {Bytes{0x09, 0x55, 0xD2}, true},
        {Bytes{0x0A, 0x00, 0xD2}, false},
        {Bytes{0x00, 0x00, 0xD3}, false},
        {Bytes{0x00, 0xD2}, false},
        {Bytes{0xFF, 0x00, 0xD2}, false},
    };
    SimulatedBoard hw;
    for (const auto& c : cases) {
        hw.sim.SetStatusAnswer(c.answer);
        hw.sim.ClearTraffic();
        EXPECT_EQ(hw.board->BoardPresent(), c.present);
        EXPECT_EQ(hw.sim.RequestsText(), "C2 00");
    }
}

TEST(BoardCommands, RequestsAndAcknowledges) {
    SimulatedBoard hw;
    EvalBoard& b = *hw.board;
    uint8_t data = 0;
    EXPECT_TRUE(b.BoardStart());
    EXPECT_TRUE(b.BoardWriteByte(0xA2));
    EXPECT_TRUE(b.BoardWriteByte(0x00));
    EXPECT_TRUE(b.BoardStart());
    EXPECT_TRUE(b.BoardWriteByte(0xA3));
    EXPECT_TRUE(b.BoardReadByte(EvalBoard::kAckRead, data));
    EXPECT_TRUE(b.BoardReadByte(EvalBoard::kNoAckRead, data));
    EXPECT_TRUE(b.BoardStop());
    EXPECT_TRUE(b.BoardNineClocks());
    EXPECT_TRUE(b.BoardSetLine(BoardLine::kF9, 0));
    EXPECT_EQ(hw.sim.RequestsText(),
              "A0 00, A1 A2, A1 00, A0 00, A1 A3, A2 01, A2 00, A3 00, A4 00, F9 00");
    EXPECT_EQ(hw.sim.LineLevel(0xF9), std::optional<uint8_t>(0));
}

TEST(BoardCommands, UnacknowledgedWriteAndGarbageFail) {
    SimulatedBoard hw;
    hw.sim.SetChipPresent(false);
    hw.board->BoardStart();
    EXPECT_FALSE(hw.board->BoardWriteByte(0xA2));
    hw.sim.SetChipPresent(true);
    hw.sim.SetGarbage(true);
    uint8_t data = 0;
    EXPECT_FALSE(hw.board->BoardStart());
    EXPECT_FALSE(hw.board->BoardReadByte(EvalBoard::kNoAckRead, data));
    EXPECT_FALSE(hw.board->BoardPresent());
}

TEST(BoardCommands, SilentBoardTimesOutPerCommand) {
    SimulatedBoard hw;
    hw.sim.SetSilent(true);
    EXPECT_FALSE(hw.board->BoardPresent());
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(hw.board->BoardStart());
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 55ms);
    EXPECT_LT(elapsed, 400ms);
    EXPECT_TRUE(hw.board->Present());  // a silent board does not clear the flag
    hw.sim.SetSilent(false);
    // Its first answer cannot be told from the late answer to the last question, so it is not
    // taken; the next question waits until the line is quiet and is answered.
    EXPECT_FALSE(hw.board->BoardPresent());
    start = std::chrono::steady_clock::now();
    EXPECT_TRUE(hw.board->BoardPresent());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 250ms);
}

TEST(BoardCommands, LateAnswerIsNotTakenForTheNextCommand) {
    SimulatedBoard hw;
    hw.sim.SetLateBy(150ms);
    EXPECT_FALSE(hw.board->BoardStart());
    ASSERT_TRUE(hw.sim.WaitForIdle(2000ms));  // the late B0 is now on the line
    hw.sim.SetLateBy(0ms);
    EXPECT_TRUE(hw.board->BoardNineClocks());  // B4, not the stale B0
    // A lost B3 might still come: a STOP right after cannot tell it from its own B3 and is not
    // taken as answered; a command with another answer can, and is.
    hw.sim.DropAnswers(1);
    EXPECT_FALSE(hw.board->BoardStop());
    EXPECT_FALSE(hw.board->BoardStop());
    EXPECT_TRUE(hw.board->BoardNineClocks());
}

// An answer that arrives after the next command's purge, in that command's time, is the
// earlier command's: it is set aside, and the next command's own answer is the one taken.
TEST(BoardCommands, LateAnswerInTheNextCommandsTimeIsSetAside) {
    SimulatedBoard hw;
    hw.sim.SpoilAnswers(sim::Spoil::Late, 1, 0, 80ms);
    uint8_t data = 0;
    hw.sim.PokeLower(0x00, 0x11);
    EXPECT_FALSE(hw.board->BoardStop());
    EXPECT_TRUE(hw.board->BoardStop());  // the late B3 came first, then its own
    // Every answer late: each one would land in the time of the command after it.
    hw.sim.SetLateBy(90ms);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(hw.board->BoardStop()) << i;
        EXPECT_FALSE(hw.board->BoardReadByte(EvalBoard::kAckRead, data)) << i;
        EXPECT_FALSE(hw.board->BoardReadByte(EvalBoard::kAckRead, data)) << i;
    }
}

// The board's side of the line closes while the program holds the port (a USB adapter pulled
// out): every command fails at once from then on, as for a board that does not answer.
TEST(VanishedPort, PresenceFailsWithinTheTimeLimitAndLaterCommandsCostNothing) {
    SimulatedBoard hw;
    hw.sim.HangUpAfter(0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(hw.board->BoardPresent());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);  // the status read's limit
    EXPECT_TRUE(hw.board->PortVanished());
    EXPECT_TRUE(hw.board->Present());  // found at start-up; discovery is not repeated
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(hw.board->BoardPresent());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(VanishedPort, TransactionCutShortEndsAtOnceAndFails) {
    SimulatedBoard hw;
    hw.sim.HangUpAfter(3);  // START and both address bytes are answered
    auto start = std::chrono::steady_clock::now();
    TransferResult r = ReadByteAt(*hw.board, 0xA2, 0x6F);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 40ms);  // less than one step's limit
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.steps, (std::vector<bool>{true, true, true, false, false, false, false}));
}

}  // namespace
