#include "MemoryDump.h"

#include <cstdio>
#include <utility>

#include "ChipBus.h"
#include "Conversions.h"
#include "MemoryMap.h"
#include "TextFile.h"

namespace {

constexpr const char* kHeading = "Address(dec)\tData(dec)\t\tAddress(hex)\tData(hex)\r\n";
constexpr const char* kLutHeading =
    "Address(dec)\tData(dec)\t\tAddress(hex)\tData(hex)\t\tTemp(deg C)\r\n";
constexpr size_t kTableBytes = 128;
constexpr const char* kAreaUnit = "areas";  // a dump's steps, as its progress and stop count them
constexpr size_t kSettingsBytes = Reg::kSettingsEnd - Reg::kUpperStart + 1;  // 80h to B7h

std::string TableName(int table) { return "Table " + std::to_string(table); }

DumpSection Section(const std::string& name, int table, uint8_t first, size_t count) {
    return {"\r\n" + name + "\r\n", kHeading, table, first, count, false, name + "...done.\r\n"};
}

DumpSection LookUpTableSection(int table, int resistor) {
    std::string name = TableName(table);
    return {"\r\n" + name + "\t\tResistor " + std::to_string(resistor) + "\r\n",
            kLutHeading,
            table,
            Reg::kUpperStart,
            kTableBytes,
            true,
            name + "...done.\r\n"};
}

// One dump in progress: the file, the saved table select, and the abort.
class Dump {
  public:
    Dump(ChipBus& bus, bool board, TextFile& file, ToolReport& report)
        : bus_(bus), board_(board), file_(file), report_(report) {}

    // Reads 7Fh before any table is selected. False when that read failed.
    bool SaveTableSelect() {
        if (!board_) return true;
        if (!bus_.Present()) return false;  // the board was lost since the start
        haveSaved_ = bus_.ReadByte(Reg::kTableSelect, saved_);
        return haveSaved_;
    }

    // Writes one section; false when its transfers failed.
    bool Section(const DumpSection& section, bool failedBefore) {
        file_.Write(section.lines);
        file_.Write(section.heading);
        std::vector<uint8_t> bytes(section.count, 0);
        bool ok = !failedBefore;
        const bool present = board_ && bus_.Present();
        // A board lost partway fails its section: zeros read from nobody are no memory.
        if (board_ && !present) ok = false;
        if (present) {
            if (section.table >= 0)
                ok = bus_.WriteByte(Reg::kTableSelect, static_cast<uint8_t>(section.table)) && ok;
            ok = bus_.Read(section.first, section.count, bytes) && ok;
        }
        for (size_t i = 0; i < section.count; ++i)
            file_.Write(
                DumpRow(static_cast<uint8_t>(section.first + i), bytes[i], section.temperatures));
        if (ok) report_.AppendStatus(section.done);
        return ok;
    }

    // Puts back the table select found at the start; one whose read failed is not known and is
    // left alone.
    void RestoreTableSelect() {
        if (board_ && haveSaved_ && bus_.Present()) bus_.WriteByte(Reg::kTableSelect, saved_);
    }

    // The user stopped between two sections: the chip put back, then the end of a failed dump
    // that tells it was stopped.
    ToolOutcome Stop(size_t done, size_t total) {
        RestoreTableSelect();
        report_.AppendStatus(StoppedAfterText(done, total, kAreaUnit) + "\r\n");
        report_.AppendStatus("Exiting.\r\n");
        file_.Write("Stopped by the user while reading.\r\n");
        CloseOrTell(file_, report_);
        return ToolOutcome::kAborted;
    }

    ToolOutcome Abort() {
        report_.AppendStatus("Communication Error.\r\n");
        report_.AppendStatus("Exiting.\r\n");
        file_.Write("Communication errors occured while reading.\r\n");
        CloseOrTell(file_, report_);
        return ToolOutcome::kAborted;
    }

  private:
    ChipBus& bus_;
    const bool board_;
    TextFile& file_;
    ToolReport& report_;
    bool haveSaved_ = false;
    uint8_t saved_ = 0;
};

}  // namespace

