/*
 * Builds the look-up tables dialog around one LutModel shared by a chart and a table view, with
 * rows of edit, fit, file and chip controls and a status box. Every change of the tables, whether
 * typed, dragged, computed, read, opened, imported or fitted, ends in Apply, which pushes a
 * TablesEdit onto the undo stack. Pushing applies the edit, and the chart and table show the
 * model's new state. Reads and writes go through RunLong, which brackets them with the UI's run
 * state and the board keep-alive. The polled chip state reaches the chart through OnPolled.
 */
#include "LutWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

#include "BoardBus.h"
#include "BoardKeepAlive.h"
#include "CQVApp.h"
#include "Conversions.h"
#include "DataFolder.h"
#include "EvalBoard.h"
#include "LutFiles.h"
#include "LutModel.h"
#include "TemplateFile.h"
#include "UiServices.h"

namespace {

constexpr int kMessageLines = 12;  // more differences go to the status box only

// With autoDefault off, Enter pressed in a line edit does not fire whichever button last had focus
// in the dialog.
QPushButton* Button(const QString& caption, const char* name, const QString& tip = {}) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setToolTip(tip);
    return button;
}

QLineEdit* SmallBox(const char* name, const QString& placeholder, int width = 60) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setPlaceholderText(placeholder);
    box->setFixedWidth(width);
    return box;
}

QWidget* Row(std::initializer_list<QWidget*> widgets, bool stretch = true) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // Zero margins let the rows stack flush in the dialog's vertical layout. The optional trailing
    // stretch packs the widgets to the left.
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) layout->addWidget(w);
    if (stretch) layout->addStretch();
    return row;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A typed cell is taken as text, so that a value that is not a whole number 0 to 255 reaches the
// window's check and is refused with its message instead of being bent by a spin box.
class CellDelegate : public QStyledItemDelegate {
  public:
    // The window is the delegate's Qt parent, so the delegate is deleted with the window. window_
    // receives every typed text.
    explicit CellDelegate(LutWindow& window) : QStyledItemDelegate(&window), window_(window) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* box = new QLineEdit(parent);
        box->setObjectName("cellEditor");
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QLineEdit*>(editor)->setText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        // The model is never written here. The text goes to EditCell, which checks it and may
        // apply it to several selected cells as one undoable edit.
        window_.EditCell(index, static_cast<QLineEdit*>(editor)->text());
    }

  private:
    LutWindow& window_;
};

// One change of the tables: every edit keeps the tables before and after it.
class TablesEdit : public QUndoCommand {
  public:
    // Both table pairs are kept by value, so undo and redo restore whole tables whatever happened
    // in between.
    TablesEdit(LutModel& model, const LutPair& before, const LutPair& after, const QString& text)
        : QUndoCommand(text), model_(model), before_(before), after_(after) {}
    void undo() override { model_.SetTables(before_); }
    // QUndoStack::push calls redo at once, so pushing an edit is what applies it to the model.
    void redo() override { model_.SetTables(after_); }

  private:
    LutModel& model_;
    LutPair before_;
    LutPair after_;
};

}  // namespace

