// scan, status, get and set: single transfers and the address search.
#include <cstdio>
#include <ostream>
#include <vector>

#include "CliFormat.h"
#include "CliSession.h"
#include "DryRunBus.h"
#include "MemoryMap.h"
#include "Transactions.h"

namespace {

// `answered` is indexed by 7-bit address and needs 128 entries, as RunScan sizes it; the 8 rows of
// 16 cells cover 00h to 7Fh.
std::string HexGrid(const std::vector<bool>& answered) {
    // As i2cdetect prints it: the column digit stands over the second character of its cell.
    std::string text = "   ";
    for (int column = 0; column < 16; ++column)
        text += "  " + std::string(1, "0123456789abcdef"[column]);
    text += "\n";
    for (int row = 0; row < 8; ++row) {
        // Each row is labelled with the address of its first cell: row 3 reads "30:".
        text += HexPair(row * 16) + ":";
        for (int column = 0; column < 16; ++column) {
            int address7 = row * 16 + column;
            text += answered[address7] ? " " + HexPair(address7) : " --";
        }
        text += "\n";
    }
    return text;
}

// The operands' bytes; false after telling which one is not a byte.
bool Bytes(CliSession& s, size_t first, std::vector<uint8_t>& bytes) {
    // Stops at the first operand that is not a byte; bytes parsed before it stay in `bytes`, and
    // every caller returns on false.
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

// "80: 00 01 ... 0f", a line per 16 bytes, each with the address of its first byte.
std::string ByteLines(uint8_t first, const std::vector<uint8_t>& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A new line starts at every 16th byte, labelled `first` plus the offset: 20 bytes from
        // 80h give lines "80:" and "90:". RunGet keeps first plus count within 256, so labels stay
        // two digits.
        if (i % 16 == 0) text += (i ? "\n" : "") + HexPair(first + static_cast<int>(i)) + ":";
        text += " " + HexPair(bytes[i]);
    }
    return text + "\n";
}

// null when no --table was given, which keeps that case apart from an explicit table 0.
std::string TableJson(const std::optional<int>& table) {
    return table ? std::to_string(*table) : "null";
}

}  // namespace

int RunScan(CliSession& s) {
    if (!s.args.operands.empty()) return s.Fail("scan takes no operands", ExitStatus::kUsage);
    if (!s.Connect()) return ExitStatus::kFailed;
    std::vector<int> found;
    Failure failure;
    if (!s.Session().Scan(found, failure)) return s.Fail(failure);
    // One slot per 7-bit address; each found address marks its slot directly.
    std::vector<bool> answered(128, false);
    std::string list, json;
    for (int address7 : found) {
        answered[address7] = true;
        list += HexValue(address7) + " ";
        // Commas go only between numbers, so 81 and 82 give "81,82".
        json += (json.empty() ? "" : ",") + std::to_string(address7);
    }
    if (s.args.json)
        s.out << JsonObject().Raw("addresses", "[" + json + "]").Str() << "\n";
    else
        s.out << HexGrid(answered) << (list.empty() ? "No addresses found." : list + "found.")
              << "\n";
    return ExitStatus::kDone;
}

// Both the board's status byte and the chip are asked, whatever the other answers; the report is
// printed first, and only a silent chip makes the command fail.
int RunStatus(CliSession& s) {
    if (!s.args.operands.empty()) return s.Fail("status takes no operands", ExitStatus::kUsage);
    if (!s.Connect()) return ExitStatus::kFailed;
    uint8_t status = 0;
    bool answered = s.Board().BoardStatus(status);
    bool chip = ProbeAddress(s.Board(), s.args.address);
    if (s.args.json) {
        JsonObject o;
        o.Text("board", s.Board().PortName()).Text("device", s.Session().Device());
        o.Text("identification", s.Board().IdentificationText());
        if (answered)
            o.Number("status", status);
        else
            o.Null("status");
        // args.address holds the 8-bit form; shifting right gives the 7-bit number JSON shows, so
        // A2h gives 81 (51h).
        o.Number("address", s.args.address >> 1).Bool("chip_answers", chip);
        s.out << o.Str() << "\n";
    } else {
        s.out << "board: " << s.Session().Place() << "\n"
              << "identification: " << s.Board().IdentificationText() << "\n"
              << "status: " << (answered ? HexPair(status) : "no answer") << "\n"
              << "chip: " << (chip ? "answers at " : "does not answer at ")
              << ChipAddressText(s.args.address) << "\n";
    }
    return chip ? ExitStatus::kDone : s.Fail(ChipSilentText(s.args.address));
}

int RunGet(CliSession& s) {
    const auto& ops = s.args.operands;
    uint8_t address = 0;
    long count = 1;
    if (ops.empty() || ops.size() > 2)
        return s.Fail("usage: qv7x get ADDR [COUNT]", ExitStatus::kUsage);
    if (!ParseByte(ops[0], address))
        return s.Fail("not a hex address: " + ops[0], ExitStatus::kUsage);
    // `most` is the largest count that still ends at FFh: from 80h it is 128, from FFh only 1,
    // which gets its own message.
    const int most = 256 - address;
    if (ops.size() == 2 && !ParseNumber(ops[1], 1, most, count))
        return s.Fail(most == 1 ? "COUNT must be 1: " + HexValue(address) + " is the last address"
                                : "COUNT must be 1 to " + std::to_string(most),
                      ExitStatus::kUsage);
    if (!s.Connect()) return ExitStatus::kFailed;
    std::vector<uint8_t> bytes;
    Failure failure;
    if (!s.Session().Read(address, static_cast<size_t>(count), s.args.table, bytes, failure))
        return s.Fail(failure);  // the bytes of a failed read mean nothing: none are printed
    if (s.args.json)
        s.out << JsonObject()
                     .Number("address", address)
                     .Raw("table", TableJson(s.args.table))
                     .Bytes("bytes", bytes)
                     .Str()
              << "\n";
    else
        s.out << (count == 1 ? HexValue(bytes[0]) + "\n" : ByteLines(address, bytes));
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
    // The last byte must land at FFh or below: 4 bytes from FDh would reach 100h and are refused,
    // 3 are not.
    if (address + bytes.size() > 256) return s.Fail("the bytes run past 0xff", ExitStatus::kUsage);
    // A dry run returns before Connect, so it needs no board.
    if (s.args.dryRun) {
        // What would cross the bus, in the order it would, and nothing sent.
        DryRunBus dry(s.out);
        if (s.args.table) dry.WriteByte(Reg::kTableSelect, static_cast<uint8_t>(*s.args.table));
        dry.WriteInGroups(address, bytes);
        // A dry run never reads 7Fh, so the restore can only be noted, not shown as bytes.
        if (s.args.table) s.out << HexPair(Reg::kTableSelect) << ": (put back as read)\n";
        return ExitStatus::kDone;
    }
    if (!s.Connect()) return ExitStatus::kFailed;
    Failure failure;
    if (!s.Session().Write(address, bytes, s.args.table, s.args.verify, failure))
        return s.Fail(failure);
    // Success is silent unless --verbose.
    if (s.args.verbose)
        s.out << bytes.size() << (bytes.size() == 1 ? " byte" : " bytes") << " written from "
              << HexValue(address) << (s.args.verify ? " and read back the same" : "") << "\n";
    return ExitStatus::kDone;
}
