/*
 * Builds the engineering page's widgets, ties each box to a member field, and runs the chip and
 * instrument work when a button is pressed. The Build methods create the widgets and store them in
 * boxes_; BindInOrder then pairs each box with its field, so it has to run after all of them.
 * Every visible button goes through Handler, which takes the boxes into the fields, runs the work
 * with an EngHost made by Host, and shows the fields again. Status text reaches the page through
 * SetStatus, which keeps status_ and its box alike.
 */
#include "CQVPropPage_Eng.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CQVApp.h"
#include "EnduranceTests.h"
#include "EngHost.h"
#include "EvalBoard.h"
#include "SourceMeter.h"

namespace {

// Indexed by bit number, one label per check box made in BuildTestModeBits; TMB16 to TMB18 share a
// label and differ only by their number.
constexpr const char* kTmbLabels[CQVPropPage_Eng::kTestModeBits] = {
    "TMB0 - Write EE (Trim)",  "TMB1 - negative_margin", "TMB2 - positive_margin",
    "TMB3 - tm_tbusy",         "TMB4 - tm_done",         "TMB5 - tm_fake_temp",
    "TMB6 - reg_enb",          "TMB7 - software POR",    "TMB8 - mclk_meas",
    "TMB9 - bclk_meas",        "TMB10 - vreg_meas",      "TMB11 - read_timeout_enb",
    "TMB12 - vdiv_meas",       "TMB13 - trim_recall",    "TMB14 - Write EE bar (User)",
    "TMB15 - tm_fake_ad_mode", "TMB16 - select_ad_mode", "TMB17 - select_ad_mode",
    "TMB18 - select_ad_mode",
};

// Shown text and object name of one input check box in the voltage sweep.
struct InputInfo {
    const char* label;
    const char* name;
};
// Index i here labels the box bound to voltage_.inputs[i], so this order has to follow the order
// of the settings' inputs.
constexpr InputInfo kInputs[VoltageSweepSettings::kInputs] = {
    {"Temp.", "vTemp"}, {"Vcc", "vVcc"},   {"Mon1", "vMon1"},
    {"Mon2", "vMon2"},  {"Mon3", "vMon3"}, {"Mon4", "vMon4"},
};

// Check boxes get their object name here; text boxes and buttons get theirs from NamedBox and
// NamedButton.
QCheckBox* NamedCheck(const QString& text, const QString& name) {
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    return box;
}

// One row of a sweep group: label, box, hint.
void AddFieldRow(QGridLayout* grid, int row, const QString& label, QLineEdit* box,
                 const QString& hint) {
    // The labels have no parent until the grid places them; the grid's owning widget then takes
    // them over.
    grid->addWidget(new QLabel(label), row, 0);
    grid->addWidget(box, row, 1);
    grid->addWidget(new QLabel(hint), row, 2);
}

}  // namespace

CQVPropPage_Eng::CQVPropPage_Eng(PageContext context) : QVPropertyPage(context, "Eng") {
    // The test-mode bits take the right-hand column from top to bottom, so that the instrument
    // sweeps sit below the registers and the page is no taller than the bits.
    auto* top = new QHBoxLayout;
    auto* registers = new QVBoxLayout;
    registers->addWidget(BuildTestModeRegisters());
    registers->addWidget(BuildEndurance());
    registers->addWidget(BuildGpib());
    registers->addStretch();
    top->addLayout(registers);
    top->addWidget(BuildTestModeBits());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    QWidget* status = BuildStatusRow();
    layout->addWidget(status);
    // The status, the run's progress and Stop stay in view when the rest scrolls.
    SetFooter(status);
    // BindInOrder reads the pointers in boxes_, which start null, so it has to come after every
    // Build call above.
    BindInOrder();
    // Fills the boxes from the fields' starting values, e.g. 1000 in Cycles and 500 in the log
    // delay.
    ShowFields();
    // Rows and groups close together: the page is a tall one.
    for (auto* grid : findChildren<QGridLayout*>()) grid->setVerticalSpacing(1);
    // Layouts set to zero spacing keep it; the test-mode bit column is one of them.
    for (auto* box : findChildren<QVBoxLayout*>())
        if (box->spacing() != 0) box->setSpacing(2);
    // Entry boxes only as wide as what they hold; the status box takes the row.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (box != boxes_.status) box->setMaximumWidth(box->fontMetrics().averageCharWidth() * 12);
}

