// Every page action against every way the board, the chip or the line can fail in the middle of
// it: the action ends within the time its commands are allowed, says what the page says about a
// failed transfer, and changes no byte of the chip other than those it was writing.
//
// To add a page's actions, add rows to kActions: the tab, the button, the boxes to fill first,
// how many answers come before the fault strikes, how many board commands the action sends when
// all goes well, what it shows under each kind of fault, the bytes it may write, and for an action
// that writes a file, a check of that file (it must be closed with what had been written).
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>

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

// What an action shows: its messages (the first, then any of `also`), or a box's text.
struct Shown {
    QString first;
    QStringList also;
    const char* box = nullptr;
    QString text;
};

Shown Says(QString first, QStringList also = {}) {
    return {std::move(first), std::move(also), nullptr, ""};
}
Shown Box(const char* box, QString text) { return {"", {}, box, std::move(text)}; }

// Chip bytes an action may write: lower memory (table -1) or a table's upper half.
struct Span {
    int table;
    int first, last;
};
constexpr int kLower = -1;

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

TEST_P(FaultMatrix, ActionEndsInTimeSaysSoAndWritesNothingElse) {
    const auto& [fault, action] = GetParam();
    Open(3);  // QV7B: every control of the General page is shown
    ASSERT_EQ(ChooseTab(action.tab), action.tab);
    QWidget* page = sheet->Tabs()->currentWidget();
    for (const auto& [box, text] : action.boxes) Type(Find<QLineEdit>(page, box), text);
    const Snapshot before = Memory(hw.sim);
    ClearRecords();
    fault.arm(hw.sim, action.answered);

    const auto start = Clock::now();
    Find<QPushButton>(page, action.button)->click();
    const long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    longestMs = std::max(longestMs, ms);

    // Each command waits at most its own time limit: 100 ms for the presence query, 80 ms for a
    // byte read; the rest is slack for a busy machine.
    const long allowed = 100 + 80 * static_cast<long>(action.commands - 1) + 300;
    EXPECT_LE(ms, allowed);
    EXPECT_LE(hw.sim.Traffic().size(), action.commands);

    const Shown& expected = fault.struck == Struck::Line   ? action.onLine
                            : fault.struck == Struck::Chip ? action.onChip
                                                           : action.onPort;
    if (expected.first.isEmpty()) {
        EXPECT_EQ(ui.messages, QStringList{});
    } else {
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.first(), expected.first);
        for (const QString& m : ui.messages.mid(1))
            EXPECT_TRUE(expected.also.contains(m)) << m.toStdString();
    }
    if (expected.box) {
        EXPECT_EQ(Find<QLineEdit>(page, expected.box)->text(), expected.text);
    }

    if (action.filesAfterwards) action.filesAfterwards(home);

    const Snapshot after = Memory(hw.sim);
    for (const auto& [where, value] : after) {
        if (MayWrite(action, where)) continue;
        EXPECT_EQ(value, before.at(where))
            << "table " << where.first << " address " << std::hex << where.second;
    }

    std::printf(
        "fault_matrix %s x %s: %s%s in %ld ms\n", fault.name, action.name,
        ui.messages.join(" / ").toStdString().c_str(),
        expected.box
            ? (" [" + Find<QLineEdit>(page, expected.box)->text() + "]").toStdString().c_str()
            : "",
        ms);
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix,
                         ::testing::Combine(::testing::ValuesIn(kFaults),
                                            ::testing::ValuesIn(kActions)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