LutWindow::LutWindow(PageContext context, QWidget* parent)
    : QDialog(parent),
      context_(context),
      keepAlive_(std::make_unique<BoardKeepAlive>(context.ui)),
      model_(new LutModel(this)),
      chart_(new LutChart(*model_)),
      table_(new QTableView),
      undo_(new QUndoStack(this)),
      status_(new QPlainTextEdit) {
    setWindowTitle("Look-up tables - " + Q(ModelListName(context_.app.DeviceVariant)));
    setModal(false);
    table_->setObjectName("lutTable");
    table_->setModel(model_);
    // The delegate sends typed cells through EditCell rather than the model's setData.
    table_->setItemDelegate(new CellDelegate(*this));
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // Column 1, the hex address, gets more width than the others.
    for (int c = 0; c < LutModel::kColumns; ++c) table_->setColumnWidth(c, c == 1 ? 64 : 48);
    table_->setFixedWidth(300);
    // AnyKeyPressed lets typing start an edit on the current cell without a double click.
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LutWindow::OnSelectionChanged);
    chart_->setMinimumSize(480, 300);
    // The tables at the start of a drag are kept. The moves in between set the model directly, so
    // they leave no undo entries.
    chart_->dragBegan = [this](int, int) { dragStart_ = model_->Tables(); };
    chart_->dragged = [this](int r, int e, uint8_t position) {
        LutPair tables = model_->Tables();
        tables[r][e] = position;
        model_->SetTables(tables);
    };
    // Restoring the start before Apply makes the edit's before-state the pre-drag tables, so the
    // whole drag is one undo step. A point released where it began pushes nothing.
    chart_->dragEnded = [this] {
        const LutPair moved = model_->Tables();
        model_->SetTables(dragStart_);
        Apply(moved, "Drag a point");
    };
    status_->setObjectName("lutStatus");
    status_->setReadOnly(true);
    status_->setMaximumHeight(fontMetrics().height() * 4 + 10);

    auto* top = new QHBoxLayout;
    top->addWidget(chart_, 1);
    top->addWidget(table_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    // The control rows sit under the chart and table in this order, with the status box last.
    for (QWidget* row : {BuildEditRow(), BuildFitRow(), BuildFileRow(), BuildChipRow()})
        layout->addWidget(row);
    layout->addWidget(status_);

    // Actions added to the dialog make the shortcuts work anywhere in the window. They drive the
    // same stack as the Undo and Redo buttons.
    QAction* undo = undo_->createUndoAction(this, "Undo");
    undo->setShortcut(QKeySequence("Ctrl+Z"));
    QAction* redo = undo_->createRedoAction(this, "Redo");
    redo->setShortcut(QKeySequence("Ctrl+Shift+Z"));
    addAction(undo);
    addAction(redo);
    resize(1120, 660);
}

LutWindow::~LutWindow() = default;

QWidget* LutWindow::BuildEditRow() {
    QPushButton* line = Button("Straight line", "straightLine",
                               "From the first selected entry to the last, for each resistor");
    offset_ = SmallBox("offset", "±n", 50);
    QPushButton* add = Button("Add offset", "addOffset", "Adds to the selected entries (0 to 255)");
    QPushButton* copy01 =
        Button("Copy R0 to R1", "copyR0", "Resistor 1's table becomes resistor 0's");
    QPushButton* copy10 =
        Button("Copy R1 to R0", "copyR1", "Resistor 0's table becomes resistor 1's");
    QPushButton* undo = Button("Undo", "undo", "Ctrl+Z");
    QPushButton* redo = Button("Redo", "redo", "Ctrl+Shift+Z");
    connect(line, &QPushButton::clicked, this, &LutWindow::OnStraightLine);
    connect(add, &QPushButton::clicked, this, &LutWindow::OnOffset);
    connect(copy01, &QPushButton::clicked, this, [this] { OnCopy(0); });
    connect(copy10, &QPushButton::clicked, this, [this] { OnCopy(1); });
    connect(undo, &QPushButton::clicked, undo_, &QUndoStack::undo);
    connect(redo, &QPushButton::clicked, undo_, &QUndoStack::redo);
    // The buttons follow the stack's canUndo and canRedo. They start disabled because those
    // signals fire only on a change, and the stack begins empty.
    connect(undo_, &QUndoStack::canUndoChanged, undo, &QPushButton::setEnabled);
    connect(undo_, &QUndoStack::canRedoChanged, redo, &QPushButton::setEnabled);
    undo->setEnabled(false);
    redo->setEnabled(false);
    return Row({line, offset_, add, copy01, copy10, undo, redo});
}

