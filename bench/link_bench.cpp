// Measures the device link against the simulated board:
//  (a) host overhead per board command when the board answers at once, without and with the
//      traffic view's recorder attached to the link;
//  (b) a 128-byte ReadBlockAt on a simulated 57600-baud line, as the ratio of the measured time
//      to the pure wire time of all its request and answer bytes;
//  (c) one tick of the Real-time page's poll (the presence test, 18 bytes from 60h, 3 from 81h:
//      34 board commands) on that line behind a USB adapter with a 1 ms latency, and its ratio to
//      the floor: the wire time of every byte plus one adapter latency per command; and the same
//      tick behind an adapter left at its 16 ms default;
//  (e) the CPU the Real-time poll costs: this program's own CPU time over the wall time while
//      it ticks twice a second against the simulated board run as a separate process (so that
//      the board's CPU is not counted), with wire timing and a 1 ms adapter latency;
//  (d) the dump of every area (what `qv7x dump` runs once it has found the board: the File
//      page's dump, file writing included) on the 57600-baud line, as the same ratio as (b);
//  (f) the time from the moment the board sent an answer's last byte to the command's return,
//      over 128-byte reads and Real-time ticks on wire-timed lines, and how often a command
//      puts the program to sleep and so needs waking (voluntary context switches per command).
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BoardBus.h"
#include "BoardSim.h"
#include "EvalBoard.h"
#include "MemoryDump.h"
#include "TrafficRecorder.h"
#include "Transactions.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Rig {
    explicit Rig(bool wireTiming, std::chrono::microseconds latency = {})
        : sim(Config(wireTiming, latency)) {
        std::string error;
        if (!sim.Start(&error)) std::fprintf(stderr, "simulator: %s\n", error.c_str());
        board = std::make_unique<EvalBoard>(PortMap::FromList(sim.PortPath()));
    }
    static sim::BoardConfig Config(bool wireTiming, std::chrono::microseconds latency) {
        sim::BoardConfig c;
        c.announcement = "QV7x EVAL BOARD 1.0";  // 19 bytes: discovery ends without a time-out
        c.wireTiming = wireTiming;
        c.adapterLatency = latency;
        return c;
    }
    sim::BoardSim sim;
    std::unique_ptr<EvalBoard> board;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Overhead {
    double plain;    // µs per command, nothing watching the link
    double watched;  // the same with the traffic view's recorder attached
};

// Runs with and without the recorder alternate on one board, so that both see the same machine.
Overhead OverheadMicrosecondsPerCommand() {
    Rig rig(false);
    TrafficRecorder recorder;
    // Short runs, so that a run the machine happens to stall in (a virtual CPU taken away for
    // tens of milliseconds) is an outlier the median leaves out.
    const int kCommands = 200;
    std::vector<double> plain, watched;
    for (int run = 0; run < 31; ++run) {
        const bool watching = run % 2 == 1;
        if (watching)
            rig.board->AddObserver(&recorder);
        else
            rig.board->RemoveObserver(&recorder);
        rig.sim.ClearTraffic();
        auto start = Clock::now();
        for (int i = 0; i < kCommands; ++i) rig.board->BoardStart();
        (watching ? watched : plain).push_back(Seconds(Clock::now() - start) * 1e6 / kCommands);
    }
    rig.board->RemoveObserver(&recorder);
    return {Median(plain), Median(watched)};
}

// What attaching the recorder adds to a command by itself, without the line's noise: taking the
// time and keeping the record, as the link does for each command.
double RecordNanoseconds() {
    TrafficRecorder recorder;
    const int kRecords = 1000000;
    BoardExchange e;
    e.requestSize = 2;
    e.answerSize = e.answerExpected = 1;
    auto start = Clock::now();
    for (int i = 0; i < kRecords; ++i) {
        e.at = std::chrono::system_clock::now();
        e.request[1] = static_cast<uint8_t>(i);
        e.ok = (i & 1) != 0;
        recorder.OnExchange(e);
    }
    return Seconds(Clock::now() - start) * 1e9 / kRecords + (recorder.Recorded() == 0 ? 1 : 0);
}

double WireSeconds(const std::vector<sim::Exchange>& traffic) {
    size_t bytes = 0;
    for (const auto& e : traffic) bytes += e.request.size() + e.answer.size();
    return bytes * 10.0 / 57600.0;
}

double Block128WireRatio() {
    Rig rig(true);
    std::vector<double> ratios;
    for (int run = 0; run < 7; ++run) {
        rig.sim.ClearTraffic();
        auto start = Clock::now();
        auto result = ReadBlockAt(*rig.board, 0xA2, 0x00, 128);
        double measured = Seconds(Clock::now() - start);
        if (!result.ok) std::fprintf(stderr, "block read failed\n");
        ratios.push_back(measured / WireSeconds(rig.sim.Traffic()));
    }
    return Median(ratios);
}

