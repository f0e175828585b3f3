#include "CQVPropPage_Resistor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CQVApp.h"
#include "EvalBoard.h"
#include "MemoryMap.h"
#include "PageNumberBox.h"
#include "Transactions.h"

namespace {

constexpr int kMaxPosition = 255;
constexpr int kEepromWriteMs = 20;
constexpr uint8_t kPositionAddress[] = {Reg::kResistor0, Reg::kResistor1};

const QString kCommError = "Communication Error.";

QCheckBox* NamedCheck(const QString& caption, const char* name) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    return box;
}

QLabel* Wrapped(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

int BitOf(uint8_t byte, uint8_t mask) { return (byte & mask) ? 1 : 0; }

}  // namespace

CQVPropPage_Resistor::CQVPropPage_Resistor(PageContext context)
    : QVPropertyPage(context, "Manual Resistor Control") {
    auto* manual = new QGroupBox("Manual Resistor Control -- Automatic updates are disabled.");
    auto* resistors = new QHBoxLayout(manual);
    for (int r = 0; r < kResistors; ++r) resistors->addWidget(BuildResistor(r));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(manual);
    layout->addWidget(BuildBits());
    layout->addWidget(BuildRemain());
    layout->addWidget(
        Wrapped("This software writes to the TEN and AEN bits when selecting this page so that "
                "the resistors can be written to manually."));
    layout->addWidget(
        Wrapped("Likewise, when leaving this page, the original values are restored "
                "(re-enabling temperature look-up) unless the Remain in Manual Resistor Control "
                "Mode checkbox is checked."));
    layout->addStretch();
}

