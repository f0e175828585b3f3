#include <gtest/gtest.h>

#include <chrono>

#include "AnswerTiming.h"

namespace {

using Clock = AnswerTiming::Clock;
using std::chrono::microseconds;

// A 2-byte request written at t0 and a 1-byte answer: 520 us on the wire in all.
constexpr size_t kRequest = 2, kAnswer = 1;
const Clock::time_point t0{std::chrono::seconds(100)};
const Clock::time_point onWire = t0 + AnswerTiming::WireTime(kRequest + kAnswer);

// Sends one request, lets its answer be seen at `onWire + after`, and returns when the next
// request's answer is expected, relative to its own wire time.
microseconds NextExpected(AnswerTiming& timing, microseconds after, AnswerTiming::Seen how) {
    timing.Sent(t0, kRequest);
    timing.Arrived(kAnswer, onWire + after, how);
    timing.Sent(t0, kRequest);
    return std::chrono::duration_cast<microseconds>(timing.Expected(kAnswer) - onWire);
}

TEST(AnswerTiming, FirstExpectsTheWireTimeAndWakesALittleBefore) {
    AnswerTiming timing;
    timing.Sent(t0, kRequest);
    EXPECT_EQ(timing.Expected(kAnswer), onWire);
    EXPECT_EQ(timing.WakeAt(kAnswer), onWire - AnswerTiming::kLead);
}

TEST(AnswerTiming, EachWayOfSeeingTheAnswerMovesTheNextExpectation) {
    using Seen = AnswerTiming::Seen;
    const auto step = std::chrono::duration_cast<microseconds>(AnswerTiming::kEarlierStep);
    struct Case {
        const char* what;
        microseconds before;  // the expectation the answer is measured against
        microseconds after;
        Seen how;
        microseconds expected;
    } cases[] = {
        // Seen while looking, the time is exact: an earlier answer is believed at once, a later
        // one halfway, so that one slow answer does not leave the next reads asleep.
        {"earlier, while looking", microseconds(300), microseconds(40), Seen::kWhileLooking,
         microseconds(40)},
        {"later, while looking", microseconds(0), microseconds(300), Seen::kWhileLooking,
         microseconds(150)},
        // Its bytes woke the read: the wake-up's cost is not the answer's, so the next read is
        // awake a step before.
        {"woke the read", microseconds(0), microseconds(300), Seen::kWokeTheRead,
         microseconds(300) - step},
        // Already there: it came between the write and the look, so the next is expected
        // halfway to the write (or at least a step earlier).
        {"at the first look", microseconds(0), microseconds(0), Seen::kAtFirstLook,
         -std::chrono::duration_cast<microseconds>(onWire - t0) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnswerTiming timing;
        if (c.before != microseconds(0)) NextExpected(timing, c.before, Seen::kWhileLooking);
        EXPECT_EQ(NextExpected(timing, c.after, c.how), c.expected);
    }
}

// An answer the board sends before the request has crossed the line (a pseudo-terminal) is
// expected at the write, never before it.
TEST(AnswerTiming, NeverExpectsAnAnswerBeforeTheWrite) {
    AnswerTiming timing;
    for (int i = 0; i < 20; ++i)
        NextExpected(timing, microseconds(0), AnswerTiming::Seen::kAtFirstLook);
    timing.Sent(t0, kRequest);
    EXPECT_EQ(timing.Expected(kAnswer), t0);
}

TEST(AnswerTiming, ShortWaitsAreNotSlept) {
    EXPECT_FALSE(AnswerTiming::WorthSleeping(AnswerTiming::kShortestSleep - microseconds(1)));
    EXPECT_TRUE(AnswerTiming::WorthSleeping(AnswerTiming::kShortestSleep));
}

}  // namespace
