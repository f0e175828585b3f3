// libFuzzer target: any bytes as a programming file, loaded for QV7A and for QV7B onto a chip in
// memory whose bus fails now and then. Beyond the sanitizers' own checks it stops on any broken
// promise of the loader: a write outside the memory map, a status that does not end, a code that
// is not a section's base plus an offset.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ChipBus.h"
#include "LineReader.h"
#include "MemoryMap.h"
#include "ProgramLoader.h"
#include "ToolReport.h"

namespace {

struct CountingReport : ToolReport {
    void ReplaceStatus(std::string_view text) override { status = text; }
    void AppendStatus(std::string_view text) override { status += text; }
    void Message(const std::string&) override { ++messages; }
    void Busy(bool busy) override { depth += busy ? 1 : -1; }
    std::string status;
    int messages = 0;
    int depth = 0;
};

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

bool KnownCode(int code) {
    if (code == 0) return true;
    const int offset = code % 100;
    const int base = code - offset;
    return base >= 0 && base <= 600 && offset % 5 == 0 && offset >= 5 && offset <= 30;
}

// A chip in memory that checks each write as it comes and keeps nothing else: the fuzzer's
// inputs run by the million. Every `period`-th transfer from `phase` on fails.
class CheckingBus : public ChipBus {
  public:
    CheckingBus(bool present, size_t period, size_t phase)
        : present_(present), period_(period), phase_(phase) {}

    bool Present() override { return present_; }
    bool Read(uint8_t address, size_t count, std::vector<uint8_t>& bytes) override {
        Require(count >= 1 && count <= 128, "a read of no bytes or past a table");
        bytes.resize(count);
        for (size_t i = 0; i < count; ++i) bytes[i] = At(static_cast<uint8_t>(address + i));
        return Next();
    }
    bool Write(uint8_t address, const std::vector<uint8_t>& data) override {
        Require(!data.empty(), "an empty write");
        // Only look-up tables are written in blocks: eight bytes at 80h, 88h, ... C0h.
        if (data.size() > 1)
            Require(data.size() == 8 && address >= 0x80 && address <= 0xC0 && address % 8 == 0,
                    "a block outside the look-up-table entries");
        if (!Next()) return false;
        for (size_t i = 0; i < data.size(); ++i) At(static_cast<uint8_t>(address + i)) = data[i];
        return true;
    }
    void Pause(int milliseconds) override {
        Require(milliseconds == 20, "a pause of another length");
    }

  private:
    bool Next() { return period_ == 0 || transfers_++ % period_ != phase_; }
    uint8_t& At(uint8_t address) {
        if (address < 0x80) return lower_[address];
        return tables_[(lower_[0x7F] & 0x0F) * 128 + (address & 0x7F)];
    }

    bool present_;
    size_t period_, phase_;
    size_t transfers_ = 0;
    std::array<uint8_t, 128> lower_{};
    std::array<uint8_t, 16 * 128> tables_{};
};

void LoadOnce(std::string_view text, int variant, size_t seed) {
    // Most inputs run on a sound bus; some without a board, some with a transfer failing now
    // and then.
    const size_t failing = seed % 13;
    CheckingBus bus(seed % 17 != 0, failing < 3 ? 13 : 0, failing);
    CountingReport report;
    ProgramLoader loader(bus, variant, report);
    loader.Begin();
    LineReader lines(text);
    loader.Load(lines, "input");
    Require(report.depth == 0, "the wait cursor left on");
    Require(report.status.size() >= 7 &&
                report.status.compare(report.status.size() - 7, 7, "Done.\r\n") == 0,
            "the status does not end with Done.");
    for (const auto& outcome : loader.Outcomes()) Require(KnownCode(outcome.code), "a stray code");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    LoadOnce(text, Variant::kQV7A, size);
    LoadOnce(text, Variant::kQV7B, size + 1);
    return 0;
}
