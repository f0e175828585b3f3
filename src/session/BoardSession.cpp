/*
 * Implements the board session. Open finds the board, checks that it answers and builds the
 * session; under kAlways it also tries to read 7Fh at once. Each public call locks mutex_ for its
 * whole length and checks Usable first. Calls that may change 7Fh go through KnowTableSelect, and
 * transfers then run on stoppable_, which wraps bus_ with stop_. A failed transfer is sorted by
 * Explain into a stop, a lost port, a silent board or a silent chip. The resistor calls need
 * EnterManual first, and they share the cached ten_ and aen_ bits that a later WriteBits keeps by
 * default.
 */
#include "BoardSession.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "CQVApp.h"
#include "ConverterReading.h"
#include "FileTools.h"
#include "MemoryMap.h"
#include "MonitorCsv.h"
#include "PortCause.h"
#include "TableSelection.h"
#include "Transactions.h"

namespace {

// The wait that bus_ and resistors_ are built with. It blocks the calling thread, and since
// callers hold mutex_, every other caller of the session waits as well.
void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The reason a PortError carries.
std::string Reason(PortCause cause) {
    // The short word kept in failure.reason beside the full text. Any cause not listed here gives
    // "refused".
    switch (cause) {
        case PortCause::kNoSuchDevice:
            return "no such device";
        case PortCause::kPermissionDenied:
            return "permission";
        case PortCause::kInUse:
            return "in use";
        case PortCause::kNotSerial:
            return "not a serial device";
        default:
            return "refused";
    }
}

// Why no board was found: the named port's cause, or the search's problems.
void NotFound(EvalBoard& board, const std::string& port, Failure& failure) {
    // Only a named port is asked why it failed to open (entry 0). With no port the cause is kNone,
    // and the text of the search's problems follows instead.
    const PortCause cause = port.empty() ? PortCause::kNone : board.OpenCause(0);
    if (cause != PortCause::kNone) {
        failure.Set(Fault::kPort, "cannot open " + port + ": " + PortCauseText(cause));
        failure.reason = Reason(cause);
        failure.port = port;
        return;
    }
    // The named port opened, but no board answered on it.
    if (!port.empty()) {
        failure.Set(Fault::kNoBoard, "no evaluation board found on " + port);
        return;
    }
    std::string text = "no evaluation board found on COM1 to COM9";
    std::string problems = board.PortProblems();  // one line a port
    // Each newline-terminated line of the problems is appended after "; ". For example, "A\nB\n"
    // makes the text end in "COM9; A; B".
    for (size_t at; (at = problems.find('\n')) != std::string::npos;) {
        text += "; " + problems.substr(0, at);
        problems.erase(0, at + 1);
    }
    failure.Set(Fault::kNoBoard, text);
}

}  // namespace

// A fresh CQVApp with its default weights, so the decoded values depend on the block alone.
ConverterReading ConvertersOf(const std::vector<uint8_t>& block) {
    CQVApp app;
    app.SetDefaultWeights();
    return DecodeConverters(block, app);
}

// Keeps, in value order, only the values that the variant's channels mark present, each paired
// with its name. A model lacking MON3 and MON4 gives four entries.
NamedReadings ReadingsOf(const std::vector<uint8_t>& block, int variant) {
    const ConverterReading r = ConvertersOf(block);
    MonitorReading values;
    values.temperature = r.temperature;
    values.volts = r.volts;
    const MonitorChannels channels = MonitorChannelsFor(variant);
    NamedReadings readings;
    for (int v = 0; v < kMonitorValues; ++v)
        if (channels[v]) readings.emplace_back(MonitorValueName(v), MonitorValue(values, v));
    return readings;
}

