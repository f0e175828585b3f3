// qv7x as a script runs it: the real executable in its own process against the simulated board.
// Notation both ways, JSON read back by a JSON parser, dry runs and read-back checks, options
// after "--", signals and a closed pipe putting 7Fh back, a board that hangs up, unreadable input
// and folders that are never made.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "MemoryMap.h"
#include "Qv7xProcess.h"
#include "SimulatedBoard.h"
#include "TempHome.h"

namespace {

using namespace std::chrono_literals;

// Parses one line of output as a JSON object. A parse error or a non-object is recorded as a
// failed expectation that quotes the line, and the test goes on. Qt then hands back an empty
// object, so the field checks that follow fail instead of crashing.
QJsonObject Json(const std::string& line) {
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
    EXPECT_TRUE(doc.isObject()) << line;
    return doc.object();
}

// Keeps only lines that end in '\n', without the '\n'. A tail with no newline is dropped, so
// "a\nb" gives one line and "" gives none. The line counts in the tests therefore count complete
// lines only.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// ISO 8601 with milliseconds and the offset from UTC, in the program's digits.
const QRegularExpression kIsoTime(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)");

}  // namespace

// Each test gets a fresh temporary home and a simulated board. The board is started in SetUp
// before any qv7x process runs.
class Qv7xExe : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without this, the test process itself could die when it writes `input` to the stdin of a
        // child that has already ended.
        std::signal(SIGPIPE, SIG_IGN);  // a child's pipe must never end the test
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
    }
    // Runs to the end (10 s at most) with the simulated board as its port.
    std::unique_ptr<Qv7xProcess> Run(std::vector<std::string> args, const std::string& input = "") {
        // On a timeout Wait has already killed the child. The process is still returned, so the
        // status checks after it fail visibly instead of hanging.
        auto p = Start(std::move(args), input);
        EXPECT_TRUE(p->Wait(10s)) << "qv7x did not end";
        return p;
    }
    std::unique_ptr<Qv7xProcess> Start(std::vector<std::string> args,
                                       const std::string& input = "") {
        // -p goes before all other arguments. {"--", "get", "60"} therefore becomes {"-p", port,
        // "--", "get", "60"}, and the port option is still parsed as an option.
        args.insert(args.begin(), {"-p", sim.PortPath()});
        return std::make_unique<Qv7xProcess>(args, input);
    }

    TempHome home;
    sim::BoardSim sim{SimulatedBoard::Announcing()};
};

TEST_F(Qv7xExe, AddressesInEveryFormAndBothWidths) {
    sim.PokeLower(0x60, 0x19);
    // Five spellings of one hex address, all of which must read the same poked byte 19h.
    for (const char* form : {"0x60", "60h", "60", "0X60", "60H"}) {
        auto p = Run({"get", form});
        EXPECT_EQ(p->Status(), 0) << form << p->err;
        EXPECT_EQ(p->out, "0x19\n") << form;
    }
    // The chip's address as scan shows it (7-bit), or as the program shows it (8-bit, above 7Fh).
    for (const char* chip : {"51", "0x51", "51h", "A2", "0xa2"}) {
        auto p = Run({"--address", chip, "status"});
        EXPECT_EQ(p->Status(), 0) << chip << p->err;
        EXPECT_NE(p->out.find("chip: answers at 0x51\n"), std::string::npos) << chip << p->out;
    }
    // A well-formed address where nothing answers is a run-time failure and exits 1. A malformed
    // one, like A3 below, is a usage error and exits 2.
    auto wrong = Run({"--address", "50", "get", "0"});
    EXPECT_EQ(wrong->Status(), 1);
    EXPECT_EQ(wrong->err, "qv7x: the chip at 0x50 does not answer\n");
    auto odd = Run({"--address", "A3", "status"});
    EXPECT_EQ(odd->Status(), 2);
    EXPECT_TRUE(odd->err.starts_with("qv7x: bad address A3\n")) << odd->err;
    // scan lists the chip the way --address takes it
    auto scan = Run({"scan"});
    // In the scan grid, row 50 shows 51 in its second column, the same spelling --address accepts.
    EXPECT_NE(scan->out.find("\n50: -- 51 --"), std::string::npos) << scan->out;
    EXPECT_TRUE(scan->out.ends_with("\n0x51 found.\n")) << scan->out;
}

