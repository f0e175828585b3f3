/*
 * Reads and writes the two resistor look-up tables as programming files, dumps and CSV. Opening a
 * programming file or dump runs ProgramLoader against CaptureBus, an in-memory chip whose upper
 * 128 bytes are paged by the byte at 7Fh, so each table is read back from exactly where the loader
 * wrote it, while ProblemReport gathers the loader's messages. RunLoader then matches each section
 * outcome by name to the model's table for each resistor. CSV parsing fills the caller's tables
 * only when every temperature is present once, and LoadLookUpTablesFile chooses CSV or the loader
 * by the path's extension.
 */
#include "LutFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "ChipBus.h"
#include "Conversions.h"
#include "CsvFields.h"
#include "LineReader.h"
#include "ProgramLoader.h"
#include "TemplateFile.h"
#include "TextFile.h"
#include "ToolReport.h"

namespace {

// A chip in memory that takes whatever the loader writes: tables paged in by 7Fh as on the chip.
class CaptureBus : public ChipBus {
  public:
    bool Present() override { return true; }
    bool Read(uint8_t address, size_t count, std::vector<uint8_t>& bytes) override {
        bytes.resize(count);
        // The address is narrowed to uint8_t, so a run past FFh wraps to 00h instead of leaving
        // the 256-byte map.
        for (size_t i = 0; i < count; ++i) bytes[i] = Cell(static_cast<uint8_t>(address + i));
        return true;
    }
    bool Write(uint8_t address, const std::vector<uint8_t>& data) override {
        for (size_t i = 0; i < data.size(); ++i) Cell(static_cast<uint8_t>(address + i)) = data[i];
        return true;
    }
    void Pause(int) override {}

    LutEntries Entries(int table) {
        LutEntries entries{};
        for (int e = 0; e < Reg::kLutTemperatureEntries; ++e)
            entries[e] = tables_[table][LutAddress(e) - Reg::kUpperStart];
        return entries;
    }

  private:
    uint8_t& Cell(uint8_t address) {
        if (address < Reg::kUpperStart) return lower_[address];
        // A multi-byte Write goes byte by byte, so a write from 7Eh to 80h sets 7Fh first and its
        // third byte lands in the newly selected page.
        return tables_[lower_[Reg::kTableSelect]][address - Reg::kUpperStart];
    }
    std::array<uint8_t, 128> lower_{};
    // Pages are created on first use, keyed by the value last written to 7Fh.
    std::map<int, std::array<uint8_t, 128>> tables_;
};

// The loader's messages are the file's problems; its status lines are not needed.
struct ProblemReport : ToolReport {
    explicit ProblemReport(std::vector<std::string>& problems) : problems_(problems) {}
    void ReplaceStatus(std::string_view) override {}
    void AppendStatus(std::string_view) override {}
    void Message(const std::string& text) override { problems_.push_back(text); }
    std::vector<std::string>& problems_;
};

template <class Load>
LutFileTables RunLoader(int deviceVariant, Load load) {
    LutFileTables result;
    CaptureBus bus;
    // report keeps a reference to result.problems, so the loader's messages end up in the returned
    // value; result is declared first so that it outlives report and loader.
    ProblemReport report(result.problems);
    ProgramLoader loader(bus, deviceVariant, report);
    load(loader);
    for (const ProgramLoader::SectionOutcome& outcome : loader.Outcomes()) {
        bool lut = false;
        for (int r = 0; r < kLutResistors; ++r) {
            const int table = LutTableFor(deviceVariant, r);
            // Sections are matched by the "Table N" name the loader gives them; if both resistors
            // map to one table, both take the same entries.
            if (outcome.name != "Table " + std::to_string(table)) continue;
            lut = true;
            // A matching section that failed is neither taken nor listed as ignored; its tables[r]
            // stays empty and the loader's message is in problems.
            if (outcome.code == 0) result.tables[r] = bus.Entries(table);
        }
        if (!lut) result.ignored.push_back(outcome.name);
    }
    return result;
}

std::string WriteText(const std::string& path, const std::string& text) {
    TextFile file;
    if (file.Create(path)) file.Write(text);
    return file.Close() ? std::string() : file.Error();
}

}  // namespace

LutFileTables OpenLookUpTables(const std::string& path, int deviceVariant) {
    // path is captured by reference, which is valid because the lambda runs inside RunLoader
    // before it returns.
    return RunLoader(deviceVariant, [&](ProgramLoader& loader) { loader.LoadFile(path); });
}

LutFileTables LookUpTablesFromText(std::string_view text, int deviceVariant) {
    return RunLoader(deviceVariant, [&](ProgramLoader& loader) {
        LineReader lines(text);
        loader.Load(lines, "the text");
    });
}

