// The look-up tables window on a simulated board: its write against "Fill Device" on the wire,
// a read that loses an answer, a verify that finds a difference, Save then "Fill Device", edits
// through the table's editor and the chart's mouse events with undo and redo, and the marker of
// the Real-time page's poll.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include "CQVPropPage_File.h"
#include "CQVPropPage_Memory.h"
#include "CQVPropPage_RealTime.h"
#include "FileText.h"
#include "LutFiles.h"
#include "LutModel.h"
#include "LutSample.h"
#include "LutWindow.h"
#include "SheetFixture.h"
#include "TempHome.h"
#include "TemplateFile.h"
#include "WireText.h"

namespace {

// The requests without the board's presence questions, which the loader asks per section.
std::string WithoutPresence(std::string text) {
    // Each "C2 00, " (seven characters) is cut, so "C2 00, A1 07" becomes "A1 07". A presence
    // query that is the very last request has no trailing comma and stays.
    for (size_t at; (at = text.find("C2 00, ")) != std::string::npos;) text.erase(at, 7);
    return text;
}

class LutWindowTest : public SheetFixture {
  protected:
    // The sheet is destroyed first, before the fixture's own members such as home.
    void TearDown() override { sheet.reset(); }
    // Opens the sheet for the variant and opens the tables window from its button. It then lets
    // the window's events run and clears the records, so each test sees only its own traffic,
    // messages and pauses.
    LutWindow& OpenTables(int variant = Variant::kQV7A) {
        Open(variant);
        Find<QPushButton>(sheet.get(), "lookUpTables")->click();
        EXPECT_NE(sheet->LookUpTables(), nullptr);
        QApplication::processEvents();
        ClearRecords();
        return *sheet->LookUpTables();
    }
    void Click(const char* name) { Find<QPushButton>(Win(), name)->click(); }
    LutWindow* Win() { return sheet->LookUpTables(); }
    void Check(const char* name, bool on) { Find<QCheckBox>(Win(), name)->setChecked(on); }
    // Writes both resistors' tables straight into the simulated chip, at the table and addresses
    // the variant uses; Chip reads them back the same way.
    void SetChip(int variant, const LutPair& tables) {
        for (int r = 0; r < 2; ++r)
            for (int e = 0; e < Reg::kLutTemperatureEntries; ++e)
                hw.sim.PokeTable(LutTableFor(variant, r), LutAddress(e), tables[r][e]);
    }
    LutPair Chip(int variant) {
        LutPair tables{};
        for (int r = 0; r < 2; ++r)
            for (int e = 0; e < Reg::kLutTemperatureEntries; ++e)
                tables[r][e] = hw.sim.PeekTable(LutTableFor(variant, r), LutAddress(e));
        return tables;
    }
    // Counts the recorded 20-millisecond pauses; the write test compares this count between the
    // window and Fill Device.
    size_t WritePauses() const {
        return std::count_if(ui.pauses.begin(), ui.pauses.end(),
                             [](auto& p) { return p.milliseconds == 20; });
    }

    TempHome home;
};

}  // namespace

