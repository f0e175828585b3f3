// The file tools as a front end runs them: the folder check, and programming from a file on any
// chip (the board's, or a dry run's), with the outcome as a Failure. The dump on the board is
// BoardSession::Dump.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "ChipBus.h"
#include "DryRunBus.h"
#include "Failure.h"
#include "StopToken.h"
#include "ToolReport.h"

// The folder of `path` exists (or is the current one): a file tool makes the file, never a
// folder it was not given. False after setting the failure.
bool FolderOfExists(const std::string& path, Failure& failure);

// The local wall-clock time now, for a dump's title.
std::tm LocalNow();

// What the file tools tell, passed on to the front end's report (when there is one) and kept:
// the messages, whether the dump found no board, and the stop request, which is the token's. On
// a dry run each section is marked in the listing before its writes.
class ToolWatch : public ToolReport {
  public:
    ToolWatch(ToolReport* inner, StopToken& stop, DryRunBus* dryRun = nullptr)
        : inner_(inner), stop_(stop), dryRun_(dryRun) {}
    void ReplaceStatus(std::string_view text) override;
    void AppendStatus(std::string_view text) override;
    void Message(const std::string& text) override;
    void Busy(bool busy) override;
    bool StopRequested() override;
    void Progress(size_t done, size_t total, std::string_view unit, double partOfNext) override;

    std::vector<std::string> messages;
    bool blank = false;  // the dump found no board and began a file of zeros

  private:
    ToolReport* inner_;
    StopToken& stop_;
    DryRunBus* dryRun_;
};

// Programs from the file at `path` ("-": standard input), every section as the File page runs
// them. `written` gets the sections written. False with the failure: the file cannot be opened
// or read (kFile), it holds no section or a faulty one (kFileFormat, with the first faulty
// section's `section` and `number`; `written` too).
bool ProgramFromFile(ChipBus& bus, int variant, const std::string& path, ToolWatch& report,
                     std::vector<std::string>& written, Failure& failure);
