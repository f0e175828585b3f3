/*
 * Builds the manual resistor page: one group per resistor with a position box, Read and Write
 * buttons and an address label, then a column of four bit check boxes with Read Bits and Write
 * Bits, then the remain-in-manual check box. Widgets are bound to the page's int and QString
 * fields. Handlers call TakeBoxes first and stop when it fails, and call ShowFields after changing
 * fields. All device traffic goes through chip_: OnSetActive calls Enter, and OnKillActive calls
 * Leave unless remain_ is set. The other handlers return silently when no board is present and
 * show a message when chip_ reports a failed transfer.
 */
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

namespace {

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

}  // namespace

CQVPropPage_Resistor::CQVPropPage_Resistor(PageContext context)
    : QVPropertyPage(context, "Manual Resistor Control"),
      chip_(Board(), [this](int milliseconds) { Pause(milliseconds); }) {
    auto* manual = new QGroupBox("Manual Resistor Control -- Automatic updates are disabled.");
    auto* resistors = new QHBoxLayout(manual);
    // kRead and kWrite hold two captions each, so BuildResistor supports only r equal to 0 or 1.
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
    // Each resistor gets its own mnemonic letters: resistor 0 uses Alt+R and Alt+W, resistor 1
    // uses Alt+E and Alt+I. The two groups' shortcuts therefore never collide, and neither
    // collides with Read Bits (B) or Write Bits (T).
    static const char* const kRead[] = {"&Read", "R&ead"};
    static const char* const kWrite[] = {"&Write", "Wr&ite"};
    const QString n = QString::number(r);
    auto* group = new QGroupBox(QString("Resistor %1 - 256 positions").arg(r));
    auto* grid = new QGridLayout(group);
    positionBoxes_[r] = new PageNumberBox("position" + n);
    // The box's text is bound to positions_[r] as a whole number. OnWritePosition re-checks the
    // range because the box takes any text.
    BindWhole(positionBoxes_[r]->Box(), &positions_[r]);
    // The Write button is created before the grid is filled so that RunOnEnter can pair it with
    // the position box.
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
    // Each entry gives a caption, an object name and the bound field. Rows follow this order, so
    // TEN shares row 0 with Read Bits and AEN shares row 1 with Write Bits.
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
    // OnKillActive reads remain_ to decide whether to call Leave.
    BindCheck(remain, &remain_);
    layout->addWidget(remain);
    return group;
}

void CQVPropPage_Resistor::OnInitDialog() {
    // The address text uses two uppercase hex digits. For example, address 0x5 with table 2
    // becomes "Address: 05h (Table 2)".
    const int table = SettingsTableFor(App().DeviceVariant);
    for (int r = 0; r < kResistors; ++r)
        addressLabels_[r] = QString::asprintf("Address: %02Xh (Table %d)",
                                              ManualResistors::PositionAddress(r), table);
    ShowFields();
    // The range limits only the arrows; typed values are checked in OnWritePosition.
    for (PageNumberBox* box : positionBoxes_) box->SetRange(0, ManualResistors::kMaxPosition);
    // remain_ starts cleared, so leaving the page calls Leave unless the user checks the box.
    remain_ = 0;
}

// Only the two logic-byte fields change here; TEN and AEN come from the mode byte.
void CQVPropPage_Resistor::ShowLogicStates(uint8_t logic) {
    hizsta_ = ManualResistors::Bit(logic, Bit::HIZSTA);
    hizco_ = ManualResistors::Bit(logic, Bit::HIZCO);
}

// Boxes whose read failed keep what they showed.
void CQVPropPage_Resistor::OnSetActive() {
    const ManualResistors::Entry e = chip_.Enter(Device(), App().DeviceVariant);
    // With no board present, nothing is updated and no message is shown.
    if (!e.present) return;
    if (e.logic) ShowLogicStates(*e.logic);
    if (e.mode) {
        // TEN is shown cleared rather than read, because entering the page writes it off. AEN is
        // taken from the mode byte read by Enter.
        ten_ = 0;
        aen_ = ManualResistors::Bit(*e.mode, Bit::AEN);
    }
    if (e.positions) positions_ = {(*e.positions)[0], (*e.positions)[1]};
    ShowFields();
    // The message comes after ShowFields, so the parts that were read are already shown.
    if (!e.ok) Message("Communication Error.  Unable to read from the device.");
}

bool CQVPropPage_Resistor::OnKillActive() {
    // A false return from TakeBoxes is passed back to the caller, and Leave is not called.
    if (!TakeBoxes()) return false;
    if (!remain_) chip_.Leave(Device());
    return true;
}

void CQVPropPage_Resistor::OnReadPosition(int r) {
    if (!TakeBoxes() || !Board().BoardPresent()) return;
    bool ok = true;
    // An empty result means the read failed; positions_[r] then keeps its value and ok reports the
    // failure.
    if (auto position = chip_.ReadPosition(Device(), r, ok)) positions_[r] = *position;
    ShowFields();
    if (!ok) Message(kCommError);
}

void CQVPropPage_Resistor::OnWritePosition(int r) {
    if (!TakeBoxes()) return;
    // This check runs before the board check, so a typed 300 or -1 is refused with a message even
    // when no board is present.
    if (positions_[r] < 0 || positions_[r] > ManualResistors::kMaxPosition) {
        Message(QString("Invalid Resistor %1 value.").arg(r));
        return;
    }
    if (!Board().BoardPresent()) return;
    // The cast runs only after the range check above.
    if (!chip_.WritePosition(Device(), r, static_cast<uint8_t>(positions_[r]))) Message(kCommError);
}

void CQVPropPage_Resistor::OnReadBits() {
    if (!TakeBoxes() || !Board().BoardPresent()) return;
    bool ok = true;
    const ManualResistors::Bits bits = chip_.ReadBits(Device(), ok);
    if (bits.logic) ShowLogicStates(*bits.logic);
    if (bits.mode) {
        // Unlike OnSetActive, TEN here shows the device's actual bit.
        ten_ = ManualResistors::Bit(*bits.mode, Bit::TEN);
        aen_ = ManualResistors::Bit(*bits.mode, Bit::AEN);
    }
    ShowFields();
    if (!ok) Message(kCommError);
}

// Asks the board before taking the boxes.
void CQVPropPage_Resistor::OnWriteBits() {
    if (!Board().BoardPresent() || !TakeBoxes()) return;
    bool ok = true;
    // All four check-box fields go to the chip in the order TEN, AEN, HIZSTA, HIZCO.
    const ManualResistors::BitChoice bits{ten_ != 0, aen_ != 0, hizsta_ != 0, hizco_ != 0};
    // The logic byte returned by the write refreshes HIZSTA and HIZCO.
    if (auto logic = chip_.WriteBits(Device(), bits, ok)) ShowLogicStates(*logic);
    ShowFields();
    if (!ok) Message(kCommError);
}