std::string IgnoredSectionsText(const LutFileTables& file) {
    if (file.ignored.empty()) return {};
    std::string text = "Ignored: ";
    // For {"Main Device", "Table 1"} this gives "Ignored: Main Device, Table 1.".
    for (size_t i = 0; i < file.ignored.size(); ++i) text += (i ? ", " : "") + file.ignored[i];
    return text + ".";
}

std::string SaveLookUpTables(const std::string& path, int deviceVariant, const LutPair& tables) {
    return WriteText(path, LookUpTablesFileText(deviceVariant, tables));
}

std::string LookUpTablesCsv(const LutPair& tables) {
    std::string text = "temperature_c,r0,r1\n";
    for (int e = 0; e < Reg::kLutTemperatureEntries; ++e)
        text += std::to_string(LutTemperature(e)) + "," + std::to_string(tables[0][e]) + "," +
                std::to_string(tables[1][e]) + "\n";
    return text;
}

std::string ExportLookUpTablesCsv(const std::string& path, const LutPair& tables) {
    return WriteText(path, LookUpTablesCsv(tables));
}

std::string ParseLookUpTablesCsv(LineReader& lines, LutPair& tables) {
    // Values go into a local copy first, so any fault leaves the caller's tables as they were.
    LutPair read{};
    std::array<bool, Reg::kLutTemperatureEntries> seen{};
    std::string line;
    for (int number = 0; NextDataLine(lines, line, number);) {
        const std::vector<std::string_view> fields = SplitFields(line, ',');
        int temperature = 0;
        if (fields.size() != 3 || !ParseWholeNumber(fields[0], temperature))
            return LineFault(number, "expected temperature_c,r0,r1");
        // Entries lie 2 °C apart from the first entry's temperature: 6 °C above it gives entry 3,
        // and 2 °C below it gives -1, which the range test refuses.
        const int entry = (temperature - LutTemperature(0)) / 2;
        if (temperature % 2 != 0 || entry < 0 || entry >= Reg::kLutTemperatureEntries)
            return LineFault(number, "no table entry is at " + std::to_string(temperature) + " °C");
        if (seen[entry]) return LineFault(number, std::to_string(temperature) + " °C again");
        seen[entry] = true;
        // fields[1] holds resistor 0 and fields[2] resistor 1; the first bad value ends the parse.
        for (int r = 0; r < kLutResistors; ++r)
            if (std::string why = CheckLutValue(fields[1 + r], r, read[r][entry]); !why.empty())
                return LineFault(number, why);
    }
    // A read error is reported ahead of any missing-row fault.
    if (lines.Failed()) return ReadFault(lines);
    // Only the first missing temperature, in entry order, is named.
    for (int e = 0; e < Reg::kLutTemperatureEntries; ++e)
        if (!seen[e]) return "No row for " + std::to_string(LutTemperature(e)) + " °C.";
    tables = read;
    return {};
}

std::string ImportLookUpTablesCsv(const std::string& path, LutPair& tables) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "Can't open " + path + ": " + std::strerror(errno);
    LineReader lines(file);
    std::string why = ParseLookUpTablesCsv(lines, tables);
    // The file is closed whether or not parsing succeeded.
    std::fclose(file);
    return why;
}

std::string LoadLookUpTablesFile(const std::string& path, int deviceVariant, LutPair& tables,
                                 LutChoice& held) {
    // Only ASCII letters are lowered, so "DATA.CSV" counts as CSV; a path shorter than four
    // characters goes to the loader.
    std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == ".csv") {
        held = LutChoice{};
        return ImportLookUpTablesCsv(path, tables);
    }
    LutFileTables file = OpenLookUpTables(path, deviceVariant);
    for (int r = 0; r < kLutResistors; ++r) {
        // The caller's table for a resistor is overwritten only when the file had that table; the
        // other one keeps its old value.
        held.resistor[r] = file.tables[r].has_value();
        if (file.tables[r]) tables[r] = *file.tables[r];
    }
    // Loader messages are dropped when at least one table was taken.
    if (file.Any()) return {};
    if (!file.problems.empty()) return file.problems.front();
    return "No look-up table of " + ModelListName(deviceVariant) + " in " + path + ".";
}

std::string CheckLutValue(std::string_view text, int resistor, uint8_t& value) {
    int number = 0;
    if (!ParseWholeNumber(text, number)) return "Please enter an integer.";
    // The range is checked before narrowing, so 256 is refused instead of wrapping to 0.
    if (number < 0 || number > 255)
        return "Invalid Resistor " + std::to_string(resistor) + " value.";
    value = static_cast<uint8_t>(number);
    return {};
}
