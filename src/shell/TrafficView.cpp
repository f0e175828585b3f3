/*
 * A non-modal dialog that lists board exchanges as they are recorded. The constructor registers a
 * recorder as an observer on the board, and the destructor removes it. A 100 ms timer pulls
 * whatever was recorded since the next_ cursor and appends it to the model. Pause stops the pulls,
 * and Clear moves the cursor past everything recorded so far. Copy and Save turn rows into
 * tab-separated text through the model's AsText.
 */
#include "TrafficView.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "DataFolder.h"
#include "EvalBoard.h"
#include "TextFile.h"
#include "TrafficModel.h"
#include "UiServices.h"

namespace {

constexpr int kRefreshMs = 100;

// With autoDefault off, a focused button does not become the dialog's default, so Enter does not
// press it.
QPushButton* Button(const QString& caption, const char* name) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TrafficView::TrafficView(EvalBoard& board, UiServices& ui, QWidget* parent, size_t kept)
    : QDialog(parent),
      board_(board),
      ui_(ui),
      recorder_(kept),
      model_(new TrafficModel(kept, this)),
      table_(new QTableView),
      refresh_(new QTimer(this)) {
    setWindowTitle("Board traffic");
    setModal(false);
    table_->setObjectName("trafficTable");
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->setVisible(false);
    // Rows are fixed at the font height plus 4 pixels.
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Widths for time, request and answer; the check column takes the rest through
    // setStretchLastSection.
    table_->setColumnWidth(0, 110);
    table_->setColumnWidth(1, 80);
    table_->setColumnWidth(2, 140);
    QPushButton* pause = Button("&Pause", "pause");
    pause->setCheckable(true);
    QPushButton* clear = Button("C&lear", "clear");
    QPushButton* copy = Button("&Copy", "copy");
    QPushButton* save = Button("&Save...", "save");
    QPushButton* close = Button("Close", "close");
    connect(pause, &QPushButton::toggled, this, &TrafficView::OnPause);
    connect(clear, &QPushButton::clicked, this, &TrafficView::OnClear);
    connect(copy, &QPushButton::clicked, this, &TrafficView::OnCopy);
    connect(save, &QPushButton::clicked, this, &TrafficView::OnSave);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {pause, clear, copy, save}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    resize(520, 420);
    // The recorder is attached only once the table and model exist. It is a member, so the
    // destructor body detaches it before the member itself is destroyed.
    board_.AddObserver(&recorder_);
    connect(refresh_, &QTimer::timeout, this, &TrafficView::Refresh);
    refresh_->start(kRefreshMs);
}

TrafficView::~TrafficView() { board_.RemoveObserver(&recorder_); }

void TrafficView::Refresh() {
    if (paused_) return;
    std::vector<BoardExchange> fresh;
    // CopySince fills fresh with what was recorded from next_ on and returns the cursor for the
    // next pull.
    next_ = recorder_.CopySince(next_, fresh);
    if (fresh.empty()) return;
    QScrollBar* bar = table_->verticalScrollBar();
    // Tested before Append, which raises the maximum. A user who has scrolled up to read stays
    // where they are, and one at the bottom keeps following.
    const bool following = bar->value() == bar->maximum();
    model_->Append(fresh);
    if (following) table_->scrollToBottom();
}

// While paused the list stands still; what the link did meanwhile comes in on resuming.
void TrafficView::OnPause(bool paused) {
    paused_ = paused;
    // Resuming pulls at once instead of waiting up to 100 ms for the timer.
    if (!paused_) Refresh();
}

void TrafficView::OnClear() {
    // The cursor jumps to the recorded count, so exchanges recorded but not yet pulled are skipped
    // too and do not reappear after the clear.
    next_ = recorder_.Recorded();
    model_->Clear();
}

std::vector<int> TrafficView::ChosenRows() const {
    std::vector<int> rows;
    // selectedRows lists fully selected rows in selection order; the sort below puts them in table
    // order.
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // With nothing selected, every row is taken.
    if (rows.empty())
        for (int row = 0; row < model_->rowCount(); ++row) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TrafficView::OnCopy() { QApplication::clipboard()->setText(model_->AsText(ChosenRows())); }

void TrafficView::OnSave() {
    std::string error;
    // The error is not checked: a missing folder only spoils the suggested name.
    EnsureDataFolder(error);  // only the suggestion lives there; the user may choose elsewhere
    const QString path = ui_.SaveFileName(this, QString::fromStdString(DataPath("QV7Xtraffic.txt")),
                                          "Text files (*.txt)", true);
    if (path.isEmpty()) return;
    std::vector<int> all;
    // Save always writes every row, unlike Copy, which honours the selection.
    for (int row = 0; row < model_->rowCount(); ++row) all.push_back(row);
    TextFile file;
    if (file.Create(path.toStdString())) file.Write(model_->AsText(all).toStdString());
    // Close is called whether or not Create succeeded, and only its result decides whether the
    // error text is shown.
    if (!file.Close()) ui_.Message(this, QString::fromStdString(file.Error()));
}
