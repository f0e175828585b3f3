// The sections a programming file may hold for each model: the header keywords in the order they
// are tested, what each section writes and how it reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class SectionKind {
    kBytes,         // each data line written at once as one byte
    kLookUpTable,   // the 72 temperature entries of one resistor table, written as nine blocks
    kUnknownTable,  // "table " followed by no number this model knows
};

// Offsets added to a section's code base.
namespace SectionError {
constexpr int kNoData = 5;    // the file ended before a data line followed the header
constexpr int kBadLine = 10;  // ParseDataLine refused a data line
constexpr int kByteBus = 15;  // byte section: a write failed on the bus
constexpr int kByteNoBoard = 20;
constexpr int kByteRange = 25;  // byte section: address outside the section
constexpr int kLutOrder = 15;   // look-up table: not the next address, or data above 255
constexpr int kLutBus = 20;
constexpr int kLutNoBoard = 25;
constexpr int kLutShort = 30;  // the block ended before the entry for address 199
}  // namespace SectionError

struct SectionSpec {
    SectionKind kind = SectionKind::kUnknownTable;
    int table = -1;  // -1: the lower memory, reached without selecting a table
    int codeBase = 0;
    uint32_t firstAddress = 0;
    uint32_t lastAddress = 0;
    std::string name;                  // in status lines: "Main Device", "Table 1", "Table 0/1"
    std::string messageName;           // in message boxes: "Main Device memory", "Table 1"
    bool savesSelection = false;       // reads 7Fh first and puts it back after success
    bool selectsBeforeSearch = false;  // selects its table before looking for its first data line
    bool successInMessage = false;     // success is told in a message box, not the status

    bool IsCommunicationError(int code) const {
        return code == codeBase + (kind == SectionKind::kBytes ? SectionError::kByteBus
                                                               : SectionError::kLutBus);
    }
};

// The section that `line` opens on this model: its keyword must stand at the very start, in any
// letter case. Nothing when the line opens no section.
std::optional<SectionSpec> MatchSection(std::string_view line, int deviceVariant);
