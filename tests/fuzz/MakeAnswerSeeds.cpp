// Writes the answer fuzzer's seed corpus: for each operation (and for all of them in a row), the
// input whose line carries what the simulated board answered, one answer a piece, each arriving
// as long after its request as a 57600-baud line takes.
// Usage: make_answer_seeds FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include "AnswerOperations.h"
#include "BoardSim.h"

namespace {

std::vector<uint8_t> RecordedInput(const std::vector<uint8_t>& ops) {
    sim::BoardSim sim{sim::BoardConfig{}};
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return {};
    }
    PortCause cause;
    auto board = EvalBoard::OpenKnownPort(sim.PortPath(), cause);
    for (uint8_t op : ops) RunOperation(*board, op);
    std::vector<uint8_t> input{static_cast<uint8_t>(ops.size())};
    input.insert(input.end(), ops.begin(), ops.end());
    for (const sim::Exchange& e : sim.Traffic()) {
        if (e.answer.empty()) continue;
        // 10 bits a byte at 57600 baud: 174 us a byte, in steps of 100 us.
        input.push_back(static_cast<uint8_t>((e.request.size() + e.answer.size()) * 174 / 100 + 1));
        input.push_back(static_cast<uint8_t>(e.answer.size() - 1));
        input.insert(input.end(), e.answer.begin(), e.answer.end());
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_answer_seeds FOLDER\n");
        return 2;
    }
    // Presence, a byte read, an 18-byte block read, a one-byte write, the identification.
    const std::vector<uint8_t> ops{0x00, 0x01, 0x8E, 0x03, 0x04};
    std::vector<std::vector<uint8_t>> seeds;
    for (uint8_t op : ops) seeds.push_back({op});
    seeds.push_back(ops);
    for (size_t i = 0; i < seeds.size(); ++i) {
        const std::vector<uint8_t> input = RecordedInput(seeds[i]);
        const std::string path = std::string(argv[1]) + "/recorded-" + std::to_string(i);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(input.data(), 1, input.size(), f) != input.size()) return 1;
        std::fclose(f);
    }
    return 0;
}
