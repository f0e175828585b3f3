// qv7x end to end against the simulated board, in process: each subcommand's output, exit status
// and wire traffic, a dump read back by the loader, a silent chip, no board, bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "BoardSession.h"
#include "Cli.h"
#include "CommPort.h"
#include "FileText.h"
#include "MemoryMap.h"
#include "SimulatedBoard.h"
#include "TempHome.h"
#include "WireText.h"

namespace {

// The exit status and everything written to stdout and stderr by one RunCli call.
struct Outcome {
    int status;
    std::string out, err;
};

}  // namespace

// Each test gets a fresh simulated board, started in SetUp, and a temporary home whose Path holds
// the files the tests write.
class CliTest : public ::testing::Test {
  protected:
    // Runs qv7x with the simulated board as its port.
    Outcome Qv7x(std::vector<std::string> args) {
        // Puts --port first so the run talks to the simulator. Bare runs without it, for argument
        // errors and the no-board cases.
        args.insert(args.begin(), {"--port", sim.PortPath()});
        return Bare(args);
    }
    static Outcome Bare(const std::vector<std::string>& args) {
        // RunCli writes to the streams it is given, so output is captured without touching the
        // process's own stdout and stderr.
        std::ostringstream out, err;
        int status = RunCli(args, out, err);
        return {status, out.str(), err.str()};
    }
    // The traffic after the tool found the board (its search and status request left out).
    std::string TrafficAfterConnect() {
        std::string text = sim.RequestsText();
        size_t at = text.find(wire::kPresent);
        // If the marker is missing, the whole traffic is returned. Otherwise the text resumes two
        // characters past the end of the marker.
        return at == std::string::npos ? text
                                       : text.substr(at + std::string(wire::kPresent).size() + 2);
    }

    void SetUp() override {
        std::string error;
        // An ASSERT in SetUp ends the test with the simulator's error text when it fails to start.
        ASSERT_TRUE(sim.Start(&error)) << error;
    }

    // Members are destroyed in reverse order, so sim goes before home.
    TempHome home;
    // The board alone: the tool opens its port itself, exclusively.
    sim::BoardSim sim{SimulatedBoard::Announcing()};
};