TEST_F(Qv7xExe, JsonOfEveryReadingCommandParses) {
    sim.PokeLower(0x60, 0x19);
    sim.PokeLower(0x61, 0x8F);
    QJsonObject scan = Json(Run({"scan", "--json"})->out);
    // The addresses are JSON numbers, not hex strings: the array must equal [81].
    EXPECT_EQ(scan["addresses"].toArray(), QJsonArray{0x51});

    QJsonObject status = Json(Run({"status", "--json"})->out);
    EXPECT_EQ(status["board"].toString(), "COM1");
    EXPECT_EQ(status["device"].toString().toStdString(), sim.PortPath());
    // The default of -1 keeps a missing "status" field from passing as 0.
    EXPECT_EQ(status["status"].toInt(-1), 0);
    EXPECT_EQ(status["address"].toInt(), 0x51);
    EXPECT_TRUE(status["chip_answers"].toBool());

    QJsonObject get = Json(Run({"get", "--json", "60", "2"})->out);
    EXPECT_EQ(get["address"].toInt(), 0x60);
    // A plain get names no table, so "table" is present but null.
    EXPECT_TRUE(get["table"].isNull());
    EXPECT_EQ(get["bytes"].toArray(), (QJsonArray{0x19, 0x8F}));

    // Table 1, address 81h is index 1 of the settings section, which starts at 80h. The section
    // holds B8h - 80h = 56 bytes.
    sim.PokeTable(1, 0x81, 0x42);
    QJsonObject dump = Json(Run({"dump", "settings", "--json"})->out);
    EXPECT_TRUE(kIsoTime.match(dump["time"].toString()).hasMatch())
        << dump["time"].toString().toStdString();
    QJsonArray sections = dump["sections"].toArray();
    ASSERT_EQ(sections.size(), 1);
    QJsonObject settings = sections[0].toObject();
    EXPECT_EQ(settings["table"].toInt(), 1);
    EXPECT_EQ(settings["first"].toInt(), 0x80);
    EXPECT_EQ(settings["bytes"].toArray().size(), 0xB8 - 0x80);
    EXPECT_EQ(settings["bytes"].toArray()[1].toInt(), 0x42);
}

TEST_F(Qv7xExe, MonitorWritesOneJsonObjectAReadingAndACsvWithWallClockTimes) {
    const std::vector<uint8_t> converters = {0x19, 0x8F, 0x80, 0x07};
    // Fills 60h to 63h. The test expects these bytes to read as 25.5 °C and 3.2768 V.
    for (size_t i = 0; i < converters.size(); ++i) sim.PokeLower(0x60 + i, converters[i]);
    sim.PokeLower(0x6E, 0xA5);
    auto json = Run({"monitor", "--json", "--count", "3"});
    EXPECT_EQ(json->Status(), 0) << json->err;
    const auto lines = Lines(json->out);
    // --count 3 must give exactly three objects, one per line and nothing more.
    ASSERT_EQ(lines.size(), 3u) << json->out;
    for (const auto& line : lines) {
        QJsonObject o = Json(line);
        EXPECT_TRUE(kIsoTime.match(o["time"].toString()).hasMatch()) << line;
        EXPECT_DOUBLE_EQ(o["temperature_c"].toDouble(), 25.5);
        EXPECT_DOUBLE_EQ(o["vcc_v"].toDouble(), 3.2768);
        EXPECT_EQ(o["logic_states_6e"].toInt(), 0xA5);
    }
    auto csv = Run({"monitor", "--csv", "--count", "1"});
    const auto rows = Lines(csv->out);
    // One header row plus one reading for --count 1.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].starts_with("time,seconds,")) << rows[0];
    EXPECT_NE(rows[0].find(",logic_states_6e_dec,"), std::string::npos)
        << "the header says decimal";
    const std::string time = rows[1].substr(0, rows[1].find(','));
    EXPECT_TRUE(kIsoTime.match(QString::fromStdString(time)).hasMatch()) << rows[1];
    // The commas on both sides make sure 165 is a whole field and not part of a longer number.
    EXPECT_NE(rows[1].find(",165,"), std::string::npos) << "A5h in decimal: " << rows[1];
}

