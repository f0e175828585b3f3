// The board's serial device disappears while the program holds it (a USB adapter pulled out):
// every page goes on as with a board that does not answer, and nothing waits or spins.
#include <QPushButton>
#include <chrono>
#include <ctime>

#include "CQVPropPage_2Wire.h"
#include "CQVPropPage_General.h"
#include "SheetFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

long ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

struct NoBoardCase {
    const char* tab;
    const char* button;
    QStringList messages;  // what the page says when the board does not answer
    const char* box;       // a 2-wire box to look at afterwards, or none
    QString boxText;
};

class VanishedPortTest : public SheetFixture {
  protected:
    QPushButton* Button(const char* tab, const char* name) {
        EXPECT_EQ(ChooseTab(tab), tab);
        return Find<QPushButton>(sheet->Tabs()->currentWidget(), name);
    }
};

TEST_F(VanishedPortTest, EveryActionEndsAsWithoutABoardAndAtOnce) {
    Open(3);
    for (const char* box : {"pw11", "pw12", "pw13", "pw14"})
        Type(Find<QLineEdit>(&sheet->General(), box), "00");
    hw.sim.HangUpAfter(0);
    const NoBoardCase cases[] = {
        {"General", "read", {}, nullptr, ""},
        {"General", "adenRead", {"EV board not found."}, nullptr, ""},
        {"General", "adenWrite", {"EV board not found."}, nullptr, ""},
        {"General", "pweWrite", {}, nullptr, ""},
        {"General", "pw1Write", {}, nullptr, ""},
        {"Memory", "tableRead", {"No eval board found."}, nullptr, ""},
        {"Memory", "read1", {}, nullptr, ""},
        {"Memory", "pageWrite2", {}, nullptr, ""},
        {"Memory", "fill", {}, nullptr, ""},
        {"2-wire", "find", {}, "searchResult", "Eval board not found."},
        {"2-wire", "sendStart", {}, "ack", ""},
        {"2-wire", "readAck", {}, "ack", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tab) + " " + c.button);
        QPushButton* button = Button(c.tab, c.button);
        ui.messages.clear();
        const long cpuBefore = ThreadCpuMs();
        const auto start = Clock::now();
        button->click();
        // The first command after the hang-up notices it; none waits a read time-out.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
        EXPECT_LT(ThreadCpuMs() - cpuBefore, 50);
        EXPECT_EQ(ui.messages, c.messages);
        if (c.box) {
            EXPECT_EQ(Find<QLineEdit>(&sheet->TwoWire(), c.box)->text(), c.boxText);
        }
    }
    EXPECT_TRUE(hw.board->PortVanished());
}

}  // namespace
