// dump and program: the File page's dump and loader on the command line.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "CliSession.h"
#include "MemoryDump.h"
#include "MemoryMap.h"
#include "ProgramLoader.h"
#include "ToolReport.h"

namespace {

// Status lines go to stderr when asked for; messages always do, one line each.
class StreamReport : public ToolReport {
  public:
    StreamReport(CliSession& s) : s_(s) {}
    void ReplaceStatus(std::string_view text) override { Status(text); }
    void AppendStatus(std::string_view text) override { Status(text); }
    void Message(const std::string& text) override {
        std::string line = text;
        for (char& c : line)
            if (c == '\n') c = ' ';
        s_.err << "qv7x: " << line << "\n";
    }

  private:
    void Status(std::string_view text) {
        if (!s_.args.verbose) return;
        std::string line(text);
        std::string plain;
        for (char c : line)
            if (c != '\r') plain += c;
        s_.err << plain;
    }
    CliSession& s_;
};

bool Areas(CliSession& s, DumpAreas& areas) {
    if (s.args.operands.empty()) {
        areas = DumpAreas::All();
        return true;
    }
    for (const std::string& name : s.args.operands)
        if (!areas.Tick(name)) {
            s.Fail("unknown area " + name + " (" + DumpAreas::kNames + ")", ExitStatus::kUsage);
            return false;
        }
    return true;
}

std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// The areas as hex tables, 16 bytes a line, with the table select put back after.
int HexDump(CliSession& s, const DumpAreas& areas, std::ostream& to) {
    uint8_t saved = 0;
    if (!s.Bus().ReadByte(Reg::kTableSelect, saved))
        return s.Fail(s.ChipSilent() + " (reading the table select)");
    for (const DumpSection& section : DumpSectionsFor(s.args.variant, areas)) {
        std::vector<uint8_t> bytes;
        bool ok = section.table < 0 ||
                  s.Bus().WriteByte(Reg::kTableSelect, static_cast<uint8_t>(section.table));
        ok = ok && s.Bus().Read(section.first, section.count, bytes);
        if (!ok)
            return s.Fail(s.ChipSilent() + " (reading " +
                          section.done.substr(0, section.done.find("...")) + ")");
        to << (section.table < 0 ? std::string("Main Device")
                                 : "Table " + std::to_string(section.table))
           << "\n";
        for (size_t i = 0; i < bytes.size(); ++i) {
            char cell[8];
            if (i % 16 == 0) {
                std::snprintf(cell, sizeof cell, "%s%02X:", i ? "\n" : "",
                              unsigned(section.first + i));
                to << cell;
            }
            std::snprintf(cell, sizeof cell, " %02X", bytes[i]);
            to << cell;
        }
        to << "\n";
    }
    if (!s.Bus().WriteByte(Reg::kTableSelect, saved))
        return s.Fail(s.ChipSilent() + " (putting the table select back)");
    return ExitStatus::kDone;
}

// The dump file to `path`: the same function and format as the File page.
int FileDump(CliSession& s, const DumpAreas& areas, const std::string& path) {
    StreamReport report(s);
    switch (RunDump(s.Bus(), s.args.variant, areas, LocalNow(), path, report)) {
        case ToolOutcome::kComplete:
            return ExitStatus::kDone;
        case ToolOutcome::kAborted:
            return s.Fail(s.ChipSilent() + " (the dump was cut short)");
        default:
            return ExitStatus::kFailed;  // the report told why
    }
}

// Copies a finished file to stdout.
bool CopyTo(const std::string& path, std::ostream& to) {
    std::ifstream in(path, std::ios::binary);
    to << in.rdbuf();
    return static_cast<bool>(to);
}

}  // namespace

int RunDump(CliSession& s) {
    DumpAreas areas;
    if (!Areas(s, areas)) return ExitStatus::kUsage;
    if (!s.Connect()) return ExitStatus::kFailed;
    if (s.args.hex) {
        if (s.args.output.empty()) return HexDump(s, areas, s.out);
        std::ofstream file(s.args.output, std::ios::binary);
        if (!file) return s.Fail("can't create " + s.args.output);
        int status = HexDump(s, areas, file);
        file.close();
        return status == ExitStatus::kDone && !file ? s.Fail("can't write " + s.args.output)
                                                    : status;
    }
    if (!s.args.output.empty()) return FileDump(s, areas, s.args.output);
    // To stdout: the file is written whole first, so a failure never leaves half a dump there.
    std::string folder = (std::filesystem::temp_directory_path() / "qv7x-dump-XXXXXX").string();
    if (!mkdtemp(folder.data())) return s.Fail("can't make a temporary folder");
    const std::string path = folder + "/dump.txt";
    int status = FileDump(s, areas, path);
    if (status == ExitStatus::kDone && !CopyTo(path, s.out))
        status = s.Fail("can't write to stdout");
    std::remove(path.c_str());
    std::remove(folder.c_str());
    return status;
}

int RunProgram(CliSession& s) {
    if (s.args.operands.size() != 1) return s.Fail("usage: qv7x program FILE", ExitStatus::kUsage);
    if (!s.Connect()) return ExitStatus::kFailed;
    StreamReport report(s);
    ProgramLoader loader(s.Bus(), s.args.variant, report);
    loader.Begin();
    if (!loader.LoadFile(s.args.operands[0])) return ExitStatus::kFailed;
    int first = loader.FirstError();
    return first == 0 ? ExitStatus::kDone : ExitStatus::kSection + first / 5;
}
