// A started board with the program's end of the line opened on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "BoardSim.h"
#include "BusHost.h"
#include "PtyHost.h"

namespace simtest {

class BoardFixture : public ::testing::Test {
  protected:
    void Boot(sim::BoardConfig config = {}) {
        board = std::make_unique<sim::BoardSim>(std::move(config));
        std::string error;
        ASSERT_TRUE(board->Start(&error)) << error;
        host = std::make_unique<PtyHost>(board->PortPath());
        ASSERT_TRUE(host->IsOpen());
        bus = std::make_unique<BusHost>(*host);
    }

    std::unique_ptr<sim::BoardSim> board;
    std::unique_ptr<PtyHost> host;
    std::unique_ptr<BusHost> bus;
};

}  // namespace simtest
