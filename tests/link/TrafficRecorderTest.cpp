/*
 * Checks that a recorder attached to the board as an observer sees each command's request, answer
 * and result just as the simulated board handled them. It also checks that the recorder keeps only
 * its most recent exchanges while counting all of them, so a caller can fetch just the ones it has
 * not yet seen.
 */
#include <gtest/gtest.h>

#include "SimulatedBoard.h"
#include "TrafficRecorder.h"
#include "Transactions.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes RequestOf(const BoardExchange& e) {
    return Bytes(e.request.begin(), e.request.begin() + e.requestSize);
}
Bytes AnswerOf(const BoardExchange& e) {
    return Bytes(e.answer.begin(), e.answer.begin() + e.answerSize);
}

TEST(TrafficRecorder, SeesEveryCommandAsTheBoardDid) {
    SimulatedBoard hw;
    TrafficRecorder recorder;
    hw.board->AddObserver(&recorder);
    std::vector<bool> results;
    results.push_back(hw.board->BoardPresent());
    for (bool ok : ReadByteAt(*hw.board, 0xA2, 0x6F).steps) results.push_back(ok);
    hw.sim.SetChipPresent(false);
    for (bool ok : WriteByteAt(*hw.board, 0xA2, 0x10, 0x55).steps) results.push_back(ok);
    hw.sim.DropAnswers(1);
    results.push_back(hw.board->BoardStop());
    hw.board->RemoveObserver(&recorder);
    hw.board->BoardStart();  // no longer watched

    std::vector<BoardExchange> seen;
    EXPECT_EQ(recorder.CopySince(0, seen), results.size());
    const auto traffic = hw.sim.Traffic();
    ASSERT_EQ(seen.size(), results.size());
    // The one extra entry in the board's traffic is the BoardStart sent after the recorder was
    // removed.
    ASSERT_EQ(traffic.size(), results.size() + 1);
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RequestOf(seen[i]), traffic[i].request);
        EXPECT_EQ(AnswerOf(seen[i]), traffic[i].answer);
        EXPECT_EQ(seen[i].ok, results[i]);
        if (i > 0) {
            EXPECT_GE(seen[i].at, seen[i - 1].at);
        }
    }
    // The recorded commands run as follows: index 0 is the presence query, 1 to 7 are the read and
    // 8 is the write's START, so 9 is the write's device address byte.
    EXPECT_FALSE(seen[9].ok);              // the absent chip did not acknowledge its address
    EXPECT_EQ(seen.back().answerSize, 0);  // the dropped answer
    EXPECT_EQ(seen.back().answerExpected, 1);
}

TEST(TrafficRecorder, KeepsTheLastCommandsAndHandsOutWhatIsNew) {
    TrafficRecorder recorder(3);
    for (uint8_t i = 0; i < 5; ++i) {
        BoardExchange e;
        e.request = {0xA1, i};
        e.requestSize = 2;
        recorder.OnExchange(e);
    }
    std::vector<BoardExchange> kept;
    // CopySince returns the total count seen, 5, although a recorder of capacity 3 holds only
    // exchanges 2 to 4. That total is where the next call should start.
    EXPECT_EQ(recorder.CopySince(0, kept), 5u);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].request[1], 2);
    EXPECT_EQ(kept[2].request[1], 4);
    std::vector<BoardExchange> latest;
    // Starting at 4 yields only the newest exchange. Starting at 5, the count already returned,
    // yields nothing.
    EXPECT_EQ(recorder.CopySince(4, latest), 5u);
    ASSERT_EQ(latest.size(), 1u);
    EXPECT_EQ(latest[0].request[1], 4);
    latest.clear();
    recorder.CopySince(5, latest);
    EXPECT_TRUE(latest.empty());
}

}  // namespace