QGroupBox* CQVPropPage_Eng::BuildTestModeRegisters() {
    auto* group = new QGroupBox("Test Mode Registers");
    auto* grid = new QGridLayout(group);
    // The unlock bytes sit side by side in row 0, one column each; the three registers follow in
    // rows 1 to 3.
    for (int i = 0; i < kUnlockBytes; ++i) {
        boxes_.unlock[i] = NamedBox(QString("unlock%1").arg(i));
        grid->addWidget(boxes_.unlock[i], 0, i);
    }
    const char* names[] = {"cd", "ce", "cf"};
    const char* labels[] = {"CDh:", "CEh:", "CFh:"};
    for (int i = 0; i < 3; ++i) {
        boxes_.registers[i] = NamedBox(names[i]);
        grid->addWidget(new QLabel(labels[i]), 1 + i, 0);
        grid->addWidget(boxes_.registers[i], 1 + i, 1);
    }
    // Both buttons span columns 2 and 3 beside the register rows; their work uses testMode_ as
    // Handler has just taken it from the boxes.
    grid->addWidget(NamedButton("&Unlock+Rd ", "unlockRead",
                                Handler([this] { UnlockAndRead(Host(), testMode_); })),
                    1, 2, 1, 2);
    grid->addWidget(NamedButton("WrTMRegs*", "writeRegisters",
                                Handler([this] { WriteTestModeRegisters(Host(), testMode_); })),
                    2, 2, 1, 2);
    grid->addWidget(new QLabel("* If unlocked."), 3, 2, 1, 2);
    return group;
}

QGroupBox* CQVPropPage_Eng::BuildTestModeBits() {
    auto* group = new QGroupBox("Test Mode Bits");
    auto* column = new QVBoxLayout(group);
    column->setSpacing(0);  // nineteen rows
    // One check box per bit, top to bottom, bound to testMode_.bits[i] in BindInOrder.
    for (int i = 0; i < kTestModeBits; ++i) {
        boxes_.tmb[i] = NamedCheck(kTmbLabels[i], QString("tmb%1").arg(i));
        column->addWidget(boxes_.tmb[i]);
    }
    column->addWidget(NamedButton("Write", "writeBits",
                                  Handler([this] { WriteTestModeBits(Host(), testMode_); })));
    column->addStretch();
    return group;
}
// A plain widget with no margins rather than a group, so its rows line up with the groups above
// and below it.
QWidget* CQVPropPage_Eng::BuildEndurance() {
    auto* widget = new QWidget;
    auto* grid = new QGridLayout(widget);
    grid->setContentsMargins(0, 0, 0, 0);
    boxes_.cycles = NamedBox("cycles");
    boxes_.logSamples = NamedBox("logSamples");
    boxes_.logDelay = NamedBox("logDelay");
    grid->addWidget(new QLabel("Cycles ( > 1000)"), 0, 0);
    grid->addWidget(boxes_.cycles, 0, 1);
    grid->addWidget(
        NamedLongButton("Cycle EE", "cycleEE", Handler([this] { CycleEeprom(Host(), cycles_); })),
        0, 2);
    grid->addWidget(new QLabel("Samples"), 1, 0);
    grid->addWidget(boxes_.logSamples, 1, 1);
    grid->addWidget(new QLabel("Delay (ms)  (10-5000)"), 2, 0);
    grid->addWidget(boxes_.logDelay, 2, 1);
    grid->addWidget(NamedLongButton("Log Temp", "logTemp", Handler([this] {
                                        LogTemperature(Host(), logSamples_, logDelay_);
                                    })),
                    1, 2);
    // Nothing on the page shows or enables it; the handler is complete all the same.
    QPushButton* reads = NamedLongButton("Reads", "reads", [this] { StressReads(Host()); });
    reads->setVisible(false);
    reads->setEnabled(false);
    grid->addWidget(reads, 2, 2);
    return widget;
}

// The note about the instrument address comes first, then the voltage and resistance sweeps side
// by side.
QGroupBox* CQVPropPage_Eng::BuildGpib() {
    auto* group = new QGroupBox("GPIB");
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(new QLabel("Keithley 2400 GPIB address = 23."));
    auto* sweeps = new QHBoxLayout;
    sweeps->addWidget(BuildVoltageSweep());
    sweeps->addWidget(BuildResistanceSweep());
    layout->addLayout(sweeps);
    return group;
}

