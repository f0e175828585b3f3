// Every page action against every way the board, the chip or the line can fail in the middle of
// it: the action ends within the time its commands are allowed, says what the page says about a
// failed transfer, and changes no byte of the chip other than those it was writing.
//
// To add a page's actions, add rows to kActions: the tab, the button, the boxes to fill first,
// how many answers come before the fault strikes, how many board commands the action sends when
// all goes well, what it shows under each kind of fault, the bytes it may write, and for an action
// that writes a file, a check of that file (it must be closed with what had been written). An
// action that is no single click (a tick of a page's timer, a change of tab, a dialog's answer)
// gives its own steps: what is set up before the fault is armed, and the action itself.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>

#include "FileText.h"
#include "GpibSimControl.h"
#include "MemoryMap.h"
#include "SheetFixture.h"
#include "TempHome.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// --- The faults ---

enum class Struck { Line, Chip, Port };  // what a fault breaks, which decides what a page shows

struct Fault {
    const char* name;
    Struck struck;
    // Arms the fault so that it strikes after `answered` answers of the action.
    std::function<void(sim::BoardSim&, int answered)> arm;
};

const Fault kFaults[] = {
    {"SilentMidTransfer", Struck::Line,
     [](sim::BoardSim& b, int answered) { b.DropAnswers(6, answered); }},
    {"Garbage", Struck::Line,
     [](sim::BoardSim& b, int answered) { b.SpoilAnswers(sim::Spoil::Garbage, 3, answered); }},
    {"WrongAcknowledge", Struck::Line,
     [](sim::BoardSim& b, int answered) { b.SpoilAnswers(sim::Spoil::WrongAck, 3, answered); }},
    // Later than the command's time limit, so each lands in the time of a later command.
    {"LateAnswers", Struck::Line,
     [](sim::BoardSim& b, int answered) { b.SpoilAnswers(sim::Spoil::Late, 3, answered, 90ms); }},
    {"ChipStopsAcknowledging", Struck::Chip,
     [](sim::BoardSim& b, int) { b.SetChipPresent(false); }},
    {"DeviceVanishes", Struck::Port,
     [](sim::BoardSim& b, int answered) { b.HangUpAfter(answered); }},
};

// --- The page actions ---

// What an action shows: its messages (the first, then any of `also`), or a box's text (all of
// it, or a part of it for a status box that collects lines).
struct Shown {
    QString first;
    QStringList also;
    const char* box = nullptr;
    QString text;
    bool part = false;
    QStringList orFirst = {};  // other first messages that say the same for this fault
};

Shown Says(QString first, QStringList also = {}) {
    return {std::move(first), std::move(also), nullptr, ""};
}
Shown Box(const char* box, QString text) { return {"", {}, box, std::move(text)}; }
Shown BoxHolds(const char* box, QString text) { return {"", {}, box, std::move(text), true}; }
Shown SaysAndBoxHolds(QString first, const char* box, QString text) {
    return {std::move(first), {}, box, std::move(text), true};
}

// Chip bytes an action may write: lower memory (table -1) or a table's upper half.
struct Span {
    int table;
    int first, last;
};
constexpr int kLower = -1;

// What an action's own steps reach: the dialog, the board and the dialogs' answers.
struct Bench {
    CQVPropertySheet& sheet;
    RecordingUi& ui;
    sim::BoardSim& sim;
    const TempHome& home;

    QWidget* Page() const { return sheet.Tabs()->currentWidget(); }
    void Click(const char* name) const {
        auto* button = Page()->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << "no button named " << name;
        button->click();
    }
    void Tick(const char* name) const {
        auto* box = Page()->findChild<QCheckBox*>(name);
        ASSERT_NE(box, nullptr) << "no check box named " << name;
        box->setChecked(true);
    }
    void Type(const char* name, const QString& text) const {
        auto* box = Page()->findChild<QLineEdit*>(name);
        ASSERT_NE(box, nullptr) << "no box named " << name;
        box->setText(text);
    }
    // Changes tab as a click on the tab would.
    void Tab(const QString& title) const {
        QTabWidget* tabs = sheet.Tabs();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == title) tabs->setCurrentIndex(i);
        ASSERT_EQ(tabs->tabText(tabs->currentIndex()), title);
    }
};
using BenchStep = std::function<void(const Bench&)>;

