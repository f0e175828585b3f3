// Programming the chip from a text file: the file's sections, in file order, each parsed, written
// and reported on its own; an error in one section does not stop the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ProgramSections.h"

class ChipBus;
class LineReader;
class ToolReport;

class ProgramLoader {
  public:
    static constexpr int kEepromWriteMs = 20;

    struct SectionOutcome {
        std::string name;  // as the status names it
        int code = 0;      // 0: programmed
    };

    ProgramLoader(ChipBus& bus, int deviceVariant, ToolReport& report);

    // The opening status line and the presence test. Without a board the file is still read and
    // checked, and every section ends with its no-board code.
    void Begin();
    // The user chose no file.
    void NoFileChosen();
    // Opens and programs from the file. False (after "Can't open file.") when it cannot be opened.
    // A first pass counts the file's sections, so that the run tells how far it got: "3 of 9
    // sections" (ToolReport::Progress), a section counting once it ended, and a header its
    // section never ran (read as the end of a block, or before the first data line) with the
    // section during which it was read. Within a byte section the share of its data lines
    // written is told after each byte.
    bool LoadFile(const std::string& path);
    // Programs from lines already opened; `source` names them in a message should reading fail.
    // Lines read once (standard input) have no total, and no progress is told.
    void Load(LineReader& lines, const std::string& source);

    // Each section met, in file order (unknown tables are not sections); a section the user
    // stopped is not among them.
    const std::vector<SectionOutcome>& Outcomes() const { return outcomes_; }
    // The first section's non-zero code, 0 when every section was programmed.
    int FirstError() const;
    // Reading the file failed partway (after "Can't read file."): its rest was never seen.
    bool ReadFailed() const { return readFailed_; }

  private:
    // A first pass over a regular file that sends nothing: one entry per section header (unknown
    // tables are none), the data lines after it up to the next; the file is then put back at its
    // start. Empty when they cannot be counted.
    std::vector<size_t> SectionsBeforehand(std::FILE* file) const;
    void RunSection(const SectionSpec& section, LineReader& lines);
    // Every line the loader reads comes through here, which counts the section headers read.
    bool NextLine(LineReader& lines, std::string& line);
    // Reads up to the first line that begins with a digit; false when the file ends first.
    bool FindFirstDataLine(LineReader& lines, std::string& line);
    // The next line of a data block: false (the line read and left alone) at an empty line or any
    // line not beginning with a digit.
    bool NextBlockLine(LineReader& lines, std::string& line);
    // The sections ended, at each end of one.
    void TellProgress();
    // The share of the running byte section written so far, by its data lines.
    void TellPart(size_t written);
    size_t SectionsTotal() const;
    int ByteBlock(const SectionSpec& section, LineReader& lines, std::string& line);
    int LookUpTableBlock(const SectionSpec& section, LineReader& lines, std::string& line);
    void Report(const SectionSpec& section, int code);
    void SelectTable(const SectionSpec& section);
    void RestoreSelection();

    ChipBus& bus_;
    int deviceVariant_;
    ToolReport& report_;
    std::vector<SectionOutcome> outcomes_;
    bool readFailed_ = false;
    std::vector<size_t> sectionLines_;  // from the first pass; empty: not known
    size_t headersRead_ = 0;
    bool stopped_ = false;  // the user stopped; no further section runs
    bool selected_ = true;  // false when the section's own table could not be selected
    // The table select read before a section selected its own; empty when that read failed.
    bool haveSavedSelection_ = false;
    uint8_t savedSelection_ = 0;
};
