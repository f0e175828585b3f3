// The real qv7x executable as a script runs it: its own process, stdin, stdout and stderr on
// pipes, signals sent by pid, and every wait bounded by a time limit.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

class Qv7xProcess {
  public:
    using Clock = std::chrono::steady_clock;

    // Starts QV7X_EXE with `args`; `input` is written to its stdin, which is then closed.
    explicit Qv7xProcess(const std::vector<std::string>& args, const std::string& input = "") {
        int in[2], out[2], err[2];
        if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return;
        // Built before the fork: the child of a threaded process may only make plain calls.
        std::vector<char*> argv{const_cast<char*>(QV7X_EXE)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            // Nothing else of the test's: above all not the simulated board's end of the line,
            // or the board could never hang up on the child.
            for (int fd = 3; fd < 4096; ++fd) close(fd);
            execv(QV7X_EXE, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        if (!input.empty() && write(in[1], input.data(), input.size()) < 0) input_ = -1;
        close(in[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~Qv7xProcess() {
        if (!reaped_ && pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        CloseOut();
        if (err_ >= 0) close(err_);
    }

    // Reads stdout until it holds `lines` complete lines; false when the limit passed first.
    bool WaitForLines(size_t lines, std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (Count(out, '\n') < lines) {
            if (Clock::now() >= deadline || !Pump(deadline)) return false;
        }
        return true;
    }
    void Signal(int signal) { kill(pid_, signal); }
    // The reader goes away, as `head` does once it has its lines.
    void CloseOut() {
        if (out_ >= 0) close(out_);
        out_ = -1;
    }

    // Waits for the end; false when it did not end within the limit (it is then killed).
    bool Wait(std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            Pump(Clock::now() + std::chrono::milliseconds(20));
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                exited = WIFEXITED(status);
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                while (Pump(Clock::now() + std::chrono::milliseconds(5))) {
                }
                return true;
            }
        }
        kill(pid_, SIGKILL);
        return false;
    }
    int Status() const { return status_; }

    std::string out, err;
    bool exited = false;
    int signal = 0;

  private:
    static size_t Count(const std::string& s, char c) {
        size_t n = 0;
        for (char x : s) n += x == c;
        return n;
    }
    // Takes what the pipes hold by the deadline; false when both have ended.
    bool Pump(Clock::time_point deadline) {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (out_ < 0 && err_ < 0) return false;
        if (poll(fds, 2, left.count() > 0 ? static_cast<int>(left.count()) : 0) <= 0) return true;
        bool open = false;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0) continue;
            if (!(fds[i].revents & (POLLIN | POLLHUP))) {
                open = true;
                continue;
            }
            char chunk[4096];
            ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                (i == 0 ? out : err).append(chunk, static_cast<size_t>(n));
                open = true;
            }
        }
        return open;
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1, input_ = 0;
    int status_ = -1;
    bool reaped_ = false;
};