// Write sends, byte for byte, what "Fill Device" sends for a file holding the same tables (less
// the presence question the loader asks before each section); Save gives that very file.
TEST_F(LutWindowTest, WriteIsTheLoadersTrafficAndSaveIsWhatFillDeviceLoads) {
    for (int variant : {Variant::kQV7A, Variant::kQV7B}) {
        SCOPED_TRACE(variant);
        OpenTables(variant);
        // A known 7Fh value lets the check after the write show that the select was put back.
        hw.sim.PokeLower(0x7F, 0x01);
        Win()->Model().SetTables(SampleTables());
        // With both tables written and no verify, the traffic should match what Fill Device sends
        // for the same file.
        Check("writeBoth", true);
        Check("verify", false);
        Click("write");
        const std::string byWindow = WithoutPresence(hw.sim.RequestsText());
        const size_t windowPauses = WritePauses();
        EXPECT_EQ(Chip(variant), SampleTables());
        EXPECT_EQ(hw.sim.PeekLower(0x7F), 0x01);

        const auto saved = home.Path() / "tables.txt";
        ui.fileAnswers.push_back(QString::fromStdString(saved.string()));
        Click("save");
        EXPECT_EQ(ReadAll(saved), LookUpTablesFileText(variant, SampleTables()));
        // The chip is emptied so that only Fill Device can bring the tables back.
        SetChip(variant, {});
        ASSERT_EQ(ChooseTab("File"), "File");
        ClearRecords();
        ui.fileAnswers.push_back(QString::fromStdString(saved.string()));
        Find<QPushButton>(&sheet->File(), "fill")->click();
        EXPECT_EQ(Chip(variant), SampleTables());
        EXPECT_EQ(WithoutPresence(hw.sim.RequestsText()), byWindow);
        EXPECT_EQ(WritePauses(), windowPauses);
        // Both paths wait the same number of times, 18 pauses, for either variant.
        EXPECT_EQ(windowPauses, 18u);
        // The sheet is destroyed and the traffic cleared, so the next variant starts from a
        // freshly opened window.
        sheet.reset();
        hw.sim.ClearTraffic();
    }
}

// Answers lost at each step of one table's write: 7Fh is put back whenever it was read, nothing
// is marked as written, and the window says so.
TEST_F(LutWindowTest, AFailedWritePutsTheSelectBackAndMarksNothingWritten) {
    OpenTables();
    LutPair tables = Win()->Model().Tables();
    // Changing one entry gives table 0 an edit, which the failed write must leave marked as
    // unwritten.
    tables[0][5] = 7;
    Win()->Model().SetTables(tables);
    // Requests: presence, then the write: 7Fh read is 5 requests, its select 4, each block 11.
    for (int after : {1, 4, 8, 20, 60, 100, 105}) {
        SCOPED_TRACE(after);
        hw.sim.PokeLower(0x7F, 0x01);
        ClearRecords();
        hw.sim.DropAnswers(1, after);
        Click("write");
        EXPECT_TRUE(Win()->Model().TableUnwritten(0));
        EXPECT_FALSE(ui.messages.isEmpty());
        // Only once the 7Fh read has been answered, after above 5, is there a value to put back.
        if (after > 5) {
            EXPECT_EQ(hw.sim.PeekLower(0x7F), 0x01);
        }
        // An answer lost during the blocks may surface in the write or in its read-back, so either
        // text is accepted.
        EXPECT_TRUE(ui.messages.back().contains("Resistor 0 (table 2) could not be written.") ||
                    ui.messages.back().contains("could not be read back"))
            << ui.messages.back().toStdString();
    }
}

TEST_F(LutWindowTest, AReadThatLosesAnAnswerShowsNothingOfThatTable) {
    OpenTables();
    SetChip(Variant::kQV7A, SampleTables());
    // This is what the window holds before the read; resistor 0's failed read must leave it as it
    // was.
    const LutPair before = Win()->Model().Tables();
    const uint8_t select = hw.sim.PeekLower(0x7F);
    // presence, 7Fh read (5), select (4), then the third block of table 2.
    hw.sim.DropAnswers(1, 1 + 5 + 4 + 2 * 12 + 3);
    Click("read");
    EXPECT_EQ(ui.messages, QStringList{"Resistor 0 (table 2) could not be read."});
    EXPECT_EQ(Win()->Model().Tables()[0], before[0]);
    // Resistor 1 is still read after resistor 0 fails, and its values arrive as read, not as
    // unwritten edits.
    EXPECT_EQ(Win()->Model().Tables()[1], SampleTables()[1]);
    EXPECT_FALSE(Win()->Model().TableUnwritten(1));
    EXPECT_EQ(hw.sim.PeekLower(0x7F), select);
}

