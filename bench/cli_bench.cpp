// The time of one qv7x call as a script makes it: the real executable doing `get` of one byte
// against qv7x-boardsim in a separate process, on a simulated 57600-baud line behind a USB adapter
// with a 1 ms latency. The floor it is compared with is the transaction's own wire time (the
// request and answer bytes of ReadByteAt's seven commands) plus one adapter latency per command.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr double kLatencySeconds = 0.001;
// ReadByteAt: START, address for writing, memory address, START, address for reading, a read
// without acknowledge, STOP: seven two-byte requests and answers of 1, 1, 1, 1, 1, 2 and 1 bytes.
constexpr int kCommands = 7;
constexpr int kWireBytes = 7 * 2 + 8;

struct Simulator {
    pid_t pid = -1;
    int input = -1;  // its console: closing it leaves the board running; SIGTERM ends it
    std::string port;
};

bool StartSimulator(Simulator& sim) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    sim.pid = fork();
    if (sim.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        execl(QV7X_BOARDSIM, QV7X_BOARDSIM, "--wire-timing", "--latency", "1", nullptr);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    sim.input = in[1];
    // The first line is the port's path.
    char c;
    pollfd p{out[0], POLLIN, 0};
    while (poll(&p, 1, 5000) == 1 && read(out[0], &c, 1) == 1 && c != '\n') sim.port += c;
    close(out[0]);
    return !sim.port.empty();
}

// One call; its wall time in milliseconds, or a negative value when it failed.
double TimeOneGet(const std::string& port) {
    auto start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(QV7X_EXE, QV7X_EXE, "-p", port.c_str(), "get", "60", nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

}  // namespace

int main() {
    Simulator sim;
    if (!StartSimulator(sim)) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    TimeOneGet(sim.port);  // the first call pages the executable in
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        double ms = TimeOneGet(sim.port);
        if (ms < 0) {
            std::fprintf(stderr, "qv7x get failed\n");
            kill(sim.pid, SIGTERM);
            return 1;
        }
        times.push_back(ms);
    }
    kill(sim.pid, SIGTERM);
    waitpid(sim.pid, nullptr, 0);
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double floorMs = (kWireBytes * 10.0 / 57600.0 + kCommands * kLatencySeconds) * 1e3;
    std::printf(
        "qv7x get of one byte, separate simulator, wire timing, 1 ms latency "
        "(median of %d, %.1f to %.1f ms); floor %.2f ms\n",
        kRuns, times.front(), times.back(), floorMs);
    std::printf("cli_get_ms: %.1f\n", median);
    std::printf("cli_get_ratio: %.2f\n", median / floorMs);
    return 0;
}
