// scan, status, get and set: single transfers and the address search.
#include <cstdio>
#include <ostream>
#include <vector>

#include "CliSession.h"
#include "Transactions.h"

namespace {

std::string Hex(int byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", byte & 0xFF);
    return text;
}

std::string HexGrid(const std::vector<bool>& answered) {
    // As i2cdetect prints it: the column digit stands over the second character of its cell.
    std::string text = "   ";
    for (int column = 0; column < 16; ++column)
        text += "  " + std::string(1, "0123456789abcdef"[column]);
    text += "\n";
    for (int row = 0; row < 8; ++row) {
        char label[8];
        std::snprintf(label, sizeof label, "%02x:", row * 16);
        text += label;
        for (int column = 0; column < 16; ++column) {
            int address7 = row * 16 + column;
            char cell[8];
            std::snprintf(cell, sizeof cell, " %02x", address7);
            text += answered[address7] ? cell : " --";
        }
        text += "\n";
    }
    return text;
}

// The operands' bytes; false after telling which one is not a byte.
bool Bytes(CliSession& s, size_t first, std::vector<uint8_t>& bytes) {
    for (size_t i = first; i < s.args.operands.size(); ++i) {
        uint8_t b = 0;
        if (!ParseByte(s.args.operands[i], b)) {
            s.Fail("not a hex byte: " + s.args.operands[i], ExitStatus::kUsage);
            return false;
        }
        bytes.push_back(b);
    }
    return true;
}

}  // namespace

int RunScan(CliSession& s) {
    if (!s.args.operands.empty()) return s.Fail("scan takes no operands", ExitStatus::kUsage);
    if (!s.Connect()) return ExitStatus::kFailed;
    std::vector<bool> answered(128, false);
    std::string list;
    for (int candidate = 0x00; candidate <= 0xFE; candidate += 2)
        if (ProbeAddress(s.Board(), static_cast<uint8_t>(candidate))) {
            answered[candidate / 2] = true;
            list += Hex(candidate) + " ";
        }
    s.out << HexGrid(answered) << (list.empty() ? "No addresses found." : list + "found.") << "\n";
    return ExitStatus::kDone;
}

int RunStatus(CliSession& s) {
    if (!s.args.operands.empty()) return s.Fail("status takes no operands", ExitStatus::kUsage);
    if (!s.Connect()) return ExitStatus::kFailed;
    uint8_t status = 0;
    bool answered = s.Board().BoardStatus(status);
    s.out << "board: " << s.BoardPlace() << "\n"
          << "identification: " << s.Board().IdentificationText() << "\n"
          << "status: " << (answered ? Hex(status) : "no answer") << "\n";
    bool chip = ProbeAddress(s.Board(), s.args.address);
    s.out << "chip: " << (chip ? "answers at " : "does not answer at ") << Hex(s.args.address)
          << "h\n";
    return chip ? ExitStatus::kDone : s.Fail(s.ChipSilent());
}

int RunGet(CliSession& s) {
    const auto& ops = s.args.operands;
    uint8_t address = 0;
    long count = 1;
    if (ops.empty() || ops.size() > 2)
        return s.Fail("usage: qv7x get ADDR [COUNT]", ExitStatus::kUsage);
    if (!ParseByte(ops[0], address))
        return s.Fail("not a hex address: " + ops[0], ExitStatus::kUsage);
    if (ops.size() == 2 && !ParseNumber(ops[1], 1, 256 - address, count))
        return s.Fail("COUNT must be 1 to " + std::to_string(256 - address), ExitStatus::kUsage);
    if (!s.Connect()) return ExitStatus::kFailed;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!s.WithTable([&] { return s.Bus().Read(address, static_cast<size_t>(count), bytes); },
                     error))
        return s.Fail(error);  // the bytes of a failed read mean nothing: none are printed
    for (long i = 0; i < count; ++i) {
        if (i % 16 == 0) s.out << (i ? "\n" : "") << Hex(address + i) << ":";
        s.out << " " << Hex(bytes[i]);
    }
    s.out << "\n";
    return ExitStatus::kDone;
}

int RunSet(CliSession& s) {
    const auto& ops = s.args.operands;
    uint8_t address = 0;
    std::vector<uint8_t> bytes;
    if (ops.size() < 2) return s.Fail("usage: qv7x set ADDR BYTE...", ExitStatus::kUsage);
    if (!ParseByte(ops[0], address))
        return s.Fail("not a hex address: " + ops[0], ExitStatus::kUsage);
    if (!Bytes(s, 1, bytes)) return ExitStatus::kUsage;
    if (address + bytes.size() > 256) return s.Fail("the bytes run past FFh", ExitStatus::kUsage);
    if (!s.Connect()) return ExitStatus::kFailed;
    auto write = [&] { return s.Bus().WriteInGroups(address, bytes); };
    std::string error;
    return s.WithTable(write, error) ? ExitStatus::kDone : s.Fail(error);
}
