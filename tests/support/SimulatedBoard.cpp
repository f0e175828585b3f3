#include "SimulatedBoard.h"

#include <stdexcept>

sim::BoardConfig SimulatedBoard::Announcing() {
    sim::BoardConfig config;
    config.announcement = kTestAnnouncement;
    return config;
}

SimulatedBoard::SimulatedBoard(sim::BoardConfig config) : sim(config) {
    std::string error;
    if (!sim.Start(&error)) throw std::runtime_error("simulator: " + error);
    board = std::make_unique<EvalBoard>(PortMap::FromList(sim.PortPath()));
    if (!board->Present()) throw std::runtime_error("the simulated board was not found");
    sim.ClearTraffic();
}
