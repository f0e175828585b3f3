// qv7x-boardsim: a simulated evaluation board for trying the program without hardware.
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "BoardSim.h"
#include "ConsoleCommands.h"
#include "Qv7xVersion.h"
#include "SimOptions.h"

namespace {

// Signals arrive through a descriptor, so the main loop can wait for them next to stdin.
int BlockTerminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // A shell starting us in the background may have set them to be ignored, and an ignored
    // signal never reaches the descriptor.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return signalfd(-1, &signals, SFD_CLOEXEC);
}

void ApplyStartupFaults(sim::BoardSim& board, const sim::SimOptions& options) {
    board.SetSilent(options.silent);
    board.SetChipPresent(!options.noChip);
    if (options.statusByte)
        board.SetStatusAnswer(std::vector<uint8_t>{*options.statusByte, 0, 0xD2});
}

// False when the console asked to quit.
bool HandleInput(int fd, std::string& pending, sim::ConsoleCommands& console, bool& open) {
    char chunk[256];
    const ssize_t count = read(fd, chunk, sizeof chunk);
    // End of input only means nobody is typing; the board keeps running.
    if (count <= 0) {
        open = false;
        return true;
    }
    pending.append(chunk, static_cast<size_t>(count));
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        const auto outcome = console.Apply(line);
        if (outcome == sim::ConsoleCommands::Outcome::Quit) return false;
        if (outcome == sim::ConsoleCommands::Outcome::Unknown) std::cerr << "? " << line << "\n";
    }
    return true;
}

void RunUntilTold(int signals, sim::ConsoleCommands& console) {
    bool stdinOpen = true;
    std::string pending;
    while (true) {
        pollfd fds[2] = {{signals, POLLIN, 0}, {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[0].revents != 0) return;
        if (fds[1].revents & (POLLNVAL)) stdinOpen = false;
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (!HandleInput(STDIN_FILENO, pending, console, stdinOpen)) return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = sim::SimOptions::Parse({argv + 1, argv + argc}, &error);
    if (!options) {
        std::cerr << error << "\n" << sim::SimOptions::Usage();
        return 2;
    }
    if (options->help) {
        std::cout << sim::SimOptions::Usage();
        return 0;
    }
    if (options->version) {
        std::cout << VersionLine("qv7x-boardsim");
        return 0;
    }
    const int signals = BlockTerminationSignals();
    sim::BoardSim board(options->config);
    ApplyStartupFaults(board, *options);
    if (!board.Start(&error)) {
        std::cerr << "cannot start the board: " << error << "\n";
        return 1;
    }
    if (!options->linkPath.empty() &&
        symlink(board.PortPath().c_str(), options->linkPath.c_str())) {
        std::perror(options->linkPath.c_str());
        return 1;
    }
    std::cout << board.PortPath() << std::endl;
    sim::ConsoleCommands console(board);
    RunUntilTold(signals, console);
    if (!options->linkPath.empty()) unlink(options->linkPath.c_str());
    board.Stop();
    return 0;
}
