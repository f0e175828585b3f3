// qv7x: the evaluation board's chip from the command line (see 'qv7x --help' and qv7x(1)).
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "Cli.h"
#include "StopSignals.h"

namespace {

// The reader of our output went away (`qv7x ... | head -2`): the pipe reports an error.
bool OutputPipeClosed() {
    pollfd p{STDOUT_FILENO, 0, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLERR);
}

}  // namespace

int main(int argc, char** argv) {
    // The stream writes straight to the descriptor, so a closed pipe shows as a failed stream,
    // and each piece of output reaches a pipe at once (a script reading a monitor, say).
    std::ios::sync_with_stdio(false);
    std::cout << std::unitbuf;
    CatchStopSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    int status = RunCli(args, std::cout, std::cerr);
    std::cout.flush();
    if (!std::cout && !StopRequested()) {
        if (OutputPipeClosed()) {
            RequestStop(SIGPIPE);
        } else if (status == 0) {
            std::cerr << "qv7x: can't write to stdout\n";
            status = 1;
        }
    }
    EndAsStopped();
    return status;
}
