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
    // The announcement hangs on the simulator telling the discovery's two purges apart, which a
    // thread held off the CPU for 100 ms on a loaded machine cannot; a second search finds the
    // board by its identification answer instead.
    for (int retry = 0; retry < 2 && !board->Present(); ++retry) {
        board.reset();  // releases the port, which is opened exclusively
        board = std::make_unique<EvalBoard>(PortMap::FromList(sim.PortPath()));
    }
    if (!board->Present()) throw std::runtime_error("the simulated board was not found");
    sim.ClearTraffic();
}
