// One run of qv7x: the parsed line, the board session it opened, and the one-line failures it
// prints.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "BoardSession.h"
#include "CliArgs.h"

namespace ExitStatus {
constexpr int kDone = 0;
constexpr int kFailed = 1;   // the board, the chip or a file failed
constexpr int kUsage = 2;    // a bad argument
constexpr int kSection = 3;  // program: 3 + the first faulty section's number / 5
}  // namespace ExitStatus

class CliSession {
  public:
    CliSession(const CliArgs& args, std::ostream& out, std::ostream& err);
    ~CliSession();

    // Opens the board session (and asks the board for its status). False after the one-line
    // failure.
    bool Connect();
    BoardSession& Session() { return *session_; }
    EvalBoard& Board() { return session_->Board(); }
    // The chip at the software slave address; pauses sleep. Refuses transfers once a signal
    // asked to stop.
    ChipBus& Bus() { return session_->Bus(); }
    // Reads 7Fh before a command that changes it, so that Finish can put it back after a stop.
    bool SaveTableSelect();
    std::optional<uint8_t> SavedTableSelect() const { return session_->SavedTableSelect(); }
    // After the command: closes the session, which puts the saved 7Fh back when a signal or a
    // closed output stopped the command.
    void Finish();

    // Prints "qv7x: TEXT" on stderr (and the help hint after a usage error) and returns `status`.
    int Fail(const std::string& text, int status = ExitStatus::kFailed);
    // The failure's text, as Python raises it; a stop prints nothing (the signal ends the run).
    int Fail(const Failure& failure);
    // What a failed transfer meant, in the session's words; `what` the step.
    int FailedTransfer(const std::string& what);

    const CliArgs& args;
    std::ostream& out;
    std::ostream& err;

  private:
    std::unique_ptr<BoardSession> session_;
};

int RunScan(CliSession& session);
int RunStatus(CliSession& session);
int RunGet(CliSession& session);
int RunSet(CliSession& session);
int RunDump(CliSession& session);
int RunProgram(CliSession& session);
int RunMonitor(CliSession& session);
int RunLut(CliSession& session);
