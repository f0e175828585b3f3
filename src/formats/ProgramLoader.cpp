#include "ProgramLoader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ChipBus.h"
#include "DataLine.h"
#include "LineReader.h"
#include "LutTables.h"
#include "MemoryMap.h"
#include "ToolReport.h"

namespace {

constexpr uint32_t kLutFirst = Reg::kLutFirst;
constexpr uint32_t kLutEnd = kLutFirst + Reg::kLutTemperatureEntries;  // 200: one past 199
// A section the user stopped; no code of the file format.
constexpr int kStopped = -1;

constexpr const char* kSectionUnit = "sections";

bool IsDataLine(const std::string& line) { return !line.empty() && IsDecimalDigit(line[0]); }

bool OpensSection(const std::string& line, int deviceVariant) {
    if (IsDataLine(line)) return false;  // the cheap test first: most lines are data
    std::optional<SectionSpec> section = MatchSection(line, deviceVariant);
    return section && section->kind != SectionKind::kUnknownTable;
}

std::string Numbered(const char* format, int code, const std::string& name) {
    char text[160];
    std::snprintf(text, sizeof text, format, code, name.c_str());
    return text;
}

}  // namespace

ProgramLoader::ProgramLoader(ChipBus& bus, int deviceVariant, ToolReport& report)
    : bus_(bus), deviceVariant_(deviceVariant), report_(report) {}

void ProgramLoader::Begin() {
    report_.ReplaceStatus("Write QV7X from file.\r\n");
    if (!bus_.Present()) report_.AppendStatus("Eval board not found.\r\n");
}

void ProgramLoader::NoFileChosen() { report_.AppendStatus("File not found.\r\n"); }

bool ProgramLoader::LoadFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        int reason = errno;
        report_.AppendStatus("Can't open file.\r\n");
        report_.Message("Can't open " + path + ": " + std::strerror(reason));
        return false;
    }
    sectionLines_ = SectionsBeforehand(file);
    LineReader lines(file);
    Load(lines, path);
    std::fclose(file);
    return true;
}

std::vector<size_t> ProgramLoader::SectionsBeforehand(std::FILE* file) const {
    // A pipe or a device is read once: its lines would be gone before the run.
    struct stat about {};
    if (fstat(fileno(file), &about) != 0 || !S_ISREG(about.st_mode)) return {};
    std::vector<size_t> sections;
    LineReader first(file);
    std::string line;
    while (first.Next(line)) {
        if (OpensSection(line, deviceVariant_))
            sections.push_back(0);
        else if (!sections.empty() && IsDataLine(line))
            ++sections.back();
    }
    // A first pass that could not read leaves the total unknown; the run tells the failure.
    const bool back = std::fseek(file, 0, SEEK_SET) == 0;
    if (first.Failed() || !back) sections.clear();
    return sections;
}

void ProgramLoader::Load(LineReader& lines, const std::string& source) {
    headersRead_ = 0;
    TellProgress();
    std::string line;
    while (!stopped_ && NextLine(lines, line)) {
        std::optional<SectionSpec> section = MatchSection(line, deviceVariant_);
        if (!section) continue;
        if (section->kind == SectionKind::kUnknownTable) {
            report_.Message("Unknown table found.  It will be ignored.");
            report_.AppendStatus("Unknown table ignored.\r\n");
            continue;
        }
        RunSection(*section, lines);
        stopped_ = stopped_ || report_.StopRequested();
    }
    if (stopped_) {
        // Like a communication error, the rest of the file is left alone; the user knows why.
        report_.AppendStatus("Stopped by the user.\r\n");
        return;
    }
    if (lines.Failed()) {
        // What was read so far has been programmed; the rest of the file was never seen.
        readFailed_ = true;
        report_.AppendStatus("Can't read file.\r\n");
        report_.Message("Can't read " + source + ": " + std::strerror(lines.ErrorNumber()));
        return;
    }
    report_.AppendStatus("Done.\r\n");
}

int ProgramLoader::FirstError() const {
    for (const SectionOutcome& o : outcomes_)
        if (o.code != 0) return o.code;
    return 0;
}

void ProgramLoader::RunSection(const SectionSpec& section, LineReader& lines) {
    report_.AppendStatus("Parsing " + section.name + "...\r\n");
    haveSavedSelection_ = false;
    selected_ = true;
    if (section.selectsBeforeSearch) SelectTable(section);
    std::string line;
    int code = section.codeBase + SectionError::kNoData;
    if (FindFirstDataLine(lines, line)) {
        report_.Busy(true);
        code = section.kind == SectionKind::kBytes ? ByteBlock(section, lines, line)
                                                   : LookUpTableBlock(section, lines, line);
        report_.Busy(false);
    }
    if (code == kStopped) {
        // Stopped between two bytes: the table the section found is selected again.
        stopped_ = true;
        report_.AppendStatus("Stopped..." + section.name + "\r\n");
        if (section.savesSelection) RestoreSelection();
        return;
    }
    outcomes_.push_back({section.name, code});
    Report(section, code);
    if (code == 0 && section.savesSelection) RestoreSelection();
    TellProgress();
}

