/*
 * Keeps a nesting count of runs: only the outermost BeginRun resets the stop state and calls
 * RunBegan, and only the outermost EndRun calls RunEnded and then runs the pending after-run
 * action once.
 */
#include "UiServices.h"

void UiServices::BeginRun(QWidget* window, QAbstractButton* stop) {
    if (depth_++ > 0) return;
    stoppable_ = stop != nullptr;
    stopRequested_ = false;
    RunBegan(window, stop);
}

void UiServices::EndRun() {
    if (depth_ == 0 || --depth_ > 0) return;
    RunEnded();
    stoppable_ = false;
    if (!afterRun_) return;
    auto action = std::move(afterRun_);
    afterRun_ = nullptr;
    action();
}

void UiServices::AfterRun(std::function<void()> action) {
    if (!Running()) return action();
    afterRun_ = std::move(action);
}
