// Where a run stands: one action from its button to its end, with runs begun inside it counted
// as part of it, and the person's stop request. Plain C++: the window's services keep one and
// add what the window needs around it.
#pragma once

#include <functional>

#include "StopToken.h"

class RunState {
  public:
    // True when this begins the outermost run (the stop request is then cleared).
    bool Begin(bool stoppable);
    // True when this ends the outermost run; then FinishAfterRun runs what was left for it.
    bool End();
    bool Running() const { return depth_ > 0; }
    bool Stoppable() const { return stoppable_; }
    // Holds until the next run begins; nothing is requested outside a stoppable run. The request
    // is the same stop token that qv7x's signals and Python's Ctrl-C set.
    void RequestStop() {
        if (stoppable_ && Running())
            stop_.Request();
        else
            stop_.Clear();
    }
    bool StopRequested() const { return stop_.Requested(); }
    StopToken& Stop() { return stop_; }
    // Runs once when the current run ends, or at once when none runs.
    void AfterRun(std::function<void()> action);
    void FinishAfterRun();

  private:
    int depth_ = 0;
    bool stoppable_ = false;
    mutable StopToken stop_;  // a look may take a request made elsewhere (its check)
    std::function<void()> afterRun_;
};