std::unique_ptr<BoardSession> BoardSession::Open(const std::string& port, int variant,
                                                 uint8_t device, PutBack putBack,
                                                 Failure& failure) {
    // A port the caller names (or QV7X_PORTS) is asked at once; the machine's own ports are
    // searched as the program searches them.
    const bool known = !port.empty() || std::getenv("QV7X_PORTS");
    // A named port becomes a one-entry map. Otherwise the map comes from the environment, and the
    // CheckFirst constructor is used only when QV7X_PORTS is set.
    const PortMap ports = port.empty() ? PortMap::FromEnvironment() : PortMap::FromList(port);
    auto board = known ? std::make_unique<EvalBoard>(ports, EvalBoard::CheckFirst{})
                       : std::make_unique<EvalBoard>(ports);
    // Present is checked before BoardPresent: the first failing means no port held a board, the
    // second means the board found gave no status.
    if (!board->Present()) {
        NotFound(*board, port, failure);
        return nullptr;
    }
    if (!board->BoardPresent()) {
        failure.Set(Fault::kNoBoard,
                    "the board on " + board->PortName() + " does not answer its status request");
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<BoardSession> session(
        new BoardSession(std::move(board), ports, variant, device, putBack));
    // A chip that does not answer now may still be found by a scan; 7Fh is read again before the
    // first call that could change it.
    uint8_t select = 0;
    // The read goes straight through bus_ and its failure is ignored. An empty foundTableSelect_
    // is read again by SaveTableSelect before the first call that may change it.
    if (putBack == PutBack::kAlways && session->bus_.ReadByte(Reg::kTableSelect, select))
        session->foundTableSelect_ = select;
    return session;
}

// bus_ and resistors_ hold *board_, so board_ must be declared, and therefore initialised, before
// them. stoppable_ needs both bus_ and stop_ already built.
BoardSession::BoardSession(std::unique_ptr<EvalBoard> board, const PortMap& ports, int variant,
                           uint8_t device, PutBack putBack)
    : ports_(ports),
      board_(std::move(board)),
      variant_(variant),
      device_(device),
      putBack_(putBack),
      bus_(*board_, device, Sleep),
      stoppable_(bus_, stop_),
      resistors_(*board_, Sleep) {}

BoardSession::~BoardSession() { Close(); }

// A port already closed returns at once. With a vanished port no transfer is tried; the board is
// still shut down.
void BoardSession::Close() {
    std::lock_guard lock(mutex_);
    if (!board_->PortOpen()) return;
    if (!board_->PortVanished()) {
        if (inManual_) resistors_.Leave(device_);
        inManual_ = false;
        // kAlways puts 7Fh back on every close. kAfterStop does so only after a stop, when a
        // command may have been cut off before restoring it.
        const bool putBack = putBack_ == PutBack::kAlways || stop_.Requested();
        if (putBack && foundTableSelect_)
            stoppable_.WriteByte(Reg::kTableSelect, *foundTableSelect_);
    }
    board_->BoardShutdown();
}

bool BoardSession::IsOpen() {
    std::lock_guard lock(mutex_);
    return board_->PortOpen();
}

std::string BoardSession::Device() const {
    const std::string& name = board_->PortName();  // "COM1" to "COM9"
    // "COM3" gives index 2 and ports_.devices[2]. Any name not of four characters, or outside the
    // map, gives an empty string.
    const int index = name.size() == 4 ? name[3] - '1' : -1;
    return index >= 0 && index < PortMap::kPorts ? ports_.devices[index] : std::string();
}

std::string BoardSession::Place() const {
    const std::string device = Device();
    return device.empty() ? board_->PortName() : board_->PortName() + " (" + device + ")";
}

std::string BoardSession::Identification() const { return board_->IdentificationText(); }

// Failure::Set's result is returned as the call's false.
bool BoardSession::Usable(Failure& failure) {
    if (!board_->PortOpen()) return failure.Set(Fault::kClosed, "the board is closed");
    return true;
}

// The order matters. A stop makes transfers fail on purpose, so it is told first. A vanished port
// comes before asking the board for its status, and the chip is blamed only when the board still
// answers.
bool BoardSession::Explain(Failure& failure, const std::string& what) {
    const std::string during = what.empty() ? "" : " (" + what + ")";
    if (stop_.Requested()) return failure.Set(Fault::kStopped, "stopped" + during);
    if (board_->PortVanished())
        return failure.Set(Fault::kNoBoard, "the port of the board went away" + during);
    if (!board_->BoardPresent())
        return failure.Set(Fault::kNoBoard, "the board stopped answering" + during);
    return failure.Set(Fault::kChip, ChipSilentText(device_) + during);
}

// Cached after the first successful read: later calls touch no bus, and a failed read leaves the
// cache empty for the next try.
bool BoardSession::SaveTableSelect(Failure& failure) {
    if (foundTableSelect_) return true;
    uint8_t select = 0;
    if (!stoppable_.ReadByte(Reg::kTableSelect, select))
        return Explain(failure, "reading the table select");
    foundTableSelect_ = select;
    return true;
}

// Under kAfterStop every command restores 7Fh itself, so nothing needs to be saved.
bool BoardSession::KnowTableSelect(Failure& failure) {
    return putBack_ == PutBack::kAfterStop || SaveTableSelect(failure);
}

bool BoardSession::Read(uint8_t address, size_t count, std::optional<int> table,
                        std::vector<uint8_t>& bytes, Failure& failure) {
    std::lock_guard lock(mutex_);
    // Only a read within a table needs 7Fh known; a plain read skips it.
    if (!Usable(failure) || (table && !KnowTableSelect(failure))) return false;
    // lastLinkNs_ changes only when a transfer was really tried, not when a stop ended the call
    // first.
    auto read = [&] {
        // The stop is looked at outside the timing: the link's time is the transfer's alone.
        if (stop_.Requested()) return false;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = bus_.Read(address, count, bytes);
        lastLinkNs_ =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count();
        return ok;
    };
    switch (WithTableSelected(stoppable_, table, read)) {
        case TableAccess::kDone:
            return true;
        case TableAccess::kSelectUnread:
            bytes.clear();
            return Explain(failure, "reading the table select");
        case TableAccess::kNotRestored:
            return Explain(failure, "putting the table select back");
        default:
            bytes.clear();  // the bytes of a failed read mean nothing
            return Explain(failure, "");
    }
}

bool BoardSession::Write(uint8_t address, const std::vector<uint8_t>& data,
                         std::optional<int> table, bool verify, Failure& failure) {
    std::lock_guard lock(mutex_);
    // A write always makes 7Fh known, even with no table, because the bytes written may themselves
    // change 7Fh.
    if (!Usable(failure) || !KnowTableSelect(failure)) return false;
    std::vector<uint8_t> back;
    // Set once the write succeeded, so a later failure is reported as one of the read-back.
    bool written = false;
    auto access = [&] {
        if (!stoppable_.WriteInGroups(address, data)) return false;
        written = true;
        if (!verify) return true;
        // A chip still writing its EEPROM acknowledges nothing: the read-back waits it out.
        stoppable_.Pause(ChipBus::kEepromWriteMs);
        return stoppable_.Read(address, data.size(), back);
    };
    switch (WithTableSelected(stoppable_, table, access)) {
        case TableAccess::kDone:
            break;
        case TableAccess::kSelectUnread:
            return Explain(failure, "reading the table select");
        case TableAccess::kNotRestored:
            return Explain(failure, "putting the table select back");
        default:
            return Explain(failure, written ? "reading the bytes back" : "");
    }
    // Reached only when every transfer succeeded; a mismatch is the chip's fault, and the text
    // names the address, the data and what came back.
    if (verify && back != data) return failure.Set(Fault::kChip, ReadBackText(address, data, back));
    return true;
}

bool BoardSession::Scan(std::vector<int>& found, Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!Usable(failure)) return false;
    found.clear();
    // 128 even 8-bit write addresses; an acknowledged 0xA0 is reported as 0x50.
    for (int candidate = 0x00; candidate <= 0xFE; candidate += 2) {
        if (stop_.Requested()) return Explain(failure, "scanning");
        // START, the address, STOP. A STOP the board did not answer asks whether the board is
        // still there: a lost board acknowledges nothing, and that is no empty bus.
        board_->BoardStart();
        const bool acknowledged = board_->BoardWriteByte(static_cast<uint8_t>(candidate));
        // An unanswered STOP alone does not end the scan. It ends only when the board also fails
        // its status request.
        if (!board_->BoardStop() && !board_->BoardPresent()) break;
        if (acknowledged) found.push_back(candidate / 2);
    }
    // Checked again after the loop, so a board lost on the last candidates clears the partial list
    // rather than returning it.
    if (!board_->BoardPresent()) {
        found.clear();
        return Explain(failure, "scanning");
    }
    return true;
}