struct PageAction {
    const char* name;
    const char* tab;
    const char* button;
    std::vector<std::pair<const char*, QString>> boxes;
    int answered;     // answers before the fault strikes, the presence query's included
    size_t commands;  // board commands sent when nothing goes wrong
    Shown onLine;     // the board or the line fails
    Shown onChip;     // the chip does not acknowledge
    Shown onPort;     // the serial device is gone
    std::vector<Span> writes;
    std::function<void(const TempHome&)> filesAfterwards = {};
    BenchStep prepare = {};  // before the fault is armed
    BenchStep act = {};      // in place of the click on `button`
};

PageAction Transfer(const char* name, const char* tab, const char* button, size_t commands,
                    Shown failure, std::vector<Span> writes = {},
                    std::vector<std::pair<const char*, QString>> boxes = {}) {
    // Strikes as the memory address is sent: presence, START and device address are answered.
    return {name,     tab,     button,  std::move(boxes), 3,
            commands, failure, failure, failure,          std::move(writes)};
}

PageAction Step(const char* name, const char* button, Shown onLine, Shown onChip) {
    return {name, "2-wire", button, {}, 1, 2, onLine, onChip, onLine, {}};
}

const QString kComm = "Communication Error.";

const std::vector<PageAction> kActions = {
    Transfer("GeneralRead", "General", "read", 1 + 18,
             Says("Communication Error.  Unable to read from the device.")),
    Transfer("GeneralPwe", "General", "pweWrite", 1 + 8, Says(kComm), {{kLower, 0x7B, 0x7E}}),
    Transfer("GeneralPw1", "General", "pw1Write", 1 + 7 + 5 + 8 + 5, Says(kComm),
             {{3, 0xB0, 0xB3}, {kLower, 0x7F, 0x7F}},
             {{"pw11", "01"}, {"pw12", "02"}, {"pw13", "03"}, {"pw14", "04"}}),
    Transfer("GeneralPw2", "General", "pw2Write", 1 + 7 + 5 + 8 + 5, Says(kComm),
             {{3, 0xB4, 0xB7}, {kLower, 0x7F, 0x7F}},
             {{"pw21", "05"}, {"pw22", "06"}, {"pw23", "07"}, {"pw24", "08"}}),
    Transfer("GeneralAdenRead", "General", "adenRead", 1 + 5 + 7,
             Says("Communication error while reading ADEN bit."), {{kLower, 0x7F, 0x7F}}),
    Transfer("GeneralAdenWrite", "General", "adenWrite", 1 + 5 + 7 + 5 + 7,
             Says("Communication error while writing ADEN bit."),
             {{kLower, 0x7F, 0x7F}, {3, 0x89, 0x89}}),
    Transfer("MemoryRead1", "Memory", "read1", 1 + 7, Says(kComm)),
    Transfer("MemoryWrite1", "Memory", "write1", 1 + 5, Says(kComm), {{kLower, 0x6F, 0x6F}}),
    Transfer("MemoryRead2", "Memory", "readTwo1", 1 + 8, Says(kComm)),
    Transfer("MemoryWrite2", "Memory", "writeTwo1", 1 + 6, Says(kComm), {{kLower, 0x60, 0x61}}),
    Transfer("MemoryPageRead", "Memory", "pageRead1", 1 + 14, Says(kComm)),
    Transfer("MemoryPageWrite", "Memory", "pageWrite1", 1 + 12, Says(kComm),
             {{kLower, 0x00, 0x07}}),
    Transfer("MemoryBitRead", "Memory", "bitRead", 1 + 7, Says(kComm)),
    Transfer("MemoryBitWrite", "Memory", "bitWrite", 1 + 5, Says(kComm), {{kLower, 0x00, 0x00}}),
    Transfer("MemoryFill", "Memory", "fill", 1 + 7 + 12 + 7, Says("Comm failure during fill."),
             {{kLower, 0x05, 0x12}}, {{"fillStart", "05"}, {"fillStop", "12"}, {"fillData", "A5"}}),
    Transfer("MemoryTableRead", "Memory", "tableRead", 1 + 7,
             Says("Error reading table select byte.")),
    Transfer("MemoryTableWrite", "Memory", "tableWrite", 1 + 5 + 7,
             Says(kComm, {"Error reading back table select byte."}), {{kLower, 0x7F, 0x7F}},
             {{"tableSelect", "01"}}),
    Step("TwoWireStart", "sendStart", Box("ack", "Fail"), Box("ack", "START")),
    Step("TwoWireStop", "sendStop", Box("ack", "Fail"), Box("ack", "STOP")),
    Step("TwoWireNineClocks", "nineClocks", Box("ack", "FAIL"), Box("ack", "")),
    Step("TwoWireSendWrite", "sendWrite", Box("ack", "FALSE"), Box("ack", "FALSE")),
    Step("TwoWireSendByte", "sendByte1", Box("ack", "FALSE"), Box("ack", "FALSE")),
    Step("TwoWireReadAck", "readAck", Box("ack", "FALSE"), Box("ack", "TRUE")),
    Step("TwoWireReadNack", "readNack", Box("ack", "FALSE"), Box("ack", "TRUE")),
    // Strikes as A2h, the chip's address, is probed.
    {"TwoWireFind",
     "2-wire",
     "find",
     {},
     1 + 3 * 0x51 + 1,
     1 + 3 * 128,
     Box("searchResult", "No addresses found."),
     Box("searchResult", "No addresses found."),
     Box("searchResult", "No addresses found."),
     {}},
};