QWidget* LutWindow::BuildFitRow() {
    QPushButton* characterisation =
        Button("Characterisation...", "characterisation",
               "Measured value by position: the resistance sweep's log, or position,value CSV");
    QPushButton* targets = Button("Targets...", "targetsCsv", "temperature_c,value CSV");
    const char* names[4] = {"lineT1", "lineV1", "lineT2", "lineV2"};
    const char* hints[4] = {"°C", "value", "°C", "value"};
    // Temperature boxes (even indexes) are 44 wide and value boxes (odd indexes) 80, matching the
    // pairs in lineBoxes_.
    for (int i = 0; i < 4; ++i) lineBoxes_[i] = SmallBox(names[i], hints[i], i % 2 ? 80 : 44);
    QPushButton* line = Button("Line", "targetLine", "The target through two (°C, value) points");
    fitResistor_ = new QComboBox;
    fitResistor_->setObjectName("fitResistor");
    fitResistor_->addItems({"R0", "R1"});
    QPushButton* fit =
        Button("Fit", "fit", "Each entry: the position whose value is nearest the target");
    characterisationLabel_ = new QLabel("No characterisation");
    targetLabel_ = new QLabel("No target");
    connect(characterisation, &QPushButton::clicked, this, &LutWindow::OnCharacterisation);
    connect(targets, &QPushButton::clicked, this, &LutWindow::OnTargetsCsv);
    connect(line, &QPushButton::clicked, this, &LutWindow::OnTargetLine);
    connect(fit, &QPushButton::clicked, this, &LutWindow::OnFit);
    return Row({characterisation, characterisationLabel_, targets, lineBoxes_[0], lineBoxes_[1],
                lineBoxes_[2], lineBoxes_[3], line, targetLabel_, fitResistor_, fit});
}

QWidget* LutWindow::BuildFileRow() {
    QPushButton* open = Button("Open...", "open", "A programming file or a dump");
    QPushButton* save = Button("Save...", "save", "A programming file \"Fill Device\" loads");
    QPushButton* import = Button("Import CSV...", "importCsv", "temperature_c,r0,r1");
    QPushButton* exportCsv = Button("Export CSV...", "exportCsv", "temperature_c,r0,r1");
    connect(open, &QPushButton::clicked, this, &LutWindow::OnOpen);
    connect(save, &QPushButton::clicked, this, &LutWindow::OnSave);
    connect(import, &QPushButton::clicked, this, &LutWindow::OnImportCsv);
    connect(exportCsv, &QPushButton::clicked, this, &LutWindow::OnExportCsv);
    return Row({open, save, import, exportCsv});
}

QWidget* LutWindow::BuildChipRow() {
    QPushButton* read = Button("Read", "read", "Both tables from the chip");
    QPushButton* write = Button("Write", "write", "The tables with unwritten changes to the chip");
    both_ = new QCheckBox("Both tables");
    both_->setObjectName("writeBoth");
    verify_ = new QCheckBox("Verify");
    verify_->setObjectName("verify");
    verify_->setChecked(true);
    progress_ = new QProgressBar;
    progress_->setObjectName("progress");
    stop_ = Button("Stop", "stop", "Ends the action at its next safe point (Esc)");
    connect(stop_, &QPushButton::clicked, this, [this] { context_.ui.RequestStop(); });
    connect(read, &QPushButton::clicked, this, [this] { RunLong([this] { OnRead(); }); });
    connect(write, &QPushButton::clicked, this, [this] { RunLong([this] { OnWrite(); }); });
    QPushButton* close = Button("Close", "close");
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Progress and Stop stay hidden outside a run but keep their space, so the row does not shift
    // when RunLong shows them.
    for (QWidget* w : std::initializer_list<QWidget*>{progress_, stop_}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        w->hide();
    }
    QWidget* row = Row({read, write, both_, verify_, progress_, stop_});
    // Close is added after Row's stretch, so it sits at the right end, apart from the chip
    // controls.
    static_cast<QHBoxLayout*>(row->layout())->addWidget(close);
    return row;
}