bool BoardSession::Readings(NamedReadings& readings, Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!Usable(failure)) return false;
    std::vector<uint8_t> block;
    // The converter block is read without a table select, so 7Fh is never read or needed here.
    if (!stoppable_.Read(Reg::kConverterBlock, Reg::kConverterBlockLength, block))
        return Explain(failure, "reading the converters");
    readings = ReadingsOf(block, variant_);
    return true;
}

bool BoardSession::Dump(const std::string& path, const DumpAreas& areas, ToolReport* report,
                        Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!Usable(failure)) return false;
    if (!areas.Any()) return failure.Set(Fault::kArgument, "no area to dump");
    // The folder is checked and 7Fh made known before any bus transfer.
    if (!FolderOfExists(path, failure) || !KnowTableSelect(failure)) return false;
    ToolWatch watch(report, stop_);
    const ToolOutcome outcome = RunDump(stoppable_, variant_, areas, LocalNow(), path, watch);
    if (watch.blank) {
        std::error_code error;
        // The error_code overload, so a file that cannot be removed throws nothing and the board's
        // failure is still what is reported.
        std::filesystem::remove(path, error);  // zeros in place of the chip's bytes
        if (stop_.Requested()) return failure.Set(Fault::kStopped, "stopped (dumping)");
        // The board was there when the session found it: lost now, whatever it answers next.
        return failure.Set(Fault::kNoBoard, board_->PortVanished()
                                                ? "the port of the board went away (dumping)"
                                                : "the board stopped answering (dumping)");
    }
    // A file fault carries the last message from the watch, or a plain "can't write" when there is
    // none.
    switch (outcome) {
        case ToolOutcome::kComplete:
            return true;
        case ToolOutcome::kAborted:
            return Explain(failure, "the dump was cut short");
        default:
            return failure.Set(Fault::kFile, watch.messages.empty()
                                                 ? "can't write " + path
                                                 : FileFailureText(watch.messages.back()));
    }
}