// --- The pages built on the conversions, the File page and the engineering page ---

constexpr int kVariant = Variant::kQV7B;  // every control of the General page is shown
const int kSettings = SettingsTableFor(kVariant);
const QString kUnreadable = "Communication Error.  Unable to read from the device.";

// A sweep that ends with the count of its samples that were not measured.
Shown SweepSays(int unmeasured) {
    return SaysAndBoxHolds(
        QString("%1 of 4 samples could not be read; their cells in the logs are empty.")
            .arg(unmeasured),
        "status", "Data written to files.");
}

// An action whose steps are its own: `prepare` runs before the fault is armed.
PageAction Own(const char* name, const char* tab, int answered, size_t commands, Shown onLine,
               Shown onChip, Shown onPort, std::vector<Span> writes, BenchStep prepare,
               BenchStep act, std::function<void(const TempHome&)> files = {}) {
    return {name,
            tab,
            "",
            {},
            answered,
            commands,
            onLine,
            onChip,
            onPort,
            std::move(writes),
            std::move(files),
            std::move(prepare),
            std::move(act)};
}
// The same failure whatever struck.
PageAction Own(const char* name, const char* tab, int answered, size_t commands, Shown failure,
               std::vector<Span> writes, BenchStep prepare, BenchStep act,
               std::function<void(const TempHome&)> files = {}) {
    return Own(name, tab, answered, commands, failure, failure, failure, std::move(writes),
               std::move(prepare), std::move(act), std::move(files));
}

BenchStep Nothing() {
    return [](const Bench&) {};
}
BenchStep Enter(const char* tab) {
    return [tab](const Bench& b) { b.Tab(tab); };
}
BenchStep Click(const char* button) {
    return [button](const Bench& b) { b.Click(button); };
}
// The tab whose entry and leaving send nothing to the board.
constexpr const char* kQuietTab = "2-wire";