TEST_F(CliTest, ScanPrintsTheGridAndThePagesList) {
    Outcome r = Qv7x({"scan"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n"),
              std::string::npos)
        << r.out;
    // Only 0x51 answers, so row 50 shows it in column 1 and "--" elsewhere.
    EXPECT_NE(r.out.find("\n50: -- 51 -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(r.out.ends_with("\n0x51 found.\n")) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(CliTest, StatusTellsTheBoardAndTheChip) {
    Outcome r = Qv7x({"status"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "board: COM1 (" + sim.PortPath() +
                         ")\nidentification: 1234 V01.05\nstatus: 00\nchip: answers at 0x51\n");
}

TEST_F(CliTest, GetWithATableSelectsItReadsAndPutsTheSelectBack) {
    sim.PokeLower(Reg::kTableSelect, 0x01);
    for (int a = 0; a < 20; ++a) sim.PokeTable(2, 0x80 + a, a);
    sim.ClearTraffic();
    // The address is hex but the count is decimal: 20 bytes, 0x00 to 0x13, give one full line at
    // 80 and four bytes at 90.
    Outcome r = Qv7x({"get", "80", "20", "--table", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "80: 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\n90: 10 11 12 13\n");
    using namespace wire;
    // The select register 7Fh is read, set to table 2 and, after the read, set back to its old
    // value 1.
    EXPECT_EQ(TrafficAfterConnect(),
              Join({Read(0x7F), Write(0x7F, {2}), Read(0x80, 20), Write(0x7F, {1})}));
}

TEST_F(CliTest, SetWritesInPiecesThatStayInsideGroupsOfEight) {
    sim.ClearTraffic();
    // Four bytes from 06h would span two groups of eight, so 06h-07h and 08h-09h go as separate
    // writes; "0xa" is accepted with its prefix.
    Outcome r = Qv7x({"set", "06", "1", "2", "3", "0xa"});
    EXPECT_EQ(r.status, 0) << r.err;
    using namespace wire;
    EXPECT_EQ(TrafficAfterConnect(), Join({Write(0x06, {1, 2}), Write(0x08, {3, 0x0A})}));
    EXPECT_EQ(sim.PeekLower(0x09), 0x0A);
}

TEST_F(CliTest, ADumpIsReadBackUnchangedByTheLoader) {
    // The settings and both look-up tables: every byte that the loader writes back of them is
    // cleared in between (the chip's own address at 8Ch stays, or it would stop answering).
    auto each = [&](const std::function<void(int, int)>& f) {
        // Settings run from 80h to B7h (56 bytes, less the address byte) and both look-up tables
        // from 80h to C7h (72 bytes each).
        for (int a = 0x80; a <= 0xB7; ++a)
            if (a != Reg::kDeviceAddress) f(1, a);
        for (int t : {2, 3})
            for (int a = 0x80; a <= 0xC7; ++a) f(t, a);
    };
    // Bytes wrap, so table 2 at 80h holds 386 - 256 = 130, and each table gets different contents.
    each([&](int t, int a) { sim.PokeTable(t, a, static_cast<uint8_t>(a * 3 + t)); });
    auto dump = home.Path() / "dump.txt";
    Outcome first = Qv7x({"dump", "settings", "lut0", "lut1", "-o", dump.string()});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string written = ReadAll(dump);

    each([&](int t, int a) { sim.PokeTable(t, a, 0); });
    Outcome load = Qv7x({"program", dump.string()});
    EXPECT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(load.err, "");

    Outcome again = Qv7x({"dump", "settings", "lut0", "lut1"});
    ASSERT_EQ(again.status, 0) << again.err;
    // Everything from the first CRLF on is compared, leaving the first line out of the comparison.
    auto body = [](const std::string& text) { return text.substr(text.find("\r\n")); };
    EXPECT_TRUE(body(written) == body(again.out)) << "the dump differs after loading it back";
}

TEST_F(CliTest, HexDumpPrintsTablesAndPutsTheSelectBack) {
    sim.PokeLower(Reg::kTableSelect, 0x03);
    Outcome r = Qv7x({"dump", "settings", "--hex"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(
        r.out.starts_with("Table 1\n     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f"
                          "    0123456789abcdef\n80: 03 "))
        << r.out;
    // A short row keeps the text column where the full rows have it.
    EXPECT_NE(r.out.find("\nb0: 00 00 00 00 00 00 00 00" + std::string(1 + 8 * 3 + 3, ' ') +
                         "........\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(sim.PeekLower(Reg::kTableSelect), 0x03);
}

TEST_F(CliTest, ProgramTellsEachFaultySectionAndExitsWithTheFirst) {
    auto file = home.Path() / "bad.txt";
    std::ofstream(file, std::ios::binary) << "main device\r\n200\t1\r\nTable 2\r\n128\t1\r\n\r\n";
    Outcome r = Qv7x({"program", file.string()});
    // The status comes from the first error, #25, as 3 + 25/5 = 8 in integer division; the second
    // section's error is still reported.
    EXPECT_EQ(r.status, 3 + 25 / 5);
    EXPECT_EQ(r.err,
              "qv7x: Error #25 occurred while parsing Main Device memory.\n"
              "qv7x: Error #230 occurred while parsing Table 2.\n");
    // With -v, the progress lines come before the error, and a file that cannot be opened gives
    // status 1.
    Outcome verbose = Qv7x({"-v", "program", (home.Path() / "missing.txt").string()});
    EXPECT_EQ(verbose.status, 1);
    EXPECT_NE(verbose.err.find("Write QV7X from file.\nCan't open file.\nqv7x: can't open "),
              std::string::npos)
        << verbose.err;
}

TEST_F(CliTest, MonitorPrintsTheRealTimeValuesAndPutsTheSelectBack) {
    sim.PokeLower(Reg::kTableSelect, 0x02);
    const std::vector<uint8_t> converters = {0x19, 0x8F, 0x80, 0x07, 0x80, 0x00};
    // The values are written into the lower registers from 60h upward, and each reading line must
    // show the same values.
    for (size_t i = 0; i < converters.size(); ++i) sim.PokeLower(0x60 + i, converters[i]);
    Outcome r = Qv7x({"monitor", "--csv", "--count", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string header, line;
    std::getline(lines, header);
    // A QV7A (the default model) has no MON3 and no MON4: they are not shown as if measured.
    EXPECT_TRUE(header.starts_with("time,seconds,temperature_c,vcc_v,mon1_v,mon2_v,logic_"))
        << header;
    int readings = 0;
    while (std::getline(lines, line)) {
        ++readings;
        EXPECT_NE(line.find(",25.5,3.2768,1.25001728,"), std::string::npos) << line;
        // 12 commas make 13 fields.
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 12)
            << line;  // time, seconds, 4 values, 7 bytes
    }
    EXPECT_EQ(readings, 2);
    EXPECT_EQ(sim.PeekLower(Reg::kTableSelect), 0x02);
}

TEST_F(CliTest, ASilentChipFailsEveryChipCommandWithOneLine) {
    // For every chip command, a chip that does not answer gives status 1 and a single line on
    // stderr.
    sim.SetChipPresent(false);
    const std::vector<std::vector<std::string>> commands = {
        {"get", "00"},     {"set", "00", "01"}, {"dump"},
        {"dump", "--hex"}, {"status"},          {"monitor", "--count", "1"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        Outcome r = Qv7x(command);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.starts_with("qv7x: the chip at 0x51 does not answer")) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// The session's words, as Python raises them: the tool adds only "qv7x: ".
TEST_F(CliTest, AFailureReadsInTheSessionsWords) {
    sim.SetChipPresent(false);
    Outcome r = Qv7x({"get", "--table", "2", "80"});
    Failure failure;
    {
        // The session is opened and closed in its own scope, after the run has released the port.
        // It makes the same table read, so its failure text is what the tool must print behind
        // "qv7x: ".
        auto session = BoardSession::Open(sim.PortPath(), Variant::kQV7A, 0xA2,
                                          BoardSession::PutBack::kAlways, failure);
        ASSERT_TRUE(session) << failure.text;
        std::vector<uint8_t> bytes;
        ASSERT_FALSE(session->Read(0x80, 1, 2, bytes, failure));
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qv7x: " + failure.text + "\n");
    EXPECT_EQ(failure.text, "the chip at 0x51 does not answer (reading the table select)");
}

// Each was told as a success, or blamed the wrong thing, before.
TEST_F(CliTest, ABoardLostAfterItWasFoundIsAFailureAndStatus1) {
    sim.PokeLower(Reg::kTableSelect, 0x02);
    sim.DropAnswers(1'000'000, 40);  // answers the search, then a dozen addresses of the scan
    Outcome scan = Qv7x({"scan", "--json"});
    EXPECT_EQ(scan.status, 1);
    EXPECT_EQ(scan.out, "") << "no list of addresses from a board that was lost";
    EXPECT_EQ(scan.err, "qv7x: the board stopped answering (scanning)\n");
    // Answers come back for the dump part of the test.
    sim.DropAnswers(0);

    const auto path = home.Path() / "dump.txt";
    sim.SetStatusByteAt(2, 0x20);  // found, 7Fh read, then the dump's own presence query
    Outcome dump = Qv7x({"dump", "-o", path.string()});
    EXPECT_EQ(dump.status, 1);
    EXPECT_EQ(dump.err, "qv7x: the board stopped answering (dumping)\n");
    // The failed dump must not leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(path)) << "no file of zeros dressed as a dump";
    EXPECT_EQ(sim.PeekLower(Reg::kTableSelect), 0x02);
}

TEST_F(CliTest, VerifyWaitsUntilTheChipHasWrittenItsEeprom) {
    // The chip now takes 15 ms to store a write; --verify must still read back 3 at 88h, the third
    // of the bytes written from 86h.
    sim.SetChipWriteCycle(std::chrono::milliseconds(15));
    Outcome r = Qv7x({"set", "--verify", "--table", "2", "86", "1", "2", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sim.PeekTable(2, 0x88), 0x03);
}

TEST_F(CliTest, UsageErrorsAreWordedAlike) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"get", "ff", "2"},
         "qv7x: COUNT must be 1: 0xff is the last address\nTry 'qv7x --help'.\n"},
        {{"monitor", "--csv", "--json"}, "qv7x: --csv or --json, not both\nTry 'qv7x --help'.\n"},
    };
    for (const auto& [args, said] : cases) {
        Outcome r = Bare(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, said);
    }
}

TEST_F(CliTest, NoBoardIsOneLineAndStatus1) {
    Outcome searched = Bare({"scan"});  // QV7X_PORTS is empty in the tests: no port at all
    EXPECT_EQ(searched.status, 1);
    EXPECT_EQ(searched.err, "qv7x: no evaluation board found on COM1 to COM9\n");
    // A path that does not exist names its cause instead of searching.
    Outcome given = Bare({"--port", (home.Path() / "ttyNone").string(), "dump"});
    EXPECT_EQ(given.status, 1);
    EXPECT_EQ(given.err,
              "qv7x: cannot open " + (home.Path() / "ttyNone").string() + ": no such device\n");
}

// A port that cannot be opened names its cause; one that opens without a board says so.
TEST_F(CliTest, APortProblemNamesItsCause) {
    // holder keeps the simulator's port open, so the tool's exclusive open finds it in use. mute
    // opens like a board but never answers identification.
    CommPort holder;  // another program has the board's port
    std::string status;
    ASSERT_TRUE(holder.OpenPort("COM1", sim.PortPath(), status));
    sim::BoardSim mute{[] {
        sim::BoardConfig c;
        c.answersIdentify = false;
        return c;
    }()};
    ASSERT_TRUE(mute.Start());
    const std::pair<std::string, std::string> cases[] = {
        {(home.Path() / "ttyNone").string(), "no such device"},
        {"/dev/null", "not a serial device"},
        {home.Path().string(), "not a serial device"},
        {sim.PortPath(), "in use by another program"},
    };
    for (const auto& [port, cause] : cases) {
        Outcome r = Bare({"--port", port, "status"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "qv7x: cannot open " + port + ": " + cause + "\n");
    }
    Outcome silent = Bare({"--port", mute.PortPath(), "status"});
    EXPECT_EQ(silent.err, "qv7x: no evaluation board found on " + mute.PortPath() + "\n");
}

TEST_F(CliTest, BadArgumentsAreStatus2WithTheReason) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "qv7x: no command"},
        {{"erase"}, "qv7x: unknown command erase"},
        {{"get"}, "qv7x: usage: qv7x get ADDR [COUNT]"},
        {{"get", "1G"}, "qv7x: not a hex address: 1G"},
        {{"get", "F0", "17"}, "qv7x: COUNT must be 1 to 16"},
        {{"set", "00", "100"}, "qv7x: not a hex byte: 100"},
        {{"set", "FF", "1", "2"}, "qv7x: the bytes run past 0xff"},
        {{"scan", "--csv"}, "qv7x: option --csv does not go with scan"},
        {{"monitor", "--count", "0"}, "qv7x: bad count 0"},
        {{"--model", "QV7Z", "scan"}, "qv7x: unknown model QV7Z"},
        {{"dump", "table9"}, "qv7x: unknown area table9"},
        {{"get", "--table"}, "qv7x: option --table needs a value"},
        {{"status", "--frobnicate"}, "qv7x: unknown option --frobnicate"},
    };
    for (const auto& [args, line] : cases) {
        SCOPED_TRACE(line);
        Outcome r = Bare(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.starts_with(line)) << r.err;
        // No request has reached the simulator.
        EXPECT_EQ(sim.RequestsText(), "") << "nothing sent";
    }
}

TEST_F(CliTest, EveryCommandHasItsHelp) {
    for (const char* command : {"scan", "get", "set", "dump", "program", "monitor", "status"}) {
        // Run without a port: each command's --help exits 0 and begins with its usage line.
        Outcome r = Bare({command, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out.starts_with(std::string("usage: qv7x ") + command)) << r.out;
        // A terminal has no pages: the help speaks of the dump file and the programming file.
        EXPECT_EQ(r.out.find("page"), std::string::npos) << r.out;
    }
    Outcome general = Bare({"--help"});
    EXPECT_TRUE(general.out.starts_with("usage: qv7x [-p PATH]"));
    EXPECT_EQ(general.out.find("page"), std::string::npos) << general.out;
    EXPECT_NE(general.out.find("Exit status"), std::string::npos);
}

// lut get prints the CSV that lut set takes back; set writes what Fill Device writes and, with
// --verify, names the entry that reads back wrong.
TEST_F(CliTest, LutGetPrintsTheTablesAndLutSetWritesThemBack) {
    // Table 2 gets e and table 3 gets 200 - e. The rows run from -40 °C in steps of 2, so the 72nd
    // and last, at 102 °C, holds 71 and 129.
    for (int e = 0; e < Reg::kLutTemperatureEntries; ++e) {
        sim.PokeTable(2, static_cast<uint8_t>(0x80 + e), static_cast<uint8_t>(e));
        sim.PokeTable(3, static_cast<uint8_t>(0x80 + e), static_cast<uint8_t>(200 - e));
    }
    sim.PokeLower(Reg::kTableSelect, 0x01);
    Outcome got = Qv7x({"lut", "get"});
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_TRUE(got.out.starts_with("temperature_c,r0,r1\n-40,0,200\n-38,1,199\n")) << got.out;
    EXPECT_TRUE(got.out.ends_with("\n102,71,129\n")) << got.out;
    EXPECT_EQ(sim.PeekLower(Reg::kTableSelect), 0x01);

    Outcome json = Qv7x({"lut", "get", "--resistor", "1", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(json.out.starts_with(
        "{\"model\":\"QV7A\",\"tables\":[{\"resistor\":1,\"table\":3,\"positions\":[200,199,"))
        << json.out;

    const auto csv = home.Path() / "tables.csv";
    std::string text = got.out;
    // Changes the r0 position at -38 °C from 1 to 9; the searched text is 9 characters long.
    text.replace(text.find("-38,1,199"), 9, "-38,9,199");
    WriteAll(csv, text);
    sim.ClearTraffic();
    Outcome set = Qv7x({"lut", "set", "--verify", csv.string()});
    EXPECT_EQ(set.status, 0) << set.err;
    // 81h is the -38 °C entry of table 2, and C7h is the last entry of table 3, 200 - 71.
    EXPECT_EQ(sim.PeekTable(2, 0x81), 9);
    EXPECT_EQ(sim.PeekTable(3, 0xC7), 129);
    EXPECT_EQ(sim.PeekLower(Reg::kTableSelect), 0x01);

    // From here, 81h reads back as 11 instead of the 9 written, and --verify must name that entry
    // with its address and temperature.
    sim.SetReadCorruption(0x81, 0x02);
    Outcome bad = Qv7x({"lut", "set", "--verify", "--resistor", "0", csv.string()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err,
              "qv7x: the look-up tables read back differ: Resistor 0 at 81h (-38 °C): wrote 9, "
              "read 11\n");
    // --verify with get, and set without a file, are usage errors with status 2.
    EXPECT_EQ(Qv7x({"lut", "get", "--verify"}).status, 2);
    EXPECT_EQ(Qv7x({"lut", "set"}).status, 2);
}
