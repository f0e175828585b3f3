// The chip of a dry run: nothing is sent, and the chip behaves as a healthy one would, so a dry
// run takes the path of a real one and fails only where the file itself is at fault. Each write
// is printed as "ADDR: BYTE..." (lower-case hex); a read it cannot make counts as done and shows
// as "7f: (read)", and the write that puts such a byte back as "7f: (put back as read)".
#pragma once

#include <iosfwd>
#include <string>

#include "ChipBus.h"

class DryRunBus : public ChipBus {
  public:
    explicit DryRunBus(std::ostream& out) : out_(out) {}

    bool Present() override { return true; }
    bool Read(uint8_t address, size_t count, std::vector<uint8_t>& bytes) override;
    bool Write(uint8_t address, const std::vector<uint8_t>& data) override;
    void Pause(int) override {}
    // "# Table 2": the section whose writes follow.
    void Section(const std::string& name);

  private:
    std::ostream& out_;
    bool selectRead_ = false;  // 7Fh was read and not yet put back
    bool selected_ = false;    // a table was selected since
};