QGroupBox* CQVPropPage_Resistor::BuildResistor(int r) {
    static const char* const kRead[] = {"&Read", "R&ead"};
    static const char* const kWrite[] = {"&Write", "Wr&ite"};
    const QString n = QString::number(r);
    auto* group = new QGroupBox(QString("Resistor %1 - 256 positions").arg(r));
    auto* grid = new QGridLayout(group);
    positionBoxes_[r] = new PageNumberBox("position" + n);
    BindWhole(positionBoxes_[r]->Box(), &positions_[r]);
    QPushButton* write = NamedButton(kWrite[r], "write" + n, [this, r] { OnWritePosition(r); });
    auto* address = new QLabel;
    address->setObjectName("address" + n);
    BindText(address, &addressLabels_[r]);
    positionBoxes_[r]->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    grid->addWidget(positionBoxes_[r], 0, 0);
    grid->addWidget(new QLabel("(0 - 255 dec)"), 0, 1);
    grid->addWidget(NamedButton(kRead[r], "read" + n, [this, r] { OnReadPosition(r); }), 1, 0);
    grid->addWidget(write, 1, 1);
    grid->addWidget(address, 2, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    RunOnEnter(positionBoxes_[r]->Box(), write);
    return group;
}

QWidget* CQVPropPage_Resistor::BuildBits() {
    auto* widget = new QWidget;
    auto* grid = new QGridLayout(widget);
    const std::tuple<const char*, const char*, int*> bits[] = {
        {"TEN", "ten", &ten_},
        {"AEN", "aen", &aen_},
        {"HIZSTA bit (read-only)", "hizsta", &hizsta_},
        {"HIZCO bit", "hizco", &hizco_},
    };
    int row = 0;
    for (auto [caption, name, field] : bits) {
        QCheckBox* box = NamedCheck(caption, name);
        BindCheck(box, field);
        grid->addWidget(box, row++, 0);
    }
    grid->addWidget(NamedButton("Read &Bits", "readBits", [this] { OnReadBits(); }), 0, 1);
    grid->addWidget(NamedButton("Write Bi&ts", "writeBits", [this] { OnWriteBits(); }), 1, 1);
    grid->setColumnStretch(2, 1);
    return widget;
}

QGroupBox* CQVPropPage_Resistor::BuildRemain() {
    auto* group = new QGroupBox("Remain in Manual Resistor Control Mode (Advanced users only).");
    auto* layout = new QVBoxLayout(group);
    QCheckBox* remain = NamedCheck(
        "Check to remain in Manual Resistor Control Mode.  Allows user to go to other pages while "
        "remaining in manual mode.  Temperature look-up will be disabled until this box is "
        "unchecked.",
        "remain");
    BindCheck(remain, &remain_);
    layout->addWidget(remain);
    return group;
}

void CQVPropPage_Resistor::OnInitDialog() {
    const int table = SettingsTableFor(App().DeviceVariant);
    for (int r = 0; r < kResistors; ++r)
        addressLabels_[r] =
            QString::asprintf("Address: %02Xh (Table %d)", kPositionAddress[r], table);
    ShowFields();
    for (PageNumberBox* box : positionBoxes_) box->SetRange(0, kMaxPosition);
    remain_ = 0;
}

std::optional<uint8_t> CQVPropPage_Resistor::Read(uint8_t address, bool& ok) {
    TransferResult r = ReadByteAt(Board(), Device(), address);
    ok = ok && r.ok;
    return r.ok ? std::optional<uint8_t>(r.bytes[0]) : std::nullopt;
}

void CQVPropPage_Resistor::Write(uint8_t address, uint8_t value, bool& ok) {
    ok = WriteByteAt(Board(), Device(), address, value).ok && ok;
}

void CQVPropPage_Resistor::ShowLogicStates(uint8_t logic) {
    hizsta_ = BitOf(logic, Bit::HIZSTA);
    hizco_ = BitOf(logic, Bit::HIZCO);
}

std::optional<uint8_t> CQVPropPage_Resistor::ModeToModify(bool& ok) {
    if (savedMode_) return savedMode_;
    return Read(Reg::kMode, ok);
}

// Boxes whose read failed keep what they showed; a mode byte that could not be read is never
// written back with TEN cleared, so the look-up then stays as the chip had it. Without the
// settings table selected, 80h is a byte of whatever table is, and is left alone.
void CQVPropPage_Resistor::OnSetActive() {
    savedMode_.reset();
    savedTableSelect_.reset();
    settingsSelected_ = false;
    if (!Board().BoardPresent()) return;
    bool ok = true;
    if (auto logic = Read(Reg::kLogicStates, ok)) ShowLogicStates(*logic);
    savedTableSelect_ = Read(Reg::kTableSelect, ok);
    settingsSelected_ = true;
    Write(Reg::kTableSelect, static_cast<uint8_t>(SettingsTableFor(App().DeviceVariant)),
          settingsSelected_);
    ok = ok && settingsSelected_;
    if (settingsSelected_) savedMode_ = Read(Reg::kMode, ok);
    if (savedMode_) {
        Write(Reg::kMode, *savedMode_ & ~Bit::TEN, ok);
        Pause(kEepromWriteMs);
        ten_ = 0;
        aen_ = BitOf(*savedMode_, Bit::AEN);
    }
    TransferResult positions = ReadBlockAt(Board(), Device(), Reg::kResistor0, kResistors);
    ok = ok && positions.ok;
    if (positions.ok) positions_ = {positions.bytes[0], positions.bytes[1]};
    ShowFields();
    if (!ok) Message("Communication Error.  Unable to read from the device.");
}

// TEN and AEN end up set whatever they were on entry; the saved mode byte is not written back
// itself. A table-select byte whose read failed is not written back either.
bool CQVPropPage_Resistor::OnKillActive() {
    if (!TakeBoxes()) return false;
    if (remain_) return true;
    if (Board().BoardPresent() && settingsSelected_) {
        bool ok = true;
        if (auto mode = ModeToModify(ok)) Write(Reg::kMode, *mode | Bit::TEN | Bit::AEN, ok);
    }
    if (Board().BoardPresent() && savedTableSelect_) {
        bool ok = true;
        Write(Reg::kTableSelect, *savedTableSelect_, ok);
    }
    return true;
}

void CQVPropPage_Resistor::OnReadPosition(int r) {
    if (!TakeBoxes() || !Board().BoardPresent()) return;
    bool ok = true;
    if (auto position = Read(kPositionAddress[r], ok)) positions_[r] = *position;
    ShowFields();
    if (!ok) Message(kCommError);
}

void CQVPropPage_Resistor::OnWritePosition(int r) {
    if (!TakeBoxes()) return;
    if (positions_[r] < 0 || positions_[r] > kMaxPosition) {
        Message(QString("Invalid Resistor %1 value.").arg(r));
        return;
    }
    if (!Board().BoardPresent()) return;
    bool ok = true;
    Write(kPositionAddress[r], static_cast<uint8_t>(positions_[r]), ok);
    if (!ok) Message(kCommError);
}

void CQVPropPage_Resistor::OnReadBits() {
    if (!TakeBoxes() || !Board().BoardPresent()) return;
    bool ok = true;
    if (auto logic = Read(Reg::kLogicStates, ok)) ShowLogicStates(*logic);
    if (auto mode = Read(Reg::kMode, ok)) {
        savedMode_ = mode;
        ten_ = BitOf(*mode, Bit::TEN);
        aen_ = BitOf(*mode, Bit::AEN);
    }
    ShowFields();
    if (!ok) Message(kCommError);
}

// Asks the board before taking the boxes. Each byte is changed only in the bits the page owns;
// a byte whose read failed is not written at all.
void CQVPropPage_Resistor::OnWriteBits() {
    if (!Board().BoardPresent() || !TakeBoxes()) return;
    bool ok = true;
    if (auto logic = Read(Reg::kLogicStates, ok)) {
        uint8_t v = *logic & ~(Bit::HIZSTA | Bit::HIZCO);
        if (hizsta_) v |= Bit::HIZSTA;
        if (hizco_) v |= Bit::HIZCO;
        Write(Reg::kLogicStates, v, ok);
    }
    if (auto mode = ModeToModify(ok)) {
        uint8_t v = *mode & ~(Bit::TEN | Bit::AEN);
        if (ten_) v |= Bit::TEN;
        if (aen_) v |= Bit::AEN;
        Write(Reg::kMode, v, ok);
    }
    if (auto logic = Read(Reg::kLogicStates, ok)) ShowLogicStates(*logic);
    ShowFields();
    if (!ok) Message(kCommError);
}
