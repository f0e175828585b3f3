/*
 * Runs the built board-simulator executable as a child process and checks how it behaves from the
 * command line. It prints its port path as the first line of stdout, points the requested symlink
 * at that path, sends the announce text, answers a command, exits with 0 on SIGTERM and removes
 * the link. BoardSimProcess wraps fork and exec with a pipe and waits through poll with time
 * limits; its destructor kills and reaps the child unless Terminate already did.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "PtyHost.h"

namespace simtest {
namespace {

// The executable started with stdin from /dev/null and stdout into a pipe, as a script would.
class BoardSimProcess {
  public:
    explicit BoardSimProcess(const std::vector<std::string>& args) {
        int out[2];
        // If pipe fails, pid_ and out_ stay -1 and the destructor does nothing.
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, STDIN_FILENO);
            std::vector<char*> argv{const_cast<char*>(QV7X_BOARDSIM)};
            for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only if execv fails; _exit leaves the child without running the parent's
            // exit handlers.
            _exit(127);
        }
        // The parent closes its write end so the read end sees end-of-file once the child exits,
        // which Terminate relies on.
        close(out[1]);
        out_ = out[0];
    }
    ~BoardSimProcess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    std::string FirstLine(std::chrono::milliseconds limit) {
        std::string line;
        char c = 0;
        while (WaitReadable(limit) && read(out_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    // The exit status once the process ended within the limit, -1 otherwise.
    int Terminate(std::chrono::milliseconds limit) {
        kill(pid_, SIGTERM);
        // The pipe reaches its end as the process exits, so after that the wait is short.
        bool ended = false;
        char c;
        while (!ended && WaitReadable(limit)) ended = read(out_, &c, 1) <= 0;
        int status = 0;
        // The limit applies to each poll, not to the whole wait.
        if (!ended || waitpid(pid_, &status, 0) != pid_) return -1;
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    bool WaitReadable(std::chrono::milliseconds limit) {
        pollfd fd{out_, POLLIN, 0};
        return poll(&fd, 1, static_cast<int>(limit.count())) > 0;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
};

TEST(BoardSimExeTest, ServesItsPortUntilTerminatedAndCleansUp) {
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "qv7x-boardsim-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place in folder's buffer.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string link = folder + "/port";
    {
        BoardSimProcess process({"--link", link, "--announce", "UP"});
        const std::string path = process.FirstLine(5s);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(fs::read_symlink(link), path);

        PtyHost host(link);
        ASSERT_TRUE(host.IsOpen());
        host.Purge();
        // Nothing arrives within 60 ms after the first purge; after the second, the announce text
        // arrives as the two bytes U and P.
        EXPECT_TRUE(host.Receive(1, 60ms).empty());
        host.Purge();
        EXPECT_EQ(host.Receive(2, 2s), (Bytes{'U', 'P'}));
        EXPECT_EQ(host.Command({0xC3}, 5), (Bytes{0x12, 0x34, 0x01, 0x05, 0xC3}));

        EXPECT_EQ(process.Terminate(5s), 0);
        // The link is gone after the clean exit.
        EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace simtest