TEST_F(Qv7xExe, DryRunsSendNothing) {
    auto file = home.Path() / "settings.txt";
    // Binary mode keeps the CRLF endings and tabs exactly as written, so the parser must accept
    // them.
    std::ofstream(file, std::ios::binary) << "Table 1\r\n128\t3\r\n129\t32\r\n";
    // In the expected text, set prints two bytes per line from 06h. A --table write selects the
    // table at 7Fh and then restores 7Fh. program turns the file's decimal 128 3 and 129 32 into
    // 80: 03 and 81: 20.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"set", "--dry-run", "06", "1", "2", "3", "0xa"}, "06: 01 02\n08: 03 0a\n"},
        {{"set", "--dry-run", "--table", "2", "80", "ff"},
         "7f: 02\n80: ff\n7f: (put back as read)\n"},
        {{"program", "--dry-run", file.string()}, "# Table 1\n7f: 01\n80: 03\n81: 20\n"},
    };
    for (const auto& [args, printed] : cases) {
        SCOPED_TRACE(args[0]);
        // The traffic and the purge count are taken fresh for each case, so one case cannot hide
        // another's requests.
        sim.ClearTraffic();
        const int purges = sim.PurgesSeen();
        auto p = Run(args);
        EXPECT_EQ(p->Status(), 0) << p->err;
        EXPECT_EQ(p->out, printed);
        EXPECT_EQ(sim.RequestsText(), "") << "nothing sent";
        // An unchanged purge count shows that the port was never opened at all, not just that
        // nothing was written.
        EXPECT_EQ(sim.PurgesSeen(), purges) << "the port was not even opened";
    }
}

TEST_F(Qv7xExe, VerifyCatchesAByteThatReadsBackWrong) {
    auto good = Run({"set", "--verify", "06", "1", "2"});
    EXPECT_EQ(good->Status(), 0) << good->err;
    EXPECT_EQ(good->out, "") << "silent success without -v";
    auto told = Run({"-v", "set", "--verify", "06", "1", "2"});
    EXPECT_EQ(told->out, "2 bytes written from 0x06 and read back the same\n");

    // The expected messages show the mask flipped into the byte read back: 02h written at 07h
    // reads back as 12h.
    sim.SetReadCorruption(0x07, 0x10);
    auto bad = Run({"set", "--verify", "06", "1", "2"});
    EXPECT_EQ(bad->Status(), 1);
    EXPECT_EQ(bad->err, "qv7x: the bytes from 0x06 read back differ: wrote 01 02, read 01 12\n");
    // The same corruption goes unnoticed without --verify, and the run exits 0.
    auto unchecked = Run({"set", "06", "1", "2"});
    EXPECT_EQ(unchecked->Status(), 0) << "without --verify nothing is read back";
}

TEST_F(Qv7xExe, DoubleDashEndsTheOptions) {
    sim.PokeLower(0x60, 0x19);
    auto p = Run({"--", "get", "60"});
    EXPECT_EQ(p->Status(), 0) << p->err;
    EXPECT_EQ(p->out, "0x19\n");
    // After "--", even "--json" is an operand. It is parsed as an address, which is a usage error
    // with the --help hint.
    auto operand = Run({"get", "--", "--json"});
    EXPECT_EQ(operand->Status(), 2);
    EXPECT_EQ(operand->err, "qv7x: not a hex address: --json\nTry 'qv7x --help'.\n");
}

// A signal sent by pid, or the reader of the output going away, ends the run with the table
// select as it was before qv7x changed it, and with the status that ending usually gives.
TEST_F(Qv7xExe, SignalsAndAClosedPipePutTheTableSelectBack) {
    // SIGPIPE is not sent by pid: it comes from closing the read end of stdout.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(strsignal(signal));
        // A select value other than the monitor's 01h, so the restore can be seen.
        sim.PokeLower(Reg::kTableSelect, 0x02);
        auto p = Start({"monitor", "--csv"});
        // Two lines are the CSV header and a first reading, so the table select has been changed
        // by now.
        ASSERT_TRUE(p->WaitForLines(2, 5s)) << p->err;
        EXPECT_EQ(sim.PeekLower(Reg::kTableSelect), 0x01) << "the settings table while it runs";
        if (signal == SIGPIPE)
            p->CloseOut();  // as `qv7x monitor --csv | head -2` once head has its lines
        else
            p->Signal(signal);
        ASSERT_TRUE(p->Wait(5s));
        // The child must end by the signal itself, not by exit(), after it has restored 7Fh.
        EXPECT_FALSE(p->exited);
        EXPECT_EQ(p->signal, signal);
        EXPECT_EQ(sim.PeekLower(Reg::kTableSelect), 0x02);
        EXPECT_EQ(p->err, "") << "a stop is no failure of the board";
    }
}