bool DumpAreas::Tick(const std::string& name) {
    if (name == "all") {
        *this = All();
        return true;
    }
    static const std::pair<const char*, bool DumpAreas::*> kAreas[] = {
        {"main", &DumpAreas::mainDevice},
        {"table0", &DumpAreas::table0},
        {"settings", &DumpAreas::deviceSettings},
        {"lut0", &DumpAreas::resistor0},
        {"lut1", &DumpAreas::resistor1}};
    for (const auto& [areaName, field] : kAreas)
        if (name == areaName) {
            this->*field = true;
            return true;
        }
    return false;
}

std::vector<DumpSection> DumpSectionsFor(int deviceVariant, const DumpAreas& areas) {
    std::vector<DumpSection> sections;
    if (areas.mainDevice) sections.push_back(Section("Main Device", -1, 0x00, kTableBytes));
    if (areas.table0)
        sections.push_back(
            Section(TableName(Table::kAux), Table::kAux, Reg::kUpperStart, kTableBytes));
    if (areas.deviceSettings) {
        int table = SettingsTableFor(deviceVariant);
        sections.push_back(Section(TableName(table), table, Reg::kUpperStart, kSettingsBytes));
    }
    if (areas.resistor0) sections.push_back(LookUpTableSection(LutTableFor(deviceVariant, 0), 0));
    if (areas.resistor1) sections.push_back(LookUpTableSection(LutTableFor(deviceVariant, 1), 1));
    return sections;
}

std::string DumpTitle(int deviceVariant, const std::tm& t) {
    char text[128];
    std::snprintf(text, sizeof text, "%s Memory Map\t%d/%d/%d\t%d:%02d:%02d\tV1.0\r\n",
                  ModelListName(deviceVariant).c_str(), t.tm_mon + 1, t.tm_mday, t.tm_year + 1900,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::string DumpRow(uint8_t address, uint8_t data, bool temperatures) {
    char text[64];
    if (temperatures && address >= Reg::kLutFirst && address <= Reg::kLutLastTemperature)
        std::snprintf(text, sizeof text, "%d\t%d\t\t%02X\t%02X\t\t%d\r\n", address, data, address,
                      data, LutEntryTemperature(address));
    else
        std::snprintf(text, sizeof text, "%d\t%d\t\t%02X\t%02X\r\n", address, data, address, data);
    return text;
}

ToolOutcome RunDump(ChipBus& bus, int deviceVariant, const DumpAreas& areas, const std::tm& started,
                    const std::string& path, ToolReport& report) {
    report.ReplaceStatus("Dumping Memory to File. . .\r\n");
    if (!areas.Any()) {
        report.AppendStatus("No memory selected.\r\n");
        return ToolOutcome::kNothingSelected;
    }
    const bool board = bus.Present();
    if (!board) {
        report.AppendStatus("Eval board not found.\r\n");
        report.AppendStatus("Generating blank data.\r\n");
    }
    TextFile file;
    if (!CreateOrTell(file, path, report)) return ToolOutcome::kCantCreate;
    file.Write(DumpTitle(deviceVariant, started));
    Dump dump(bus, board, file, report);
    // A table select that could not be read fails the main-device section; without that
    // section no table is selected on an unknown 7Fh: the dump ends before the first one.
    const bool selectRead = dump.SaveTableSelect();
    if (!selectRead && !areas.mainDevice) return dump.Abort();
    const std::vector<DumpSection> sections = DumpSectionsFor(deviceVariant, areas);
    for (size_t i = 0; i < sections.size(); ++i) {
        if (!dump.Section(sections[i], sections[i].table < 0 && !selectRead)) return dump.Abort();
        report.Progress(i + 1, sections.size(), kAreaUnit, 0);
        if (!file.Ok()) break;  // the disk refused: stop reading, put the chip back, tell
        if (i + 1 < sections.size() && report.StopRequested())
            return dump.Stop(i + 1, sections.size());
    }
    dump.RestoreTableSelect();
    return CloseOrTell(file, report) ? ToolOutcome::kComplete : ToolOutcome::kWriteFailed;
}
