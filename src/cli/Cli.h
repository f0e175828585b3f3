// qv7x as a function: the command line in, its output and failures on the given streams, the
// exit status back. main() and the tests call it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
