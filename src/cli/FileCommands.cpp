// dump and program: the File page's dump and loader on the command line.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "CliFormat.h"
#include "CliSession.h"
#include "DryRunBus.h"
#include "FileTools.h"
#include "MemoryDump.h"
#include "MemoryMap.h"
#include "StopSignals.h"

namespace {

// Status lines go to stderr when asked for; messages always do, one line each.
class StreamReport : public ToolReport {
  public:
    explicit StreamReport(CliSession& s) : s_(s) {}
    void ReplaceStatus(std::string_view text) override { Status(text); }
    void AppendStatus(std::string_view text) override { Status(text); }
    void Message(const std::string& text) override {
        // The success texts are qv7x's own: one per programmed section, on stdout with -v. A
        // file that cannot be opened or read is the run's failure, told once at its end.
        if (text.ends_with(" programmed successfully.") || text.starts_with("Can't ")) return;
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

struct SectionBytes {
    std::string name;  // "Main Device", "Table 1"
    int table = -1;
    uint8_t first = 0;
    std::vector<uint8_t> bytes;
};

// Reads the areas' sections and puts back the table select that RunDump saved; false after the
// failure.
bool ReadSections(CliSession& s, const DumpAreas& areas, std::vector<SectionBytes>& sections) {
    for (const DumpSection& section : DumpSectionsFor(s.args.variant, areas)) {
        SectionBytes read{section.table < 0 ? std::string("Main Device")
                                            : "Table " + std::to_string(section.table),
                          section.table,
                          section.first,
                          {}};
        bool ok = section.table < 0 ||
                  s.Bus().WriteByte(Reg::kTableSelect, static_cast<uint8_t>(section.table));
        ok = ok && s.Bus().Read(section.first, section.count, read.bytes);
        if (!ok) {
            s.FailedTransfer("reading " + section.done.substr(0, section.done.find("...")));
            return false;
        }
        sections.push_back(std::move(read));
    }
    if (!s.Bus().WriteByte(Reg::kTableSelect, *s.SavedTableSelect())) {
        s.FailedTransfer("putting the table select back");
        return false;
    }
    return true;
}

// As i2cdump shows a byte in its text column.
char AsciiCell(uint8_t b) {
    if (b == 0x00 || b == 0xFF) return '.';
    return b < 0x20 || b >= 0x7F ? '?' : static_cast<char>(b);
}

// Each section under its name as i2cdump prints a device: 16 bytes a row, then their text.
void PrintHex(const std::vector<SectionBytes>& sections, std::ostream& to) {
    for (const SectionBytes& section : sections) {
        to << section.name << "\n"
           << "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n";
        for (size_t row = 0; row < section.bytes.size(); row += 16) {
            std::string cells, text;
            for (size_t i = row; i < row + 16; ++i) {
                if (i >= section.bytes.size()) {
                    cells += "   ";
                    continue;
                }
                cells += HexPair(section.bytes[i]) + " ";
                text += AsciiCell(section.bytes[i]);
            }
            to << HexPair(section.first + static_cast<int>(row)) << ": " << cells << "   " << text
               << "\n";
        }
    }
}

void PrintJson(CliSession& s, const std::vector<SectionBytes>& sections, std::ostream& to) {
    std::string list;
    for (const SectionBytes& section : sections) {
        JsonObject o;
        o.Text("name", section.name);
        if (section.table < 0)
            o.Null("table");
        else
            o.Number("table", section.table);
        o.Number("first", section.first).Bytes("bytes", section.bytes);
        list += (list.empty() ? "" : ",") + o.Str();
    }
    to << JsonObject()
              .Text("time", IsoTime(std::chrono::system_clock::now()))
              .Text("model", ModelListName(s.args.variant))
              .Number("address", s.args.address >> 1)
              .Raw("sections", "[" + list + "]")
              .Str()
       << "\n";
}

// --hex and --json: read everything first, so a failure never leaves half a table behind.
int TableDump(CliSession& s, const DumpAreas& areas, std::ostream& to) {
    std::vector<SectionBytes> sections;
    if (!ReadSections(s, areas, sections)) return ExitStatus::kFailed;
    if (s.args.json)
        PrintJson(s, sections, to);
    else
        PrintHex(sections, to);
    return ExitStatus::kDone;
}

// The dump file to `path`: the same function and format as the File page.
int FileDump(CliSession& s, const DumpAreas& areas, const std::string& path) {
    StreamReport report(s);
    Failure failure;
    if (!s.Session().Dump(path, areas, &report, failure)) return s.Fail(failure);
    return ExitStatus::kDone;
}

// Copies a finished file to stdout.
bool CopyTo(const std::string& path, std::ostream& to) {
    std::ifstream in(path, std::ios::binary);
    to << in.rdbuf();
    return static_cast<bool>(to);
}

int DumpToFile(CliSession& s, const DumpAreas& areas) {
    const std::string& path = s.args.output;
    if (!s.args.hex && !s.args.json) return FileDump(s, areas, path);
    std::ofstream file(path, std::ios::binary);
    if (!file) return s.Fail("can't create " + path);
    int status = TableDump(s, areas, file);
    file.close();
    return status == ExitStatus::kDone && !file ? s.Fail("can't write " + path) : status;
}

// The dump file to stdout: written whole first, so a failure never leaves half a dump there.
int DumpFileToStdout(CliSession& s, const DumpAreas& areas) {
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

// The programming's end: the sections written told with -v, the exit status of the first faulty
// section (the report printed every section's error), or the failure.
int Programmed(CliSession& s, bool ok, const std::vector<std::string>& written,
               const Failure& failure) {
    if (s.args.verbose && !s.args.dryRun)
        for (const std::string& name : ok ? written : failure.written.value_or(written))
            s.out << name << " programmed successfully.\n";
    if (ok) return ExitStatus::kDone;
    if (failure.number != 0 && failure.fault != Fault::kStopped)
        return ExitStatus::kSection + failure.number / 5;
    return s.Fail(failure);
}

}  // namespace

int RunDump(CliSession& s) {
    DumpAreas areas;
    if (!Areas(s, areas)) return ExitStatus::kUsage;
    if (s.args.hex && s.args.json) return s.Fail("--hex or --json, not both", ExitStatus::kUsage);
    const bool toStdout = s.args.output.empty() || s.args.output == "-";
    Failure noFolder;
    if (!toStdout && !FolderOfExists(s.args.output, noFolder)) return s.Fail(noFolder);
    if (!s.Connect() || !s.SaveTableSelect()) return ExitStatus::kFailed;
    int status = !toStdout                     ? DumpToFile(s, areas)
                 : (s.args.hex || s.args.json) ? TableDump(s, areas, s.out)
                                               : DumpFileToStdout(s, areas);
    if (status == ExitStatus::kDone && s.args.verbose && !toStdout)
        s.out << "dump written to " << s.args.output << "\n";
    return status;
}

int RunProgram(CliSession& s) {
    if (s.args.operands.size() != 1) return s.Fail("usage: qv7x program FILE", ExitStatus::kUsage);
    const std::string& file = s.args.operands[0];
    std::vector<std::string> written;
    Failure failure;
    if (s.args.dryRun) {
        // The path of a real run on a healthy chip, with nothing sent.
        DryRunBus dry(s.out);
        StreamReport report(s);
        StopToken stop;
        stop.SetCheck(StopRequested);
        ToolWatch watch(&report, stop, &dry);
        const bool ok = ProgramFromFile(dry, s.args.variant, file, watch, written, failure);
        return Programmed(s, ok, written, failure);
    }
    if (!s.Connect()) return ExitStatus::kFailed;
    // Read to put back after a stop; the loader selects and restores per section.
    Failure unread;
    s.Session().SaveTableSelect(unread);
    StreamReport report(s);
    const bool ok = s.Session().Program(file, &report, written, failure);
    return Programmed(s, ok, written, failure);
}