QString LutWindow::StatusText() const { return status_->toPlainText(); }

void LutWindow::Tell(const QString& text, bool message) {
    // The text is trimmed, so a trailing newline from a helper leaves no blank line in the status
    // box or the message.
    status_->appendPlainText(text.trimmed());
    if (message) context_.ui.Message(this, text.trimmed());
}

void LutWindow::Apply(const LutPair& tables, const QString& text) {
    // Tables equal to the current ones push nothing, so an action that changes no value leaves no
    // empty undo step.
    if (tables == model_->Tables()) return;
    undo_->push(new TablesEdit(*model_, model_->Tables(), tables, text));
}

std::set<LutChart::Point> LutWindow::SelectedPoints() const {
    std::set<LutChart::Point> points;
    // A selected temperature, hex or decimal cell counts for both resistors in its row. For
    // example, selecting row 5's address gives (0,5) and (1,5). The set drops the repeats when
    // that row's R0 cell is selected too.
    for (const QModelIndex& i : table_->selectionModel()->selectedIndexes()) {
        if (i.column() == LutModel::kR0 || i.column() == LutModel::kR1)
            points.insert({LutModel::ResistorOf(i.column()), i.row()});
        else
            points.insert({0, i.row()}), points.insert({1, i.row()});
    }
    return points;
}

void LutWindow::OnSelectionChanged() { chart_->SetSelected(SelectedPoints()); }

void LutWindow::EditCell(const QModelIndex& cell, const QString& text) {
    std::set<LutChart::Point> points = SelectedPoints();
    const LutChart::Point edited{LutModel::ResistorOf(cell.column()), cell.row()};
    // Typing into a cell outside the selection edits that cell alone, even while other cells are
    // selected.
    if (!points.count(edited)) points = {edited};
    LutPair tables = model_->Tables();
    for (auto [r, e] : points) {
        uint8_t value = 0;
        // The text is checked for each resistor. The first refusal returns with its message before
        // Apply, so no cell changes.
        if (std::string why = CheckLutValue(text.toStdString(), r, value); !why.empty())
            return context_.ui.Message(this, Q(why));
        tables[r][e] = value;
    }
    Apply(tables, points.size() > 1 ? "Type into the selected entries" : "Type an entry");
}

void LutWindow::OnStraightLine() {
    std::map<int, std::pair<int, int>> ranges;  // resistor: first and last entry
    // Each resistor's range runs from its lowest to its highest selected entry, whatever lies
    // unselected between them.
    for (auto [r, e] : SelectedPoints()) {
        auto [it, fresh] = ranges.try_emplace(r, e, e);
        it->second.first = std::min(it->second.first, e);
        it->second.second = std::max(it->second.second, e);
    }
    LutPair tables = model_->Tables();
    for (auto [r, range] : ranges) {
        auto [first, last] = range;
        // A range of fewer than three entries has no inner entry to set.
        if (last - first < 2) continue;
        const double a = tables[r][first], b = tables[r][last];
        // Inner entries take the rounded linear value between the two end entries. For example,
        // first 10 holding 0 and last 14 holding 100 give 25, 50 and 75 at entries 11, 12 and 13.
        for (int e = first + 1; e < last; ++e)
            tables[r][e] =
                static_cast<uint8_t>(std::lround(a + (b - a) * (e - first) / (last - first)));
    }
    // This message is shown whenever nothing changed, which also covers a range whose inner
    // entries already lie on the line.
    if (tables == model_->Tables())
        return Tell("Select at least three entries of a resistor for a straight line.");
    Apply(tables, "Straight line");
}