QGroupBox* CQVPropPage_Eng::BuildVoltageSweep() {
    auto* group = new QGroupBox("Sweep Voltage");
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < VoltageSweepSettings::kInputs; ++i) {
        boxes_.inputs[i] = NamedCheck(kInputs[i].label, kInputs[i].name);
        // Two rows of three: row i / 3, column i % 3, so input 4 (Mon3) lands in row 1, column 1.
        grid->addWidget(boxes_.inputs[i], i / 3, i % 3);
    }
    // Rows begin at 2, below the two rows of input boxes; the assignment inside the call keeps
    // each box in boxes_ as it is placed.
    AddFieldRow(grid, 2, "start value:", boxes_.vStart = NamedBox("vStart"), "(V)");
    AddFieldRow(grid, 3, "stop value:", boxes_.vStop = NamedBox("vStop"), "(V)");
    AddFieldRow(grid, 4, "step size:", boxes_.vStep = NamedBox("vStep"), "(V)");
    grid->addWidget(new QLabel("A neg. step will have a neg. slope."), 5, 0, 1, 3);
    AddFieldRow(grid, 6, "delay:", boxes_.vDelay = NamedBox("vDelay"), "(0-1000 mS)");
    AddFieldRow(grid, 7, "# samples:", boxes_.vSamples = NamedBox("vSamples"), "(1 - 32 dec)");
    grid->addWidget(
        NamedLongButton("&Begin Testing", "vBegin", Handler([this] { SweepVoltage(); })), 8, 0, 1,
        3);
    return group;
}

QGroupBox* CQVPropPage_Eng::BuildResistanceSweep() {
    auto* group = new QGroupBox("Sweep Resistance");
    auto* grid = new QGridLayout(group);
    boxes_.resistor0 = NamedCheck("Resistor 0", "r0");
    boxes_.resistor1 = NamedCheck("Resistor 1", "r1");
    grid->addWidget(boxes_.resistor0, 0, 0);
    grid->addWidget(boxes_.resistor1, 1, 0);
    // The instrument's own setting decides what is forced; these are never read.
    const char* sources[] = {"Force V,\nMeasure I", "Force I,\nMeasure V"};
    for (int row = 0; row < 2; ++row) {
        auto* radio = new QRadioButton(sources[row]);
        radio->setVisible(false);
        radio->setEnabled(false);
        // The hidden buttons keep columns 1 and 2 of the two resistor rows, so the field rows
        // below keep their layout.
        grid->addWidget(radio, row, 1, 1, 2);
    }
    AddFieldRow(grid, 2, "start:", boxes_.rStart = NamedBox("rStart"), "(0-255 dec)");
    AddFieldRow(grid, 3, "stop:", boxes_.rStop = NamedBox("rStop"), "(0-255 dec)");
    AddFieldRow(grid, 4, "step:", boxes_.rStep = NamedBox("rStep"), "(dec)");
    AddFieldRow(grid, 5, "delay:", boxes_.rDelay = NamedBox("rDelay"), "(0-1000 mS)");
    AddFieldRow(grid, 6, "# samples:", boxes_.rSamples = NamedBox("rSamples"), "(1 - 32 dec)");
    grid->addWidget(
        NamedLongButton("Begin Testing", "rBegin", Handler([this] { SweepResistance(); })), 7, 0, 1,
        3);
    return group;
}

QWidget* CQVPropPage_Eng::BuildStatusRow() {
    auto* widget = new QWidget;
    auto* grid = new QGridLayout(widget);
    // The status box spans columns 1 to 4, and the run controls take column 5 of the same row.
    boxes_.status = NamedBox("status", true);
    grid->addWidget(new QLabel("Sweep Status:"), 0, 0);
    grid->addWidget(boxes_.status, 0, 1, 1, 4);
    grid->addWidget(RunControls(), 0, 5);
    boxes_.edges = NamedBox("edges");
    boxes_.leaveHigh = NamedCheck("Leave high", "leaveHigh");
    grid->addWidget(new QLabel("# rising edges (1-10):"), 1, 0);
    grid->addWidget(boxes_.edges, 1, 1);
    grid->addWidget(boxes_.leaveHigh, 1, 2);
    // leaveHigh_ is bound as a check box; any nonzero value counts as checked.
    grid->addWidget(NamedLongButton("Wiggle", "wiggle", Handler([this] {
                                        WiggleP6(Host(), risingEdges_, leaveHigh_ != 0);
                                    })),
                    1, 3);
    return widget;
}

