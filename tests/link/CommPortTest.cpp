#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

#include "CommPort.h"

namespace {

using Clock = std::chrono::steady_clock;

// A bare pseudo-terminal: the test plays the board on the master side.
struct Pty {
    Pty() {
        char name[128];
        openpty(&master, &slave, name, nullptr, nullptr);
        path = name;
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }
    ~Pty() {
        close(slave);
        close(master);
    }
    void Send(std::initializer_list<uint8_t> bytes) {
        ASSERT_EQ(write(master, bytes.begin(), bytes.size()), ssize_t(bytes.size()));
    }
    int master = -1, slave = -1;
    std::string path;
};

long ElapsedMs(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// CPU time this thread has used, to tell a wait from a spin.
long ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

TEST(CommPort, OpenReportsSuccessAndFailureTexts) {
    Pty pty;
    CommPort port;
    std::string status;
    ASSERT_TRUE(port.OpenPort("COM1", pty.path, status));
    EXPECT_EQ(status, "COM1 opened\n");
    EXPECT_TRUE(port.ClosePort(status));
    EXPECT_EQ(status, "Closing port COM1.\n");

    EXPECT_FALSE(port.OpenPort("COM7", "/dev/qv7x-no-such-port", status));
    EXPECT_EQ(status, "Could not open port COM7, aborting.\nClosing port COM7.\n");
    EXPECT_FALSE(port.IsOpen());
}

TEST(CommPort, RefusesAFileThatIsNotATerminal) {
    auto file =
        std::filesystem::temp_directory_path() / ("qv7x-notatty-" + std::to_string(getpid()));
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fclose(f);
    CommPort port;
    std::string status;
    EXPECT_FALSE(port.OpenPort("COM2", file, status));
    EXPECT_EQ(status, "Could not open port COM2, aborting.\nClosing port COM2.\n");
    std::filesystem::remove(file);
}

// Each way an open fails carries its cause, so the user is told more than "no board".
TEST(CommPort, AFailedOpenTellsItsCause) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("qv7x-causes-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::FILE* f = std::fopen((folder / "plain").c_str(), "w");
    std::fclose(f);
    const struct {
        std::string path;
        PortCause cause;
    } cases[] = {
        {(folder / "ttyNone").string(), PortCause::kNoSuchDevice},
        {(folder / "plain").string(), PortCause::kNotSerial},
        {folder.string(), PortCause::kNotSerial},
        {"/dev/null", PortCause::kNotSerial},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CommPort port;
        std::string status;
        EXPECT_FALSE(port.OpenPort("COM1", c.path, status));
        EXPECT_EQ(port.LastOpenCause(), c.cause);
        EXPECT_FALSE(PortCauseText(c.cause).empty());
    }
    std::filesystem::remove_all(folder);
}

// Root opens any device, so as root the open is tried by a child that gave up root first.
TEST(CommPort, AnUnreadableDeviceIsPermissionDeniedWithTheDialoutHint) {
    Pty pty;
    ASSERT_EQ(chmod(pty.path.c_str(), 0), 0);
    auto causeSeen = [&] {
        CommPort port;
        std::string status;
        return port.OpenPort("COM1", pty.path, status) ? PortCause::kNone : port.LastOpenCause();
    };
    if (geteuid() != 0) {
        EXPECT_EQ(causeSeen(), PortCause::kPermissionDenied);
    } else {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const uid_t nobody = 65534;
            if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(99);
            _exit(static_cast<int>(causeSeen()));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 99) GTEST_SKIP() << "cannot give up root here";
        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(PortCause::kPermissionDenied));
    }
    EXPECT_NE(PortCauseText(PortCause::kPermissionDenied).find("dialout"), std::string::npos);
}

TEST(CommPort, ClosingLeavesDtrToTheProgramNotToTheDriver) {
    Pty pty;
    CommPort port;
    std::string status;
    ASSERT_TRUE(port.OpenPort("COM1", pty.path, status));
    termios t{};
    ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
    EXPECT_EQ(t.c_cflag & HUPCL, 0u) << "the last close would drop DTR";
    EXPECT_TRUE(port.ReleasePort());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(port.OpenPort("COM1", pty.path, status));  // released: free again
}

