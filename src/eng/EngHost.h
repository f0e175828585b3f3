// What every test on the engineering page works with: the board and chip address, the chosen
// model, the user services and the page's status box.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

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

    void Message(const QString& text) const { ui.Message(parent, text); }
    void Pause(int milliseconds) const { ui.Pause(milliseconds); }
};

// The share of a test's samples taken so far, as the status box shows it.
class SweepProgress {
  public:
    explicit SweepProgress(int total) : total_(total) {}
    // The text after one more sample.
    QString Next() {
        int percent = (taken_ + 1) * 100 / total_;
        ++taken_;
        return QString("Testing... %1 % done.").arg(percent);
    }

  private:
    int total_;
    int taken_ = 0;
};
