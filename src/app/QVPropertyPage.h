// The base of every tab page: the page keeps one field per box; handlers take the boxes into the
// fields, validate, ask the board, run transfers and show the fields again. Number boxes refuse
// text that is not a number while they are taken, with the focus on the offending box.
#pragma once

#include <QString>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "PageContext.h"

class BoardKeepAlive;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class CQVApp;
class EvalBoard;
class UiServices;

class QVPropertyPage : public QWidget {
    Q_OBJECT
  public:
    QVPropertyPage(PageContext context, QString title);
    ~QVPropertyPage() override;
    const QString& Title() const { return title_; }

    // Called by the tabbed dialog. Initialisation runs once, before the first activation.
    void Activate();
    // False refuses the change of tab; the page stays current.
    virtual bool OnKillActive() { return TakeBoxes(); }

    // Takes every box into its field, in binding order. False after "Please enter an integer."
    // or "Please enter a number." for the first box that is not a number.
    bool TakeBoxes();
    void ShowFields();
    // After a refused change of tab the page is current again: give the box its focus back.
    void FocusRefusedBox();
    // Called by the tabbed dialog before the page is a tab: from then on the page's contents
    // scroll inside the tab when the window is smaller than they need, while the footer (see
    // SetFooter) stays below them in view. The controls keep their order.
    void ScrollContents();

  protected:
    virtual void OnInitDialog() {}
    virtual void OnSetActive() {}

    void BindText(QLineEdit* box, QString* field);
    void BindText(QLabel* label, QString* field);
    // A read-only log: shows the field with its line ends, scrolled to the last line.
    void BindText(QPlainTextEdit* log, QString* field);
    void BindWhole(QLineEdit* box, int* field);
    void BindReal(QLineEdit* box, double* field);
    void BindCheck(QCheckBox* box, int* field);
    // Enter in the box runs the button's action instead of going to the dialog.
    void RunOnEnter(QLineEdit* box, QAbstractButton* button);

    // Controls carry object names, by which tests and tools find them. A button's action is a
    // run (UiServices::BeginRun): one at a time, the window live, no other control acting.
    QPushButton* NamedButton(const QString& caption, const QString& name,
                             std::function<void()> handler);
    // The same for an action that can take longer than about a second: while it runs, "Stop"
    // shows in RunControls, and the handler asks StopRequested at its safe points.
    QPushButton* NamedLongButton(const QString& caption, const QString& name,
                                 std::function<void()> handler);
    // The progress bar, its count and "Stop" of the page's long actions, hidden while none
    // runs; the page puts them beside its status box.
    QWidget* RunControls();
    bool StopRequested() const;
    // Shows how far a long action got, where its total is known: the share done on the bar,
    // "292 of 100000 cycles" beside it, and the time left once the pace is known (refreshed
    // every second while the run goes on). A run that shows 0 done at its start is paced from
    // then, not from the click. `partOfNext`: how much of the step under way is done, where the
    // action knows it (a long step moves the bar and the pace; the count stays whole steps).
    void ShowProgress(int done, int total, const char* unit, double partOfNext = 0);
    // The part of the page that stays in view when its contents scroll (its status and run
    // controls); a direct item of the page's layout.
    void SetFooter(QWidget* footer) { footer_ = footer; }
    QLineEdit* NamedBox(const QString& name, bool readOnly = false);

    void Message(const QString& text);
    void Pause(int milliseconds);
    // Repaints the page at once (a text shown before a long action).
    void RepaintNow();

    CQVApp& App() { return context_.app; }
    EvalBoard& Board() { return context_.board; }
    UiServices& Ui() { return context_.ui; }
    uint8_t Device() const;  // the software slave address every transfer uses

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPushButton* ActionButton(const QString& caption, const QString& name,
                              std::function<void()> handler, bool stoppable);
    void RunAction(const std::function<void()>& handler, bool stoppable);
    void ShowRunControls(bool stoppable);
    void ShowCount();

    struct Binding {
        std::function<bool()> take;
        std::function<void()> show;
    };
    bool Refuse(QLineEdit* box, const QString& message);

    PageContext context_;
    QString title_;
    bool initialized_ = false;
    QLineEdit* refusedBox_ = nullptr;
    std::vector<Binding> bindings_;
    std::vector<std::pair<QLineEdit*, QAbstractButton*>> enterActions_;
    std::unique_ptr<BoardKeepAlive> keepAlive_;
    QWidget* runControls_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* stop_ = nullptr;
    QWidget* footer_ = nullptr;
    // The run's progress as last shown, and when.
    struct ProgressShown {
        int done = 0;
        double share = 0;  // done, and the part of the next step
        int total = 0;
        QString unit;
        std::chrono::steady_clock::time_point at;
    } progressShown_;
    std::chrono::steady_clock::time_point runStart_;
    QTimer* everySecond_ = nullptr;
};

// ParseHexPair on a box text.
int ParseHex(const QString& text, uint8_t& out);
QString HexPair(uint8_t value);