TEST(CommPort, SecondOpenOfTheSameDeviceFailsAtOnce) {
    Pty pty;
    CommPort first, second;
    std::string status;
    ASSERT_TRUE(first.OpenPort("COM1", pty.path, status));
    auto start = Clock::now();
    EXPECT_FALSE(second.OpenPort("COM1", pty.path, status));
    EXPECT_LT(ElapsedMs(start), 50);
    EXPECT_EQ(second.LastOpenCause(), PortCause::kInUse);
    first.ClosePort(status);
    EXPECT_TRUE(second.OpenPort("COM1", pty.path, status));  // free again once closed
}

TEST(CommPort, ReadReturnsAsSoonAsAllBytesArrived) {
    Pty pty;
    CommPort port;
    std::string status;
    ASSERT_TRUE(port.OpenPort("COM1", pty.path, status));
    pty.Send({0x12, 0x34, 0xD2});
    uint8_t buffer[3] = {};
    auto start = Clock::now();
    EXPECT_EQ(port.ReadPort(3, buffer), 3u);
    EXPECT_LT(ElapsedMs(start), 30);
    EXPECT_EQ(buffer[2], 0xD2);
}

TEST(CommPort, PartialReadKeepsTheRestOfTheBufferAndTimesOut) {
    Pty pty;
    CommPort port;
    std::string status;
    ASSERT_TRUE(port.OpenPort("COM1", pty.path, status));
    pty.Send({0x01, 0x02});
    uint8_t buffer[3] = {0xEE, 0xEE, 0xEE};
    auto start = Clock::now();
    EXPECT_EQ(port.ReadPort(3, buffer), 2u);
    long elapsed = ElapsedMs(start);
    EXPECT_GE(elapsed, 95);  // 3 bytes: 20 ms each + 40 ms
    EXPECT_LT(elapsed, 400);
    EXPECT_EQ(buffer[0], 0x01);
    EXPECT_EQ(buffer[1], 0x02);
    EXPECT_EQ(buffer[2], 0xEE);
}

TEST(CommPort, SilentLineReadsNothingWithinTheTimeLimit) {
    Pty pty;
    CommPort port;
    std::string status;
    ASSERT_TRUE(port.OpenPort("COM1", pty.path, status));
    uint8_t buffer[19];
    auto start = Clock::now();
    EXPECT_EQ(port.ReadPort(19, buffer), 0u);
    long elapsed = ElapsedMs(start);
    EXPECT_GE(elapsed, 415);
    EXPECT_LT(elapsed, 700);
}