void LutWindow::OnOffset() {
    int offset = 0;
    // Anything but a whole number leaves the tables alone and puts the cursor back in the offset
    // box with its text selected.
    if (!ParseWholeNumber(offset_->text().toStdString(), offset)) {
        context_.ui.Message(this, "Please enter an integer.");
        offset_->setFocus();
        offset_->selectAll();
        return;
    }
    LutPair tables = model_->Tables();
    for (auto [r, e] : SelectedPoints())
        tables[r][e] = static_cast<uint8_t>(std::clamp(tables[r][e] + offset, 0, 255));
    Apply(tables, QString("Add %1").arg(offset));
}

void LutWindow::OnCopy(int from) {
    LutPair tables = model_->Tables();
    // 1 - from names the other resistor, so OnCopy(0) overwrites R1 with R0 as one undoable edit.
    tables[1 - from] = tables[from];
    Apply(tables, QString("Copy R%1 to R%2").arg(from).arg(1 - from));
}

// A read or write is a run like a page's long action: one at a time, Stop and progress shown,
// no other control acting until it ends.
void LutWindow::RunLong(const std::function<void()>& action) {
    // A click while any run is under way does nothing.
    if (context_.ui.Running()) return;
    progress_->reset();
    progress_->show();
    stop_->show();
    context_.ui.BeginRun(this, stop_);
    // The action runs synchronously between these calls, so the keep-alive observer is attached
    // only while it runs. Teardown then happens in reverse order.
    context_.board.AddObserver(keepAlive_.get());
    action();
    context_.board.RemoveObserver(keepAlive_.get());
    context_.ui.EndRun();
    progress_->hide();
    stop_->hide();
}

// The run's Stop and the window's progress bar.
LutWatch LutWindow::Watch() {
    // The first callback polls the Stop request. The second sets the bar's range to total and its
    // value to done each time the helper reports.
    return {[this] { return context_.ui.StopRequested(); },
            [this](size_t done, size_t total) {
                progress_->setRange(0, static_cast<int>(total));
                progress_->setValue(static_cast<int>(done));
            }};
}

bool LutWindow::BoardFound() {
    if (context_.board.BoardPresent()) return true;
    Tell("Eval board not found.", true);
    return false;
}

void LutWindow::OnRead() {
    if (!BoardFound()) return;
    BoardBus bus(context_.board, context_.app.SoftwareSlaveAddress,
                 [this](int ms) { context_.ui.Pause(ms); });
    const int variant = context_.app.DeviceVariant;
    LutRead read = ReadLookUpTables(bus, variant, {}, Watch());
    LutPair tables = model_->Tables();
    // Only the tables the read returned replace the shown ones, so a table read before a stop or
    // failure still lands.
    for (int r = 0; r < kLutResistors; ++r)
        if (read.tables[r]) tables[r] = *read.tables[r];
    Apply(tables, "Read from the chip");
    // SetWritten comes after Apply, so the undo edit holds the tables as shown before the read.
    // The tables just read then stop counting as unwritten.
    for (int r = 0; r < kLutResistors; ++r)
        if (read.tables[r]) model_->SetWritten(r, *read.tables[r]);
    if (read.stopped) Tell("Stopped by the user.");
    // A failure ends with its message, after any stop note. The success line is shown only when
    // the read was neither stopped nor failed.
    if (!read.failure.empty()) return Tell(Q(read.failure), true);
    if (!read.stopped) Tell("Read both tables from the chip.");
}

