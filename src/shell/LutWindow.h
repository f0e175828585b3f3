// The look-up tables window, opened from the sheet beside the board traffic: the chosen model's
// two resistor tables as curves and as a table, edited on either (every edit undoable), read from
// and written to the chip with a read-back, kept in programming files and CSV, filled from a
// characterisation and a target, and showing where the chip is now from the Real-time page's
// poll. Like the traffic window it sits beside the tabs and leaves the program usable; its reads
// and writes are runs like a page's long actions, one at a time with Stop and progress.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "LutChart.h"
#include "LutFit.h"
#include "PageContext.h"

class BoardKeepAlive;
class LutModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QUndoStack;

class LutWindow : public QDialog {
    Q_OBJECT
  public:
    explicit LutWindow(PageContext context, QWidget* parent = nullptr);
    ~LutWindow() override;

    LutModel& Model() { return *model_; }
    LutChart* Chart() const { return chart_; }
    QTableView* Table() const { return table_; }
    QUndoStack* UndoStack() const { return undo_; }
    // What the window last told, one line each.
    QString StatusText() const;

    // One reading of the Real-time page's poll.
    void OnPolled(double temperature, uint8_t tempIndex, uint8_t resistor0, uint8_t resistor1);
    // A typed value for `cell`, applied to every selected resistor cell when `cell` is among them.
    void EditCell(const QModelIndex& cell, const QString& text);

  private:
    QWidget* BuildChipRow();
    QWidget* BuildEditRow();
    QWidget* BuildFileRow();
    QWidget* BuildFitRow();

    // Every change of the tables goes through here as one undoable edit.
    void Apply(const LutPair& tables, const QString& text);
    std::set<LutChart::Point> SelectedPoints() const;
    void OnSelectionChanged();
    void OnStraightLine();
    void OnOffset();
    void OnCopy(int from);

    void RunLong(const std::function<void()>& action);
    LutWatch Watch();
    bool BoardFound();
    void OnRead();
    void OnWrite();

    void OnOpen();
    void OnSave();
    void OnImportCsv();
    void OnExportCsv();

    void OnCharacterisation();
    void OnTargetsCsv();
    void OnTargetLine();
    void OnFit();

    // A line in the status box; with `message` also in a message box.
    void Tell(const QString& text, bool message = false);
    // Why the file at `path` could not be read, in a message box.
    void TellFileFault(const QString& path, const std::string& why);
    QString OpenName(const QString& filter);
    QString SaveName(const QString& suggested, const QString& filter);

    PageContext context_;
    std::unique_ptr<BoardKeepAlive> keepAlive_;
    LutModel* model_;
    LutChart* chart_;
    QTableView* table_;
    QUndoStack* undo_;
    QPlainTextEdit* status_;
    QProgressBar* progress_;
    QPushButton* stop_;
    QCheckBox* both_;
    QCheckBox* verify_;
    QLineEdit* offset_;
    QLineEdit* lineBoxes_[4];  // two (temperature, value) points
    QComboBox* fitResistor_;
    QLabel* characterisationLabel_;
    QLabel* targetLabel_;
    LutPair dragStart_{};
    std::optional<Characterisation> characterisation_;
    std::optional<LutTargets> targets_;
};
