#include "QVPropertyPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "BoardKeepAlive.h"
#include "CQVApp.h"
#include "Conversions.h"
#include "EvalBoard.h"
#include "UiServices.h"

namespace {

using Clock = std::chrono::steady_clock;

// Scrolls the page's contents only when the window is smaller than they are; its preferred size
// is theirs, so the window opens showing them whole where the screen has the room.
class ContentsScroll : public QScrollArea {
  public:
    ContentsScroll() {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
    }
    QSize sizeHint() const override {
        return widget() ? widget()->sizeHint().expandedTo(widget()->minimumSizeHint())
                        : QScrollArea::sizeHint();
    }
};

}  // namespace

QVPropertyPage::QVPropertyPage(PageContext context, QString title)
    : context_(context),
      title_(std::move(title)),
      keepAlive_(std::make_unique<BoardKeepAlive>(context.ui)) {}

QVPropertyPage::~QVPropertyPage() = default;

void QVPropertyPage::Activate() {
    if (!initialized_) {
        initialized_ = true;
        OnInitDialog();
    }
    OnSetActive();
}

bool QVPropertyPage::TakeBoxes() {
    for (auto& b : bindings_)
        if (!b.take()) return false;
    return true;
}

void QVPropertyPage::ShowFields() {
    for (auto& b : bindings_) b.show();
}

bool QVPropertyPage::Refuse(QLineEdit* box, const QString& message) {
    refusedBox_ = box;
    Message(message);
    box->setFocus();
    box->selectAll();
    return false;
}

void QVPropertyPage::FocusRefusedBox() {
    if (!refusedBox_) return;
    refusedBox_->setFocus();
    refusedBox_->selectAll();
}

void QVPropertyPage::ScrollContents() {
    QLayout* contents = layout();
    if (!contents || findChild<ContentsScroll*>()) return;
    if (footer_) contents->removeWidget(footer_);
    // The contents are made children of the page first, so that moving them keeps their place
    // in the focus order.
    auto* scroll = new ContentsScroll;
    scroll->setParent(this);
    auto* body = new QWidget(scroll);
    body->setLayout(contents);  // takes the page's layout and its widgets
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll, 1);
    if (footer_) page->addWidget(footer_);
}

void QVPropertyPage::BindText(QLineEdit* box, QString* field) {
    bindings_.push_back({[=] {
                             *field = box->text();
                             return true;
                         },
                         [=] { box->setText(*field); }});
}

void QVPropertyPage::BindText(QLabel* label, QString* field) {
    bindings_.push_back({[] { return true; }, [=] { label->setText(*field); }});
}

void QVPropertyPage::BindText(QPlainTextEdit* log, QString* field) {
    bindings_.push_back({[] { return true; },
                         [=] {
                             log->setPlainText(QString(*field).replace("\r\n", "\n"));
                             log->moveCursor(QTextCursor::End);
                         }});
}

void QVPropertyPage::BindWhole(QLineEdit* box, int* field) {
    bindings_.push_back({[=, this] {
                             return ParseWholeNumber(box->text().toStdString(), *field) ||
                                    Refuse(box, "Please enter an integer.");
                         },
                         [=] { box->setText(QString::number(*field)); }});
}

void QVPropertyPage::BindReal(QLineEdit* box, double* field) {
    bindings_.push_back(
        {[=, this] {
             if (!ParseTypedReal(box->text().toStdString(), *field, DesktopWritesDecimalComma()))
                 return Refuse(box, "Please enter a number.");
             // a comma typed out of habit is shown back as the point it stood for
             if (box->text().contains(',')) box->setText(box->text().replace(',', '.'));
             return true;
         },
         [=] { box->setText(QString::fromStdString(FormatReal(*field))); }});
}

void QVPropertyPage::BindCheck(QCheckBox* box, int* field) {
    bindings_.push_back({[=] {
                             *field = box->isChecked() ? 1 : 0;
                             return true;
                         },
                         [=] { box->setChecked(*field != 0); }});
}

void QVPropertyPage::RunOnEnter(QLineEdit* box, QAbstractButton* button) {
    enterActions_.emplace_back(box, button);
    box->installEventFilter(this);
}

bool QVPropertyPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return QWidget::eventFilter(watched, event);
    for (auto& [box, button] : enterActions_)
        if (box == watched) {
            if (button->isEnabled()) button->click();
            return true;  // a one-line box has no use for Enter; the dialog must not see it
        }
    return QWidget::eventFilter(watched, event);
}

QPushButton* QVPropertyPage::NamedButton(const QString& caption, const QString& name,
                                         std::function<void()> handler) {
    return ActionButton(caption, name, std::move(handler), false);
}

QPushButton* QVPropertyPage::NamedLongButton(const QString& caption, const QString& name,
                                             std::function<void()> handler) {
    return ActionButton(caption, name, std::move(handler), true);
}

QPushButton* QVPropertyPage::ActionButton(const QString& caption, const QString& name,
                                          std::function<void()> handler, bool stoppable) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setAutoDefault(false);  // Enter belongs to the boxes
    connect(button, &QPushButton::clicked, this,
            [this, stoppable, handler = std::move(handler)] { RunAction(handler, stoppable); });
    return button;
}