std::string Contents(const std::filesystem::path& path) {
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    return ReadAll(path);
}
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The dump of the main device and the settings table: the title and the rows read before the
// fault, then the line that says the rest is missing, and the file closed.
void DumpEndsWithTheFailure(const TempHome& home) {
    const std::string text = Contents(home.Data() / "QV7Xdump.txt");
    EXPECT_EQ(text.rfind("QV7B Memory Map\t", 0), 0u) << text;
    EXPECT_NE(text.find("\r\nMain Device\r\n"), std::string::npos) << text;
    EXPECT_TRUE(EndsWith(text, "Communication errors occured while reading.\r\n")) << text;
}

// Log Temp: the header, a whole row for each sample read before the fault, then the sample that
// failed.
void TemperatureLogEndsAtTheFailedSample(const TempHome& home) {
    const std::string text = Contents(home.Data() / "QV7XLogTemp.txt");
    EXPECT_EQ(text.rfind("QV7x Temperature logger\t#Samples:3\tDelay(ms):10\r\n", 0), 0u) << text;
    const std::string heading = "Time\tTemp\tTempC\tVccd\tMON1d\tMON2d\tMON3d\r\n";
    const size_t at = text.find(heading);
    ASSERT_NE(at, std::string::npos) << text;
    std::string rest = text.substr(at + heading.size());
    int rows = 0;
    for (size_t end; (end = rest.find("\r\n")) != std::string::npos; rest.erase(0, end + 2)) {
        EXPECT_EQ(rest.rfind(std::to_string(10 * rows) + "\t", 0), 0u) << rest;
        ++rows;
    }
    EXPECT_EQ(rest, "2-wire fail at sample #: " + std::to_string(rows + 1) + ".") << text;
}

// The voltage sweep's MON1 log: two points of two samples. Every sample holds the word the chip
// has, or nothing (an empty cell) when it was not read: never bytes from a failed read, nor an
// earlier sample's word.
void SweepLogsOnlyWordsRead(const TempHome& home) {
    const std::string text = Contents(home.Data() / "Mon1.txt");
    const std::string header = "Force\t1\t2\tDelay(ms)=0";
    ASSERT_EQ(text.rfind(header, 0), 0u) << text;
    std::vector<std::string> values;
    std::string rest = text.substr(header.size());
    for (const char* point : {"\r\n0.0000", "\r\n1.0000"}) {
        ASSERT_EQ(rest.rfind(point, 0), 0u) << text;
        rest.erase(0, std::string(point).size());
        for (int sample = 0; sample < 2; ++sample) {
            ASSERT_EQ(rest.rfind("\t", 0), 0u) << text;
            const size_t end = rest.find_first_of("\t\r", 1);
            values.push_back(rest.substr(1, end == std::string::npos ? end : end - 1));
            rest.erase(0, end == std::string::npos ? rest.size() : end);
        }
    }
    EXPECT_EQ(rest, "") << text;
    for (const std::string& v : values) EXPECT_TRUE(v == "1234" || v.empty()) << text;
}

void TemplateComplete(const TempHome& home) {
    const std::string text = Contents(home.Data() / "QV7xTemplate.txt");
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(EndsWith(text, "\r\n")) << "the last line is whole";
}

// A failed write, or a board that did not answer the presence query before the next byte.
const QString kFillNoBoardText = "Error #620 occurred while parsing Table 0/1.";
const Shown kFillFailed = {"Communication Error #615 occurred while programming Table 0/1.",
                           {},
                           "status",
                           "Error...Table 0/1",
                           true,
                           {kFillNoBoardText}};
const Shown kFillNoBoard = SaysAndBoxHolds(kFillNoBoardText, "status", "Parse Error...Table 0/1");

// Reading 7Fh, selecting the settings table and clearing 6Fh on entry; the poll runs afterwards.
const size_t kRealTimeEntry = 1 + 7 + 5 + 5;
// One tick: presence, 18 bytes from 60h, 3 from 81h.
const size_t kPollTick = 1 + 24 + 9;
// Entering the resistor page: 6Eh and 7Fh read, the settings table selected, 80h read and
// written with TEN cleared, both positions read.
const size_t kResistorEntry = 1 + 7 + 7 + 5 + 7 + 5 + 8;

