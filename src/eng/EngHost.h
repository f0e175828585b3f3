// What every test on the engineering page works with: the board and chip address, the chosen
// model, the user services and the page's status box.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "Conversions.h"
#include "UiServices.h"

class EvalBoard;
class QWidget;

struct EngHost {
    EvalBoard& board;
    uint8_t device;
    int deviceVariant;
    UiServices& ui;
    QWidget* parent;
    // Puts the text into the status box and repaints it at once.
    std::function<void(const QString&)> status;
    // Moves the progress bar beside the status box and counts beside it (steps done, steps in
    // all, what a step is: "cycles", "samples").
    std::function<void(int, int, const char*)> progress;

    void Message(const QString& text) const { ui.Message(parent, text); }
    void Pause(int milliseconds) const { ui.Pause(milliseconds); }
    // The user pressed Stop (or Esc, or closed the window): the test ends at its next safe point.
    bool Stopped() const { return ui.StopRequested(); }
    // The status after a stop: "Stopped after 12 of 40 samples."
    void StoppedAfter(long long done, long long total, const char* unit) const {
        status(QString::fromStdString(StoppedAfterText(done, total, unit)));
    }
};

// The share of a test's samples taken so far, as the status box and the progress bar show it.
class SweepProgress {
  public:
    SweepProgress(const EngHost& host, int total) : host_(host), total_(total) {}
    // Shows the status after one more sample.
    void Next() {
        ++taken_;
        host_.status(QString("Testing... %1 % done.").arg(taken_ * 100 / total_));
        host_.progress(taken_, total_, kUnit);
    }
    void ShowStopped() const { host_.StoppedAfter(taken_, total_, kUnit); }

  private:
    static constexpr const char* kUnit = "samples";
    const EngHost& host_;
    int total_;
    int taken_ = 0;
};
