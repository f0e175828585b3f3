// The window that lists every board command as it happens: time, request and answer bytes, and
// whether the answer passed the board's check. It is opened from the sheet and changes nothing
// on the line: a recorder attached to the link keeps the commands, and the window takes what is
// new a few times a second, so the link pays only for keeping a small record.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

#include "TrafficRecorder.h"

class EvalBoard;
class QPushButton;
class QTableView;
class QTimer;
class TrafficModel;
class UiServices;

class TrafficView : public QDialog {
    Q_OBJECT
  public:
    static constexpr size_t kKept = 5000;

    TrafficView(EvalBoard& board, UiServices& ui, QWidget* parent = nullptr, size_t kept = kKept);
    ~TrafficView() override;

    // Takes the commands recorded since the last look (nothing while paused).
    void Refresh();
    TrafficModel& Model() { return *model_; }
    QTableView* Table() const { return table_; }

  private:
    void OnPause(bool paused);
    void OnClear();
    void OnCopy();
    void OnSave();
    std::vector<int> ChosenRows() const;  // the selected rows, or all when none is

    EvalBoard& board_;
    UiServices& ui_;
    TrafficRecorder recorder_;
    uint64_t next_ = 0;  // the first command not yet shown
    bool paused_ = false;
    TrafficModel* model_;
    QTableView* table_;
    QTimer* refresh_;
};