std::vector<PageAction> MoreActions() {
    const Span selectByte{kLower, Reg::kTableSelect, Reg::kTableSelect};
    const Span convUpdates{kLower, Reg::kConvUpdates, Reg::kConvUpdates};
    const Span mode{kSettings, Reg::kMode, Reg::kMode};
    return {
        // Strikes as 81h is addressed: the first block was read, the second fails.
        Own("RealTimeTick", "Real-time", 1 + 24 + 3, kPollTick,
            Box("status", "communication error"), {}, Nothing(),
            [](const Bench& b) { ASSERT_TRUE(b.ui.Tick()) << "the poll is not running"; }),
        Own("RealTimeClear", "Real-time", 3, 1 + 5 + 6 * 6 + 1, Says(""), {convUpdates}, Nothing(),
            Click("clear")),
        // Strikes as 7Fh is read: the selection that was not read is not put back on leaving.
        Own("RealTimeEnter", kQuietTab, 3, kRealTimeEntry, Says(""), {selectByte, convUpdates},
            Nothing(), Enter("Real-time")),
        Own("RealTimeLeave", "Real-time", 3, 1 + 5, Says(""), {selectByte}, Nothing(),
            Enter(kQuietTab)),
        // Strikes as 80h is read: a mode byte that was not read is never written back.
        Own("ResistorEnter", kQuietTab, 1 + 7 + 7 + 5 + 3, kResistorEntry, Says(kUnreadable),
            {selectByte, mode}, Nothing(), Enter("Manual Resistor Control")),
        // Strikes as the settings table is selected.
        Own("ResistorEnterSelect", kQuietTab, 1 + 7 + 7 + 3, kResistorEntry, Says(kUnreadable),
            {selectByte, mode}, Nothing(), Enter("Manual Resistor Control")),
        Own("ResistorLeave", "Manual Resistor Control", 3, 1 + 5 + 1 + 5, Says(""),
            {selectByte, mode}, Nothing(), Enter(kQuietTab)),
        Own("ResistorRead", "Manual Resistor Control", 3, 1 + 7, Says(kComm), {}, Nothing(),
            Click("read0")),
        Own(
            "ResistorWrite", "Manual Resistor Control", 3, 1 + 5, Says(kComm),
            {{kSettings, Reg::kResistor0 + 1, Reg::kResistor0 + 1}},
            [](const Bench& b) { b.Type("position1", "77"); }, Click("write1")),
        Own("ResistorReadBits", "Manual Resistor Control", 3, 1 + 7 + 7, Says(kComm), {}, Nothing(),
            Click("readBits")),
        // Strikes as 6Eh is read: the logic byte is not written from a failed read.
        Own("ResistorWriteBits", "Manual Resistor Control", 3, 1 + 7 + 5 + 5 + 7, Says(kComm),
            {{kLower, Reg::kLogicStates, Reg::kLogicStates}, mode}, Nothing(), Click("writeBits")),
        // Strikes in the main device's 128 bytes.
        Own(
            "FileDump", "File", 1 + 7 + 1 + 5 + 40, 300,
            BoxHolds("status", "Communication Error.\nExiting."), {selectByte},
            [](const Bench& b) {
                b.Tick("dumpMain");
                b.Tick("dumpSettings");
            },
            Click("dump"), DumpEndsWithTheFailure),
        // Strikes as table 1 is selected for the bytes of its upper half: bytes that would
        // land in whichever table was selected are not written.
        Own(
            "FileFill", "File", 2 + 7, 2 + 7 + 5 + 2 * (1 + 5) + 1 + 5, kFillFailed, kFillFailed,
            kFillNoBoard, {selectByte, {1, 0x82, 0x83}},
            [](const Bench& b) {
                const auto path = b.home.Path() / "program.txt";
                WriteAll(path, "Table 1\r\n130\t9\r\n131\t10\r\n");
                b.ui.fileAnswers.push_back(QString::fromStdString(path.string()));
            },
            Click("fill")),
        Own("FileTemplate", "File", 0, 0, BoxHolds("status", "Written to "), {}, Nothing(),
            Click("genTemplate"), TemplateComplete),
        // Strikes as CDh is read: the register boxes are emptied, neither the bytes of a failed
        // read nor what they showed before, that WrTMRegs would write.
        Own(
            "EngUnlockRead", "Eng", 1 + 5 + 8 + 3, 1 + 5 + 8 + 9,
            Shown{"Communication Error.", {}, "cd", ""},
            {selectByte, {Table::kTestMode, 0xC8, 0xCB}},
            [](const Bench& b) { b.Type("cd", "12"); }, Click("unlockRead")),
        Own(
            "EngWriteRegisters", "Eng", 3, 1 + 8, Says(""), {{Table::kTestMode, 0xCD, 0xCF}},
            [](const Bench& b) {
                b.Click("unlockRead");
                b.Type("cf", "04");
            },
            Click("writeRegisters")),
        Own(
            "EngWriteBits", "Eng", 3, 1 + 8, Says(""), {{Table::kTestMode, 0xCD, 0xCF}},
            [](const Bench& b) {
                b.Click("unlockRead");
                b.Tick("tmb2");
            },
            Click("writeBits")),
        // Strikes in the second sample; a chip that stops acknowledging fails the first.
        Own(
            "EngLogTemp", "Eng", 1 + 16 + 3, 1 + 3 * 16,
            Box("status", "2-wire fail at sample #: 2."),
            Box("status", "2-wire fail at sample #: 1."),
            Box("status", "2-wire fail at sample #: 2."), {},
            [](const Bench& b) {
                b.Type("logSamples", "3");
                b.Type("logDelay", "10");
            },
            Click("logTemp"), TemperatureLogEndsAtTheFailedSample),
        // Strikes as the second sample addresses 60h (a sample: presence, 12 bytes from 60h);
        // the instrument is the simulated one.
        // The line fault spoils the second sample; a silent chip every one; a vanished port
        // every one after the first.
        Own(
            "EngVoltageSweep", "Eng", 19 + 1 + 2, 4 * 19, SweepSays(1), SweepSays(4), SweepSays(3),
            {},
            [](const Bench& b) {
                qv7xsim_gpib_reset();
                b.sim.PokeLower(Reg::kMon1, 0x04);  // 1234
                b.sim.PokeLower(Reg::kMon1 + 1, 0xD2);
                b.Tick("vMon1");
                b.Type("vStart", "0");
                b.Type("vStop", "1");
                b.Type("vStep", "1");
                b.Type("vDelay", "0");
                b.Type("vSamples", "2");
            },
            Click("vBegin"), SweepLogsOnlyWordsRead),
        Own(
            "EngWiggle", "Eng", 3, 1 + 2 + 16 + 4 + 1, Box("status", "Error wiggling P6."), {},
            [](const Bench& b) { b.Type("edges", "2"); }, Click("wiggle")),
    };
}

