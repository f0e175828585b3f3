// A single bus command can take tens of milliseconds behind a USB adapter: while a run has this
// attached to the board, the window is served between commands too, not only in the pauses.
#pragma once

#include "BoardObserver.h"
#include "UiServices.h"

class BoardKeepAlive : public BoardObserver {
  public:
    explicit BoardKeepAlive(UiServices& ui) : ui_(ui) {}
    void OnExchange(const BoardExchange&) override { ui_.KeepAlive(); }

  private:
    UiServices& ui_;
};