TEST(CommPort, PurgeDiscardsWhatArrivedLate) {
    Pty pty;
    CommPort port;
    std::string status;
    ASSERT_TRUE(port.OpenPort("COM1", pty.path, status));
    pty.Send({0xB0});  // an answer to a command that already gave up
    // Let the byte reach the port's input queue before purging.
    pollfd p{pty.slave, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    port.PurgePort();
    pty.Send({0xB3});
    uint8_t answer = 0;
    EXPECT_EQ(port.ReadPort(1, &answer), 1u);
    EXPECT_EQ(answer, 0xB3);
}

TEST(CommPort, WritesReachTheLineAndClosedPortFails) {
    Pty pty;
    CommPort port;
    std::string status;
    ASSERT_TRUE(port.OpenPort("COM1", pty.path, status));
    const uint8_t request[] = {0xA1, 0x6F};
    EXPECT_TRUE(port.WritePort(2, request));
    uint8_t got[2] = {};
    EXPECT_EQ(read(pty.master, got, 2), 2);
    EXPECT_EQ(got[1], 0x6F);
    port.ClosePort(status);
    EXPECT_FALSE(port.WritePort(2, request));
    EXPECT_EQ(port.ReadPort(2, got), 0u);
}

// The far end closing (a USB adapter pulled out) hangs the port up: from then on the device
// reports "readable" and reads return nothing, at once and for ever.
// A port that was open on a pseudo-terminal whose far end has closed since.
void OpenThenHangUp(CommPort& port) {
    Pty pty;
    std::string status;
    ASSERT_TRUE(port.OpenPort("COM1", pty.path, status));
}

TEST(CommPort, HangUpEndsTheReadAndClosesThePortOnce) {
    CommPort port;
    OpenThenHangUp(port);
    uint8_t buffer[19] = {};
    const long cpuBefore = ThreadCpuMs();
    auto start = Clock::now();
    EXPECT_EQ(port.ReadPort(19, buffer), 0u);
    EXPECT_LT(ElapsedMs(start), 100);  // far below the 420 ms a silent line costs
    EXPECT_LT(ThreadCpuMs() - cpuBefore, 50);
    EXPECT_TRUE(port.Vanished());
    EXPECT_FALSE(port.IsOpen());
    start = Clock::now();
    const uint8_t request[] = {0xC2, 0x00};
    EXPECT_FALSE(port.WritePort(2, request));
    EXPECT_EQ(port.ReadPort(19, buffer), 0u);
    EXPECT_LT(ElapsedMs(start), 5);  // closed: later commands cost nothing
}

TEST(CommPort, HangUpEndsAWrite) {
    CommPort port;
    OpenThenHangUp(port);
    const uint8_t request[] = {0xA1, 0x6F};
    auto start = Clock::now();
    EXPECT_FALSE(port.WritePort(2, request));
    EXPECT_LT(ElapsedMs(start), 100);
    EXPECT_TRUE(port.Vanished());
    EXPECT_FALSE(port.IsOpen());
    Pty fresh;
    std::string status;
    ASSERT_TRUE(port.OpenPort("COM1", fresh.path, status));
    EXPECT_FALSE(port.Vanished());
}

// The board's side of one command: takes the request, then sends `answer` one byte at a time
// at the pace of a 57600-baud line (174 us a byte), then hangs up if asked.
class PacedBoard {
  public:
    PacedBoard(Pty& pty, size_t requestBytes, std::vector<uint8_t> answer, bool hangUp)
        : thread_([&pty, requestBytes, answer, hangUp] {
              std::vector<uint8_t> request(requestBytes);
              for (size_t got = 0; got < requestBytes;) {
                  const ssize_t n = read(pty.master, request.data() + got, requestBytes - got);
                  if (n <= 0) return;
                  got += static_cast<size_t>(n);
              }
              auto next = Clock::now();
              for (uint8_t byte : answer) {
                  next += std::chrono::microseconds(174);
                  std::this_thread::sleep_until(next);
                  if (write(pty.master, &byte, 1) != 1) return;
              }
              if (!hangUp) return;
              close(pty.master);
              pty.master = -1;
          }) {}
    ~PacedBoard() { thread_.join(); }

  private:
    std::thread thread_;
};

long VoluntarySwitches() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
}

// Waking for every byte costs a sleep and a wake-up per byte; the answer's read sleeps through
// the bytes it knows are coming.
TEST(CommPort, AnAnswerArrivingByteByByteCostsAFewWakeUpsNotOneEach) {
    Pty pty;
    CommPort port;
    std::string status;
    ASSERT_TRUE(port.OpenPort("COM1", pty.path, status));
    std::vector<uint8_t> answer(18);
    for (size_t i = 0; i < answer.size(); ++i) answer[i] = static_cast<uint8_t>(0x40 + i);
    PacedBoard board(pty, 2, answer, false);
    const uint8_t request[] = {0xC2, 0x00};
    const long before = VoluntarySwitches();
    ASSERT_TRUE(port.WritePort(2, request));
    uint8_t got[18] = {};
    EXPECT_EQ(port.ReadPort(18, got), 18u);
    EXPECT_LE(VoluntarySwitches() - before, 4);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 18), answer);
}

// However long the read means to sleep through an answer, a hang-up ends it at once. A hung-up
// terminal reads nothing more, so what it kept of the answer is what it took before.
TEST(CommPort, HangUpDuringAnAnswerEndsTheReadAtOnce) {
    struct Case {
        std::vector<uint8_t> before;
    };
    for (const Case& c : {Case{{}}, Case{{0x5A, 0x5B, 0x5C}}}) {
        Pty pty;
        CommPort port;
        std::string status;
        ASSERT_TRUE(port.OpenPort("COM1", pty.path, status));
        PacedBoard board(pty, 2, c.before, true);
        const uint8_t request[] = {0xC2, 0x00};
        ASSERT_TRUE(port.WritePort(2, request));
        // 200 bytes take 35 ms on the wire: the read would sleep through most of that.
        uint8_t got[200] = {};
        const auto start = Clock::now();
        const size_t kept = port.ReadPort(200, got);
        EXPECT_LT(ElapsedMs(start), 20);
        EXPECT_TRUE(port.Vanished());
        EXPECT_LE(kept, c.before.size());
        EXPECT_TRUE(std::equal(got, got + kept, c.before.begin()));
    }
}

}  // namespace