bool BoardSession::Program(const std::string& path, ToolReport* report,
                           std::vector<std::string>& written, Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!Usable(failure) || !KnowTableSelect(failure)) return false;
    ToolWatch watch(report, stop_);
    if (ProgramFromFile(stoppable_, variant_, path, watch, written, failure)) return true;
    // Only a file-format failure at a numbered section is looked at again. Any other failure is
    // returned as it came.
    if (failure.fault != Fault::kFileFormat || failure.number == 0) return false;
    // A section that met a stop, no board or a silent chip tells of those, not of the file.
    const bool bus = failure.text.starts_with("Communication");
    // Explain gets the old text as `what`. It is copied into the bracketed part before Set
    // replaces failure.text.
    if (stop_.Requested() || bus || !board_->BoardPresent()) return Explain(failure, failure.text);
    return false;
}

LutWatch BoardSession::StopWatch() {
    // The lambda holds `this`, so the watch must not outlive the session.
    return {[this] { return stop_.Requested(); }, nullptr};
}

bool BoardSession::ReadLut(const LutChoice& choice, LutPair& tables, Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!Usable(failure) || !KnowTableSelect(failure)) return false;
    const LutRead read = ReadLookUpTables(stoppable_, variant_, choice, StopWatch());
    // The first chosen table left unread fails the call. Tables that were not chosen are left as
    // the caller passed them.
    for (int r = 0; r < kLutResistors; ++r) {
        if (!choice.resistor[r]) continue;
        if (!read.tables[r])
            return Explain(failure, "reading the look-up table of resistor " + std::to_string(r));
        tables[r] = *read.tables[r];
    }
    // The tables are filled even when 7Fh could not be restored, but the call still fails.
    if (read.notRestored) return Explain(failure, "putting the table select back");
    return true;
}

bool BoardSession::WriteLut(const LutPair& tables, const LutChoice& choice, bool verify,
                            Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!Usable(failure) || !KnowTableSelect(failure)) return false;
    const LutWrite w = WriteLookUpTables(stoppable_, variant_, tables, choice, verify, StopWatch());
    // The order: a stop first, then the entries that differ, then tables that were chosen but not
    // confirmed.
    if (w.stopped) return failure.Set(Fault::kStopped, "stopped (writing the look-up tables)");
    if (!w.differences.empty()) {
        std::string text = "the look-up tables read back differ:";
        for (const LutDifference& d : w.differences) text += " " + LutDifferenceText(d) + ";";
        // Removes the trailing ';'. Two differences give " a; b" after the colon.
        text.pop_back();
        return failure.Set(Fault::kChip, text);
    }
    for (int r = 0; r < kLutResistors; ++r)
        if (choice.resistor[r] && !w.confirmed[r])
            return Explain(failure, "writing the look-up table of resistor " + std::to_string(r));
    return true;
}

