/*
 * Opens an evaluation board for a script and runs each bus request under one mutex. Every failed
 * transfer becomes a Failure value whose Fault tells whether the port, the board or the chip went
 * silent. Open builds the EvalBoard, checks that the board answers, and records the table select
 * byte if the chip answers. Otherwise KnowTableSelect reads it later, before any call that needs
 * it, and Close writes it back. Read, Write, Dump and Program work through WithTableSelected or
 * the tools. The resistor calls need EnterManual first, tracked by inManual_, and keep TEN and AEN
 * in ten_ and aen_ as defaults for later bit writes.
 */
#include "BoardSession.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "Conversions.h"
#include "ConverterReading.h"
#include "LineReader.h"
#include "MemoryMap.h"
#include "PortCause.h"
#include "ProgramLoader.h"
#include "TableSelection.h"
#include "ToolReport.h"
#include "Transactions.h"

namespace {

// Passed to BoardBus and ManualResistors as their way to wait. A pause inside a locked call keeps
// the session's mutex, so other threads' calls wait too.
void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Keeps what the dump and the loader tell: their messages, and whether the dump found no board.
class CollectingReport : public ToolReport {
  public:
    // Status replacements carry nothing the session reports, so they are dropped.
    void ReplaceStatus(std::string_view) override {}
    void AppendStatus(std::string_view text) override {
        // Only this prefix is looked at. When it appears, Dump deletes the written file and
        // reports a board failure instead of the tool's outcome.
        if (text.starts_with("Eval board not found.")) blank = true;
    }
    // Every message is kept in arrival order: Last gives the final one as a file failure text, and
    // SectionErrors filters the section faults.
    void Message(const std::string& text) override { messages.push_back(text); }

    // The messages of faulty sections, in file order.
    std::vector<std::string> SectionErrors() const {
        // Only messages that start with one of the two section-error prefixes count. Program takes
        // the first of these as its failure text, so the messages must stay in file order.
        std::vector<std::string> errors;
        for (const std::string& m : messages)
            if (m.starts_with("Error #") || m.starts_with("Communication Error #"))
                errors.push_back(m);
        return errors;
    }
    // Empty when nothing was reported, so a file failure then carries an empty text.
    std::string Last() const { return messages.empty() ? std::string() : messages.back(); }