struct Tick {
    double ms;     // median measured time of one tick
    double ratio;  // median of measured / floor
};

// The traffic of one poll tick, as the Real-time page sends it.
bool PollTick(EvalBoard& board) {
    if (!board.BoardPresent()) return false;
    bool block = ReadBlockAt(board, 0xA2, 0x60, 18).ok;
    return ReadBlockAt(board, 0xA2, 0x81, 3).ok && block;
}

Tick RealtimeTick(std::chrono::microseconds latency, int runs) {
    Rig rig(true, latency);
    std::vector<double> times, ratios;
    for (int run = 0; run < runs; ++run) {
        rig.sim.ClearTraffic();
        auto start = Clock::now();
        bool ok = PollTick(*rig.board);
        double measured = Seconds(Clock::now() - start);
        if (!ok) std::fprintf(stderr, "poll tick failed\n");
        const auto traffic = rig.sim.Traffic();
        if (traffic.size() != 34) std::fprintf(stderr, "tick sent %zu commands\n", traffic.size());
        const double floor =
            WireSeconds(traffic) + traffic.size() * std::chrono::duration<double>(latency).count();
        times.push_back(measured * 1e3);
        ratios.push_back(measured / floor);
    }
    return {Median(times), Median(ratios)};
}

struct Spread {
    double median, low, high;
};

Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// Notes when each command returned, to set against when the board sent its answer. The link
// tells its observers just before the command returns.
struct ReturnTimes : BoardObserver {
    void OnExchange(const BoardExchange&) override { at.push_back(Clock::now()); }
    std::vector<Clock::time_point> at;
};

long VoluntarySwitches() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
}

struct Latency {
    double medianUs, p99Us;
    double wakeupsPerCommand;
};

// Runs `work` on the rig's board and adds, for each answered command, the time from the
// answer's leaving the board to the command's return.
long CollectLatencies(Rig& rig, const std::function<void()>& work, std::vector<double>& us) {
    ReturnTimes returns;
    rig.board->AddObserver(&returns);
    rig.sim.ClearTraffic();
    work();
    rig.board->RemoveObserver(&returns);
    const auto traffic = rig.sim.Traffic();
    const size_t n = std::min(traffic.size(), returns.at.size());
    for (size_t i = 0; i < n; ++i) {
        if (traffic[i].answer.empty()) continue;
        us.push_back(
            std::chrono::duration<double, std::micro>(returns.at[i] - traffic[i].due).count());
    }
    return static_cast<long>(returns.at.size());
}

Latency AnswerLatency() {
    std::vector<double> us;
    long commands = 0;
    const long switches = VoluntarySwitches();
    {
        Rig rig(true);
        for (int run = 0; run < 5; ++run)
            commands += CollectLatencies(
                rig, [&] { ReadBlockAt(*rig.board, 0xA2, 0x00, 128); }, us);
    }
    {
        Rig rig(true, std::chrono::milliseconds(1));
        for (int run = 0; run < 20; ++run)
            commands += CollectLatencies(
                rig, [&] { PollTick(*rig.board); }, us);
    }
    const double wakeups = double(VoluntarySwitches() - switches) / std::max(commands, 1L);
    if (us.empty()) return {0, 0, wakeups};
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)], wakeups};
}

