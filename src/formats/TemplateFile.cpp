/*
 * Builds the template from a fixed title and four parts per model: the lower memory and the
 * settings table, both commented out with ";" example rows, then the two resistor look-up tables
 * with 255 in every entry. TemplateText joins the title and the parts' texts into one string, and
 * RunTemplate writes the same title and texts to a file, appending each part's status line before
 * its text, so the file and the string hold the same bytes. LookUpTablesFileText reuses the
 * section writer with the entries it is given.
 */
#include "TemplateFile.h"

#include <vector>

#include "LutTables.h"
#include "MemoryMap.h"
#include "TextFile.h"

namespace {

constexpr const char* kTitle =
    "QV7x Memory Programmer V1.0\r\n\r\nDelete unused tables from this file.\r\n";
constexpr const char* kCommentHeading = ";Address(dec)\tData(dec)\tNote\r\n";

// TemplateText uses only the text.
struct TemplatePart {
    std::string status;  // appended just before the part is written
    std::string text;
};

std::string TableName(int table) { return "Table " + std::to_string(table); }

std::string LookUpTable(int table, int resistor) {
    LutEntries entries;
    entries.fill(0xFF);
    return LookUpTableSection(table, resistor, entries);
}

std::vector<TemplatePart> Parts(int deviceVariant) {
    const int settings = SettingsTableFor(deviceVariant);
    const int lut0 = LutTableFor(deviceVariant, 0);
    const int lut1 = LutTableFor(deviceVariant, 1);
    // The order of this list is the file order: lower memory, settings table, then the look-up
    // tables of resistor 0 and resistor 1.
    return {
        {"Main Device...done.\r\n", std::string("\r\n;Main Device (Address 0-127dec)\r\n") +
                                        kCommentHeading + ";0\t0\tTMPlimhi\r\n;1\t0\tTMPlimlo\r\n"},
        {TableName(settings) + "...done.\r\n",
         "\r\n;" + TableName(settings) + "\r\n" + kCommentHeading +
             ";128\t3\tMode\r\n;136\t248\tInterrupt Enable\r\n;137\t0\tConfiguration\r\n"
             ";140\t162\tDevice Address A2h=162d\r\n"},
        {TableName(lut0) + "...done.\r\n", LookUpTable(lut0, 0)},
        {TableName(lut1) + "...done.\r\n", LookUpTable(lut1, 1)},
    };
}

}  // namespace

std::string LookUpTableSection(int table, int resistor, const LutEntries& entries) {
    std::string text = "\r\n" + TableName(table) + "\t\tResistor " + std::to_string(resistor) +
                       "\r\nAddress(dec)\tData(dec)\t\tTemp(deg C)\r\n";
    for (int entry = 0; entry < Reg::kLutTemperatureEntries; ++entry)
        text += std::to_string(LutAddress(entry)) + "\t" + std::to_string(entries[entry]) + "\t\t" +
                std::to_string(LutTemperature(entry)) + "\r\n";
    return text;
}

std::string LookUpTablesFileText(int deviceVariant, const LutPair& tables) {
    std::string text = kTitle;
    // One section per resistor, each under the table number the model gives that resistor.
    for (int resistor = 0; resistor < kLutResistors; ++resistor)
        text +=
            LookUpTableSection(LutTableFor(deviceVariant, resistor), resistor, tables[resistor]);
    return text;
}

std::string TemplateText(int deviceVariant) {
    std::string text = kTitle;
    for (const TemplatePart& part : Parts(deviceVariant)) text += part.text;
    return text;
}

std::string TemplateSuggestedName(int deviceVariant) {
    return deviceVariant == Variant::kQV7B ? "QV7BTemplate" : "QV7xTemplate";
}

ToolOutcome RunTemplate(int deviceVariant, const std::string& path, ToolReport& report) {
    report.ReplaceStatus("Generating template. . .\r\n");
    TextFile file;
    if (!CreateOrTell(file, path, report)) return ToolOutcome::kCantCreate;
    // The write results are not checked here: TextFile keeps the first failure and refuses every
    // later write.
    file.Write(kTitle);
    for (const TemplatePart& part : Parts(deviceVariant)) {
        report.AppendStatus(part.status);
        file.Write(part.text);
    }
    return CloseOrTell(file, report) ? ToolOutcome::kComplete : ToolOutcome::kWriteFailed;
}
