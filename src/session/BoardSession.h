// One evaluation board opened for a front end (the command-line tool, a Python script): the board
// found on COM1 to COM9 or on the given port, the chip at one address, the table select put back
// when the session closes, and one stop token that every transfer looks at. Plain C++ with every
// failure as a value (Failure); each front end tells it in its own way with the same words. Calls
// may come from several threads: each holds the session for its whole length.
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
#include "ConverterReading.h"
#include "EvalBoard.h"
#include "Failure.h"
#include "LutTables.h"
#include "ManualResistors.h"
#include "MemoryDump.h"
#include "StopToken.h"
#include "StoppableBus.h"

class ToolReport;

// The values the Real-time page shows, by name, in its order: temperature_c, vcc_v, mon1_v to
// mon4_v; the channels the model lacks are left out.
using NamedReadings = std::vector<std::pair<std::string, double>>;

// The converter block (60h on) decoded with the start-up weights.
ConverterReading ConvertersOf(const std::vector<uint8_t>& block);
// The converter block (60h on) as the model shows it, with the start-up weights.
NamedReadings ReadingsOf(const std::vector<uint8_t>& block, int variant);

class BoardSession {
  public:
    // When the session puts 7Fh back on closing.
    enum class PutBack {
        kAlways,     // as found before the first call that could change it (a script)
        kAfterStop,  // each command puts back what it changed; closing does so only after a
                     // stop, with the byte SaveTableSelect read (the command-line tool)
    };

    // `port` empty: the board is searched as the program searches it, except that QV7X_PORTS
    // ports are asked at once. `device` is the 8-bit address the transfers use.
    static std::unique_ptr<BoardSession> Open(const std::string& port, int variant, uint8_t device,
                                              PutBack putBack, Failure& failure);
    ~BoardSession();
    BoardSession(const BoardSession&) = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    // Leaves manual resistor mode, puts 7Fh back (see PutBack) and releases the port. A second
    // call does nothing.
    void Close();
    bool IsOpen();
    // False after the failure when the session was closed.
    bool Usable(Failure& failure);
    // "COM1 (/dev/ttyUSB0)", "/dev/ttyUSB0" and the board's identification text.
    std::string Place() const;
    std::string Device() const;
    std::string Identification() const;
    int Variant() const { return variant_; }
    uint8_t ChipDevice() const { return device_; }
    StopToken& Stop() { return stop_; }

    // The board and the chip for a front end's own sequences (status, a monitor's poll, a dry
    // run's neighbour): the chip refuses transfers once a stop was asked for.
    EvalBoard& Board() { return *board_; }
    ChipBus& Bus() { return stoppable_; }
    // Reads 7Fh (once) so that it can be put back. False after the failure.
    bool SaveTableSelect(Failure& failure);
    std::optional<uint8_t> SavedTableSelect() const { return foundTableSelect_; }
    // What a failed transfer meant: a stop, the port gone, the board silent, or the chip silent;
    // `what` the step, told in brackets. Always false.
    bool Explain(Failure& failure, const std::string& what);

    bool Read(uint8_t address, size_t count, std::optional<int> table, std::vector<uint8_t>& bytes,
              Failure& failure);
    // With `verify`, waits the EEPROM's write time and reads the bytes back.
    bool Write(uint8_t address, const std::vector<uint8_t>& data, std::optional<int> table,
               bool verify, Failure& failure);
    // The 7-bit addresses that acknowledge, in order; a board lost on the way is a failure, never
    // an empty bus.
    bool Scan(std::vector<int>& found, Failure& failure);
    bool Readings(NamedReadings& readings, Failure& failure);
    // The dump file of the areas, told to `report` when given. A board lost before the chip's
    // bytes were read is a failure, and no file of zeros is left in the dump's place.
    bool Dump(const std::string& path, const DumpAreas& areas, ToolReport* report,
              Failure& failure);
    // The names of the sections written; on a faulty section the failure lists them too.
    bool Program(const std::string& path, ToolReport* report, std::vector<std::string>& written,
                 Failure& failure);

    // The chosen resistors' look-up tables (LutTables), 7Fh saved and put back; a table is filled
    // only when the whole of it was read, and any table not read is a failure.
    bool ReadLut(const LutChoice& choice, LutPair& tables, Failure& failure);
    // Writes the chosen tables as a programming file's look-up-table section does; with `verify`
    // reads them back, and every entry that differs is named in a kChip failure.
    bool WriteLut(const LutPair& tables, const LutChoice& choice, bool verify, Failure& failure);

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
                 uint8_t device, PutBack putBack);
    // Reads 7Fh once, before the first call that may change it, when the session puts it back.
    bool KnowTableSelect(Failure& failure);
    bool ManualCalled(Failure& failure);
    // The look-up tables' reads and writes end at a stop between their blocks.
    LutWatch StopWatch();

    std::mutex mutex_;
    PortMap ports_;
    std::unique_ptr<EvalBoard> board_;
    int variant_;
    uint8_t device_;
    PutBack putBack_;
    StopToken stop_;
    BoardBus bus_;
    StoppableBus stoppable_;
    ManualResistors resistors_;
    bool inManual_ = false;
    // TEN and AEN as last entered, read or written: what a write of the bits keeps by default,
    // as the page's boxes do.
    bool ten_ = false, aen_ = false;
    std::optional<uint8_t> foundTableSelect_;
    double lastLinkNs_ = 0;
};