struct QuietReport : ToolReport {
    void ReplaceStatus(std::string_view) override {}
    void AppendStatus(std::string_view) override {}
    void Message(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

Spread DumpWireRatio() {
    Rig rig(true);
    char folder[] = "/tmp/qv7x-bench-XXXXXX";
    if (!mkdtemp(folder)) return {0, 0, 0};
    const std::string path = std::string(folder) + "/dump.txt";
    BoardBus bus(*rig.board, 0xA2, [](int) {});
    QuietReport report;
    std::tm started{};
    std::vector<double> ratios;
    for (int run = 0; run < 5; ++run) {
        rig.sim.ClearTraffic();
        auto start = Clock::now();
        ToolOutcome outcome = RunDump(bus, 0, DumpAreas::All(), started, path, report);
        double measured = Seconds(Clock::now() - start);
        if (outcome != ToolOutcome::kComplete) std::fprintf(stderr, "dump failed\n");
        ratios.push_back(measured / WireSeconds(rig.sim.Traffic()));
    }
    unlink(path.c_str());
    rmdir(folder);
    return SpreadOf(ratios);
}

// The simulated board as its own program (qv7x-boardsim beside this one), on a pseudo-terminal.
class BoardProcess {
  public:
    explicit BoardProcess(const std::vector<std::string>& options) {
        const std::string program =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "qv7x-boardsim")
                .string();
        int out[2], in[2];
        if (pipe(out) != 0 || pipe(in) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);  // kept open by us: nobody types, the board runs on
            dup2(out[1], STDOUT_FILENO);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const auto& o : options) argv.push_back(const_cast<char*>(o.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        console_ = in[1];
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') path_ += c;
        close(out[0]);
    }
    ~BoardProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        close(console_);
    }
    const std::string& PortPath() const { return path_; }

  private:
    pid_t pid_ = -1;
    int console_ = -1;
    std::string path_;
};

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// Ticks every 500 ms, as the page polls; each run's CPU time over its wall time, in percent.
Spread RealtimeCpuPercent(int runs, int ticksPerRun) {
    BoardProcess process({"--wire-timing", "--latency", "1"});
    if (process.PortPath().empty()) {
        std::fprintf(stderr, "qv7x-boardsim did not start\n");
        return {0, 0, 0};
    }
    EvalBoard board(PortMap::FromList(process.PortPath()));
    if (!board.Present()) std::fprintf(stderr, "no board on %s\n", process.PortPath().c_str());
    std::vector<double> percents;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        const double cpu = CpuSeconds();
        for (int tick = 1; tick <= ticksPerRun; ++tick) {
            if (!PollTick(board)) std::fprintf(stderr, "poll tick failed\n");
            std::this_thread::sleep_until(start + tick * std::chrono::milliseconds(500));
        }
        percents.push_back((CpuSeconds() - cpu) / Seconds(Clock::now() - start) * 100);
    }
    return SpreadOf(percents);
}

}  // namespace

int main() {
    Overhead overhead = OverheadMicrosecondsPerCommand();
    double recordNs = RecordNanoseconds();
    double ratio = Block128WireRatio();
    Tick tick = RealtimeTick(std::chrono::milliseconds(1), 11);
    Tick slow = RealtimeTick(std::chrono::milliseconds(16), 5);
    std::printf("host overhead per command, answers at once (median of 16 runs of 200): %.1f us\n",
                overhead.plain);
    std::printf("the same with the traffic view's recorder attached (median of 15): %.1f us\n",
                overhead.watched);
    std::printf("128-byte ReadBlockAt at 57600 baud, measured / wire time (median of 7): %.3f\n",
                ratio);
    Spread dump = DumpWireRatio();
    std::printf(
        "dump of every area at 57600 baud, measured / wire time (median of 5, %.3f to %.3f)\n",
        dump.low, dump.high);
    std::printf("Real-time poll tick, 34 commands, 1 ms adapter latency (median of 11): %.1f ms\n",
                tick.ms);
    std::printf("the same tick behind a 16 ms adapter latency (median of 5): %.1f ms\n", slow.ms);
    std::printf("overhead_us_per_command: %.1f\n", overhead.plain);
    std::printf("overhead_us_per_command_traffic_view: %.1f\n", overhead.watched);
    std::printf("traffic_view_record_ns: %.0f\n", recordNs);
    std::printf("block128_wire_ratio: %.3f\n", ratio);
    std::printf("realtime_tick_ms: %.1f\n", tick.ms);
    std::printf("realtime_tick_ratio: %.3f\n", tick.ratio);
    std::printf("realtime_tick_16ms_latency_ms: %.1f\n", slow.ms);
    std::printf("dump_wire_ratio: %.3f\n", dump.median);
    Spread cpu = RealtimeCpuPercent(5, 8);
    std::printf(
        "Real-time poll at 2 ticks a second, board in its own process, 1 ms adapter "
        "latency: CPU %% of one core (median of 5 runs of 4 s, %.2f to %.2f)\n",
        cpu.low, cpu.high);
    std::printf("realtime_cpu_percent: %.2f\n", cpu.median);
    Latency latency = AnswerLatency();
    std::printf(
        "from an answer's last byte leaving the board to the command's return, 128-byte reads "
        "and Real-time ticks (1 ms adapter latency) on a 57600-baud line: median %.1f us, 99th "
        "percentile %.1f us; %.2f sleeps a command\n",
        latency.medianUs, latency.p99Us, latency.wakeupsPerCommand);
    std::printf("answer_latency_us_median: %.1f\n", latency.medianUs);
    std::printf("answer_latency_us_p99: %.1f\n", latency.p99Us);
    std::printf("answer_wakeups_per_command: %.2f\n", latency.wakeupsPerCommand);
    return 0;
}
