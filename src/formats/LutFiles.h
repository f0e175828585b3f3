// The two look-up tables in files: programming files and dumps opened with the loader's own
// parsing, programming files saved as the template writes its look-up-table sections, and CSV
// (`temperature_c,r0,r1`) for spreadsheets. The values a person types are checked here too.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LutTables.h"

class LineReader;

struct LutFileTables {
    // The look-up-table sections the loader took without fault; a missing one was not in the file.
    std::array<std::optional<LutEntries>, kLutResistors> tables;
    // The other sections, by the names the loader's status gives them ("Main Device", "Table 1").
    std::vector<std::string> ignored;
    // What the loader told about the file (a section it could not parse, an unknown table, a
    // file that could not be read), in its own words.
    std::vector<std::string> problems;
    bool Any() const { return tables[0] || tables[1]; }
};

// Runs the loader on the file against a chip in memory, so that exactly what "Fill Device" would
// program is taken. Nothing touches a board.
LutFileTables OpenLookUpTables(const std::string& path, int deviceVariant);
LutFileTables LookUpTablesFromText(std::string_view text, int deviceVariant);
// "Ignored: Main Device, Table 1." or "" when nothing was.
std::string IgnoredSectionsText(const LutFileTables& file);

// The programming file (LookUpTablesFileText). "" when written, else why not.
std::string SaveLookUpTables(const std::string& path, int deviceVariant, const LutPair& tables);

std::string LookUpTablesCsv(const LutPair& tables);
std::string ExportLookUpTablesCsv(const std::string& path, const LutPair& tables);
// Every one of the 72 temperatures exactly once, each value a whole number 0 to 255; a first line
// that does not begin with a digit or a sign is a heading. "" when `tables` were filled, else the
// first fault with its line number.
std::string ParseLookUpTablesCsv(LineReader& lines, LutPair& tables);
std::string ImportLookUpTablesCsv(const std::string& path, LutPair& tables);

// The tables a script gives: a CSV (a name ending in ".csv", any letter case) or a programming or
// dump file. `held` says which tables the file had (a CSV has both). "" when at least one was
// taken, else why not.
std::string LoadLookUpTablesFile(const std::string& path, int deviceVariant, LutPair& tables,
                                 LutChoice& held);

// A value typed for an entry of `resistor`: "" and `value` set when it is a whole number 0 to 255,
// else the program's message ("Please enter an integer.", "Invalid Resistor 1 value.").
std::string CheckLutValue(std::string_view text, int resistor, uint8_t& value);