    std::vector<std::string> messages;
    bool blank = false;  // the dump found no board and wrote zeros
};

// The low byte as FormatHexPair writes it, with h appended. The cast keeps only the low byte, so
// 0x1A2 shows the same as 0xA2.
std::string Hex(int value) { return FormatHexPair(static_cast<uint8_t>(value)) + "h"; }

// The reason a PortError carries.
std::string Reason(PortCause cause) {
    // The short words match those listed in PortError's docstring. Any other cause, kNone
    // included, becomes "refused".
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

// localtime_r fills a caller-owned tm, so concurrent sessions don't share the static buffer that
// localtime uses. The result is given to RunDump.
std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

// Builds the board, then requires two checks in order: Present, then BoardPresent (the board
// answers its status request). Each failure returns null with failure set. For a named port,
// OpenCause(0) separates a port that could not be opened (kPort, with reason and port filled) from
// one that held no board (kNoBoard).
std::unique_ptr<BoardSession> BoardSession::Open(const std::string& port, int variant,
                                                 uint8_t device, Failure& failure) {
    // A port the script names (or QV7X_PORTS) is asked at once, as qv7x asks it; the machine's
    // own ports are searched as the program searches them.
    const bool known = !port.empty() || std::getenv("QV7X_PORTS");
    const PortMap ports = port.empty() ? PortMap::FromEnvironment() : PortMap::FromList(port);
    // getenv only tests whether QV7X_PORTS exists, so a variable set to an empty value also
    // selects the CheckFirst construction.
    auto board = known ? std::make_unique<EvalBoard>(ports, EvalBoard::CheckFirst{})
                       : std::make_unique<EvalBoard>(ports);
    if (!board->Present()) {
        // Without a named port there is no single cause to ask for, so kNone sends the search case
        // to the next branch.
        const PortCause cause = port.empty() ? PortCause::kNone : board->OpenCause(0);
        if (cause != PortCause::kNone) {
            failure.Set(Fault::kPort, "cannot open " + port + ": " + PortCauseText(cause));
            failure.reason = Reason(cause);
            failure.port = port;
        } else if (port.empty()) {
            std::string text = "no evaluation board found on COM1 to COM9";
            std::string problems = board->PortProblems();  // one line a port
            // Splits PortProblems at each newline and appends every line after "; ". For example
            // "COM1: busy\nCOM2: gone\n" adds two parts. Text after the last newline is not
            // appended.
            for (size_t at; (at = problems.find('\n')) != std::string::npos;) {
                text += "; " + problems.substr(0, at);
                problems.erase(0, at + 1);
            }
            failure.Set(Fault::kNoBoard, text);
        } else {
            failure.Set(Fault::kNoBoard, "no evaluation board found on " + port);
        }
        return nullptr;
    }
    // A board found on the port must also answer its status request now, or the session is not
    // made.
    if (!board->BoardPresent()) {
        failure.Set(Fault::kNoBoard,
                    "the board on " + board->PortName() + " does not answer its status request");
        return nullptr;
    }
    std::unique_ptr<BoardSession> session(
        new BoardSession(std::move(board), ports, variant, device));
    // A chip that does not answer now may still be found by a scan; 7Fh is read again before the
    // first call that could change it.
    uint8_t select = 0;
    // A failed read here is not fatal: foundTableSelect_ stays empty and KnowTableSelect tries
    // again before any call that depends on it.
    if (session->bus_.ReadByte(Reg::kTableSelect, select)) session->foundTableSelect_ = select;
    return session;
}

// bus_ and resistors_ are built from *board_. That works only because board_ is declared before
// them in the header, and members are initialised in declaration order.
BoardSession::BoardSession(std::unique_ptr<EvalBoard> board, const PortMap& ports, int variant,
                           uint8_t device)
    : ports_(ports),
      board_(std::move(board)),
      variant_(variant),
      device_(device),
      bus_(*board_, device, Sleep),
      resistors_(*board_, Sleep) {
    // app_ holds the defaults that DecodeConverters uses in Readings. The variant and address are
    // copied into it after the defaults are set.
    app_.SetDefaultWeights();
    app_.DeviceVariant = variant;
    app_.SoftwareSlaveAddress = device;
}

// The destructor closes too, so a session dropped without Close still restores 7Fh and releases
// the port.
BoardSession::~BoardSession() { Close(); }

void BoardSession::Close() {
    std::lock_guard lock(mutex_);
    // A port that is no longer open ends the call here, which is what keeps a second Close from
    // doing anything.
    if (!board_->PortOpen()) return;
    // With the port gone no transfer can succeed, so only the shutdown below runs.
    if (!board_->PortVanished()) {
        if (inManual_) resistors_.Leave(device_);
        inManual_ = false;
        // Writes back the table select recorded at opening or on first use. If it was never read,
        // there is nothing to restore.
        if (foundTableSelect_) bus_.WriteByte(Reg::kTableSelect, *foundTableSelect_);
    }
    board_->BoardShutdown();
}

bool BoardSession::IsOpen() {
    std::lock_guard lock(mutex_);
    return board_->PortOpen();
}

std::string BoardSession::Place() const {
    const std::string& name = board_->PortName();  // "COM1" to "COM9"
    // Only four-character names are parsed: "COM3" gives index 2, and anything else gives -1 and
    // the bare name.
    const int index = name.size() == 4 ? name[3] - '1' : -1;
    // An index outside PortMap::kPorts returns the name alone, without a device path.
    if (index < 0 || index >= PortMap::kPorts) return name;
    return name + " (" + ports_.devices[index] + ")";
}

std::string BoardSession::Identification() const { return board_->IdentificationText(); }

std::string BoardSession::ChipSilent() const {
    // device_ is the 8-bit wire address, so shifting right by one gives the 7-bit form: A2h is
    // shown as 51h with A2h in parentheses.
    return "the chip at " + Hex(device_ >> 1) + " (" + Hex(device_) +
           " on the wire) does not answer";
}

// Each bus call checks this first, under the mutex, so a closed session gives kClosed without
// touching the port. Set returns false, so one line both records and returns.
bool BoardSession::Usable(Failure& failure) {
    if (!board_->PortOpen()) return failure.Set(Fault::kClosed, "the board is closed");
    return true;
}

// Picks the fault from the most general to the least: a vanished port, then a board that no longer
// answers its status request, and only then the chip. A non-empty `what` is appended in
// parentheses, e.g. "(reading the converters)".
bool BoardSession::Failed(Failure& failure, const std::string& what) {
    const std::string during = what.empty() ? "" : " (" + what + ")";
    if (board_->PortVanished())
        return failure.Set(Fault::kNoBoard, "the port of the board went away" + during);
    if (!board_->BoardPresent())
        return failure.Set(Fault::kNoBoard, "the board stopped answering" + during);
    return failure.Set(Fault::kChip, ChipSilent() + during);
}

// Once known, the value is never read again, so Close restores what was found before the session's
// first change.
bool BoardSession::KnowTableSelect(Failure& failure) {
    if (foundTableSelect_) return true;
    uint8_t select = 0;
    if (!bus_.ReadByte(Reg::kTableSelect, select))
        return Failed(failure, "reading the table select");
    foundTableSelect_ = select;
    return true;
}

bool BoardSession::Read(uint8_t address, size_t count, std::optional<int> table,
                        std::vector<uint8_t>& bytes, Failure& failure) {
    std::lock_guard lock(mutex_);
    // A read without a table never touches 7Fh, so only a table read needs it known first.
    if (!Usable(failure) || (table && !KnowTableSelect(failure))) return false;
    auto read = [&] {
        // Times only the bus transfer, so lastLinkNs_ leaves out the locking and the table
        // selection around it. It is updated even when the read fails.
        const auto start = std::chrono::steady_clock::now();
        const bool ok = bus_.Read(address, count, bytes);
        lastLinkNs_ =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count();
        return ok;
    };
    // WithTableSelected runs the lambda with the given table selected, or with 7Fh untouched when
    // there is none. It reports separately whether 7Fh could be put back.
    switch (WithTableSelected(bus_, table, read)) {
        case TableAccess::kDone:
            return true;
        case TableAccess::kNotRestored:
            return Failed(failure, "putting the table select back");
        default:
            bytes.clear();  // the bytes of a failed read mean nothing
            return Failed(failure, "");
    }
}

bool BoardSession::Write(uint8_t address, const std::vector<uint8_t>& data,
                         std::optional<int> table, bool verify, Failure& failure) {
    std::lock_guard lock(mutex_);
    // Unlike Read, every write needs 7Fh known even without a table, since the written range may
    // cover 7Fh itself.
    if (!Usable(failure) || !KnowTableSelect(failure)) return false;
    std::vector<uint8_t> back;
    bool differs = false;
    auto access = [&] {
        // A failed group write ends the access before any verify, and WithTableSelected then
        // reports the failure.
        if (!bus_.WriteInGroups(address, data)) return false;
        if (!verify) return true;
        // Waits the EEPROM write time before reading the same range back.
        bus_.Pause(ChipBus::kEepromWriteMs);
        if (!bus_.Read(address, data.size(), back)) return false;
        // Only records the difference here. It is reported after WithTableSelected has put 7Fh
        // back, so a mismatch still leaves the table select as found.
        differs = back != data;
        return true;
    };
    switch (WithTableSelected(bus_, table, access)) {
        case TableAccess::kDone:
            break;
        case TableAccess::kNotRestored:
            return Failed(failure, "putting the table select back");
        default:
            return Failed(failure, "");
    }
    if (!differs) return true;
    // Reports the first differing byte only. Writing 10h, 20h at 40h and reading back 10h, 21h
    // gives "the byte at 41h reads back 21h, not 20h".
    for (size_t i = 0; i < data.size(); ++i)
        if (back[i] != data[i])
            return failure.Set(Fault::kChip, "the byte at " + Hex(address + static_cast<int>(i)) +
                                                 " reads back " + Hex(back[i]) + ", not " +
                                                 Hex(data[i]));
    return true;
}

bool BoardSession::Scan(std::vector<int>& found, Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!Usable(failure)) return false;
    // Cleared first so the list holds only this scan. The loop probes each even 8-bit address from
    // 00h to FEh (each 7-bit address once) and stores the 7-bit form, so A2h acknowledging adds
    // 51h.
    found.clear();
    for (int candidate = 0x00; candidate <= 0xFE; candidate += 2)
        if (ProbeAddress(*board_, static_cast<uint8_t>(candidate))) found.push_back(candidate / 2);
    // A board that stopped answering acknowledges nothing: that is no empty bus.
    if (!board_->BoardPresent()) {
        found.clear();
        return Failed(failure, "scanning");
    }
    return true;
}

bool BoardSession::Readings(NamedReadings& readings, Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!Usable(failure)) return false;
    std::vector<uint8_t> block;
    // One block read covers every converter, so all values come from a single transfer.
    if (!bus_.Read(Reg::kConverterBlock, Reg::kConverterBlockLength, block))
        return Failed(failure, "reading the converters");
    const ConverterReading r = DecodeConverters(block, app_);
    const ModelPresentation shown = PresentationFor(variant_);
    // Names by channel index; vcc_v and mon1_v to mon4_v follow temperature_c.
    static const char* const kNames[ConverterReading::kChannels] = {"vcc_v", "mon1_v", "mon2_v",
                                                                    "mon3_v", "mon4_v"};
    // mon3 and mon4 are kept only when the model's presentation shows them. The order of the
    // remaining channels does not change.
    const bool present[ConverterReading::kChannels] = {true, true, true, shown.mon3, shown.mon4};
    // The assignment replaces any earlier contents, so temperature_c is always the first entry.
    readings = {{"temperature_c", r.temperature}};
    for (int ch = 0; ch < ConverterReading::kChannels; ++ch)
        if (present[ch]) readings.emplace_back(kNames[ch], r.volts[ch]);
    return true;
}

