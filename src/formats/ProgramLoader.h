// Programming the chip from a text file: the file's sections, in file order, each parsed, written
// and reported on its own; an error in one section does not stop the next.
#pragma once

#include <cstdint>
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
    bool LoadFile(const std::string& path);
    // Programs from lines already opened; `source` names them in a message should reading fail.
    void Load(LineReader& lines, const std::string& source);

    // Each section met, in file order (unknown tables are not sections); a section the user
    // stopped is not among them.
    const std::vector<SectionOutcome>& Outcomes() const { return outcomes_; }
    // The first section's non-zero code, 0 when every section was programmed.
    int FirstError() const;
    // Reading the file failed partway (after "Can't read file."): its rest was never seen.
    bool ReadFailed() const { return readFailed_; }

  private:
    void RunSection(const SectionSpec& section, LineReader& lines);
    // Reads up to the first line that begins with a digit; false when the file ends first.
    bool FindFirstDataLine(LineReader& lines, std::string& line);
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
    bool stopped_ = false;  // the user stopped; no further section runs
    bool selected_ = true;  // false when the section's own table could not be selected
    // The table select read before a section selected its own; empty when that read failed.
    bool haveSavedSelection_ = false;
    uint8_t savedSelection_ = 0;
};
