/*
 * Counts nested runs so that only the outermost Begin and End return true; an action left by
 * AfterRun during a run waits for FinishAfterRun.
 */
#include "RunState.h"

bool RunState::Begin(bool stoppable) {
    if (depth_++ > 0) return false;
    stoppable_ = stoppable;
    stop_.Clear();
    return true;
}

bool RunState::End() {
    // An End with no run open changes nothing.
    if (depth_ == 0 || --depth_ > 0) return false;
    stoppable_ = false;
    return true;
}

void RunState::AfterRun(std::function<void()> action) {
    if (!Running()) return action();
    afterRun_ = std::move(action);
}

void RunState::FinishAfterRun() {
    if (!afterRun_) return;
    auto action = std::move(afterRun_);
    afterRun_ = nullptr;
    action();
}
