#include "RunState.h"

#include <gtest/gtest.h>

namespace {

// The window's Stop, Esc and a request made elsewhere (a check on the token, as qv7x's signals and
// Python's Ctrl-C make theirs) all end up as one stop of the run, and only of a stoppable run.
TEST(RunState, StopIsTheSharedTokenAndHoldsOnlyForAStoppableRun) {
    RunState run;
    run.RequestStop();
    EXPECT_FALSE(run.StopRequested()) << "no run, nothing to stop";

    ASSERT_TRUE(run.Begin(true));
    EXPECT_FALSE(run.Begin(true)) << "a run inside the run";
    run.RequestStop();
    EXPECT_TRUE(run.StopRequested());
    EXPECT_TRUE(run.Stop().Requested()) << "the token the bus looks at";
    EXPECT_FALSE(run.End());
    EXPECT_TRUE(run.End());

    ASSERT_TRUE(run.Begin(true));
    EXPECT_FALSE(run.StopRequested()) << "a new run starts unstopped";
    bool interrupted = false;
    run.Stop().SetCheck([&] { return interrupted; });
    EXPECT_FALSE(run.StopRequested());
    interrupted = true;
    EXPECT_TRUE(run.StopRequested()) << "a request from outside the window stops the run too";
    run.End();

    ASSERT_TRUE(run.Begin(false));
    run.Stop().SetCheck(nullptr);
    run.RequestStop();
    EXPECT_FALSE(run.StopRequested()) << "a run without Stop cannot be stopped";
    run.End();
}

}  // namespace
