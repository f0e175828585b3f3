#include "VoltageSweep.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Conversions.h"
#include "EngHost.h"
#include "EvalBoard.h"
#include "MemoryMap.h"
#include "SourceMeter.h"
#include "SweepLog.h"
#include "Transactions.h"

namespace {

constexpr const char* kLogNames[VoltageSweepSettings::kInputs] = {
    "Temperature.txt", "Vcc.txt", "Mon1.txt", "Mon2.txt", "Mon3.txt", "Mon4.txt"};
constexpr int kSampleWaitMs = 30;
constexpr double kWholeStepTolerance = 1e-9;

struct InputLog {
    int input;  // which converter word goes into it
    TextFile file;
};

std::string Header(const VoltageSweepSettings& s) {
    std::string header = "Force";
    for (int i = 1; i <= s.samples; ++i) header += "\t" + std::to_string(i);
    return header + "\tDelay(ms)=" + std::to_string(s.delay);
}

// Closes the logs however the sweep ends, and tells of a write that failed.
class InputLogs {
  public:
    explicit InputLogs(const EngHost& host) : host_(host) {}
    ~InputLogs() {
        for (auto& log : logs_) CloseSweepLog(log->file, host_);
    }
    bool Create(const VoltageSweepSettings& s) {
        for (int i = 0; i < VoltageSweepSettings::kInputs; ++i) {
            if (!s.inputs[i]) continue;
            logs_.push_back(std::make_unique<InputLog>());
            logs_.back()->input = i;
            if (!CreateSweepLog(logs_.back()->file, kLogNames[i], host_)) return false;
        }
        return true;
    }
    void WriteAll(const std::string& text) {
        for (auto& log : logs_) log->file.Write(text);
    }
    // One sample's cell in every log; empty for a sample that was not measured (`words` null).
    void WriteSample(const uint8_t* words) {
        for (auto& log : logs_) {
            if (!words) {
                log->file.Write("\t");
                continue;
            }
            int word = words[2 * log->input] * 256 + words[2 * log->input + 1];
            log->file.Write("\t" + std::to_string(word));
        }
    }

  private:
    const EngHost& host_;
    std::vector<std::unique_ptr<InputLog>> logs_;
};

// One sample's converter words. False when nothing was measured (no board, or the read
// failed): neither the bytes of a failed read nor an earlier sample's words stand in for it.
bool ReadConverters(const EngHost& host, uint8_t* words) {
    if (!host.board.BoardPresent()) return false;
    TransferResult read =
        ReadBlockAt(host.board, host.device, Reg::kConverterBlock, Reg::kConverterBlockLength);
    if (!read.ok || read.bytes.size() < size_t(Reg::kConverterBlockLength)) return false;
    std::copy_n(read.bytes.begin(), Reg::kConverterBlockLength, words);
    return true;
}

}  // namespace

QString CheckVoltageSweep(const VoltageSweepSettings& s, VoltagePlan& plan) {
    bool anyInput = false;
    for (int input : s.inputs) anyInput = anyInput || input;
    if (!anyInput) return "No input selected.";
    if (s.start < -0.5 || s.start > 10) return "Invalid Start value.";
    if (s.stop < -0.5 || s.stop > 10) return "Invalid Stop value.";
    if (std::fabs(s.step) < 0.0005) return "Invalid Step value.";
    if (s.samples < 1 || s.samples > 32) return "Invalid number of samples.";
    if (s.stop <= s.start)
        return "Stop must be greater than Start!  Use negative step size instead.";
    // A range that is a whole number of steps must not lose its last point to rounding
    // ((0.3 - 0.1) / 0.1 is 1.9999999999999998); typed values are never that close otherwise.
    const double steps = std::fabs((s.stop - s.start) / s.step);
    plan.points = static_cast<int>(std::trunc(steps + kWholeStepTolerance)) + 1;
    plan.first = s.step > 0 ? s.start : s.stop;
    if (s.delay < 0 || s.delay > 1000) return "Invalid delay value.";
    return {};
}

void RunVoltageSweep(const EngHost& host, SourceMeter& meter, const VoltageSweepSettings& s,
                     const VoltagePlan& plan) {
    InputLogs logs(host);
    if (!logs.Create(s)) return;
    host.status("Testing...");
    logs.WriteAll(Header(s));
    if (!meter.Find()) return;

    std::string state;
    if (!meter.Query(":OUTP:STAT?", state, ":OUTP:STAT? Error", "ibrd Error"))
        return meter.Abandon();
    if (!state.empty() && state[0] == '0') {
        host.Message("The Keithley 2400 output is off.  Configure and enable before continuing.");
        host.status("The Keithley 2400 output is off.  Configure and retry.");
        return meter.TakeOffline();
    }

    SweepProgress progress(host, plan.points * s.samples);
    uint8_t words[Reg::kConverterBlockLength] = {};
    int unmeasured = 0;
    double volts = plan.first;
    for (int point = 0; point < plan.points; ++point, volts += s.step) {
        meter.WriteUnchecked(":SOUR:VOLT:RANG:AUTO OFF;:SOUR:VOLT:IMM:AMPL " +
                             FormatFixed(volts, 4));
        host.Pause(s.delay);
        std::string reading;
        if (!meter.Query(":VOLT:RANG:AUTO OFF;:READ?", reading, "ibwrt Error", "ibrd Error"))
            return meter.Abandon();
        logs.WriteAll("\r\n" + FormatFixed(volts, 4));
        for (int sample = 0; sample < s.samples; ++sample) {
            host.Pause(kSampleWaitMs);
            const bool measured = ReadConverters(host, words);
            unmeasured += measured ? 0 : 1;
            progress.Next();
            logs.WriteSample(measured ? words : nullptr);
            // After a sample the point's row is whole so far: the output goes off there.
            if (host.Stopped()) {
                meter.Abandon();
                return progress.ShowStopped();
            }
        }
    }
    host.status(FilesWrittenText());
    meter.TakeOffline();
    if (unmeasured > 0) host.Message(UnmeasuredSamplesText(unmeasured, plan.points * s.samples));
}
