// Where the file tools tell what they do: the status text (replaced by each action's opening line,
// then appended to line by line), modal messages the tool waits on, and the stretch of bus work
// that shows the wait cursor.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class ToolReport {
  public:
    virtual ~ToolReport() = default;
    virtual void ReplaceStatus(std::string_view text) = 0;
    virtual void AppendStatus(std::string_view text) = 0;
    // Returns when the person has read it.
    virtual void Message(const std::string& text) = 0;
    virtual void Busy(bool /*busy*/) {}
    // The user asked the tool to stop; it ends at its next safe point.
    virtual bool StopRequested() { return false; }
    // How far the tool got, where its total is known: `done` of `total` steps, a step being a
    // `unit` ("areas", "sections"), and the share of the step under way that is done (0 to 1,
    // where the tool knows it).
    virtual void Progress(size_t /*done*/, size_t /*total*/, std::string_view /*unit*/,
                          double /*partOfNext*/) {}
};

class TextFile;

// How a file tool's run ended.
enum class ToolOutcome {
    kNothingSelected,  // nothing to do; no file written
    kCantCreate,       // the file could not be created
    kAborted,          // the bus failed or the user stopped; the file ends with why
    kWriteFailed,      // the file refused a write; it keeps what was written before
    kComplete,
};

// Creates the file (and its folder when missing). On failure: "Can't open file." in the status
// and a message that tells why.
bool CreateOrTell(TextFile& file, const std::string& path, ToolReport& report);
// Closes the file. On failure (a refused write, a full disk): "Can't write file." in the status
// and a message that tells why.
bool CloseOrTell(TextFile& file, ToolReport& report);
