/*
 * Drives the 2-wire page of the property sheet against the simulated board. Each test types into
 * the page's boxes and clicks its buttons by object name, then compares the application's slave
 * address, the simulator's request text, the acknowledge, read and search boxes, and the messages
 * the UI collected. Several tests build a transaction one button at a time (start, address, byte,
 * repeated start, read) and use DropAnswers to lose the answer to one chosen request.
 */
#include <QPushButton>
#include <functional>
#include <tuple>

#include "CQVPropPage_2Wire.h"
#include "SheetFixture.h"

namespace {

class TwoWirePageTest : public SheetFixture {
  protected:
    void SetUp() override {
        Open();
        ASSERT_EQ(ChooseTab("2-wire"), "2-wire");
        // Clearing after the tab is chosen starts every test with no requests or messages on
        // record, so the checks see only what the test's own clicks caused.
        ClearRecords();
    }
    QWidget* Page() { return &sheet->TwoWire(); }
    QLineEdit* Box(const char* name) { return Find<QLineEdit>(Page(), name); }
    void Click(const char* name) { Find<QPushButton>(Page(), name)->click(); }
};

TEST_F(TwoWirePageTest, EnterInAddressBoxAppliesTheAddressWithoutBusTraffic) {
    app.SoftwareSlaveAddress = 0x00;
    Type(Box("address"), "a2");
    PressEnter(Box("address"));
    // The lower-case text is read as hexadecimal and shown back in upper case; Enter applies it
    // yet sends nothing to the board.
    EXPECT_EQ(app.SoftwareSlaveAddress, 0xA2);
    EXPECT_EQ(Box("address")->text(), "A2");
    EXPECT_EQ(hw.sim.RequestsText(), "");
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(TwoWirePageTest, InvalidAddressIsRefusedAndKeptInTheBox) {
    // All four are refused: three digits, empty, a letter past F, and a leading space. The box
    // keeps the typed text and the address stays 0xA2.
    for (const char* text : {"A23", "", "G1", " 1"}) {
        Type(Box("address"), text);
        Click("change");
        EXPECT_EQ(ui.messages, QStringList{"Invalid address."}) << text;
        EXPECT_EQ(Box("address")->text(), text);
        EXPECT_EQ(app.SoftwareSlaveAddress, 0xA2);
        ui.messages.clear();
    }
}

TEST_F(TwoWirePageTest, AddressNotAppliedIsDiscardedOnTheNextVisit) {
    Type(Box("address"), "33");
    ChooseTab("General");
    ASSERT_EQ(ChooseTab("2-wire"), "2-wire");
    // Coming back to the tab puts the applied address into the box and drops the unapplied 33.
    EXPECT_EQ(Box("address")->text(), "A2");
}

TEST_F(TwoWirePageTest, SingleDigitIsSentAsLowNibbleAndNormalised) {
    Type(Box("data2"), "7");
    PressEnter(Box("data2"));
    // Each step is preceded by the presence query C2 00; A1 07 then carries the byte, a single
    // digit being taken as 07h.
    EXPECT_EQ(hw.sim.RequestsText(), "C2 00, A1 07");
    EXPECT_EQ(Box("data2")->text(), "07");
}

TEST_F(TwoWirePageTest, EmptyDataBoxSendsNothing) {
    Type(Box("data3"), "");
    Click("sendByte3");
    EXPECT_EQ(ui.messages, QStringList{"Invalid data."});
    EXPECT_EQ(hw.sim.RequestsText(), "");
    EXPECT_EQ(Box("data3")->text(), "");
}

TEST_F(TwoWirePageTest, WriteAndReadAddressesFollowTheChangedAddress) {
    Type(Box("address"), "A3");
    Click("change");
    Click("sendWrite");
    // The change makes the address A3h. The write address clears its lowest bit, giving A2h, and
    // the read address sets it, giving A3h.
    EXPECT_EQ(hw.sim.RequestsText(), "C2 00, A1 A2");
    hw.sim.ClearTraffic();
    Click("sendRead");
    EXPECT_EQ(hw.sim.RequestsText(), "C2 00, A1 A3");
}

TEST_F(TwoWirePageTest, AckBoxTellsEachStepsOutcome) {
    Click("sendStart");
    EXPECT_EQ(Box("ack")->text(), "START");
    Click("nineClocks");
    EXPECT_EQ(Box("ack")->text(), "");
    Click("sendStop");
    EXPECT_EQ(Box("ack")->text(), "STOP");
    // With the chip absent the address byte is not acknowledged, which the box shows as FALSE.
    hw.sim.SetChipPresent(false);
    Click("sendStart");
    Click("sendWrite");
    EXPECT_EQ(Box("ack")->text(), "FALSE");
}

TEST_F(TwoWirePageTest, WithoutBoardTheAckBoxStaysAndDataIsStillNormalised) {
    Click("sendStart");
    // With this status answer the board counts as absent, as the "board gone" search case shows.
    // The byte and the stop send only the presence query, and the box keeps START, but "b" is
    // still normalised to 0B.
    hw.sim.SetStatusAnswer(std::vector<uint8_t>{0x0A, 0x00, 0xD2});
    Type(Box("data1"), "b");
    Click("sendByte1");
    Click("sendStop");
    EXPECT_EQ(Box("ack")->text(), "START");
    EXPECT_EQ(Box("data1")->text(), "0B");
    EXPECT_EQ(hw.sim.RequestsText(), "C2 00, A0 00, C2 00, C2 00");
}

TEST_F(TwoWirePageTest, RandomReadBuiltFromButtonsShowsTheByte) {
    hw.sim.PokeLower(0x10, 0x5A);
    Type(Box("data1"), "10");
    for (const char* step : {"sendStart", "sendWrite", "sendByte1", "sendStart", "sendRead"})
        Click(step);
    // Only the final read is compared: after the presence query it sends A2 with 00, where the
    // acknowledged read sends 01.
    hw.sim.ClearTraffic();
    Click("readNack");
    EXPECT_EQ(hw.sim.RequestsText(), "C2 00, A2 00");
    EXPECT_EQ(Box("readData")->text(), "5A");
    EXPECT_EQ(Box("ack")->text(), "TRUE");
    Click("sendStop");
}

TEST_F(TwoWirePageTest, LostAnswerShowsEachStepsFailureText) {
    const std::tuple<const char*, const char*, QString> cases[] = {
        {"sendStart", "C2 00, A0 00", "Fail"},
        {"sendStop", "C2 00, A3 00", "Fail"},
        {"nineClocks", "C2 00, A4 00", "FAIL"},
        {"sendWrite", "C2 00, A1 A2", "FALSE"},
    };
    // The failure text differs per step: Fail for start and stop, FAIL for the nine clocks, FALSE
    // for the write address.
    for (const auto& [button, requests, failure] : cases) {
        Click("sendStart");  // the acknowledge box shows a success text before each case
        ClearRecords();
        hw.sim.DropAnswers(1, 1);  // the presence query is answered, the step is not
        Click(button);
        EXPECT_EQ(hw.sim.RequestsText(), requests) << button;
        EXPECT_EQ(Box("ack")->text(), failure) << button;
        // A step's lost answer shows only in the box, never as a message.
        EXPECT_TRUE(ui.messages.isEmpty()) << button;
    }
}

TEST_F(TwoWirePageTest, ReadWithAckShowsTheByteAndAFailedReadShowsFalseWithItsByte) {
    hw.sim.PokeLower(0x10, 0x5A);
    Type(Box("data1"), "10");
    for (const char* step : {"sendStart", "sendWrite", "sendByte1", "sendStart", "sendRead"})
        Click(step);
    hw.sim.ClearTraffic();
    Click("readAck");
    EXPECT_EQ(hw.sim.RequestsText(), "C2 00, A2 01");
    EXPECT_EQ(Box("readData")->text(), "5A");
    EXPECT_EQ(Box("ack")->text(), "TRUE");
    // This time the read's own answer is lost, just after the presence query.
    hw.sim.DropAnswers(1, 1);
    Click("readAck");
    EXPECT_EQ(Box("ack")->text(), "FALSE");
    EXPECT_EQ(Box("readData")->text(), "00");  // what the failed read delivered, meaningless
    EXPECT_TRUE(ui.messages.isEmpty());
    Click("sendStop");
}

// A search case: a name for the failure output, a change made to the simulator before the search,
// and the expected result text.
struct FindCase {
    const char* name;
    std::function<void(sim::BoardSim&)> setUp;
    QString result;
};

TEST_F(TwoWirePageTest, FindListsTheAnsweringAddresses) {
    const FindCase cases[] = {
        {"chip and aux", [](sim::BoardSim& s) { s.SetAuxPresent(true); }, "A0 A2 found."},
        {"nobody",
         [](sim::BoardSim& s) {
             s.SetAuxPresent(false);
             s.SetChipPresent(false);
         },
         "No addresses found."},
        {"board gone",
         [](sim::BoardSim& s) {
             s.SetStatusAnswer(std::vector<uint8_t>{0x0A, 0x00, 0xD2});
         },
         "Eval board not found."},
    };
    // The cases share one simulator and run in order, so settings carry over. "nobody" turns off
    // the aux that the first case turned on, and "board gone" keeps both chips absent.
    for (const auto& c : cases) {
        c.setUp(hw.sim);
        ClearRecords();
        Click("find");
        EXPECT_EQ(Box("searchResult")->text(), c.result) << c.name;
    }
}

// Records the texts a box had each time it was painted.
class PaintedTexts : public QObject {
  public:
    // Returns false, so each paint still reaches the box; the filter only reads the box's text at
    // that moment.
    explicit PaintedTexts(QLineEdit* box) : box_(box) { box->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) texts << box_->text();
        return false;
    }
    QStringList texts;

  private:
    QLineEdit* box_;
};

TEST_F(TwoWirePageTest, FindShowsFindingBeforeTheSearch) {
    // Offscreen, the box gets paint events only once the window has been exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    PaintedTexts painted(Box("searchResult"));
    Click("find");
    // The only paint during the click shows Finding..., so the box is repainted before the probes
    // begin and not again before the click returns.
    EXPECT_EQ(painted.texts, QStringList{"Finding..."});
    EXPECT_EQ(Box("searchResult")->text(), "A2 found.");
}

TEST_F(TwoWirePageTest, FindProbesEveryWriteAddressInOrder) {
    Click("find");
    auto traffic = hw.sim.Traffic();
    // One presence query, then three requests for each of 128 addresses: 1 + 384 = 385 in all.
    ASSERT_EQ(traffic.size(), 1u + 3 * 128);
    EXPECT_EQ(traffic[0].request, (std::vector<uint8_t>{0xC2, 0x00}));
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(traffic[1 + 3 * i].request, (std::vector<uint8_t>{0xA0, 0x00}));
        // The probed address is 2 * i, every even write address from 00h to FEh; for i = 81 it is
        // A2h.
        EXPECT_EQ(traffic[2 + 3 * i].request, (std::vector<uint8_t>{0xA1, uint8_t(2 * i)}));
        EXPECT_EQ(traffic[3 + 3 * i].request, (std::vector<uint8_t>{0xA3, 0x00}));
    }
}

}  // namespace
