#include <gtest/gtest.h>

#include <vector>

#include "LateAnswers.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
const auto kNow = LateAnswers::Clock::now();

// A command that went unanswered: its whole answer of `shape` is owed until 60 ms from now.
LateAnswers Owing(LateAnswers::Shape shape) {
    LateAnswers late;
    const uint8_t nothing = 0;
    EXPECT_FALSE(late.Settle(&nothing, 0, shape, 60ms, kNow));
    return late;
}

struct Case {
    const char* name;
    LateAnswers::Shape owed;    // the unanswered command before
    LateAnswers::Shape shape;   // this command
    Bytes line;                 // what arrived in this command's time
    bool completeEarly;         // the read may stop with these bytes
    std::optional<size_t> own;  // where this command's own answer starts
};

TEST(LateAnswers, AnAnswerThatMayBeTheLateOneIsNotTaken) {
    const Case cases[] = {
        {"other acknowledge", {1, 0xB0}, {1, 0xB1}, {0xB1}, true, 0},
        {"same acknowledge", {1, 0xB3}, {1, 0xB3}, {0xB3}, false, std::nullopt},
        {"late one, then own", {1, 0xB3}, {1, 0xB3}, {0xB3, 0xB3}, true, 1},
        {"start of a late read", {2, 0xB2}, {1, 0xB3}, {0xB3}, false, std::nullopt},
        {"late read, then own", {2, 0xB2}, {1, 0xB3}, {0x7C, 0xB2, 0xB3}, true, 2},
        {"status after a read", {2, 0xB2}, {3, 0xD2}, {0x00, 0x00, 0xD2}, true, 0},
        {"read after a read", {2, 0xB2}, {2, 0xB2}, {0x11, 0xB2}, false, std::nullopt},
        {"nothing at all", {1, 0xB0}, {1, 0xB1}, {}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        LateAnswers late = Owing(c.owed);
        late.Purged(0, kNow);
        EXPECT_EQ(late.Owed(), c.owed.length) << c.name;
        EXPECT_EQ(late.Complete(c.line.data(), c.line.size(), c.shape), c.completeEarly) << c.name;
        EXPECT_EQ(late.Settle(c.line.data(), c.line.size(), c.shape, 60ms, kNow), c.own) << c.name;
    }
}

TEST(LateAnswers, DebtEndsWhenAPurgeThrowsTheLateOneAwayOrItCanNoLongerCome) {
    LateAnswers late = Owing({2, 0xB2});
    late.Purged(1, kNow);
    EXPECT_EQ(late.Owed(), 2u);  // half of it is not all of it
    late.Purged(2, kNow);
    EXPECT_EQ(late.Owed(), 0u);

    late = Owing({1, 0xB0});
    late.Purged(0, kNow + 60ms);
    EXPECT_EQ(late.Owed(), 1u);
    late.Purged(0, kNow + 61ms);
    EXPECT_EQ(late.Owed(), 0u);
}

TEST(LateAnswers, WithNothingOwedAnAnswerIsWholeAtItsLength) {
    LateAnswers late;
    const Bytes line{0x55};
    EXPECT_TRUE(late.Complete(line.data(), 1, {1, 0xB0}));
    EXPECT_EQ(late.Settle(line.data(), 1, {1, 0xB0}, 60ms, kNow), 0u);  // the caller checks B0
    EXPECT_EQ(late.Owed(), 0u);
}

}  // namespace
