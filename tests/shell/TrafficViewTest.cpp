/*
 * Tests the traffic window that lists the board's commands. It opens from the sheet's "traffic"
 * button or Ctrl+T without changing the tab, mirrors the simulator's own traffic record row by
 * row, marks failed commands, pauses and clears, copies and saves rows, and keeps a bounded number
 * of entries. Most tests clear the view, run one Memory-page read, call Refresh, and compare model
 * columns with the simulator's record turned into text by Hex.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <fstream>
#include <sstream>

#include "CQVPropPage_Memory.h"
#include "CQVPropertySheet.h"
#include "SheetFixture.h"
#include "TempHome.h"
#include "TrafficModel.h"
#include "TrafficView.h"

namespace {

// Writes bytes as two-digit uppercase hex joined by spaces, so {0x5A, 0xB2} gives "5A B2"; an
// empty vector gives "(none)".
QString Hex(const std::vector<uint8_t>& bytes) {
    QStringList parts;
    for (uint8_t b : bytes) parts << QString::asprintf("%02X", b);
    return parts.isEmpty() ? "(none)" : parts.join(' ');
}

class TrafficViewTest : public SheetFixture {
  protected:
    // Opens the sheet on the Memory tab with the traffic view open beside it.
    TrafficView& OpenView() {
        Open(0);
        ChooseTab("Memory");
        // The sheet is the search root because the button sits beside Exit, outside the pages.
        Find<QPushButton>(sheet.get(), "traffic")->click();
        EXPECT_NE(sheet->Traffic(), nullptr);
        return *sheet->Traffic();
    }
    void Click(QWidget* where, const char* name) { Find<QPushButton>(where, name)->click(); }
    // Memory page, "&Read 1 Byte" at 6Fh.
    void ReadOneByte() {
        // Empties the simulator's record so it holds only this read.
        hw.sim.ClearTraffic();
        Find<QPushButton>(&sheet->Memory(), "read1")->click();
    }
    QStringList Column(TrafficView& view, int column) {
        QStringList texts;
        for (int row = 0; row < view.Model().rowCount(); ++row)
            texts << view.Model().index(row, column).data().toString();
        return texts;
    }
};

TEST_F(TrafficViewTest, OpensBesideExitWithoutChangingTheTab) {
    Open(0);
    ASSERT_EQ(ChooseTab("Memory"), "Memory");
    ClearRecords();
    EXPECT_EQ(sheet->Traffic(), nullptr);
    // Opening the window sends no request to the board, as the check below shows.
    Find<QPushButton>(sheet.get(), "traffic")->click();
    ASSERT_NE(sheet->Traffic(), nullptr);
    EXPECT_TRUE(sheet->Traffic()->isVisible());
    EXPECT_EQ(sheet->Tabs()->tabText(sheet->Tabs()->currentIndex()), "Memory");
    EXPECT_EQ(hw.sim.RequestsText(), "");
    sheet->Traffic()->close();
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    // The sheet must be the active window for Ctrl+T to reach it; the key reopens the closed
    // window.
    QTest::keyClick(sheet.get(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(sheet->Traffic()->isVisible());
    EXPECT_EQ(sheet->Tabs()->tabText(sheet->Tabs()->currentIndex()), "Memory");
}

TEST_F(TrafficViewTest, ListsExactlyTheCommandsOfAPageActionInOrder) {
    TrafficView& view = OpenView();
    // Puts 0x5A at address 0x6F so the read's answer can be recognised; it appears as answers[6],
    // "5A B2".
    hw.sim.PokeLower(0x6F, 0x5A);
    // Empties the view's list, so after Refresh it holds only the read's eight commands.
    Click(&view, "clear");
    ReadOneByte();
    view.Refresh();
    QStringList requests, answers;
    for (const auto& e : hw.sim.Traffic()) {
        requests << Hex(e.request);
        answers << Hex(e.answer);
    }
    ASSERT_EQ(requests.size(), 8);  // the presence test and the seven steps of one read
    EXPECT_EQ(Column(view, TrafficModel::kRequest), requests);
    EXPECT_EQ(Column(view, TrafficModel::kAnswer), answers);
    EXPECT_EQ(Column(view, TrafficModel::kCheck), QStringList(8, "ok"));
    EXPECT_EQ(answers[6], "5A B2");
}

TEST_F(TrafficViewTest, FailedCommandsAreMarked) {
    TrafficView& view = OpenView();
    // With the chip absent, rows 2, 3 and 5 of the same eight commands fail.
    hw.sim.SetChipPresent(false);
    Click(&view, "clear");
    ReadOneByte();
    view.Refresh();
    // The absent chip acknowledges neither address byte nor the memory address.
    const QStringList checks{"ok", "ok", "FAILED", "FAILED", "ok", "FAILED", "ok", "ok"};
    EXPECT_EQ(Column(view, TrafficModel::kCheck), checks);
    // Only FAILED rows carry a foreground colour; every other row returns an invalid QVariant.
    for (int row = 0; row < checks.size(); ++row) {
        const QVariant color = view.Model().index(row, 0).data(Qt::ForegroundRole);
        EXPECT_EQ(color.isValid(), checks[row] == "FAILED") << row;
    }
    EXPECT_EQ(ui.messages, QStringList{"Communication Error."});
}

TEST_F(TrafficViewTest, PauseHoldsTheListClearEmptiesIt) {
    TrafficView& view = OpenView();
    Click(&view, "clear");
    // While paused, Refresh adds no rows.
    Click(&view, "pause");
    ReadOneByte();
    view.Refresh();
    EXPECT_EQ(view.Model().rowCount(), 0);
    // Resuming shows the eight commands recorded during the pause.
    Click(&view, "pause");  // resumes with what happened meanwhile
    EXPECT_EQ(view.Model().rowCount(), 8);
    Click(&view, "clear");
    EXPECT_EQ(view.Model().rowCount(), 0);
    ReadOneByte();
    view.Refresh();
    EXPECT_EQ(view.Model().rowCount(), 8);
}

TEST_F(TrafficViewTest, CopiesTheChosenRowsAndSavesThemAll) {
    TempHome home;
    TrafficView& view = OpenView();
    Click(&view, "clear");
    ReadOneByte();
    view.Refresh();
    const QString heading = "Time\tRequest\tAnswer\tCheck\n";
    // One row's texts joined by tabs and ended by a newline, the format both copy and save use.
    auto line = [&](int row) {
        return TrafficModel::Texts(view.Model().At(row)).join('\t') + '\n';
    };

    // selectRow picks row 1; Select | Rows then adds row 2 without dropping row 1.
    view.Table()->selectRow(1);
    view.Table()->selectionModel()->select(view.Model().index(2, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Click(&view, "copy");
    // Copy puts the heading and only the selected rows, in order, on the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), heading + line(1) + line(2));
    EXPECT_TRUE(line(1).contains("\tA0 00\tB0\tok"));

    const auto path = home.Path() / "traffic.txt";
    // The recording ui hands this path back as the answer of its next file dialog.
    ui.fileAnswers.push_back(QString::fromStdString(path.string()));
    Click(&view, "save");
    // The dialog is offered QV7Xtraffic.txt in the data folder.
    ASSERT_EQ(ui.fileDialogFolders.size(), 1);
    EXPECT_EQ(ui.fileDialogFolders[0],
              QString::fromStdString((home.Data() / "QV7Xtraffic.txt").string()));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    QString expected = heading;
    // Save writes all eight rows, not only the two selected.
    for (int row = 0; row < 8; ++row) expected += line(row);
    EXPECT_EQ(QString::fromStdString(text.str()), expected);
    EXPECT_TRUE(ui.messages.isEmpty());

    // A path in a folder that does not exist yields exactly one message naming it.
    ui.fileAnswers.push_back(QString::fromStdString((home.Path() / "no/such/folder.txt").string()));
    Click(&view, "save");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains("no/such/folder.txt"));
}

TEST_F(TrafficViewTest, KeepsOnlyTheNewestCommands) {
    Open(0);
    // Built directly with 4 as its last argument, the view is fed six commands, of which only the
    // newest four remain.
    TrafficView view(*hw.board, ui, nullptr, 4);
    // Each call gives one request shaped "<line> 01"; F1 is sent twice, first and last.
    for (uint8_t line : {0xF1, 0xF2, 0xF6, 0xF9, 0xFA, 0xF1}) hw.board->BoardSetLine(line, 1);
    view.Refresh();
    EXPECT_EQ(Column(view, TrafficModel::kRequest),
              (QStringList{"F6 01", "F9 01", "FA 01", "F1 01"}));
    // A seventh command pushes out the oldest kept one, F6.
    hw.board->BoardSetLine(0xF2, 0);
    view.Refresh();
    EXPECT_EQ(Column(view, TrafficModel::kRequest),
              (QStringList{"F9 01", "FA 01", "F1 01", "F2 00"}));
}

}  // namespace
