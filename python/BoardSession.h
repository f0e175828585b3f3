// One evaluation board opened for a Python script: the board found on COM1 to COM9 or on the
// given port, the chip at one address, and the table select found at the opening, put back when
// the session closes. Plain C++ with every failure as a value; the module turns each into its
// exception. Calls may come from several threads: each holds the session for its whole length.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BoardBus.h"
#include "CQVApp.h"
#include "EvalBoard.h"
#include "ManualResistors.h"
#include "MemoryDump.h"

enum class Fault {
    kNone,
    kNoBoard,     // no board found, or it stopped answering
    kPort,        // the given port cannot be opened (see `reason`)
    kChip,        // the chip does not acknowledge
    kFileFormat,  // a programming file's section is faulty (see `section`, `number`)
    kFile,        // a file cannot be opened, read or written
    kArgument,    // a value out of range; nothing was sent
    kClosed,      // the session was closed
    kState,       // a call that needs manual resistor control outside it
};

struct Failure {
    Fault fault = Fault::kNone;
    std::string text;
    std::string reason;   // kPort: why
    std::string port;     // kPort: the path
    std::string section;  // kFileFormat: the first faulty section's name
    int number = 0;       // kFileFormat: its error number
    // program: the sections written all the same (empty before the file was read)
    std::optional<std::vector<std::string>> written;

    bool Set(Fault f, std::string message) {
        fault = f;
        text = std::move(message);
        return false;
    }
};

// The values the Real-time page shows, by name, in its order: temperature_c, vcc_v, mon1_v to
// mon4_v; the channels the model lacks are left out.
using NamedReadings = std::vector<std::pair<std::string, double>>;

class BoardSession {
  public:
    // `port` empty: the board is searched as the program searches it. `device` is the 8-bit
    // address the transfers use.
    static std::unique_ptr<BoardSession> Open(const std::string& port, int variant, uint8_t device,
                                              Failure& failure);
    ~BoardSession();
    BoardSession(const BoardSession&) = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    // Leaves manual resistor mode, puts 7Fh back as it was found and releases the port. A second
    // call does nothing.
    void Close();
    bool IsOpen();
    // "COM1 (/dev/ttyUSB0)" and the board's identification text.
    std::string Place() const;
    std::string Identification() const;
    int Variant() const { return variant_; }
    uint8_t Device() const { return device_; }

    bool Read(uint8_t address, size_t count, std::optional<int> table, std::vector<uint8_t>& bytes,
              Failure& failure);
    bool Write(uint8_t address, const std::vector<uint8_t>& data, std::optional<int> table,
               bool verify, Failure& failure);
    // The 7-bit addresses that acknowledge, in order.
    bool Scan(std::vector<int>& found, Failure& failure);
    bool Readings(NamedReadings& readings, Failure& failure);
    bool Dump(const std::string& path, const DumpAreas& areas, Failure& failure);
    // The names of the sections written; on a faulty section the failure lists them too.
    bool Program(const std::string& path, std::vector<std::string>& written, Failure& failure);

    // Manual resistor control, as on the Manual Resistor Control page.
    struct ResistorState {
        std::array<uint8_t, ManualResistors::kCount> positions{};
        bool ten = false, aen = false, hizsta = false, hizco = false;
    };
    bool EnterManual(ResistorState& state, Failure& failure);
    // Sets TEN and AEN again and puts 7Fh back, unless `remain`; nothing when not entered.
    void LeaveManual(bool remain);
    bool InManual();
    bool ReadPosition(int resistor, uint8_t& position, Failure& failure);
    bool WritePosition(int resistor, int position, Failure& failure);
    bool ReadBits(ResistorState& bits, Failure& failure);
    bool WriteBits(const ManualResistors::BitChoice& bits, bool& hizsta, bool& hizco,
                   Failure& failure);

    // How long the link's transfer of the last Read took, in nanoseconds: the benchmark's
    // reference for what the module adds around it.
    double LastLinkNanoseconds();

  private:
    BoardSession(std::unique_ptr<EvalBoard> board, const PortMap& ports, int variant,
                 uint8_t device);
    bool Usable(Failure& failure);
    // What a failed transfer means: the port gone, the board silent, or the chip silent.
    bool Failed(Failure& failure, const std::string& what);
    // Reads 7Fh once, before the first call that may change it. False when it cannot be read.
    bool KnowTableSelect(Failure& failure);
    std::string ChipSilent() const;
    bool ManualCalled(Failure& failure);

    std::mutex mutex_;
    PortMap ports_;
    std::unique_ptr<EvalBoard> board_;
    int variant_;
    uint8_t device_;
    CQVApp app_;
    BoardBus bus_;
    ManualResistors resistors_;
    bool inManual_ = false;
    // TEN and AEN as last entered, read or written: what a write of the bits keeps by default,
    // as the page's boxes do.
    bool ten_ = false, aen_ = false;
    std::optional<uint8_t> foundTableSelect_;
    double lastLinkNs_ = 0;
};