bool BoardSession::Dump(const std::string& path, const DumpAreas& areas, Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!Usable(failure)) return false;
    // Checked before anything touches the disk or the bus.
    if (!areas.Any()) return failure.Set(Fault::kArgument, "no area to dump");
    // Only the file is made: a folder the script did not make is not made for it.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    // The error_code overload does not throw, so a missing folder and an unreadable one both count
    // as no folder.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
        return failure.Set(Fault::kFile, "can't create " + path + ": no folder " + folder.string());
    // 7Fh is learned only after the argument checks, so a refused dump makes no transfer.
    if (!KnowTableSelect(failure)) return false;
    CollectingReport report;
    const ToolOutcome outcome = RunDump(bus_, variant_, areas, LocalNow(), path, report);
    // Takes precedence over the outcome: whatever RunDump returned, a dump that met no board is a
    // board failure, and its file is removed.
    if (report.blank) {
        std::filesystem::remove(path, error);  // zeros in place of the chip's bytes
        return Failed(failure, "dumping");
    }
    switch (outcome) {
        case ToolOutcome::kComplete:
            return true;
        case ToolOutcome::kAborted:
            return Failed(failure, "the dump in " + path + " was cut short");
        default:
            // Any other outcome is a file problem, described by the tool's last message.
            return failure.Set(Fault::kFile, report.Last());
    }
}