// One action at a time: a click that reaches a button while a run is active (a click made by a
// program, since the person's are refused) does nothing.
void QVPropertyPage::RunAction(const std::function<void()>& handler, bool stoppable) {
    if (Ui().Running()) return;
    ShowRunControls(stoppable);
    runStart_ = Clock::now();
    if (everySecond_) everySecond_->start();
    Ui().BeginRun(window(), stoppable ? stop_ : nullptr);
    Board().AddObserver(keepAlive_.get());
    handler();
    Board().RemoveObserver(keepAlive_.get());
    if (everySecond_) everySecond_->stop();
    ShowRunControls(false);
    Ui().EndRun();
}

QWidget* QVPropertyPage::RunControls() {
    if (runControls_) return runControls_;
    runControls_ = new QWidget;
    runControls_->setObjectName("runControls");
    auto* row = new QHBoxLayout(runControls_);
    row->setContentsMargins(0, 0, 0, 0);
    progress_ = new QProgressBar;
    progress_->setObjectName("progress");
    count_ = new QLabel;
    count_->setObjectName("progressCount");
    // Room for a long count from the start: the boxes beside it do not move as it grows.
    count_->setMinimumWidth(
        count_->fontMetrics().horizontalAdvance("99999 of 100000 samples, about 23 h 59 min left"));
    // The time left counts down between two steps of a slow run (the logger's long delays).
    everySecond_ = new QTimer(this);
    everySecond_->setInterval(1000);
    connect(everySecond_, &QTimer::timeout, this, [this] { ShowCount(); });
    stop_ = new QPushButton("Stop");
    stop_->setObjectName("stop");
    stop_->setAutoDefault(false);
    stop_->setToolTip("Ends the action at its next safe point (Esc)");
    connect(stop_, &QPushButton::clicked, this, [this] { Ui().RequestStop(); });
    for (QWidget* w : std::initializer_list<QWidget*>{progress_, count_, stop_}) {
        // The page does not move when they show.
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        w->hide();
        row->addWidget(w);
    }
    return runControls_;
}

void QVPropertyPage::ShowRunControls(bool stoppable) {
    if (!runControls_) return;
    progress_->hide();
    progress_->reset();
    count_->hide();
    count_->clear();
    progressShown_ = {};
    stop_->setVisible(stoppable);
}

bool QVPropertyPage::StopRequested() const { return context_.ui.StopRequested(); }

void QVPropertyPage::ShowProgress(int done, int total, const char* unit, double partOfNext) {
    if (!progress_ || total <= 0) return;
    // The bar has room for the share of a step under way, where the action tells it.
    const int perStep = total <= std::numeric_limits<int>::max() / 100 ? 100 : 1;
    const double share = std::clamp(done + partOfNext, 0.0, static_cast<double>(total));
    progress_->setRange(0, total * perStep);
    progress_->setValue(static_cast<int>(share * perStep));
    // A tenth of a percent, so that a long run's bar text moves from its first steps.
    progress_->setFormat(QString::fromStdString(FormatFixed(100.0 * share / total, 1)) + " %");
    progress_->show();
    const auto now = Clock::now();
    // A run that tells its start (none done) may have waited on the person before it (a file
    // dialog): its pace counts from there.
    if (share == 0) runStart_ = now;
    progressShown_ = {done, share, total, unit, now};
    ShowCount();
}

void QVPropertyPage::ShowCount() {
    if (!count_ || progressShown_.total <= 0) return;
    std::string text =
        CountText(progressShown_.done, progressShown_.total, progressShown_.unit.toStdString());
    // The pace is known once some of the run is done and a second has passed: the rest at that
    // pace, less the time since it was last told.
    const auto paced = progressShown_.at - runStart_;
    if (progressShown_.share > 0 && paced >= std::chrono::seconds(1)) {
        const double perStep = std::chrono::duration<double>(paced).count() / progressShown_.share;
        const double since =
            std::chrono::duration<double>(Clock::now() - progressShown_.at).count();
        const double left = perStep * (progressShown_.total - progressShown_.share) - since;
        if (progressShown_.done < progressShown_.total)
            text += ", " + TimeLeftText(static_cast<long long>(left));
    }
    count_->setText(QString::fromStdString(text));
    count_->show();
}

QLineEdit* QVPropertyPage::NamedBox(const QString& name, bool readOnly) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(readOnly);
    return box;
}

void QVPropertyPage::Message(const QString& text) { Ui().Message(this, text); }

void QVPropertyPage::Pause(int milliseconds) { Ui().Pause(milliseconds); }

void QVPropertyPage::RepaintNow() { repaint(); }

uint8_t QVPropertyPage::Device() const { return context_.app.SoftwareSlaveAddress; }

// The rules count characters as the user typed them, not the bytes of their encoding: every
// character outside ASCII stands in as one character that is no hex digit ("1é" is code 3).
int ParseHex(const QString& text, uint8_t& out) {
    std::string latin;
    for (char32_t c : text.toUcs4()) latin += c < 0x80 ? static_cast<char>(c) : '?';
    return ParseHexPair(std::string_view(latin), out);
}

QString HexPair(uint8_t value) { return QString::fromStdString(FormatHexPair(value)); }
