#include "QVPropertyPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "CQVApp.h"
#include "Conversions.h"
#include "UiServices.h"

QVPropertyPage::QVPropertyPage(PageContext context, QString title)
    : context_(context), title_(std::move(title)) {}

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
    bindings_.push_back({[=, this] {
                             if (!ParseTypedReal(box->text().toStdString(), *field))
                                 return Refuse(box, "Please enter a number.");
                             // a comma typed out of habit is shown back as the point it stood for
                             if (box->text().contains(','))
                                 box->setText(box->text().replace(',', '.'));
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
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setAutoDefault(false);  // Enter belongs to the boxes
    connect(button, &QPushButton::clicked, this, std::move(handler));
    return button;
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