void LutWindow::OnWrite() {
    LutChoice choice;
    for (int r = 0; r < kLutResistors; ++r)
        choice.resistor[r] = both_->isChecked() || model_->TableUnwritten(r);
    // This is checked before the board, so "nothing to write" is reported even with no board
    // attached.
    if (choice.Count() == 0)
        return Tell("Nothing to write: the chip holds both tables as shown (tick Both tables).");
    if (!BoardFound()) return;
    BoardBus bus(context_.board, context_.app.SoftwareSlaveAddress,
                 [this](int ms) { context_.ui.Pause(ms); });
    // The tables are taken once before the write, so SetWritten records exactly what was sent even
    // if they are edited later.
    const LutPair tables = model_->Tables();
    const bool verify = verify_->isChecked();
    LutWrite w =
        WriteLookUpTables(bus, context_.app.DeviceVariant, tables, choice, verify, Watch());
    QStringList done;
    for (int r = 0; r < kLutResistors; ++r) {
        // Only a table read back equal is known to be on the chip.
        if (!w.confirmed[r]) continue;
        // Without Verify, a confirmed table is reported as written but not recorded as on the
        // chip, so its cells stay marked.
        if (verify) model_->SetWritten(r, tables[r]);
        done << QString("R%1").arg(r);
    }
    if (w.stopped) Tell("Stopped by the user.");
    if (!done.isEmpty())
        Tell((verify ? "Written and verified: " : "Written (not verified): ") + done.join(", ") +
             ".");
    if (w.failure.empty()) return;
    // The status box gets every failure line. The message box shows the first kMessageLines and a
    // count of the rest, so 15 lines show 12 plus "... and 3 more".
    const QStringList lines = Q(w.failure).trimmed().split('\n');
    status_->appendPlainText(lines.join('\n'));
    QStringList shown = lines.mid(0, kMessageLines);
    if (lines.size() > kMessageLines)
        shown
            << QString("... and %1 more (listed in the window).").arg(lines.size() - kMessageLines);
    context_.ui.Message(this, shown.join('\n'));
}

QString LutWindow::OpenName(const QString& filter) {
    std::string error;
    // The data folder is asked for before the file dialog opens in it.
    EnsureDataFolder(error);
    return context_.ui.OpenFileName(this, Q(DataPath("")), filter);
}

void LutWindow::TellFileFault(const QString& path, const std::string& why) {
    Tell(QFileInfo(path).fileName() + ": " + Q(why), true);
}

QString LutWindow::SaveName(const QString& suggested, const QString& filter) {
    std::string error;
    EnsureDataFolder(error);
    return context_.ui.SaveFileName(this, Q(DataPath(suggested.toStdString())), filter, true);
}

void LutWindow::OnOpen() {
    const QString path = OpenName("Text files (*.txt);;All files (*)");
    if (path.isEmpty()) return;
    // Each problem the reader reports is listed in the status box, whether or not any table is
    // taken.
    LutFileTables file = OpenLookUpTables(path.toStdString(), context_.app.DeviceVariant);
    for (const std::string& problem : file.problems) Tell(Q(problem));
    // With no table for the current model in the file, nothing changes. Any ignored sections are
    // named with the message.
    if (!file.Any()) {
        const QString why = "No look-up table of " + Q(ModelListName(context_.app.DeviceVariant)) +
                            " in " + QFileInfo(path).fileName() + ".";
        return Tell(why + (file.ignored.empty() ? "" : " " + Q(IgnoredSectionsText(file))), true);
    }
    LutPair tables = model_->Tables();
    QStringList taken;
    for (int r = 0; r < kLutResistors; ++r)
        if (file.tables[r]) tables[r] = *file.tables[r], taken << QString("R%1").arg(r);
    Apply(tables, "Open " + QFileInfo(path).fileName());
    Tell("Opened " + QFileInfo(path).fileName() + ": " + taken.join(", ") + "." +
         (file.ignored.empty() ? "" : " " + Q(IgnoredSectionsText(file))));
}

void LutWindow::OnSave() {
    const QString path = SaveName(Q(TemplateSuggestedName(context_.app.DeviceVariant)) + ".txt",
                                  "Text files (*.txt)");
    if (path.isEmpty()) return;
    const std::string why =
        SaveLookUpTables(path.toStdString(), context_.app.DeviceVariant, model_->Tables());
    if (!why.empty()) return Tell(Q(why), true);
    Tell("Saved " + path + ".");
}