std::vector<PageAction> AllActions() {
    std::vector<PageAction> all = kActions;
    for (PageAction& a : MoreActions()) all.push_back(std::move(a));
    return all;
}

// The chip's memory as the tests can see it: lower memory and the upper half of every table.
using Snapshot = std::map<std::pair<int, int>, uint8_t>;
constexpr int kTables[] = {0, 1, 2, 3, 4, 5, 0x0F};

Snapshot Memory(const sim::BoardSim& b) {
    Snapshot s;
    for (int a = 0x00; a <= 0x7F; ++a) s[{kLower, a}] = b.PeekLower(static_cast<uint8_t>(a));
    for (int t : kTables)
        for (int a = 0x80; a <= 0xFF; ++a) s[{t, a}] = b.PeekTable(t, static_cast<uint8_t>(a));
    return s;
}

bool MayWrite(const PageAction& action, std::pair<int, int> where) {
    return std::any_of(action.writes.begin(), action.writes.end(), [&](const Span& s) {
        return s.table == where.first && where.second >= s.first && where.second <= s.last;
    });
}

// The longest any action took under a fault, for the closing figures.
long longestMs = 0;

using Cell = std::tuple<Fault, PageAction>;

class FaultMatrix : public SheetFixture, public ::testing::WithParamInterface<Cell> {
  protected:
    static void TearDownTestSuite() {
        std::printf("longest_action_under_fault_ms: %ld\n", longestMs);
    }
    TempHome home;  // files an action writes land here
};

