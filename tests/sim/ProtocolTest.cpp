/*
 * Tests of the simulated board's command framing. Each request must be answered with exactly its
 * expected bytes, and an unknown byte is recorded as its own request but not answered. Requests
 * joined or split on the line are framed one by one in the traffic record that RequestsText
 * prints.
 */
#include "BoardFixture.h"

namespace simtest {
namespace {

class ProtocolTest : public BoardFixture {};

struct Step {
    Bytes request;
    Bytes answer;
};

TEST_F(ProtocolTest, AnswersEachCommandInASession) {
    Boot();
    board->PokeLower(0x00, 0x5A);
    // The bus steps read 00h back: START, A2h, register 00h, repeated START, A3h, then a read
    // without acknowledge gives 5Ah.
    const Step session[] = {
        {{0xC3}, {0x12, 0x34, 0x01, 0x05, 0xC3}},
        {{0xC2, 0x00}, {0x00, 0x00, 0xD2}},
        {{0xA1, 0xA2}, {0xE1}},  // no START yet: nobody listens
        {{0xA0, 0x00}, {0xB0}},
        {{0xA1, 0xA2}, {0xB1}},
        {{0xA1, 0x00}, {0xB1}},
        {{0xA0, 0x00}, {0xB0}},
        {{0xA1, 0xA3}, {0xB1}},
        {{0xA2, 0x00}, {0x5A, 0xB2}},
        {{0xA2, 0x01}, {0xFF, 0xB2}},  // the chip let go of the bus after the last read
        {{0xA3, 0x00}, {0xB3}},
        {{0xA4, 0x00}, {0xB4}},
        {{0xF1, 0x01}, {0xF0}},
        {{0xF2, 0x00}, {0xF0}},
        {{0xF6, 0x01}, {0xF0}},
        {{0xF9, 0x01}, {0xF0}},
        {{0xFA, 0x00}, {0xF0}},
    };
    for (const Step& step : session) {
        SCOPED_TRACE(::testing::PrintToString(step.request));
        EXPECT_EQ(host->Command(step.request, step.answer.size(), 150ms), step.answer);
        // A 2 ms look after each answer catches bytes beyond it.
        EXPECT_TRUE(host->Receive(1, 2ms).empty()) << "more than the answer";
    }
    // Each line level is the last value written with F1, F2 or FA; F3 was never set and has no
    // value.
    EXPECT_EQ(board->LineLevel(0xF1), 1);
    EXPECT_EQ(board->LineLevel(0xF2), 0);
    EXPECT_EQ(board->LineLevel(0xFA), 0);
    EXPECT_EQ(board->LineLevel(0xF3), std::nullopt);
    const auto traffic = board->Traffic();
    ASSERT_EQ(traffic.size(), std::size(session));
    EXPECT_EQ(board->RequestCount(), traffic.size());
    EXPECT_EQ(traffic[1].answer, (Bytes{0x00, 0x00, 0xD2}));
}

TEST_F(ProtocolTest, UnknownByteIsRecordedAndNotAnswered) {
    Boot();
    EXPECT_TRUE(host->Command({0x17}, 1, 60ms).empty());
    EXPECT_EQ(host->Command({0xC3}, 5), (Bytes{0x12, 0x34, 0x01, 0x05, 0xC3}));
    EXPECT_EQ(board->RequestsText(), "17, C3");
}

TEST_F(ProtocolTest, FramesRequestsArrivingTogether) {
    Boot();
    EXPECT_EQ(host->Command({0xA0, 0x00, 0xA1, 0xA2, 0x42, 0xA3, 0x00}, 3),
              (Bytes{0xB0, 0xB1, 0xB3}));
    // 42h is unknown, so only three answers arrive, yet it is recorded between the others.
    EXPECT_EQ(board->RequestsText(), "A0 00, A1 A2, 42, A3 00");
}

TEST_F(ProtocolTest, FramesARequestArrivingInPieces) {
    Boot();
    host->Purge();
    host->Send({0xC2});
    // C2 alone waits for its second byte and is not answered.
    ASSERT_TRUE(host->Receive(1, 50ms).empty());
    host->Send({0x00});
    EXPECT_EQ(host->Receive(3, 500ms), (Bytes{0x00, 0x00, 0xD2}));
    EXPECT_EQ(board->RequestsText(), "C2 00");
}

TEST_F(ProtocolTest, ClearTrafficStartsANewRecord) {
    Boot();
    host->Command({0xC3}, 5);
    EXPECT_EQ(board->RequestCount(), 1u);
    board->ClearTraffic();
    EXPECT_EQ(board->RequestCount(), 0u);
    host->Purge();
    host->Send({0xA4, 0x00});
    // Nothing is received here, so the test waits for the board to record the request.
    ASSERT_TRUE(board->WaitForRequests(1, 1s));
    EXPECT_EQ(board->RequestsText(), "A4 00");
    EXPECT_EQ(board->RequestCount(), 1u);
}

}  // namespace
}  // namespace simtest
