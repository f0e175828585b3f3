#include "ProgramSections.h"

#include "MemoryMap.h"

namespace {

constexpr uint32_t kUpperFirst = 0x80;
constexpr uint32_t kUpperLast = 0xFF;
constexpr uint32_t kLowerLast = 0x7F;

bool StartsWith(std::string_view line, std::string_view keyword) {
    if (line.size() < keyword.size()) return false;
    for (size_t i = 0; i < keyword.size(); ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != keyword[i]) return false;
    }
    return true;
}

SectionSpec ByteSection(int table, int codeBase, std::string name, std::string messageName) {
    SectionSpec s;
    s.kind = SectionKind::kBytes;
    s.table = table;
    s.codeBase = codeBase;
    s.firstAddress = table < 0 ? 0 : kUpperFirst;
    s.lastAddress = table < 0 ? kLowerLast : kUpperLast;
    s.name = std::move(name);
    s.messageName = std::move(messageName);
    return s;
}

SectionSpec LookUpTable(int table) {
    SectionSpec s;
    s.kind = SectionKind::kLookUpTable;
    s.table = table;
    s.codeBase = table * 100;
    s.name = s.messageName = "Table " + std::to_string(table);
    return s;
}

// "table N" at the start of the line, N being one digit.
bool StartsWithTable(std::string_view line, int table) {
    return StartsWith(line, "table ") && line.size() > 6 && line[6] == '0' + table;
}

// Rows 1 to 4 of the keyword order: device settings, the two look-up tables, the lower memory,
// the auxiliary table (QV7B also takes table 1 as a second one of its kind).
std::optional<SectionSpec> MatchKnown(std::string_view line, int deviceVariant) {
    const bool qv7b = deviceVariant == Variant::kQV7B;
    const int settings = SettingsTableFor(deviceVariant);
    if (StartsWithTable(line, settings)) {
        SectionSpec s = ByteSection(settings, 100, "Table " + std::to_string(settings),
                                    "Table " + std::to_string(settings));
        // QV7B's settings section selects its table before its data and puts 7Fh back after.
        s.savesSelection = s.selectsBeforeSearch = qv7b;
        return s;
    }
    for (int resistor : {0, 1})
        if (int table = LutTableFor(deviceVariant, resistor); StartsWithTable(line, table))
            return LookUpTable(table);
    if (StartsWith(line, "main device"))
        return ByteSection(-1, 0, "Main Device", "Main Device memory");
    for (int table = Table::kAux; table <= (qv7b ? 1 : Table::kAux); ++table)
        if (StartsWithTable(line, table)) {
            std::string name = qv7b ? "Table 0/1" : "Table 0";
            SectionSpec s = ByteSection(table, qv7b ? 600 : 400, name, name);
            s.savesSelection = qv7b;
            s.successInMessage = true;
            return s;
        }
    return std::nullopt;
}

}  // namespace

std::optional<SectionSpec> MatchSection(std::string_view line, int deviceVariant) {
    if (auto known = MatchKnown(line, deviceVariant)) return known;
    if (StartsWith(line, "table ")) return SectionSpec{};
    return std::nullopt;
}