// The text of a line box or of a status box that collects lines.
QString TextOf(QWidget* page, const char* name) {
    if (auto* line = page->findChild<QLineEdit*>(name)) return line->text();
    if (auto* lines = page->findChild<QPlainTextEdit*>(name)) return lines->toPlainText();
    ADD_FAILURE() << "no box named " << name;
    return {};
}

TEST_P(FaultMatrix, ActionEndsInTimeSaysSoAndWritesNothingElse) {
    const auto& [fault, action] = GetParam();
    Open(kVariant);
    sheet->ShowEngineeringTab();
    ASSERT_EQ(ChooseTab(action.tab), action.tab);
    const Bench bench{*sheet, ui, hw.sim, home};
    if (action.prepare) action.prepare(bench);
    QWidget* page = sheet->Tabs()->currentWidget();
    for (const auto& [box, text] : action.boxes) Type(Find<QLineEdit>(page, box), text);
    const Snapshot before = Memory(hw.sim);
    ClearRecords();
    fault.arm(hw.sim, action.answered);

    const auto start = Clock::now();
    if (action.act)
        action.act(bench);
    else
        Find<QPushButton>(page, action.button)->click();
    const long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    longestMs = std::max(longestMs, ms);
    page = sheet->Tabs()->currentWidget();

    // Each command waits at most its own time limit: 100 ms for the presence query, 80 ms for a
    // byte read; the rest is slack for a busy machine. Pauses go through the recording seam.
    const long allowed = 100 + 80 * std::max(0L, static_cast<long>(action.commands) - 1) + 300;
    EXPECT_LE(ms, allowed);
    EXPECT_LE(hw.sim.Traffic().size(), action.commands);

    const Shown& expected = fault.struck == Struck::Line   ? action.onLine
                            : fault.struck == Struck::Chip ? action.onChip
                                                           : action.onPort;
    if (expected.first.isEmpty()) {
        EXPECT_EQ(ui.messages, QStringList{});
    } else {
        ASSERT_FALSE(ui.messages.isEmpty());
        if (!expected.orFirst.contains(ui.messages.first())) {
            EXPECT_EQ(ui.messages.first(), expected.first);
        }
        for (const QString& m : ui.messages.mid(1))
            EXPECT_TRUE(expected.also.contains(m)) << m.toStdString();
    }
    const QString shownText = expected.box ? TextOf(page, expected.box) : QString();
    if (expected.box && expected.part) {
        EXPECT_TRUE(shownText.contains(expected.text)) << shownText.toStdString();
    } else if (expected.box) {
        EXPECT_EQ(shownText, expected.text);
    }

    if (action.filesAfterwards) action.filesAfterwards(home);

    const Snapshot after = Memory(hw.sim);
    for (const auto& [where, value] : after) {
        if (MayWrite(action, where)) continue;
        EXPECT_EQ(value, before.at(where))
            << "table " << where.first << " address " << std::hex << where.second;
    }

    std::printf("fault_matrix %s x %s: %s%s in %ld ms\n", fault.name, action.name,
                ui.messages.join(" / ").toStdString().c_str(),
                expected.box ? (" [" + shownText.simplified() + "]").toStdString().c_str() : "",
                ms);
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix,
                         ::testing::Combine(::testing::ValuesIn(kFaults),
                                            ::testing::ValuesIn(AllActions())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
