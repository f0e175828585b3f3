// One run of qv7x: the parsed line, the board it found, and the one-line failures it prints.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "CliArgs.h"
#include "EvalBoard.h"
#include "StoppableBus.h"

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

    // Finds the board (and asks it for its status). False after the one-line failure.
    bool Connect();
    EvalBoard& Board() { return *board_; }
    // "COM1 (/dev/ttyUSB0)": where the board was found.
    std::string BoardPlace() const;
    // "/dev/ttyUSB0": the device the board was found on.
    std::string BoardDevice() const;
    // The chip at the software slave address; pauses sleep. Refuses transfers once a stop was
    // asked for (see StoppableBus).
    ChipBus& Bus() { return *bus_; }
    // Reads 7Fh before a command that changes it, so that Finish can put it back after a stop.
    bool SaveTableSelect();
    std::optional<uint8_t> SavedTableSelect() const { return savedSelect_; }
    // After the command: puts the saved 7Fh back when a signal or a closed output stopped it.
    void Finish();
    // "0x51": the chip's address in the 7-bit form, as scan prints it.
    std::string AddressText() const;

    // Prints "qv7x: TEXT" on stderr and returns `status`.
    int Fail(const std::string& text, int status = ExitStatus::kFailed);
    // "the chip at 0x51 does not answer"
    std::string ChipSilent() const;
    // Runs `work` with table `args.table` selected when one is given, putting 7Fh back after. A
    // table select that cannot be read is never written back: the work then does not run.
    bool WithTable(const std::function<bool()>& work, std::string& error);

    const CliArgs& args;
    std::ostream& out;
    std::ostream& err;

  private:
    // Why no board: the port's cause, or the search's problems.
    std::string NotFound() const;

    PortMap ports_;
    std::unique_ptr<EvalBoard> board_;
    std::unique_ptr<StoppableBus> bus_;
    std::optional<uint8_t> savedSelect_;
};

int RunScan(CliSession& session);
int RunStatus(CliSession& session);
int RunGet(CliSession& session);
int RunSet(CliSession& session);
int RunDump(CliSession& session);
int RunProgram(CliSession& session);
int RunMonitor(CliSession& session);