bool ProgramLoader::NextLine(LineReader& lines, std::string& line) {
    if (!lines.Next(line)) return false;
    if (OpensSection(line, deviceVariant_)) ++headersRead_;
    return true;
}

bool ProgramLoader::FindFirstDataLine(LineReader& lines, std::string& line) {
    while (NextLine(lines, line))
        if (IsDataLine(line)) return true;
    return false;
}

bool ProgramLoader::NextBlockLine(LineReader& lines, std::string& line) {
    return NextLine(lines, line) && IsDataLine(line);
}

size_t ProgramLoader::SectionsTotal() const {
    // A file changed between the two passes must not count past its end.
    return std::max(sectionLines_.size(), headersRead_);
}

void ProgramLoader::TellProgress() {
    if (!sectionLines_.empty()) report_.Progress(headersRead_, SectionsTotal(), kSectionUnit, 0);
}

void ProgramLoader::TellPart(size_t written) {
    // The running section is the last header read; its own count is the first pass's.
    const size_t running = headersRead_ - 1;
    if (headersRead_ == 0 || running >= sectionLines_.size() || sectionLines_[running] == 0) return;
    const double part = std::min(1.0, static_cast<double>(written) / sectionLines_[running]);
    report_.Progress(running, SectionsTotal(), kSectionUnit, part);
}

void ProgramLoader::SelectTable(const SectionSpec& section) {
    if (section.table < 0) return;
    // A board that failed its presence test (absent, or not ready) was never asked to select,
    // even if it answers again before the data.
    if (!bus_.Present()) {
        selected_ = false;
        return;
    }
    if (section.savesSelection)
        haveSavedSelection_ = bus_.ReadByte(Reg::kTableSelect, savedSelection_);
    selected_ = bus_.WriteByte(Reg::kTableSelect, static_cast<uint8_t>(section.table));
}

void ProgramLoader::RestoreSelection() {
    // A selection whose read failed is unknown: writing its byte back would select a stranger.
    if (haveSavedSelection_ && bus_.Present()) bus_.WriteByte(Reg::kTableSelect, savedSelection_);
}

int ProgramLoader::ByteBlock(const SectionSpec& section, LineReader& lines, std::string& line) {
    if (!section.selectsBeforeSearch) SelectTable(section);
    const int base = section.codeBase;
    size_t linesWritten = 0;
    do {
        DataLine d;
        if (!ParseDataLine(line, d)) return base + SectionError::kBadLine;
        if (d.address < section.firstAddress || d.address > section.lastAddress)
            return base + SectionError::kByteRange;
        if (!bus_.Present()) return base + SectionError::kByteNoBoard;
        // After a selection that failed, the bytes would land in whichever table is selected.
        if (!selected_) return base + SectionError::kByteBus;
        bool written = bus_.WriteByte(static_cast<uint8_t>(d.address), d.dataLow);
        bus_.Pause(kEepromWriteMs);
        if (!written) return base + SectionError::kByteBus;
        TellPart(++linesWritten);
        if (report_.StopRequested()) return kStopped;
    } while (NextBlockLine(lines, line));
    return 0;
}

int ProgramLoader::LookUpTableBlock(const SectionSpec& section, LineReader& lines,
                                    std::string& line) {
    const int base = section.codeBase;
    LutEntries entries{};
    uint32_t expected = kLutFirst;
    do {
        DataLine d;
        if (!ParseDataLine(line, d)) return base + SectionError::kBadLine;
        if (d.address != expected || d.data > 0xFF) return base + SectionError::kLutOrder;
        entries[expected - kLutFirst] = static_cast<uint8_t>(d.data);
        // The line after the last entry is left to the loader: it may be the next header.
        if (++expected == kLutEnd) break;
    } while (NextBlockLine(lines, line));
    if (expected < kLutEnd) return base + SectionError::kLutShort;
    if (!bus_.Present()) return base + SectionError::kLutNoBoard;
    return WriteLookUpTable(bus_, section.table, entries) ? 0 : base + SectionError::kLutBus;
}

void ProgramLoader::Report(const SectionSpec& section, int code) {
    if (code == 0) {
        if (section.successInMessage)
            report_.Message(section.name + " programmed successfully.");
        else
            report_.AppendStatus("Writing " + section.name + "...done.\r\n");
        return;
    }
    const bool bus = section.IsCommunicationError(code);
    report_.Message(Numbered(bus ? "Communication Error #%d occurred while programming %s."
                                 : "Error #%d occurred while parsing %s.",
                             code, section.messageName));
    report_.AppendStatus((bus ? "Error..." : "Parse Error...") + section.name + "\r\n");
}
