/*
 * Exercises the program's start-up and property-sheet shell through real Qt widgets. It covers the
 * device-selection dialog, the sheet's title, tabs and Exit button, the refusal of tab changes
 * during a run or while a box holds no number, the file dialog's size notation, and start-up with
 * no port or with a simulated board. Modal dialogs are driven by zero-delay single-shot timers
 * queued before the blocking call, so each callback runs inside the dialog's own event loop. The
 * Shell tests rely on SheetFixture's Open, ChooseTab, Find, Type and recorded ui messages, while
 * the StartUp tests build the app, link and RecordingUi themselves.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "CDeviceSelectDlg.h"
#include "CQVApp.h"
#include "CQVPropPage_Eng.h"
#include "CQVPropPage_General.h"
#include "CQVPropertySheet.h"
#include "QtUiServices.h"
#include "RecordingUi.h"
#include "SheetFixture.h"
#include "TempHome.h"

namespace {

// Runs `act` once the modal dialog is up, then returns the model it left in DeviceVariant.
int RunSelection(std::function<void(CDeviceSelectDlg&)> act) {
    CDeviceSelectDlg dialog;
    // The timer is queued before Run blocks, and the modal loop inside Run delivers it, so act
    // sees the dialog already shown; queued after Run, it would fire only once the dialog had
    // closed.
    QTimer::singleShot(0, &dialog, [&] { act(dialog); });
    int variant = 0;
    dialog.Run(variant);
    return variant;
}

// Four choices are visible and named, two more exist as hidden, disabled "Reserved" slots, and the
// first choice starts checked.
TEST(DeviceSelect, ControlsAndStartChoice) {
    CDeviceSelectDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Select a device. . . ");
    QStringList texts;
    // Only visible labels count; the picture's label has empty text and is removed next.
    for (auto* label : dialog.findChildren<QLabel*>())
        if (label->isVisible()) texts << label->text();
    texts.removeAll("");  // the picture
    EXPECT_EQ(texts, QStringList{"Select which device you wish to evaluate:"});
    const char* visible[] = {"QV7&A", "QV7&C", "QV7D/QV7&E", "QV7&B"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dialog.Choice(i)->text(), visible[i]);
        EXPECT_TRUE(dialog.Choice(i)->isVisible());
    }
    for (int i = 4; i < 6; ++i) {
        EXPECT_EQ(dialog.Choice(i)->text(), "Reserved");
        EXPECT_FALSE(dialog.Choice(i)->isVisible());
        EXPECT_FALSE(dialog.Choice(i)->isEnabled());
    }
    EXPECT_TRUE(dialog.Choice(0)->isChecked());
    EXPECT_EQ(dialog.OkButton()->text(), "&OK");
}

// OK returns the index of the clicked choice, 2 and 3 here, while Escape after clicking choice 3
// still yields 0.
TEST(DeviceSelect, OkTakesTheCheckedModelEscapeKeepsQV7A) {
    EXPECT_EQ(RunSelection([](CDeviceSelectDlg& d) {
                  d.Choice(2)->click();
                  d.OkButton()->click();
              }),
              2);
    EXPECT_EQ(RunSelection([](CDeviceSelectDlg& d) {
                  d.Choice(3)->click();
                  d.OkButton()->click();
              }),
              3);
    EXPECT_EQ(RunSelection([](CDeviceSelectDlg& d) {
                  d.Choice(3)->click();
                  QTest::keyClick(&d, Qt::Key_Escape);
              }),
              0);
}

// Variants 4 and -1 both fall through to the combined title.
TEST(Sheet, TitlePerModel) {
    struct Case {
        int variant;
        const char* title;
    } cases[] = {{0, "QV7A Evaluation Software"},         {1, "QV7C Evaluation Software"},
                 {2, "QV7D/QV7E Evaluation Software"},    {3, "QV7B Evaluation Software"},
                 {4, "QV7A/B/C/D/E Evaluation Software"}, {-1, "QV7A/B/C/D/E Evaluation Software"}};
    for (const auto& c : cases) EXPECT_EQ(CQVPropertySheet::TitleFor(c.variant), c.title);
}

class Shell : public SheetFixture {};

// For variants 0 and 3 the tab list is the same; the Eng page exists as sheet->Eng() but is not in
// the tab widget unless ShowEngineeringTab is called.
TEST_F(Shell, SixTabsInOrderAndTheEngineeringPageNeverShown) {
    for (int variant : {0, 3}) {
        Open(variant);
        QTabWidget* tabs = sheet->Tabs();
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
        EXPECT_EQ(titles, QStringList({"General", "Manual Resistor Control", "Memory", "2-wire",
                                       "File", "Real-time"}));
        EXPECT_EQ(tabs->indexOf(&sheet->Eng()), -1);
        EXPECT_FALSE(sheet->Eng().isVisible());
        EXPECT_TRUE(tabs->usesScrollButtons());
        EXPECT_FALSE(sheet->windowIcon().isNull());
    }
}

TEST_F(Shell, ExitButtonAndNoCancel) {
    Open();
    EXPECT_EQ(sheet->ExitButton()->text(), "Exit");
    // The sheet's own buttons are those outside the pages: "Exit" and the look-up tables' and
    // traffic windows' openers beside it, and no Cancel.
    QStringList sheetButtons;
    // isAncestorOf drops every button inside a page, leaving only the row beside the tabs.
    for (auto* button : sheet->findChildren<QAbstractButton*>())
        if (button->isVisible() && !sheet->Tabs()->isAncestorOf(button))
            sheetButtons << button->text();
    EXPECT_EQ(sheetButtons, (QStringList{"Look-up tables...", "Board traffic...", "Exit"}));
    // Exit accepts the sheet and hides it.
    sheet->ExitButton()->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(Shell, AddressesAreSetByTheTimeAnotherTabCanBeChosen) {
    EXPECT_EQ(app.SoftwareSlaveAddress, 0);
    // The addresses are already set when Open returns, before the first ChooseTab can run.
    Open();
    EXPECT_EQ(app.SoftwareSlaveAddress, 0xA2);
    EXPECT_EQ(app.AuxDeviceAddress, 0xA0);
    EXPECT_EQ(ChooseTab("File"), "File");
}

// A change of tab that passes no input filter (a screen reader's "press" on a tab) is refused
// during a run as a click is: the run's page stays, and no other page's traffic mixes in.
TEST_F(Shell, NoChangeOfTabDuringARunHoweverItComes) {
    TempHome home;  // the log's folder
    Open();
    // Adds the Eng page to the tabs so ChooseTab can reach it.
    sheet->ShowEngineeringTab();
    ASSERT_EQ(ChooseTab("Eng"), "Eng");
    Find<QLineEdit>(&sheet->Eng(), "logSamples")->setText("2");
    Find<QLineEdit>(&sheet->Eng(), "logDelay")->setText("10");
    int pauses = 0;
    QString during;
    // Called on each pause of the logger; the first call tries a direct setCurrentIndex, which no
    // input filter sees, and records which tab is current afterwards.
    ui.onPause = [&](int) {
        // pauses++ > 0 returns on the second and later calls, so the switch is tried once while
        // every pause is still counted.
        if (pauses++ > 0) return;
        sheet->Tabs()->setCurrentIndex(0);
        during = sheet->Tabs()->tabText(sheet->Tabs()->currentIndex());
    };
    Find<QPushButton>(&sheet->Eng(), "logTemp")->click();
    // Reset so the lambda, which captures this test's locals by reference, no longer runs on later
    // pauses.
    ui.onPause = nullptr;
    ASSERT_GT(pauses, 0) << "the logger never paused";
    EXPECT_EQ(during, "Eng");
    // The run reached its end despite the attempted switch.
    EXPECT_EQ(Find<QLineEdit>(&sheet->Eng(), "status")->text(), " Done.");
    EXPECT_EQ(ChooseTab("General"), "General") << "after the run the tab changes as usual";
}

// The file dialogs speak the program's notation whatever the desktop's language (this test runs
// under de_DE and fr_FR too): a size of 2330 bytes reads "2.28 KiB", as in the rest of the window.
TEST(OneLanguage, TheFileDialogShowsSizesInTheProgramsNotation) {
    TempHome home;
    const QString folder = QString::fromStdString(home.Path().string());
    QFile file(folder + "/chip.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 2330 bytes is 2330 / 1024 = 2.275 KiB, which the dialog shows rounded as "2.28 KiB".
    file.write(QByteArray(2330, 'x'));
    file.close();
    QtUiServices ui;
    QString size;
    // Queued before OpenFileName blocks in its modal dialog, so activeModalWidget finds that
    // dialog.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        auto* view = dialog->findChild<QTreeView*>("treeView");
        (void)QTest::qWaitFor(
            [&] {
                // The folder's model fills asynchronously, so the scan repeats until chip.txt
                // appears with a size or 5000 ms pass; column 1 holds the size.
                const QModelIndex root = view->rootIndex();
                for (int row = 0; row < view->model()->rowCount(root); ++row)
                    if (view->model()->index(row, 0, root).data().toString() == "chip.txt")
                        size = view->model()->index(row, 1, root).data().toString();
                return !size.isEmpty();
            },
            5000);
        // Rejecting makes OpenFileName return an empty string.
        dialog->reject();
    });
    EXPECT_EQ(ui.OpenFileName(nullptr, folder, "Text files (*.txt)"), "");
    EXPECT_EQ(size, "2.28 KiB");
}

TEST(StartUp, NoPortsRunsInEmulationAsQV7AAfterEscape) {
    CQVApp app;
    app.SetDefaultWeights();
    EvalBoard board(PortMap{});  // no serial port at all: the search ends at once
    RecordingUi ui;
    // Escape leaves variant 0, which gives the first model's title below.
    int variant = RunSelection([](CDeviceSelectDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    app.DeviceVariant = variant;
    CQVPropertySheet sheet(PageContext{app, board, ui});
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), "QV7A Evaluation Software");
    EXPECT_EQ(ui.messages,
              QStringList{"No Eval board found. Running emulation. Restart to retry."});
}

TEST(StartUp, WithABoardFromDiscoveryToTheFirstConverterRead) {
    sim::BoardSim board;  // silent after the DTR pulse, answers the identification
    ASSERT_TRUE(board.Start());
    CQVApp app;
    app.SetDefaultWeights();
    EvalBoard link(PortMap::FromList(board.PortPath()));
    RecordingUi ui;
    CQVPropertySheet sheet(PageContext{app, link, ui});
    sheet.show();
    // Only constructing and showing the sheet drives this exchange; the simulator's whole request
    // log is compared, so any added, dropped or reordered command fails the test.
    EXPECT_EQ(board.RequestsText(),
              "C3, F9 00, C2 00, C2 00, A0 00, A1 A2, A1 7F, A1 01, A3 00, "
              "A0 00, A1 A2, A1 89, A0 00, A1 A3, A2 00, A3 00, C2 00, C2 00, "
              "A0 00, A1 A2, A1 60, A0 00, A1 A3, A2 01, A2 01, A2 01, A2 01, A2 01, A2 01, "
              "A2 01, A2 01, A2 01, A2 01, A2 01, A2 00, A3 00");
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Enter and then Escape in a box tied to no button leave the sheet open with its result still 0.
TEST_F(Shell, EnterInABoxWithoutButtonNeverClosesTheSheet) {
    Open();
    auto* box = Find<QLineEdit>(&sheet->General(), "vccResolution");
    PressEnter(box);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), 0);
}

// Exit checks the current page first: with "none" in the box it shows the number message and the
// sheet stays open; once the box holds 100, the close box closes it.
TEST_F(Shell, ExitLeavesTheCurrentPageFirst) {
    Open();
    auto* box = Find<QLineEdit>(&sheet->General(), "vccResolution");
    Type(box, "none");
    sheet->ExitButton()->click();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(ui.messages.last(), "Please enter a number.");
    Type(box, "100");
    sheet->close();  // the close box
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(Shell, BoxThatIsNotANumberRefusesTheChangeOfTab) {
    Open();
    // hasFocus is checked below, and focus is reported only for a widget in the active window.
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    auto* box = Find<QLineEdit>(&sheet->General(), "mon2Resolution");
    Type(box, "12x");
    // Drops the messages and traffic left by Open so the checks see only the refused change.
    ClearRecords();
    EXPECT_EQ(ChooseTab("Memory"), "General");
    EXPECT_EQ(ui.messages, QStringList{"Please enter a number."});
    EXPECT_TRUE(box->hasFocus());
    // No requests reached the simulator.
    EXPECT_EQ(hw.sim.RequestsText(), "");  // the Memory page was never activated
    Type(box, "12");
    EXPECT_EQ(ChooseTab("Memory"), "Memory");
}

}  // namespace
