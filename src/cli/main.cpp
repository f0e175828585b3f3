// qv7x: the evaluation board's chip from the command line (see 'qv7x --help' and qv7x(1)).
#include <iostream>

#include "Cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunCli(args, std::cout, std::cerr);
}
