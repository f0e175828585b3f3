#include <gtest/gtest.h>

#include <vector>

#include "LateAnswers.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
const auto kNow = LateAnswers::Clock::now();

std::optional<size_t> Settle(LateAnswers& late, const Bytes& line, LateAnswers::Shape shape,
                             LateAnswers::Clock::time_point now = kNow) {
    return late.Settle(line.data(), line.size(), shape, now, 60ms, now);
}

// A command that went unanswered: its whole answer of `shape` is owed until 60 ms from now.
LateAnswers Owing(LateAnswers::Shape shape) {
    LateAnswers late;
    EXPECT_FALSE(Settle(late, {}, shape));
    return late;
}

struct Case {
    const char* name;
    LateAnswers::Shape owed;    // the unanswered command before
    LateAnswers::Shape shape;   // this command
    Bytes line;                 // what arrived in this command's time
    std::optional<size_t> own;  // where this command's own answer starts
    size_t owedAfter;           // bytes still owed afterwards
};

TEST(LateAnswers, AnAnswerThatMayBeTheLateOneIsNotTaken) {
    const Case cases[] = {
        {"other acknowledge", {1, 0xB0}, {1, 0xB1}, {0xB1}, 0, 1},
        {"same acknowledge", {1, 0xB3}, {1, 0xB3}, {0xB3}, std::nullopt, 1},
        {"late one, then own", {1, 0xB3}, {1, 0xB3}, {0xB3, 0xB3}, 1, 0},
        {"start of a late read", {2, 0xB2}, {1, 0xB3}, {0xB3}, std::nullopt, 2},
        {"late read, then own", {2, 0xB2}, {1, 0xB3}, {0x7C, 0xB2, 0xB3}, 2, 0},
        {"own, then a late read", {2, 0xB2}, {1, 0xB3}, {0xB3, 0x7C, 0xB2}, 0, 0},
        {"two reads that differ", {2, 0xB2}, {2, 0xB2}, {0x11, 0xB2, 0x22, 0xB2}, std::nullopt, 0},
        {"status after a read", {2, 0xB2}, {3, 0xD2}, {0x00, 0x00, 0xD2}, 0, 2},
        {"read after a read", {2, 0xB2}, {2, 0xB2}, {0x11, 0xB2}, std::nullopt, 2},
        {"nothing at all", {1, 0xB0}, {1, 0xB1}, {}, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        LateAnswers late = Owing(c.owed);
        late.Purged(0, kNow);
        EXPECT_EQ(late.Owed(), c.owed.length) << c.name;
        EXPECT_EQ(Settle(late, c.line, c.shape), c.own) << c.name;
        EXPECT_EQ(late.Owed(), c.owedAfter) << c.name;
    }
}

TEST(LateAnswers, DebtEndsWhenAPurgeThrowsTheLateOneAwayOrItCanNoLongerCome) {
    LateAnswers late = Owing({2, 0xB2});
    late.Purged(1, kNow);
    EXPECT_EQ(late.Owed(), 2u);  // half of it is not all of it
    late.Purged(2, kNow);
    EXPECT_EQ(late.Owed(), 0u);

    late = Owing({1, 0xB0});
    late.Purged(0, kNow + 59ms);
    EXPECT_EQ(late.Owed(), 1u);
    EXPECT_FALSE(late.QuietUntil());  // nothing came that may have been it
    late.Purged(0, kNow + 60ms);
    EXPECT_EQ(late.Owed(), 0u);
}

TEST(LateAnswers, AnAnswerThatMayHaveBeenTheLateOneAsksForAQuietLine) {
    LateAnswers late = Owing({1, 0xB3});
    EXPECT_FALSE(Settle(late, {0xB3}, {1, 0xB3}, kNow + 1ms));
    EXPECT_EQ(late.QuietUntil(), kNow + 1ms + 60ms);
    late.Purged(0, kNow + 61ms);
    EXPECT_EQ(late.Owed(), 0u);
}

TEST(LateAnswers, WithNothingOwedAnAnswerIsWholeAtItsLength) {
    LateAnswers late;
    EXPECT_EQ(Settle(late, {0x55}, {1, 0xB0}), 0u);  // the caller checks for B0
    EXPECT_EQ(late.Owed(), 0u);
    EXPECT_FALSE(Settle(late, {0x12}, {2, 0xB2}));
    EXPECT_EQ(late.Owed(), 1u);
}

}  // namespace
