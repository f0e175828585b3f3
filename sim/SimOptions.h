// The command line of qv7x-boardsim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BoardSim.h"

namespace sim {

struct SimOptions {
    BoardConfig config;
    std::string linkPath;
    bool silent = false;
    bool noChip = false;
    std::optional<uint8_t> statusByte;
    bool help = false;
    bool version = false;

    // nullopt (with a reason) when the arguments make no sense.
    static std::optional<SimOptions> Parse(const std::vector<std::string>& args,
                                           std::string* error);
    static std::string Usage();
};

}  // namespace sim