TEST_F(Qv7xExe, CtrlCInADumpPutsTheTableSelectBack) {
    sim.PokeLower(Reg::kTableSelect, 0x02);
    auto p = Start({"dump", "-o", (home.Path() / "dump.txt").string()});
    // Stopped while the dump has a table of its own selected.
    const auto deadline = Qv7xProcess::Clock::now() + 10s;
    // Waits for each next request, 100 ms at a time, until the dump selects a table or 10 s pass.
    while (sim.PeekLower(Reg::kTableSelect) == 0x02 && Qv7xProcess::Clock::now() < deadline)
        sim.WaitForRequests(sim.RequestCount() + 1, 100ms);
    ASSERT_NE(sim.PeekLower(Reg::kTableSelect), 0x02) << "the dump never selected a table";
    p->Signal(SIGINT);
    ASSERT_TRUE(p->Wait(5s));
    EXPECT_EQ(p->signal, SIGINT);
    EXPECT_EQ(sim.PeekLower(Reg::kTableSelect), 0x02);
    EXPECT_EQ(p->err, "") << "a stop is no failure of the board";
}

TEST_F(Qv7xExe, MonitorEndsWhenTheBoardHangsUp) {
    auto p = Start({"monitor"});
    ASSERT_TRUE(p->WaitForLines(1, 5s)) << p->err;
    // From now on the board drops the line, and the monitor's next reading must see the port go
    // away.
    sim.HangUpAfter(0);
    ASSERT_TRUE(p->Wait(5s)) << "still running after the board went";
    EXPECT_EQ(p->Status(), 1);
    // ends_with, because lines written before the hang-up may come first.
    EXPECT_TRUE(
        p->err.ends_with("qv7x: the port of the board went away (reading the converters)\n"))
        << p->err;
}

TEST_F(Qv7xExe, MonitorEndsAfterTenFailedReadingsInARow) {
    auto p = Start({"monitor"});
    ASSERT_TRUE(p->WaitForLines(1, 5s)) << p->err;
    sim.SetChipPresent(false);
    ASSERT_TRUE(p->Wait(10s)) << "still running with a silent chip";
    EXPECT_EQ(p->Status(), 1);
    // Ten per-reading errors plus the closing summary line.
    EXPECT_EQ(std::count(p->err.begin(), p->err.end(), '\n'), 11) << p->err;
    EXPECT_TRUE(
        p->err.starts_with("qv7x: the chip at 0x51 does not answer (reading the converters)\n"))
        << p->err;
    EXPECT_TRUE(p->err.ends_with("qv7x: 10 readings in a row failed\n")) << p->err;
}

TEST_F(Qv7xExe, InputThatCannotBeReadOrHoldsNoSectionExits1) {
    auto empty = home.Path() / "empty.txt";
    // An existing file of zero bytes.
    std::ofstream(empty).close();
    // The folder itself cannot be read as a file; only the start of that message is fixed.
    // --dry-run still reads its input, so it fails the same way. "-" with empty stdin is named
    // "standard input".
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"program", home.Path().string()}, "qv7x: can't read " + home.Path().string()},
        {{"program", empty.string()}, "qv7x: no section in " + empty.string() + "\n"},
        {{"program", "-"}, "qv7x: no section in standard input\n"},
        {{"program", "--dry-run", home.Path().string()}, "qv7x: can't read "},
    };
    for (const auto& [args, said] : cases) {
        SCOPED_TRACE(args.back());
        auto p = Run(args);
        EXPECT_EQ(p->Status(), 1);
        EXPECT_TRUE(p->err.starts_with(said)) << p->err;
    }
    // Decimal 128 is 80h, which must now hold 7 in table 1.
    auto fromStdin = Run({"-v", "program", "-"}, "Table 1\r\n128\t7\r\n");
    EXPECT_EQ(fromStdin->Status(), 0) << fromStdin->err;
    EXPECT_EQ(fromStdin->out, "Table 1 programmed successfully.\n");
    EXPECT_EQ(sim.PeekTable(1, 0x80), 7);
}

TEST_F(Qv7xExe, DumpMakesNoFolderAndDashIsStdout) {
    const auto missing = home.Path() / "none" / "x.txt";
    auto p = Run({"dump", "settings", "-o", missing.string()});
    EXPECT_EQ(p->Status(), 1);
    EXPECT_EQ(p->err, "qv7x: can't create " + missing.string() + ": no such folder\n");
    // The missing folder must not be created as a side effect.
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));

    auto toStdout = Run({"dump", "settings", "-o", "-"});
    EXPECT_EQ(toStdout->Status(), 0) << toStdout->err;
    EXPECT_TRUE(toStdout->out.starts_with("QV7A Memory Map\t")) << toStdout->out;
    // The home folder stays empty. The failed run made nothing, and "-" meant stdout rather than a
    // file named "-".
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.Path()), {}), 0)
        << "no file named '-'";
}
