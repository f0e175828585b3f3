#include "DryRunBus.h"

#include <ostream>

#include "Failure.h"
#include "MemoryMap.h"

bool DryRunBus::Read(uint8_t address, size_t count, std::vector<uint8_t>& bytes) {
    bytes.assign(count, 0);
    out_ << HexPair(address) << ": (read)\n";
    if (address == Reg::kTableSelect && count == 1) {
        selectRead_ = true;
        selected_ = false;
    }
    return true;
}

bool DryRunBus::Write(uint8_t address, const std::vector<uint8_t>& data) {
    // The write of 7Fh after a read of it and a selection puts back the byte read: that byte was
    // never known, so the listing does not pretend to.
    if (address == Reg::kTableSelect && data.size() == 1 && selectRead_) {
        if (selected_) {
            out_ << HexPair(address) << ": (put back as read)\n";
            selectRead_ = selected_ = false;
            return true;
        }
        selected_ = true;
    }
    out_ << HexPair(address) << ":";
    for (uint8_t b : data) out_ << " " << HexPair(b);
    out_ << "\n";
    return true;
}

void DryRunBus::Section(const std::string& name) { out_ << "# " << name << "\n"; }