// Takes no lock; every caller already holds mutex_.
bool BoardSession::ManualCalled(Failure& failure) {
    if (!Usable(failure)) return false;
    if (inManual_) return true;
    return failure.Set(Fault::kState,
                       "manual resistor control is not on: use `with board.resistors`");
}

bool BoardSession::EnterManual(ResistorState& state, Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!Usable(failure) || !KnowTableSelect(failure)) return false;
    const ManualResistors::Entry e = resistors_.Enter(device_, variant_);
    // Set before the checks, so that even when the chip is absent a later LeaveManual or Close
    // still calls Leave.
    inManual_ = true;
    if (!e.present) return Explain(failure, "entering manual resistor control");
    if (!e.ok || !e.logic || !e.mode || !e.positions) {
        // Half entered: the look-up goes back on as far as what was read allows.
        resistors_.Leave(device_);
        inManual_ = false;
        return Explain(failure, "entering manual resistor control");
    }
    state.positions = *e.positions;
    // On entry TEN is taken as off, while AEN comes from the mode byte read.
    state.ten = ten_ = false;
    state.aen = aen_ = ManualResistors::Bit(*e.mode, Bit::AEN);
    state.hizsta = ManualResistors::Bit(*e.logic, Bit::HIZSTA);
    state.hizco = ManualResistors::Bit(*e.logic, Bit::HIZCO);
    return true;
}

void BoardSession::LeaveManual(bool remain) {
    std::lock_guard lock(mutex_);
    if (!inManual_ || !board_->PortOpen()) return;
    // With `remain` the chip stays in manual control; the session only forgets it entered it.
    if (!remain) resistors_.Leave(device_);
    inManual_ = false;
}

bool BoardSession::InManual() {
    std::lock_guard lock(mutex_);
    return inManual_;
}

bool BoardSession::ReadPosition(int resistor, uint8_t& position, Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!ManualCalled(failure)) return false;
    bool ok = true;
    auto read = resistors_.ReadPosition(device_, resistor, ok);
    if (!read) return Explain(failure, "reading resistor " + std::to_string(resistor));
    position = *read;
    return true;
}

bool BoardSession::WritePosition(int resistor, int position, Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!ManualCalled(failure)) return false;
    // The range 0 to kMaxPosition is checked before any transfer, so a bad value never reaches the
    // chip.
    if (position < 0 || position > ManualResistors::kMaxPosition)
        return failure.Set(Fault::kArgument,
                           "Invalid Resistor " + std::to_string(resistor) + " value.");
    if (!resistors_.WritePosition(device_, resistor, static_cast<uint8_t>(position)))
        return Explain(failure, "writing resistor " + std::to_string(resistor));
    return true;
}

bool BoardSession::ReadBits(ResistorState& bits, Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!ManualCalled(failure)) return false;
    bool ok = true;
    const ManualResistors::Bits read = resistors_.ReadBits(device_, ok);
    if (!read.logic || !read.mode) return Explain(failure, "reading the bits");
    // Updates the cache that WriteBits falls back on.
    bits.ten = ten_ = ManualResistors::Bit(*read.mode, Bit::TEN);
    bits.aen = aen_ = ManualResistors::Bit(*read.mode, Bit::AEN);
    bits.hizsta = ManualResistors::Bit(*read.logic, Bit::HIZSTA);
    bits.hizco = ManualResistors::Bit(*read.logic, Bit::HIZCO);
    return true;
}

bool BoardSession::WriteBits(const ManualResistors::BitChoice& bits, bool& hizsta, bool& hizco,
                             Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!ManualCalled(failure)) return false;
    bool ok = true;
    ManualResistors::BitChoice choice = bits;
    // A bit left unset keeps the cached value. The cache is updated before the write, whether or
    // not the write succeeds.
    choice.ten = ten_ = bits.ten.value_or(ten_);
    choice.aen = aen_ = bits.aen.value_or(aen_);
    const std::optional<uint8_t> logic = resistors_.WriteBits(device_, choice, ok);
    if (!ok || !logic) return Explain(failure, "writing the bits");
    hizsta = ManualResistors::Bit(*logic, Bit::HIZSTA);
    hizco = ManualResistors::Bit(*logic, Bit::HIZCO);
    return true;
}

// Read under the lock, since Read may be setting it on another thread.
double BoardSession::LastLinkNanoseconds() {
    std::lock_guard lock(mutex_);
    return lastLinkNs_;
}