TEST_F(LutWindowTest, VerifyNamesTheEntryThatReadsBackWrong) {
    OpenTables();
    Win()->Model().SetTables(SampleTables());
    hw.sim.SetReadCorruption(0x84, 0x01);  // -32 °C, in whichever table is selected
    Click("write");
    // Verify is on when the window opens, since the test never checks the box. The read-back of
    // 84h is off in its lowest bit (12 reads as 13, 246 as 247), and one message lists both
    // entries.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0],
              "Resistor 0 at 84h (-32 °C): wrote 12, read 13\n"
              "Resistor 1 at 84h (-32 °C): wrote 246, read 247");
    // A verify difference marks both tables unwritten, although the chip holds the right values.
    EXPECT_TRUE(Win()->Model().TableUnwritten(0));
    EXPECT_TRUE(Win()->Model().TableUnwritten(1));
    EXPECT_EQ(Chip(Variant::kQV7A), SampleTables());  // written, but not known to be
    // With the corruption gone, a second write verifies cleanly and clears both marks.
    hw.sim.SetReadCorruption(0x84, 0);
    ClearRecords();
    Click("write");
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(Win()->Model().TableUnwritten(0) || Win()->Model().TableUnwritten(1));
    EXPECT_TRUE(Win()->StatusText().endsWith("Written and verified: R0, R1."));
}

TEST_F(LutWindowTest, WithoutABoardReadAndWriteSaySoAndFilesStillWork) {
    OpenTables();
    // A silent simulator answers nothing, so read and write each give the same message; the CSV
    // import that follows needs no board.
    hw.sim.SetSilent(true);
    Click("read");
    Check("writeBoth", true);
    Click("write");
    EXPECT_EQ(ui.messages, (QStringList{"Eval board not found.", "Eval board not found."}));
    const auto csv = home.Path() / "t.csv";
    WriteAll(csv, LookUpTablesCsv(SampleTables()));
    ui.fileAnswers.push_back(QString::fromStdString(csv.string()));
    Click("importCsv");
    EXPECT_EQ(Win()->Model().Tables(), SampleTables());
}