void LutWindow::OnImportCsv() {
    const QString path = OpenName("CSV files (*.csv);;All files (*)");
    if (path.isEmpty()) return;
    // The import fills a fresh zeroed pair and replaces both tables at once. A failure returns
    // before Apply, leaving the shown tables untouched.
    LutPair tables{};
    if (std::string why = ImportLookUpTablesCsv(path.toStdString(), tables); !why.empty())
        return TellFileFault(path, why);
    Apply(tables, "Import " + QFileInfo(path).fileName());
    Tell("Imported " + QFileInfo(path).fileName() + ".");
}

void LutWindow::OnExportCsv() {
    const QString path = SaveName("QV7xTables.csv", "CSV files (*.csv)");
    if (path.isEmpty()) return;
    if (std::string why = ExportLookUpTablesCsv(path.toStdString(), model_->Tables()); !why.empty())
        return Tell(Q(why), true);
    Tell("Exported " + path + ".");
}

void LutWindow::OnCharacterisation() {
    const QString path = OpenName("Logs and CSV files (*.txt *.csv);;All files (*)");
    if (path.isEmpty()) return;
    Characterisation c;
    if (std::string why = ReadCharacterisation(path.toStdString(), c); !why.empty())
        return TellFileFault(path, why);
    // The characterisation is kept until another is loaded. The label shows the file and how many
    // positions it holds.
    characterisation_ = c;
    characterisationLabel_->setText(
        QString("%1 (%2 positions)").arg(QFileInfo(path).fileName()).arg(c.points.size()));
}

void LutWindow::OnTargetsCsv() {
    const QString path = OpenName("CSV files (*.csv);;All files (*)");
    if (path.isEmpty()) return;
    LutTargets t{};
    if (std::string why = ReadTargets(path.toStdString(), t); !why.empty())
        return TellFileFault(path, why);
    targets_ = t;
    targetLabel_->setText(QFileInfo(path).fileName());
    // The chart gets the new target with no fit result.
    chart_->SetFit(targets_, std::nullopt);
}

void LutWindow::OnTargetLine() {
    double v[4];
    // All four boxes must parse, read with the desktop's decimal separator. The first one that
    // fails gets focus with its text selected, and no target is set.
    for (int i = 0; i < 4; ++i)
        if (!ParseTypedReal(lineBoxes_[i]->text().toStdString(), v[i],
                            DesktopWritesDecimalComma())) {
            context_.ui.Message(this, "Please enter a number.");
            lineBoxes_[i]->setFocus();
            lineBoxes_[i]->selectAll();
            return;
        }
    LutTargets t{};
    // A refusal from TargetsThroughLine keeps the earlier target.
    if (!TargetsThroughLine(v[0], v[1], v[2], v[3], t))
        return Tell("The two points need different temperatures.", true);
    targets_ = t;
    targetLabel_->setText("Line");
    chart_->SetFit(targets_, std::nullopt);
}

void LutWindow::OnFit() {
    if (!characterisation_ || !targets_)
        return Tell("Fitting needs a characterisation and a target.", true);
    // The combo box only picks which resistor receives the fit. The fit itself uses just the
    // characterisation and the target, and it replaces every entry of that table in one undoable
    // edit.
    const int r = fitResistor_->currentIndex();
    const LutFit fit = FitLookUpTable(*characterisation_, *targets_);
    LutPair tables = model_->Tables();
    tables[r] = fit.positions;
    Apply(tables, QString("Fit R%1").arg(r));
    chart_->SetFit(targets_, fit);
    // The count of targets outside the characterisation's reach is added to the status line only
    // when it is non-zero.
    const int outside = fit.OutsideCount();
    Tell(QString("Fitted R%1.").arg(r) +
         (outside ? QString(" %1 targets lie outside what the characterisation reaches (marked).")
                        .arg(outside)
                  : QString()));
}

void LutWindow::OnPolled(double temperature, uint8_t tempIndex, uint8_t resistor0,
                         uint8_t resistor1) {
    // The chip's index byte is passed as the chart's entry, along with both live positions.
    chart_->SetLive(temperature, tempIndex, resistor0, resistor1);
}
