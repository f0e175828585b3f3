// A simulated board on a pseudo-terminal and an EvalBoard that has found it as COM1: the fixture
// of every test that needs a board.
#pragma once

#include <memory>

#include "BoardSim.h"
#include "EvalBoard.h"

// Exactly 19 bytes, so the discovery's announcement read completes without waiting its time-out.
inline constexpr const char* kTestAnnouncement = "QV7x EVAL BOARD 1.0";

struct SimulatedBoard {
    explicit SimulatedBoard(sim::BoardConfig config = Announcing());
    static sim::BoardConfig Announcing();

    sim::BoardSim sim;
    std::unique_ptr<EvalBoard> board;
};