// Typing into several selected cells at once, a refusal in the program's words, then Ctrl+Z and
// Ctrl+Shift+Z on the window.
TEST_F(LutWindowTest, TypedEditsAreRefusedOrUndoneAndRedone) {
    OpenTables();
    QTableView* table = Win()->Table();
    // Selects rows firstRow to lastRow across both resistor columns, with the current cell at the
    // first row's R0, so one typed value applies to the whole range.
    auto select = [&](int firstRow, int lastRow) {
        QItemSelection range(table->model()->index(firstRow, LutModel::kR0),
                             table->model()->index(lastRow, LutModel::kR1));
        table->setCurrentIndex(table->model()->index(firstRow, LutModel::kR0));
        table->selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
    };
    auto type = [&](const QString& text) {
        table->setFocus();
        QTest::keyClick(table, Qt::Key_F2);
        QLineEdit* editor = nullptr;  // a closed editor lingers until it is deleted
        for (QLineEdit* e : table->findChildren<QLineEdit*>("cellEditor"))
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();  // the delegate commits from the event loop
    };
    // Typing 100 into rows 3 to 5 sets six cells at once; every other entry keeps the 255 the
    // window opened with.
    select(3, 5);
    type("100");
    for (int r = 0; r < 2; ++r)
        for (int e = 0; e < Reg::kLutTemperatureEntries; ++e)
            EXPECT_EQ(Win()->Model().Tables()[r][e], e >= 3 && e <= 5 ? 100 : 255);
    EXPECT_TRUE(Win()->Model().Unwritten(1, 4));
    // Six unwritten points: three rows times two resistors.
    EXPECT_EQ(Win()->Chart()->Unwritten()->count(), 6);
    select(10, 10);
    // 256 is out of range and 1,5 is not an integer. Both are refused, each with its own message,
    // and entry 10 keeps 255.
    type("256");
    type("1,5");
    EXPECT_EQ(ui.messages, (QStringList{"Invalid Resistor 0 value.", "Please enter an integer."}));
    EXPECT_EQ(Win()->Model().Tables()[0][10], 255);

    // One Ctrl+Z on the window undoes the whole six-cell typing, since the refused edits added no
    // undo step; Ctrl+Shift+Z redoes it.
    QTest::keyClick(Win(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Win()->Model().Tables()[0][4], 255);
    EXPECT_EQ(Win()->Chart()->Unwritten()->count(), 0);
    QTest::keyClick(Win(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Win()->Model().Tables()[1][5], 100);
}

TEST_F(LutWindowTest, StraightLineOffsetAndCopyOverTheSelection) {
    OpenTables();
    LutPair tables = Win()->Model().Tables();
    tables[0][0] = 0;
    tables[0][10] = 100;
    Win()->Model().SetTables(tables);
    QTableView* table = Win()->Table();
    table->selectionModel()->select(QItemSelection(table->model()->index(0, LutModel::kR0),
                                                   table->model()->index(10, LutModel::kR0)),
                                    QItemSelectionModel::ClearAndSelect);
    // Rows 0 to 10 of the R0 column make 11 points marked as selected on the chart.
    EXPECT_EQ(Win()->Chart()->Selected()->count(), 11);
    Click("straightLine");
    // The line runs from 0 at entry 0 to 100 at entry 10, so entry 5 gets 0 + 100 * 5 / 10 = 50.
    EXPECT_EQ(Win()->Model().Tables()[0][5], 50);
    Find<QLineEdit>(Win(), "offset")->setText("200");
    Click("addOffset");
    EXPECT_EQ(Win()->Model().Tables()[0][0], 200);
    EXPECT_EQ(Win()->Model().Tables()[0][5], 250);
    // 100 + 200 = 300 is clamped to 255.
    EXPECT_EQ(Win()->Model().Tables()[0][10], 255);
    Click("copyR0");
    EXPECT_EQ(Win()->Model().Tables()[1], Win()->Model().Tables()[0]);
    // Two undos take back the copy and the offset, leaving the straight line.
    Win()->UndoStack()->undo();
    Win()->UndoStack()->undo();
    EXPECT_EQ(Win()->Model().Tables()[0][5], 50);
}

// A press on a point, a move and a release, as the mouse sends them to the chart.
TEST_F(LutWindowTest, DraggingAPointSnapsToWholePositionsAndIsOneEdit) {
    LutWindow& win = OpenTables();
    LutPair tables = win.Model().Tables();
    tables[0].fill(100);
    tables[1].fill(200);
    win.Model().SetTables(tables);
    QApplication::processEvents();
    LutChart* chart = win.Chart();
    const QPoint from = chart->PointPosition(0, 20);
    // Halfway between R1's point at 200 and R0's point at 100 on entry 20 is where 150 is drawn.
    const QPoint at150 = chart->PointPosition(1, 20) + (from - chart->PointPosition(1, 20)) / 2;
    QTest::mousePress(chart->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(chart->viewport(), at150);
    QTest::mouseMove(chart->viewport(), QPoint(from.x(), -50));  // above the top: 255
    QTest::mouseMove(chart->viewport(), at150);
    QTest::mouseRelease(chart->viewport(), Qt::LeftButton, {}, at150);
    // The drag snaps to a whole value within one of 150 and changes only entry 20. Despite three
    // moves, it pushes a single undo command.
    EXPECT_NEAR(win.Model().Tables()[0][20], 150, 1);
    EXPECT_EQ(win.Model().Tables()[0][19], 100);
    EXPECT_EQ(win.UndoStack()->count(), 1);
    QTest::mousePress(chart->viewport(), Qt::LeftButton, {}, chart->PointPosition(0, 20));
    QTest::mouseMove(chart->viewport(), QPoint(from.x(), chart->height() + 50));
    QTest::mouseRelease(chart->viewport(), Qt::LeftButton, {},
                        QPoint(from.x(), chart->height() + 50));
    // Below the chart's bottom the value becomes 0.
    EXPECT_EQ(win.Model().Tables()[0][20], 0);
    // Two undos, one per drag, bring entry 20 back to 100.
    win.UndoStack()->undo();
    win.UndoStack()->undo();
    EXPECT_EQ(win.Model().Tables()[0][20], 100);
}

// The marker follows the Real-time page's poll and adds nothing to the line.
TEST_F(LutWindowTest, TheChipsPlaceComesFromTheRealTimePoll) {
    LutWindow& win = OpenTables();
    ASSERT_EQ(ChooseTab("Real-time"), "Real-time");
    ClearRecords();
    // A known value at 81h of table 1 gives the marker a temperature to check against.
    hw.sim.PokeTable(1, 0x81, 30);
    ASSERT_TRUE(ui.Tick());
    const std::string pollOnly = hw.sim.RequestsText();
    // One tick of the Real-time poll puts two live points on the chart, the first at the
    // temperature of the value read from 81h.
    ASSERT_EQ(win.Chart()->LivePositions()->count(), 2);
    EXPECT_EQ(win.Chart()->LivePositions()->at(0).x(), LutTemperature(hw.sim.PeekTable(1, 0x81)));
    sheet->LookUpTables()->close();
    hw.sim.ClearTraffic();
    ASSERT_TRUE(ui.Tick());
    // With the window closed, the poll sends exactly what it sent with the window open, so the
    // marker costs no requests.
    EXPECT_EQ(hw.sim.RequestsText(), pollOnly);
}

TEST_F(LutWindowTest, FitsTheScreen) {
    LutWindow& win = OpenTables();
    // Both the frame and the smallest size the layout accepts must fit the 1280 x 720 laptop
    // screen.
    EXPECT_LE(win.frameGeometry().width(), 1280);
    EXPECT_LE(win.frameGeometry().height(), 720);
    EXPECT_LE(win.minimumSizeHint().width(), 1280);
    EXPECT_LE(win.minimumSizeHint().height(), 720);
}

// Stop during a read: the table being read is not shown, 7Fh is put back.
TEST_F(LutWindowTest, AStoppedReadShowsNothingUnfinished) {
    OpenTables();
    SetChip(Variant::kQV7A, SampleTables());
    const uint8_t select = hw.sim.PeekLower(0x7F);
    // The hook gives the UI the simulator's request count, so the stop takes effect at request 40.
    ui.requestCount = [this] { return hw.sim.RequestCount(); };
    ui.stopAtRequest = 40;  // within resistor 0's blocks
    Click("read");
    EXPECT_TRUE(Win()->StatusText().contains("Stopped by the user."))
        << Win()->StatusText().toStdString();
    // Both tables keep the 255 they opened with: the partly read resistor 0 is dropped and
    // resistor 1 is not read.
    EXPECT_EQ(Win()->Model().Tables()[0][0], 255);
    EXPECT_EQ(Win()->Model().Tables()[1][0], 255);
    EXPECT_EQ(hw.sim.PeekLower(0x7F), select);
    // A stop is reported in the status text, not as a message.
    EXPECT_TRUE(ui.messages.isEmpty());
}

// One action at a time: while the window writes no page acts, and while a page programs the
// window's Read sends nothing.
TEST_F(LutWindowTest, NoPageActionWhileItRunsAndNoneOfItsWhileAPageRuns) {
    OpenTables();
    Win()->Model().SetTables(SampleTables());
    size_t before = 0, after = 0;
    // Only the first pause acts, since before is nonzero afterwards. It clicks a Memory page read
    // and takes the request count around the click; equal counts mean the page sent nothing while
    // the window was writing.
    ui.onPause = [&](int) {
        if (before) return;
        before = hw.sim.RequestCount();
        Find<QPushButton>(&sheet->Memory(), "read1")->click();
        after = hw.sim.RequestCount();
    };
    Click("write");
    EXPECT_GT(before, 0u);
    EXPECT_EQ(after, before);

    const auto file = home.Path() / "p.txt";
    WriteAll(file, LookUpTablesFileText(Variant::kQV7A, SampleTables()));
    ASSERT_EQ(ChooseTab("File"), "File");
    before = after = 0;
    // The same check the other way round: the window's Read is clicked during Fill Device's first
    // pause.
    ui.onPause = [&](int) {
        if (before) return;
        before = hw.sim.RequestCount();
        Click("read");
        after = hw.sim.RequestCount();
    };
    ui.fileAnswers.push_back(QString::fromStdString(file.string()));
    Find<QPushButton>(&sheet->File(), "fill")->click();
    EXPECT_GT(before, 0u);
    EXPECT_EQ(after, before);
}

TEST_F(LutWindowTest, FitFromASweepLogMarksTheTargetsOutOfReach) {
    OpenTables();
    const auto log = home.Path() / "Rout1.txt";
    // A sweep log of a header line and two tab-separated rows, which the characterisation button
    // reads.
    WriteAll(log, "DAC\t1\tDelay(ms)=0\tForcing V=1\r\n0\t100\r\n200\t300");
    ui.fileAnswers.push_back(QString::fromStdString(log.string()));
    Click("characterisation");
    const char* line[4][2] = {
        {"lineT1", "-40"}, {"lineV1", "150"}, {"lineT2", "60"}, {"lineV2", "300"}};
    // The target line is given by two points: -40 with 150 and 60 with 300.
    for (auto& [box, text] : line) Find<QLineEdit>(Win(), box)->setText(text);
    Click("targetLine");
    Find<QComboBox>(Win(), "fitResistor")->setCurrentIndex(1);
    Click("fit");
    // The fit changes only the resistor chosen by index 1, so resistor 0 keeps 255. Of the 72
    // targets, 21 are marked outside, and the status text gives that count.
    EXPECT_EQ(Win()->Model().Tables()[1][0], 50);
    EXPECT_EQ(Win()->Model().Tables()[1][71], 200);
    EXPECT_EQ(Win()->Model().Tables()[0][0], 255);
    EXPECT_EQ(Win()->Chart()->Outside()->count(), 21);
    EXPECT_EQ(Win()->Chart()->Target()->count(), 72);
    EXPECT_TRUE(Win()->StatusText().contains("21 targets lie outside"))
        << Win()->StatusText().toStdString();
    // 3e is not a number, so the target line is refused with a message.
    Find<QLineEdit>(Win(), "lineV2")->setText("3e");
    Click("targetLine");
    EXPECT_EQ(ui.messages, QStringList{"Please enter a number."});
}

// The File page's dump of every area, opened in the window: the chip's two tables, the other
// sections named as ignored.
TEST_F(LutWindowTest, ADumpOpensAsTheChipsTables) {
    OpenTables(Variant::kQV7B);
    SetChip(Variant::kQV7B, SampleTables());
    ASSERT_EQ(ChooseTab("File"), "File");
    const auto dump = home.Path() / "dump.txt";
    ui.fileAnswers.push_back(QString::fromStdString(dump.string()));
    // Five areas are dumped. The window takes the two resistor tables and names the other sections
    // as ignored in its status.
    for (const char* box :
         {"dumpMain", "dumpTable0", "dumpSettings", "dumpResistor0", "dumpResistor1"})
        Find<QCheckBox>(&sheet->File(), box)->setChecked(true);
    Find<QPushButton>(&sheet->File(), "dump")->click();
    ui.fileAnswers.push_back(QString::fromStdString(dump.string()));
    Click("open");
    EXPECT_EQ(Win()->Model().Tables(), SampleTables());
    EXPECT_TRUE(Win()->StatusText().endsWith(
        "Opened dump.txt: R0, R1. Ignored: Main Device, Table 0/1, Table 3."))
        << Win()->StatusText().toStdString();
}
