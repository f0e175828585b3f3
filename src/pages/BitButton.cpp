/*
 * Creates the bit button as an unpressed zero, and keeps its caption matching its pressed state.
 */
#include "BitButton.h"

BitButton::BitButton(QWidget* parent) : QPushButton("0", parent) {
    setCheckable(true);
    setAutoDefault(false);
}

void BitButton::SetBit(bool one) {
    setChecked(one);
    setText(one ? "1" : "0");
}