// Every handler takes the boxes in this one order; the first box that is not a number ends it.
void CQVPropPage_Eng::BindInOrder() {
    // The order of these calls decides which bad box a handler reports first: with text in both
    // vDelay and vStart, vDelay, bound earlier, ends the handler.
    for (int i = 0; i < 3; ++i) BindText(boxes_.registers[i], &testMode_.registers[i]);
    for (int i = 0; i < kTestModeBits; ++i) BindCheck(boxes_.tmb[i], &testMode_.bits[i]);
    for (int i = 0; i < VoltageSweepSettings::kInputs; ++i)
        BindCheck(boxes_.inputs[i], &voltage_.inputs[i]);
    BindCheck(boxes_.resistor0, &resistance_.resistor0);
    BindCheck(boxes_.resistor1, &resistance_.resistor1);
    BindWhole(boxes_.vDelay, &voltage_.delay);
    BindText(boxes_.status, &status_);
    BindReal(boxes_.vStart, &voltage_.start);
    BindReal(boxes_.vStep, &voltage_.step);
    BindReal(boxes_.vStop, &voltage_.stop);
    BindWhole(boxes_.vSamples, &voltage_.samples);
    BindWhole(boxes_.rDelay, &resistance_.delay);
    BindWhole(boxes_.rSamples, &resistance_.samples);
    BindWhole(boxes_.rStart, &resistance_.start);
    BindWhole(boxes_.rStep, &resistance_.step);
    BindWhole(boxes_.rStop, &resistance_.stop);
    BindWhole(boxes_.logDelay, &logDelay_);
    BindWhole(boxes_.logSamples, &logSamples_);
    BindWhole(boxes_.cycles, &cycles_);
    // The unlock bytes are bound from the last to the first, so unlock3 is taken before unlock0.
    for (int i = kUnlockBytes - 1; i >= 0; --i) BindText(boxes_.unlock[i], &testMode_.unlock[i]);
    BindCheck(boxes_.leaveHigh, &leaveHigh_);
    BindWhole(boxes_.edges, &risingEdges_);
}

void CQVPropPage_Eng::OnInitDialog() {
    // The default unlock code replaces whatever the fields held before the boxes are filled again.
    testMode_.unlock = DefaultUnlockCode();
    ShowFields();
}

void CQVPropPage_Eng::OnSetActive() {
    // Drives F1 and F2 low each time the page is shown; StressReads pulses these lines and leaves
    // them low too.
    Board().BoardSetLine(BoardLine::kF1, 0);
    Board().BoardSetLine(BoardLine::kF2, 0);
}

EngHost CQVPropPage_Eng::Host() {
    // Built anew for each call, so the board, device and variant are the ones current when the
    // button is pressed; status and progress come back to this page through the two lambdas.
    return EngHost{
        Board(),
        Device(),
        App().DeviceVariant,
        Ui(),
        this,
        [this](const QString& text) { SetStatus(text); },
        [this](int done, int total, const char* unit) { ShowProgress(done, total, unit); }};
}

void CQVPropPage_Eng::SetStatus(const QString& text) {
    // status_ is kept equal to the box because the status box is bound to it: the ShowFields at
    // the end of a handler would otherwise put the old text back.
    status_ = text;
    boxes_.status->setText(text);
    // repaint draws at once, so a status set in the middle of a long run shows before control
    // returns to the event loop.
    boxes_.status->repaint();
}

std::function<void()> CQVPropPage_Eng::Handler(std::function<void()> body) {
    return [this, body = std::move(body)] {
        // When a box cannot be taken, neither the work nor ShowFields runs, so the boxes keep the
        // text as typed.
        if (!TakeBoxes()) return;
        body();
        ShowFields();
    };
}

void CQVPropPage_Eng::SweepVoltage() {
    VoltagePlan plan;
    QString problem = CheckVoltageSweep(voltage_, plan);
    // A problem found by the check is only shown as a message; no meter is made and nothing
    // reaches the instrument.
    if (!problem.isEmpty()) return Message(problem);
    EngHost host = Host();
    SourceMeter meter(host);
    RunVoltageSweep(host, meter, voltage_, plan);
}

void CQVPropPage_Eng::SweepResistance() {
    int positions = 0;
    QString problem = CheckResistanceSweep(resistance_, positions);
    // CheckResistanceSweep also fills positions, which the run takes along with the settings.
    if (!problem.isEmpty()) return Message(problem);
    EngHost host = Host();
    SourceMeter meter(host);
    RunResistanceSweep(host, meter, resistance_, positions);
}
