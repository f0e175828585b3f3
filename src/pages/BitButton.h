// One bit of the bitwise editor: a push-style toggle whose caption ("0" or "1") always matches
// its pressed state. A click does not toggle it by itself; the page flips it once it has taken
// the boxes, so a refused handler leaves the bit as it was.
#pragma once

#include <QPushButton>

class BitButton : public QPushButton {
    Q_OBJECT
  public:
    explicit BitButton(QWidget* parent = nullptr);

    void SetBit(bool one);
    void Flip() { SetBit(!IsOne()); }
    // The caption is the bit: "1" is a one, anything else a zero.
    bool IsOne() const { return text() == "1"; }

  protected:
    void nextCheckState() override {}
};