bool BoardSession::Program(const std::string& path, std::vector<std::string>& written,
                           Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!Usable(failure) || !KnowTableSelect(failure)) return false;
    CollectingReport report;
    // A fresh loader per call, begun before its file is loaded.
    ProgramLoader loader(bus_, variant_, report);
    loader.Begin();
    // A file that cannot be loaded fails before `written` is cleared, and failure.written stays
    // unset.
    if (!loader.LoadFile(path)) return failure.Set(Fault::kFile, report.Last());
    written.clear();
    // Code 0 marks a section written without error, and the list keeps file order.
    for (const ProgramLoader::SectionOutcome& o : loader.Outcomes())
        if (o.code == 0) written.push_back(o.name);
    // From here on every failure carries the sections written, which may be an empty list.
    if (loader.ReadFailed()) {
        failure.written = written;
        return failure.Set(Fault::kFile, report.Last());
    }
    if (loader.Outcomes().empty()) {
        failure.written = written;
        return failure.Set(Fault::kFileFormat, "no section in " + path);
    }
    if (loader.FirstError() == 0) return true;
    failure.written = written;
    // A non-zero FirstError means a section failed. Its message is the first section error
    // reported, and it decides below between a board failure and a file-format one.
    const std::string first = report.SectionErrors().front();
    // The first outcome with a non-zero code supplies the section name and number that
    // FileFormatError shows.
    for (const ProgramLoader::SectionOutcome& o : loader.Outcomes())
        if (o.code != 0) {
            failure.section = o.name;
            failure.number = o.code;
            break;
        }
    // A section that met no board or a silent chip tells of the board, not of the file.
    if (first.starts_with("Communication") || !board_->BoardPresent())
        return Failed(failure, first);
    return failure.Set(Fault::kFileFormat, first);
}

