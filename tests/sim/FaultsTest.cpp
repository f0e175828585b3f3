/*
 * Tests of the simulated board's faults. Each case boots a fresh board, sets a fault through a
 * BoardSim setter or a ConsoleCommands line, and checks what PtyHost receives within a time limit.
 * Many cases also check what the board's traffic record says it sent. An empty receive under a
 * 140–150 ms limit stands for an answer that never came. WaitForIdle and WaitForRequests let a
 * test wait on the board instead of sleeping.
 */
#include <functional>
#include <thread>

#include "BoardFixture.h"
#include "ConsoleCommands.h"

namespace simtest {
namespace {

class FaultsTest : public BoardFixture {};

// The board's answer to C3 when nothing is spoiled; its last byte repeats the command.
const Bytes kIdentity{0x12, 0x34, 0x01, 0x05, 0xC3};

// The board hangs up as the request after its last answer arrives, a moment after it was sent.
bool HangsUpWithin(const sim::BoardSim& board, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!board.HungUp() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return board.HungUp();
}

struct SpoiledAnswer {
    const char* name;
    std::function<void(sim::BoardSim&)> fault;
    Bytes request;
    Bytes answer;
};

TEST_F(FaultsTest, FaultsChangeWhatIsAnswered) {
    const SpoiledAnswer cases[] = {
        {"silent", [](sim::BoardSim& b) { b.SetSilent(true); }, {0xC3}, {}},
        {"dropped", [](sim::BoardSim& b) { b.DropAnswers(1); }, {0xC2, 0x00}, {}},
        {"garbage", [](sim::BoardSim& b) { b.SetGarbage(true); }, {0xC3}, Bytes(5, 0x55)},
        {"garbage once",
         [](sim::BoardSim& b) { b.SpoilAnswers(sim::Spoil::Garbage, 1); },
         {0xC3},
         Bytes(5, 0x55)},
        {"wrong acknowledge",
         [](sim::BoardSim& b) { b.SpoilAnswers(sim::Spoil::WrongAck, 1); },
         {0xC3},
         {0x12, 0x34, 0x01, 0x05, 0xC2}},
        {"status",
         [](sim::BoardSim& b) {
             b.SetStatusAnswer(Bytes{0x00, 0xD2});
         },
         {0xC2, 0x00},
         {0x00, 0xD2}},
        {"identity",
         [](sim::BoardSim& b) {
             b.SetIdentifyAnswer(Bytes{0x99, 0xC3});
         },
         {0xC3},
         {0x99, 0xC3}},
    };
    for (const SpoiledAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        Boot();
        c.fault(*board);
        // One byte more than expected is asked for, so any extra byte would show; the 150 ms limit
        // ends the wait in the silent and dropped cases.
        EXPECT_EQ(host->Command(c.request, c.answer.size() + 1, 150ms), c.answer);
        ASSERT_TRUE(board->WaitForRequests(1, 1s));
        // The record holds the answer as it was spoiled, and is empty when nothing was sent.
        EXPECT_EQ(board->Traffic().front().answer, c.answer);
    }
}

TEST_F(FaultsTest, DropsOnlyAsManyAnswersAsAsked) {
    Boot();
    board->DropAnswers(2);
    EXPECT_TRUE(host->Command({0xC3}, 5, 140ms).empty());
    EXPECT_TRUE(host->Command({0xC3}, 5, 140ms).empty());
    EXPECT_EQ(host->Command({0xC3}, 5), kIdentity);
}

TEST_F(FaultsTest, DropCanWaitForAChosenAnswer) {
    Boot();
    // The second argument lets two answers through first, so only the third request goes
    // unanswered.
    board->DropAnswers(1, 2);
    EXPECT_EQ(host->Command({0xC3}, 5), kIdentity);
    EXPECT_EQ(host->Command({0xC3}, 5), kIdentity);
    EXPECT_TRUE(host->Command({0xC3}, 5, 140ms).empty());
    EXPECT_EQ(host->Command({0xC3}, 5), kIdentity);
}

TEST_F(FaultsTest, HangUpClosesTheLineAfterTheAnswersAskedFor) {
    Boot();
    board->HangUpAfter(2);
    EXPECT_EQ(host->Command({0xC3}, 5), kIdentity);
    EXPECT_FALSE(board->HungUp());
    EXPECT_EQ(host->Command({0xC3}, 5), kIdentity);
    // The third request is still written; the board hangs up only after it arrives.
    EXPECT_TRUE(host->Send({0xC3}));
    ASSERT_TRUE(HangsUpWithin(*board, 1s));
    EXPECT_FALSE(host->Send({0xC3}));  // the program's end of a hung-up line refuses writes

    Boot();
    board->HangUpAfter(0);
    EXPECT_TRUE(board->HungUp());
    EXPECT_FALSE(host->Send({0xC3}));
}

TEST_F(FaultsTest, ConsoleCommandsTakeTheirArguments) {
    Boot();
    sim::ConsoleCommands console(*board);
    using Outcome = sim::ConsoleCommands::Outcome;
    const std::pair<const char*, Outcome> lines[] = {
        {"drop 1 1", Outcome::Done},      {"drop", Outcome::Unknown},
        {"drop 1 x", Outcome::Unknown},   {"drop 1 2 3", Outcome::Unknown},
        {"late 0", Outcome::Done},        {"hangup x", Outcome::Unknown},
        {"hangup 1 2", Outcome::Unknown}, {"silent on off", Outcome::Unknown},
        {"quit", Outcome::Quit},
    };
    for (auto [line, outcome] : lines) EXPECT_EQ(console.Apply(line), outcome) << line;
    EXPECT_EQ(host->Command({0xC3}, 5), kIdentity);  // "drop 1 1" lets one answer through
    // "drop 1 1" then drops the answer after the one it let through.
    EXPECT_TRUE(host->Command({0xC3}, 5, 140ms).empty());
    // "hangup 1" gives one more answer and then hangs up at the request after it.
    EXPECT_EQ(console.Apply("hangup 1"), Outcome::Done);
    EXPECT_EQ(host->Command({0xC3}, 5), kIdentity);
    EXPECT_TRUE(host->Send({0xC3}));
    EXPECT_TRUE(HangsUpWithin(*board, 1s));
    Boot();
    // Without an argument, hangup closes the line at once.
    EXPECT_EQ(sim::ConsoleCommands(*board).Apply("hangup"), Outcome::Done);
    EXPECT_TRUE(board->HungUp());
}

// A board that is not ready (status byte above 09h) at one chosen presence test only.
TEST_F(FaultsTest, OnePresenceAnswerAtAChosenRequestCarriesTheStatusByte) {
    const Bytes ready{0x00, 0x00, 0xD2};
    // "notready 2" spoils only the second presence test (C2 00). Its status byte is 1Fh as given,
    // or 0Ah when left out.
    for (const char* line : {"notready 2 1F", "notready 2"}) {
        SCOPED_TRACE(line);
        Boot();
        sim::ConsoleCommands console(*board);
        ASSERT_EQ(console.Apply(line), sim::ConsoleCommands::Outcome::Done);
        EXPECT_EQ(host->Command({0xC3}, 5), kIdentity);  // only presence tests count
        EXPECT_EQ(host->Command({0xC2, 0x00}, 3), ready);
        const uint8_t status = std::string(line).ends_with("1F") ? 0x1F : 0x0A;
        EXPECT_EQ(host->Command({0xC2, 0x00}, 3), (Bytes{status, 0x00, 0xD2}));
        EXPECT_EQ(host->Command({0xC2, 0x00}, 3), ready);
    }
    // Refused forms are no arguments, a non-numeric one, a status of 100 (which, read in hex like
    // 1F, does not fit a byte), and one argument too many.
    for (const char* bad : {"notready", "notready x", "notready 1 100", "notready 1 2 3"})
        EXPECT_EQ(sim::ConsoleCommands(*board).Apply(bad), sim::ConsoleCommands::Outcome::Unknown)
            << bad;
}

TEST_F(FaultsTest, BoardWithoutIdentifyStaysQuiet) {
    sim::BoardConfig config;
    config.answersIdentify = false;
    Boot(config);
    EXPECT_TRUE(host->Command({0xC3}, 5, 140ms).empty());
    EXPECT_EQ(host->Command({0xC2, 0x00}, 3), (Bytes{0x00, 0x00, 0xD2}));
}

TEST_F(FaultsTest, OneLateAnswerThenOnTimeAgain) {
    Boot();
    // One answer on time, then one 200 ms late, then on time again.
    board->SpoilAnswers(sim::Spoil::Late, 1, 1, 200ms);
    EXPECT_EQ(host->Command({0xC3}, 5), kIdentity);
    EXPECT_TRUE(host->Command({0xC3}, 5, 140ms).empty());
    // Waits until the late answer has gone out; its bytes stay on the line, and a zero-limit
    // Receive collects them.
    ASSERT_TRUE(board->WaitForIdle(2s));
    EXPECT_EQ(host->Receive(5, 0ms), kIdentity);
    EXPECT_EQ(host->Command({0xC3}, 5, 140ms), kIdentity);
}

TEST_F(FaultsTest, LateAnswerArrivesAfterTheHostGaveUp) {
    Boot();
    board->SetLateBy(200ms);
    EXPECT_TRUE(host->Command({0xC3}, 5, 140ms).empty());
    ASSERT_TRUE(board->WaitForIdle(2s));
    EXPECT_EQ(host->Receive(5, 0ms), kIdentity);
}

TEST_F(FaultsTest, AnnouncesOnceWhereDiscoveryPulsesDtr) {
    sim::BoardConfig config;
    config.announcement = "QV7x EVB\r\n";
    Boot(config);
    host->Purge();  // the open's purge
    EXPECT_TRUE(host->Receive(1, 60ms).empty());
    host->Purge();  // after the pause: the DTR pulse follows
    const std::string text = "QV7x EVB\r\n";
    EXPECT_EQ(host->Receive(text.size(), 1s), Bytes(text.begin(), text.end()));
    // Six bytes are asked for but only the five of the answer arrive, so no announcement bytes mix
    // into it.
    EXPECT_EQ(host->Command({0xC3}, 6, 150ms), kIdentity);
    host->Purge();
    EXPECT_TRUE(host->Receive(1, 60ms).empty());
    host->Purge();
    EXPECT_TRUE(host->Receive(1, 100ms).empty());  // once only
}

TEST_F(FaultsTest, SilentBoardAnnouncesOnceItSpeaksAgain) {
    sim::BoardConfig config;
    config.announcement = "HI";
    Boot(config);
    board->SetSilent(true);
    EXPECT_TRUE(host->Command({0xC3}, 1, 100ms).empty());
    // The announcement held back while the board was silent comes with the next DTR pulse after it
    // speaks again.
    board->SetSilent(false);
    host->Purge();
    EXPECT_TRUE(host->Receive(1, 60ms).empty());
    host->Purge();
    EXPECT_EQ(host->Receive(2, 1s), (Bytes{'H', 'I'}));
}

struct TimedCase {
    const char* name;
    bool wireTiming;
    std::chrono::microseconds latency;
    int commands;
    std::chrono::microseconds least;  // what the line alone takes
};

// Each C2 00 exchange is five ten-bit bytes, 50 bits at 57600 baud, about 868 µs. Adapter latency
// adds its delay once per command, so two commands at 20 ms take at least 40 ms.
TEST_F(FaultsTest, AnswersTakeTheirTimeOnTheLine) {
    // C2 00 and its three-byte answer: five bytes of ten bits at 57600 baud.
    const TimedCase cases[] = {
        {"wire", true, 0us, 40, 40 * 868us},
        {"adapter", false, 20ms, 2, 2 * 20ms},
        {"both", true, 5ms, 4, 4 * (868us + 5ms)},
    };
    for (const TimedCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::BoardConfig config;
        config.wireTiming = c.wireTiming;
        config.adapterLatency = c.latency;
        Boot(config);
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < c.commands; ++i) {
            ASSERT_EQ(host->Command({0xC2, 0x00}, 3), (Bytes{0x00, 0x00, 0xD2}));
        }
        const auto took = std::chrono::steady_clock::now() - begin;
        EXPECT_GE(took, c.least);
        // The upper bound allows three times the least plus 100 ms for scheduling.
        EXPECT_LT(took, 3 * c.least + 100ms);
    }
}

}  // namespace
}  // namespace simtest
