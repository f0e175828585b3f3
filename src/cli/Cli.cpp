/*
 * Turns a command line into an exit status. Parse errors, --version and help are answered before
 * any session exists; otherwise the command's runner is looked up by name and run with a session
 * that is finished once the runner returns.
 */
#include "Cli.h"

#include <map>
#include <ostream>

#include "CliArgs.h"
#include "CliSession.h"
#include "Qv7xVersion.h"

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CliArgs parsed;
    std::string error;
    if (!ParseCliArgs(args, parsed, error)) {
        err << "qv7x: " << error << "\n"
            << "Try 'qv7x --help'.\n";
        return ExitStatus::kUsage;
    }
    if (parsed.version) {
        out << VersionLine("qv7x");
        return ExitStatus::kDone;
    }
    // "qv7x help get" shows get's text; a bare --help shows the command's own text, or the general
    // one without a command.
    if (parsed.help || parsed.command == "help") {
        out << HelpText(parsed.command == "help" && !parsed.operands.empty() ? parsed.operands[0]
                                                                             : parsed.command);
        return ExitStatus::kDone;
    }
    if (parsed.command.empty() || !IsCommand(parsed.command)) {
        err << "qv7x: "
            << (parsed.command.empty() ? "no command" : "unknown command " + parsed.command) << "\n"
            << HelpText("");
        return ExitStatus::kUsage;
    }
    // IsCommand checked the name against the same eight commands, so at() finds it; a command
    // added to the help table needs an entry here too.
    static const std::map<std::string, int (*)(CliSession&)> run = {
        {"scan", RunScan}, {"status", RunStatus},   {"get", RunGet},         {"set", RunSet},
        {"dump", RunDump}, {"program", RunProgram}, {"monitor", RunMonitor}, {"lut", RunLut}};
    CliSession session(parsed, out, err);
    const int status = run.at(parsed.command)(session);
    session.Finish();
    return status;
}