// Takes no lock itself, so callers hold the mutex when they call it.
bool BoardSession::ManualCalled(Failure& failure) {
    if (!Usable(failure)) return false;
    if (inManual_) return true;
    return failure.Set(Fault::kState,
                       "manual resistor control is not on: use `with board.resistors`");
}

bool BoardSession::EnterManual(ResistorState& state, Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!Usable(failure) || !KnowTableSelect(failure)) return false;
    // inManual_ is set at once, so when the board vanishes during entry a later LeaveManual or
    // Close still tries to leave. The half-entered case below leaves straight away instead.
    const ManualResistors::Entry e = resistors_.Enter(device_, variant_);
    inManual_ = true;
    if (!e.present) return Failed(failure, "entering manual resistor control");
    if (!e.ok || !e.logic || !e.mode || !e.positions) {
        // Half entered: the look-up goes back on as far as what was read allows.
        resistors_.Leave(device_);
        inManual_ = false;
        return Failed(failure, "entering manual resistor control");
    }
    state.positions = *e.positions;
    // ten_ is set to false rather than read. AEN comes from the mode byte read on entry, and
    // HIZSTA and HIZCO from the logic byte.
    state.ten = ten_ = false;
    state.aen = aen_ = ManualResistors::Bit(*e.mode, Bit::AEN);
    state.hizsta = ManualResistors::Bit(*e.logic, Bit::HIZSTA);
    state.hizco = ManualResistors::Bit(*e.logic, Bit::HIZCO);
    return true;
}

void BoardSession::LeaveManual(bool remain) {
    std::lock_guard lock(mutex_);
    // Not entered, or the port shut, means nothing to undo. With remain the chip is left as it is,
    // but the session still counts as left, so later resistor calls need EnterManual again.
    if (!inManual_ || !board_->PortOpen()) return;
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
    // An empty result means the position could not be read.
    if (!read) return Failed(failure, "reading resistor " + std::to_string(resistor));
    position = *read;
    return true;
}

bool BoardSession::WritePosition(int resistor, int position, Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!ManualCalled(failure)) return false;
    // Checked before any transfer, so an out-of-range value sends nothing. The range is 0 to
    // ManualResistors::kMaxPosition.
    if (position < 0 || position > ManualResistors::kMaxPosition)
        return failure.Set(Fault::kArgument,
                           "Invalid Resistor " + std::to_string(resistor) + " value.");
    if (!resistors_.WritePosition(device_, resistor, static_cast<uint8_t>(position)))
        return Failed(failure, "writing resistor " + std::to_string(resistor));
    return true;
}

bool BoardSession::ReadBits(ResistorState& bits, Failure& failure) {
    std::lock_guard lock(mutex_);
    if (!ManualCalled(failure)) return false;
    bool ok = true;
    const ManualResistors::Bits read = resistors_.ReadBits(device_, ok);
    if (!read.logic || !read.mode) return Failed(failure, "reading the bits");
    // Refreshes ten_ and aen_, so a later WriteBits that leaves them out keeps what was read.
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
    // An unset bit takes the last known value, and the written value becomes the new default.
    // After a write with ten=true, a choice giving only hizco keeps TEN set.
    choice.ten = ten_ = bits.ten.value_or(ten_);
    choice.aen = aen_ = bits.aen.value_or(aen_);
    const std::optional<uint8_t> logic = resistors_.WriteBits(device_, choice, ok);
    // ten_ and aen_ were already updated above, even when this write fails.
    if (!ok || !logic) return Failed(failure, "writing the bits");
    hizsta = ManualResistors::Bit(*logic, Bit::HIZSTA);
    hizco = ManualResistors::Bit(*logic, Bit::HIZCO);
    return true;
}

// Locked so the value is not read while a Read is updating it.
double BoardSession::LastLinkNanoseconds() {
    std::lock_guard lock(mutex_);
    return lastLinkNs_;
}
