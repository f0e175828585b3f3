#include "CliSession.h"

#include <cstdlib>
#include <ostream>

#include "CliFormat.h"
#include "MemoryMap.h"
#include "StopSignals.h"
#include "TableSelection.h"

CliSession::CliSession(const CliArgs& a, std::ostream& o, std::ostream& e)
    : args(a), out(o), err(e) {}

CliSession::~CliSession() = default;

bool CliSession::Connect() {
    // A port the user named (--port or QV7X_PORTS) is asked at once; the machine's own ports
    // are searched as the program searches them.
    const bool known = !args.port.empty() || std::getenv("QV7X_PORTS");
    ports_ = args.port.empty() ? PortMap::FromEnvironment() : PortMap::FromList(args.port);
    board_ = known ? std::make_unique<EvalBoard>(ports_, EvalBoard::CheckFirst{})
                   : std::make_unique<EvalBoard>(ports_);
    if (!board_->Present()) {
        Fail(NotFound());
        return false;
    }
    if (!board_->BoardPresent()) {
        Fail("the board on " + board_->PortName() + " does not answer its status request");
        return false;
    }
    bus_ = std::make_unique<StoppableBus>(*board_, args.address);
    return true;
}

bool CliSession::SaveTableSelect() {
    uint8_t value = 0;
    if (!bus_->ReadByte(Reg::kTableSelect, value)) return false;
    savedSelect_ = value;
    return true;
}

void CliSession::Finish() {
    // A run that was stopped may have left another table selected; a finished one put it back.
    if (StopRequested() && bus_ && savedSelect_) bus_->WriteByte(Reg::kTableSelect, *savedSelect_);
}

std::string CliSession::AddressText() const { return HexValue(args.address >> 1); }

std::string CliSession::NotFound() const {
    if (!args.port.empty()) {
        const PortCause cause = board_->OpenCause(0);
        if (cause != PortCause::kNone)
            return "cannot open " + args.port + ": " + PortCauseText(cause);
        return "no evaluation board found on " + args.port;
    }
    std::string text = "no evaluation board found on COM1 to COM9";
    std::string problems = board_->PortProblems();
    for (size_t at; (at = problems.find('\n')) != std::string::npos;) {
        text += "; " + problems.substr(0, at);
        problems.erase(0, at + 1);
    }
    return text;
}

std::string CliSession::BoardDevice() const {
    const std::string& name = board_->PortName();  // "COM1" to "COM9"
    int index = name.size() == 4 ? name[3] - '1' : -1;
    return index >= 0 && index < PortMap::kPorts ? ports_.devices[index] : std::string();
}

std::string CliSession::BoardPlace() const {
    const std::string device = BoardDevice();
    return device.empty() ? board_->PortName() : board_->PortName() + " (" + device + ")";
}

int CliSession::Fail(const std::string& text, int status) {
    err << "qv7x: " << text << "\n";
    err.flush();
    return status;
}

std::string CliSession::ChipSilent() const {
    return "the chip at " + AddressText() + " does not answer";
}

bool CliSession::WithTable(const std::function<bool()>& work, std::string& error) {
    switch (WithTableSelected(Bus(), args.table, work)) {
        case TableAccess::kDone:
            return true;
        case TableAccess::kSelectUnread:
            error = ChipSilent() + " (reading the table select)";
            return false;
        case TableAccess::kNotRestored:
            error = ChipSilent() + " (putting the table select back)";
            return false;
        case TableAccess::kFailed:
            break;
    }
    if (error.empty()) error = ChipSilent();
    return false;
}
