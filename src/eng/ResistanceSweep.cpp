#include "ResistanceSweep.h"

#include <string>

#include "EngHost.h"
#include "EvalBoard.h"
#include "MemoryMap.h"
#include "SourceMeter.h"
#include "SweepLog.h"
#include "Transactions.h"

namespace {

constexpr int kSampleWaitMs = 30;

// The chip in manual resistor setting for the sweep, and its table select and mode bytes as
// they were. Only bytes that were read without a failure are ever written back.
class ManualMode {
  public:
    explicit ManualMode(const EngHost& host) : host_(host) {}

    // False after the first failed step.
    bool Enter() {
        const uint8_t table = host_.deviceVariant == Variant::kQV7B ? 3 : 1;
        TransferResult tableRead = ReadByteAt(host_.board, host_.device, Reg::kTableSelect);
        if (!tableRead.ok || tableRead.bytes.empty()) return false;
        savedTable_ = tableRead.bytes[0];
        tableChanged_ = true;
        if (!WriteByteAt(host_.board, host_.device, Reg::kTableSelect, table).ok) return false;
        TransferResult modeRead = ReadByteAt(host_.board, host_.device, Reg::kMode);
        if (!modeRead.ok || modeRead.bytes.empty()) return false;
        savedMode_ = modeRead.bytes[0];
        modeChanged_ = true;
        return WriteByteAt(host_.board, host_.device, Reg::kMode, savedMode_ & ~Bit::TEN).ok;
    }

    // Temperature control back on with AEN set, then the table select as it was, when the
    // board answers; false when an acknowledgement failed.
    bool Restore() {
        if (!modeChanged_ && !tableChanged_) return true;
        if (!host_.board.BoardPresent()) return true;
        bool ok = true;
        if (modeChanged_)
            ok =
                WriteByteAt(host_.board, host_.device, Reg::kMode, savedMode_ | Bit::TEN | Bit::AEN)
                    .ok;
        if (tableChanged_)
            ok = WriteByteAt(host_.board, host_.device, Reg::kTableSelect, savedTable_).ok && ok;
        modeChanged_ = tableChanged_ = false;
        return ok;
    }

  private:
    const EngHost& host_;
    uint8_t savedTable_ = 0;
    uint8_t savedMode_ = 0;
    bool tableChanged_ = false;
    bool modeChanged_ = false;
};

std::string Header(const ResistanceSweepSettings& s) {
    std::string header = "DAC";
    for (int i = 1; i <= s.samples; ++i) header += "\t" + std::to_string(i);
    return header + "\tDelay(ms)=" + std::to_string(s.delay);
}

// Output on, the source function and its level into the header, the reading format set.
bool PrepareInstrument(const EngHost& host, SourceMeter& meter, std::string& header) {
    std::string reply;
    if (!meter.Query(":OUTP:STAT?", reply, ":OUTP:STAT? Error", "ibrd Error")) return false;
    if (!reply.empty() && reply[0] == '0' && !meter.Write(":OUTP:STAT 1", ":OUTP:STAT 1 Error"))
        return false;
    if (!meter.Query(":SOUR:FUNC:MODE?", reply, "MODE? Error", "ibrd Error")) return false;
    const std::string function = reply.substr(0, 4);
    if (function != "VOLT" && function != "CURR") {
        host.Message("Keithley 2400 Error");
        return false;
    }
    const bool volts = function == "VOLT";
    header += volts ? "\tForcing V=" : "\tForcing I=";
    if (!meter.Query(volts ? ":SOUR:VOLT:LEV:AMPL?" : ":SOUR:CURR:LEV:AMPL?", reply,
                     "Force Level Error", "Force Level Error"))
        return false;
    header += reply;
    return meter.Write(volts ? ":FORM:ELEM CURRENT" : ":FORM:ELEM VOLT", "FORM:ELEM Error");
}

// A stop between two samples: the instrument's output off first, then the chip as it was.
void StopSweep(const EngHost& host, SourceMeter& meter, ManualMode& manual,
               const SweepProgress& progress) {
    meter.Abandon();
    if (!manual.Restore())
        host.Message("Communication Error while restoring table select and mode bytes.");
    progress.ShowStopped();
}

}  // namespace

QString CheckResistanceSweep(const ResistanceSweepSettings& s, int& positions) {
    if (!s.resistor0 && !s.resistor1) return "No input selected.";
    if (s.resistor0 && s.resistor1) return "Only 1 resistor can be swept at a time.";
    if (s.start < 0 || s.start > 255) return "Invalid Start value.";
    if (s.stop < 0 || s.stop > 255) return "Invalid Stop value.";
    if (s.step < 1 || s.step > s.stop) return "Invalid Step value.";
    if (s.samples < 1 || s.samples > 32) return "Invalid number of samples.";
    if (s.stop <= s.start)
        return "Stop must be greater than Start!  Use negative step size instead.";
    positions = (s.stop - s.start) / s.step + 1;
    if (s.delay < 0 || s.delay > 1000) return "Invalid delay value.";
    return {};
}

void RunResistanceSweep(const EngHost& host, SourceMeter& meter, const ResistanceSweepSettings& s,
                        int positions) {
    TextFile log;
    SweepLogCloser closer{log, host};
    if (!CreateSweepLog(log, s.resistor0 ? "Rout0.txt" : "Rout1.txt", host)) return;
    host.status("Testing...");
    std::string header = Header(s);
    if (!meter.Find()) return;
    if (!PrepareInstrument(host, meter, header)) return meter.Abandon();
    log.Write(header);

    const bool manualMode = host.board.BoardPresent();
    ManualMode manual(host);
    // A failure here or during the readings leaves the chip as far as it got (TEN cleared, the
    // table selected), for the engineer to look at; only a sweep that ends puts it back.
    if (manualMode && !manual.Enter()) {
        host.Message("Communication Error while setting to manual mode.");
        return meter.Abandon();
    }
    const uint8_t positionByte = s.resistor0 ? Reg::kResistor0 : Reg::kResistor1;
    SweepProgress progress(host, positions * s.samples);
    int unmeasured = 0;
    for (int i = 0, position = s.start; i < positions; ++i, position += s.step) {
        // Readings at a position that was never set are no readings of it: their cells stay
        // empty and the instrument is not asked.
        const bool positioned =
            host.board.BoardPresent() &&
            WriteByteAt(host.board, host.device, positionByte, uint8_t(position)).ok;
        host.Pause(s.delay);
        log.Write("\r\n" + std::to_string(position));
        for (int sample = 0; sample < s.samples; ++sample) {
            host.Pause(kSampleWaitMs);
            std::string reading;
            if (positioned && !meter.Query(":READ?", reading, "READ? Error", "READ? Error"))
                return meter.Abandon();
            unmeasured += positioned ? 0 : 1;
            log.Write("\t" + reading);
            progress.Next();
            if (host.Stopped()) return StopSweep(host, meter, manual, progress);
        }
    }
    if (!manual.Restore())
        host.Message("Communication Error while restoring table select and mode bytes.");
    host.status(FilesWrittenText());
    meter.TakeOffline();
    if (unmeasured > 0) host.Message(UnmeasuredSamplesText(unmeasured, positions * s.samples));
}
