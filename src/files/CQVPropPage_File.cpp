/*
 * Builds the File tab: three tool groups on the left (dump check boxes, the Fill button with its
 * icon, the template button) and a read-only status box with run controls on the right. Each
 * handler first calls TakeBoxes, then hands a fresh BoardBus and the StatusReport to a tool
 * (RunDump, ProgramLoader or RunTemplate). The report writes into status_ and repaints the page at
 * once. A dump or template is written to a fixed file in the data folder first; only after it
 * completes does OfferSave ask where it should go and move it there.
 */
#include "CQVPropPage_File.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <ctime>
#include <optional>

#include "BoardBus.h"
#include "CQVApp.h"
#include "DataFolder.h"
#include "FileMove.h"
#include "MemoryDump.h"
#include "MemoryMap.h"
#include "ProgramIcon.h"
#include "ProgramLoader.h"
#include "TemplateFile.h"
#include "ToolReport.h"
#include "UiServices.h"
#include "WaitCursor.h"

namespace {

// Fixed name in the data folder, and also the name the save dialog suggests for a dump.
constexpr const char* kDumpFile = "QV7Xdump.txt";
// Fixed path of a generated template, and also where the open dialog of Fill starts.
constexpr const char* kTemplateFile = "QV7xTemplate.txt";
const QString kFilter = "Text Files (*.txt)";

// Converts a Qt path to the local 8-bit encoding the std::string file functions take; Shown does
// the reverse for text put on the page.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString Shown(std::string_view text) { return QString::fromLocal8Bit(text.data(), text.size()); }

// Uses localtime_r, which fills a local struct rather than a shared static one; the dump receives
// this time.
std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

QLabel* Text(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// The status box, the message boxes and the wait cursor of the file tools.
class CQVPropPage_File::StatusReport : public ToolReport {
  public:
    explicit StatusReport(CQVPropPage_File& page) : page_(page) {}
    // Both status calls update the page at once, since the tool runs inside the handler.
    void ReplaceStatus(std::string_view text) override {
        page_.status_ = Shown(text);
        Show();
    }
    void AppendStatus(std::string_view text) override {
        page_.status_ += Shown(text);
        Show();
    }
    void Message(const std::string& text) override { page_.Message(Shown(text)); }
    // Emplacing into an engaged optional destroys the old cursor first, so a repeated Busy(true)
    // still leaves a single WaitCursor.
    void Busy(bool busy) override {
        if (busy)
            cursor_.emplace();
        else
            cursor_.reset();
    }
    bool StopRequested() override { return page_.StopRequested(); }
    // The counts are narrowed to int; the unit is copied into a std::string because a string_view
    // need not end in NUL.
    void Progress(size_t done, size_t total, std::string_view unit, double partOfNext) override {
        page_.ShowProgress(static_cast<int>(done), static_cast<int>(total),
                           std::string(unit).c_str(), partOfNext);
    }

  private:
    // ShowFields copies status_ into the bound box first, so the repaint draws the new text.
    void Show() {
        page_.ShowFields();
        page_.RepaintNow();  // the handler holds the thread until it ends
    }

    CQVPropPage_File& page_;
    std::optional<WaitCursor> cursor_;
};

// report_ exists before any group is built; the status side gets all extra width (stretch 1).
CQVPropPage_File::CQVPropPage_File(PageContext context)
    : QVPropertyPage(context, "File"), report_(std::make_unique<StatusReport>(*this)) {
    auto* tools = new QVBoxLayout;
    tools->addWidget(BuildDumpGroup());
    tools->addWidget(BuildProgramGroup());
    tools->addWidget(BuildTemplateGroup());
    tools->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(BuildStatus(), 1);
}

CQVPropPage_File::~CQVPropPage_File() = default;

QGroupBox* CQVPropPage_File::BuildDumpGroup() {
    // The names follow the Area order, because boxes_, dump_ and this array share their indices.
    static const char* const kNames[kAreas] = {"dumpMain", "dumpSettings", "dumpResistor0",
                                               "dumpResistor1", "dumpTable0"};
    auto* group = new QGroupBox("Dump memory to file");
    auto* column = new QVBoxLayout(group);
    column->addWidget(new QLabel("Select which tables to dump:"));
    for (int area = 0; area < kAreas; ++area) {
        boxes_[area] = new QCheckBox;
        boxes_[area]->setObjectName(kNames[area]);
        // Handlers read dump_ only after TakeBoxes has brought the boxes' state into it.
        BindCheck(boxes_[area], &dump_[area]);
        column->addWidget(boxes_[area]);
    }
    column->addWidget(NamedLongButton("&Dump", "dump", [this] { OnDump(); }), 0, Qt::AlignLeft);
    return group;
}

QGroupBox* CQVPropPage_File::BuildProgramGroup() {
    auto* group = new QGroupBox("Program look-up tables from file");
    auto* grid = new QGridLayout(group);
    grid->addWidget(Text("Click Fill Device and select a .txt file to open. The file must be "
                         "formatted properly: click Gen Template to generate a template and see "
                         "the format rules."),
                    0, 0, 1, 2);
    grid->addWidget(NamedLongButton("&Fill Device", "fill", [this] { OnFill(); }), 1, 0,
                    Qt::AlignLeft);
    auto* picture = new QLabel;
    picture->setPixmap(ProgramIcon().pixmap(48, 48));
    grid->addWidget(picture, 1, 1, Qt::AlignRight);
    return group;
}

QGroupBox* CQVPropPage_File::BuildTemplateGroup() {
    auto* group = new QGroupBox("Generate template");
    auto* column = new QVBoxLayout(group);
    column->addWidget(
        Text("The tables are tab delimited and can be opened and modified in Excel."));
    column->addWidget(Text("The address and data bytes are in decimal."));
    column->addWidget(NamedButton("&Gen Template", "genTemplate", [this] { OnGenTemplate(); }), 0,
                      Qt::AlignLeft);
    return group;
}

QWidget* CQVPropPage_File::BuildStatus() {
    auto* box = new QPlainTextEdit;
    box->setObjectName("status");
    box->setReadOnly(true);
    BindText(box, &status_);
    auto* side = new QWidget;
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new QLabel("Status:"));
    heading->addWidget(RunControls(), 1);
    column->addLayout(heading);
    column->addWidget(box, 1);
    return side;
}

// The labels depend on App().DeviceVariant, so they are set here and not at construction.
void CQVPropPage_File::OnInitDialog() {
    const int variant = App().DeviceVariant;
    boxes_[kMain]->setText("Main Device (0-7Fh)");
    boxes_[kTable0]->setText("Aux (Table 0, ADEN=1)");
    boxes_[kSettings]->setText(
        QString("Device Settings (Table %1)").arg(SettingsTableFor(variant)));
    for (int resistor : {0, 1})
        boxes_[kResistor0 + resistor]->setText(QString("Resistor %1 LUT (Table %2)")
                                                   .arg(resistor)
                                                   .arg(LutTableFor(variant, resistor)));
    ShowFields();
}

// Each handler builds its own bus over the page's board and device, and the tool's pauses go
// through the page's Pause.
BoardBus CQVPropPage_File::Bus() {
    return BoardBus(Board(), Device(), [this](int milliseconds) { Pause(milliseconds); });
}

// Only a complete dump is offered for saving, and then with the dialog asking before it replaces a
// file.
void CQVPropPage_File::OnDump() {
    if (!TakeBoxes()) return;
    DumpAreas areas;
    areas.mainDevice = dump_[kMain];
    areas.table0 = dump_[kTable0];
    areas.deviceSettings = dump_[kSettings];
    areas.resistor0 = dump_[kResistor0];
    areas.resistor1 = dump_[kResistor1];
    BoardBus bus = Bus();
    const std::string fixed = DataPath(kDumpFile);
    if (RunDump(bus, App().DeviceVariant, areas, LocalNow(), fixed, *report_) ==
        ToolOutcome::kComplete)
        OfferSave(fixed, kDumpFile, true, "");
}

// The loader begins before the file dialog opens; a cancelled dialog is reported through
// NoFileChosen.
void CQVPropPage_File::OnFill() {
    if (!TakeBoxes()) return;
    BoardBus bus = Bus();
    ProgramLoader loader(bus, App().DeviceVariant, *report_);
    loader.Begin();
    std::string unused;
    EnsureDataFolder(unused);  // the dialog opens there; without it the dialog picks its own
    QString path = Ui().OpenFileName(this, Shown(DataPath(kTemplateFile)), kFilter);
    if (path.isEmpty())
        loader.NoFileChosen();
    else
        loader.LoadFile(LocalPath(path));
}

// The template is suggested under a variant-specific name, without a replace question, so an
// existing file at the chosen path makes the move fail.
void CQVPropPage_File::OnGenTemplate() {
    if (!TakeBoxes()) return;
    const int variant = App().DeviceVariant;
    const std::string fixed = DataPath(kTemplateFile);
    if (RunTemplate(variant, fixed, *report_) == ToolOutcome::kComplete)
        OfferSave(fixed, TemplateSuggestedName(variant) + ".txt", false, "\r\n");
}

void CQVPropPage_File::OfferSave(const std::string& fixed, const std::string& suggested,
                                 bool confirmReplace, const char* cancelEnding) {
    QString chosen = Ui().SaveFileName(this, Shown(DataPath(suggested)), kFilter, confirmReplace);
    // A cancelled dialog leaves the file at its fixed path and says so; the dump passes an empty
    // ending, the template CR LF.
    if (chosen.isEmpty()) {
        report_->AppendStatus("Written to " + fixed + cancelEnding);
        return;
    }
    std::string error;
    // Without the dialog's question an existing file is not replaced: the move then fails.
    if (!MoveFile(fixed, LocalPath(chosen), confirmReplace, error)) {
        Message(Shown(error) + "\nThe file stays at " + Shown(fixed) + ".");
        return;
    }
    // The status names the chosen path in local encoding, as the move used it.
    report_->AppendStatus("Written to " + LocalPath(chosen) + "\r\n");
}
