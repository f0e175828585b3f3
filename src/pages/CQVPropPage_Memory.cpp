/*
 * The Memory tab reads and writes device memory at the current device address in single bytes,
 * byte pairs, eight-byte pages, single bits and filled ranges, and also picks that address and the
 * table select byte. Nearly every handler calls TakeBoxes first, parses hex through ParseOrSay,
 * returns quietly when no board is present, makes the transfer through the Transactions helpers
 * using Device(), puts the results into the bound fields, calls ShowFields, and only then reports
 * a failed transfer. The fixed-A0 choice switches App().SoftwareSlaveAddress to DeviceAddr::kAux
 * only while this tab is active. rememberedAddress_ keeps the software choice, and OnKillActive
 * puts it back so other pages keep using it.
 */
#include "CQVPropPage_Memory.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "BitButton.h"
#include "CQVApp.h"
#include "Conversions.h"
#include "EvalBoard.h"
#include "MemoryMap.h"
#include "PageNumberBox.h"
#include "Transactions.h"

namespace {

// Page N covers addresses N*8 to N*8+7, so the 32 pages 0 to kLastPage span all 256 byte
// addresses; page 31 is F8h to FFh.
constexpr int kPageSize = 8;  // one aligned group of EEPROM addresses
constexpr int kLastPage = 31;
// Waited after every fill transfer, whether or not the transfer succeeded.
constexpr int kEepromWriteMs = 20;

const QString kInvalidAddress = "Invalid address.";
const QString kInvalidDataByte = "Invalid data byte.";
const QString kCommError = "Communication Error.";

QLabel* Heading(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Two uppercase hex digits and an "h" suffix; for example, 10 becomes "0Ah" and 248 becomes "F8h".
QString AddressLabel(int address) { return QString::asprintf("%02Xh", address); }

}  // namespace

CQVPropPage_Memory::CQVPropPage_Memory(PageContext context) : QVPropertyPage(context, "Memory") {
    // Set before the page boxes are bound in BuildPageGroup, so the eight data boxes start at
    // "00".
    pageBytes_.fill("00");
    auto* layout = new QGridLayout(this);
    layout->addWidget(BuildAddressGroup(), 0, 0);
    layout->addWidget(BuildByteGroup(), 1, 0);
    layout->addWidget(BuildBitGroup(), 2, 0);
    // The page group spans rows 0 and 1 of the right column, and the fill group sits under it
    // beside the bit group.
    layout->addWidget(BuildPageGroup(), 0, 1, 2, 1);
    layout->addWidget(BuildFillGroup(), 2, 1);
    layout->setRowStretch(3, 1);
}

// --- Building the controls ---

QLineEdit* CQVPropPage_Memory::TextBox(const QString& name, QString* field) {
    QLineEdit* box = NamedBox(name);
    box->setMaximumWidth(48);
    BindText(box, field);
    return box;
}

QRadioButton* CQVPropPage_Memory::Radio(const QString& caption, const QString& name,
                                        std::function<void()> handler) {
    auto* radio = new QRadioButton(caption);
    radio->setObjectName(name);
    // Bound to clicked, which Qt emits on a user click but not on setChecked, so the initial
    // setChecked(true) below does not call OnSoftwareAddress.
    connect(radio, &QRadioButton::clicked, this, std::move(handler));
    return radio;
}

QGroupBox* CQVPropPage_Memory::BuildAddressGroup() {
    auto* group = new QGroupBox("Software Slave Address && Table Select Byte");
    auto* grid = new QGridLayout(group);
    QRadioButton* software =
        Radio("Slave Address =", "softwareAddress", [this] { OnSoftwareAddress(); });
    software->setChecked(true);
    QLineEdit* other = TextBox("otherAddress", &otherAddress_);
    QPushButton* change = NamedButton("&Change", "change", [this] { OnChange(); });
    QLineEdit* table = TextBox("tableSelect", &tableSelect_);
    QPushButton* tableWrite = NamedButton("Wri&te", "tableWrite", [this] { OnTableWrite(); });
    // The order matters twice: the first three controls go into row 1 beside the software radio,
    // the last five go into row 2, and EnableAddressControls greys out all eight, including the
    // table select read and write, while A0 is fixed.
    addressControls_ = {other,
                        new QLabel("(hex)"),
                        change,
                        new QLabel("Table Select (7Fh):"),
                        table,
                        new QLabel("(hex)"),
                        NamedButton("Re&ad", "tableRead", [this] { OnTableRead(); }),
                        tableWrite};
    // Only this radio is not kept in addressControls_, so it stays usable while the others are
    // disabled.
    grid->addWidget(
        Radio("Slave Address =  A0 (hex)", "fixedAddress", [this] { OnFixedAddress(); }), 0, 0, 1,
        3);
    grid->addWidget(software, 1, 0);
    for (int i = 0; i < 3; ++i) grid->addWidget(addressControls_[i], 1, i + 1);
    for (int i = 3; i < 8; ++i) grid->addWidget(addressControls_[i], 2, i - 3);
    RunOnEnter(other, change);
    RunOnEnter(table, tableWrite);
    return group;
}

QGroupBox* CQVPropPage_Memory::BuildByteGroup() {
    auto* group = new QGroupBox("One and Two Byte Reads/Writes (all values in hex)");
    auto* grid = new QGridLayout(group);
    grid->addWidget(Heading("Address"), 0, 0);
    grid->addWidget(Heading("Data"), 0, 1);
    grid->addWidget(Heading("Operation"), 0, 3, 1, 2);
    AddSingleRow(grid, 1, 0);
    AddSingleRow(grid, 2, 1);
    grid->addWidget(Heading("Start Addr.\n(ADD)"), 3, 0);
    grid->addWidget(Heading("Data at\nADD"), 3, 1);
    grid->addWidget(Heading("Data at\nADD+1"), 3, 2);
    grid->addWidget(Heading("2-Byte\nOperation"), 3, 3, 1, 2);
    AddDoubleRow(grid, 4, 0);
    AddDoubleRow(grid, 5, 1);
    return group;
}

void CQVPropPage_Memory::AddSingleRow(QGridLayout* grid, int row, int index) {
    // Indexed by row so that the two single-byte rows get different Alt mnemonics.
    static const char* const kRead[] = {"&Read 1 Byte", "R&ead 1 Byte"};
    static const char* const kWrite[] = {"&Write 1 Byte", "Wr&ite 1 Byte"};
    QString n = QString::number(index + 1);
    QLineEdit* address = TextBox("address" + n, &single_[index].address);
    QLineEdit* data = TextBox("data" + n, &single_[index].data);
    // The row index is captured by value, so each button keeps its own row after this function
    // returns.
    QPushButton* read = NamedButton(kRead[index], "read" + n, [=, this] { OnReadByte(index); });
    QPushButton* write = NamedButton(kWrite[index], "write" + n, [=, this] { OnWriteByte(index); });
    grid->addWidget(address, row, 0);
    grid->addWidget(data, row, 1);
    grid->addWidget(read, row, 3);
    grid->addWidget(write, row, 4);
    RunOnEnter(address, read);
    RunOnEnter(data, write);
}

void CQVPropPage_Memory::AddDoubleRow(QGridLayout* grid, int row, int index) {
    static const char* const kRead[] = {"Rea&d 2 Bytes", "Read &2 Bytes"};
    static const char* const kWrite[] = {"Write 2 &Bytes", "Write 2 B&ytes"};
    QString n = QString::number(index + 1);
    // Only the start box is linked to a button by RunOnEnter; the two data boxes have no such
    // link.
    QLineEdit* start = TextBox("start" + n, &double_[index].start);
    QPushButton* read =
        NamedButton(kRead[index], "readTwo" + n, [=, this] { OnReadTwoBytes(index); });
    grid->addWidget(start, row, 0);
    grid->addWidget(TextBox("low" + n, &double_[index].low), row, 1);
    grid->addWidget(TextBox("high" + n, &double_[index].high), row, 2);
    grid->addWidget(read, row, 3);
    grid->addWidget(
        NamedButton(kWrite[index], "writeTwo" + n, [=, this] { OnWriteTwoBytes(index); }), row, 4);
    RunOnEnter(start, read);
}

QGroupBox* CQVPropPage_Memory::BuildPageGroup() {
    auto* group = new QGroupBox("Page Mode");
    auto* grid = new QGridLayout(group);
    grid->addWidget(Heading("Data"), 0, 2);
    grid->addWidget(Heading("Ad"), 0, 3);
    // The two selectors share the one set of eight data boxes and address labels below, so reading
    // with one and writing with the other moves the same bytes.
    grid->addWidget(BuildPageSelector(0), 1, 0, 4, 1);
    grid->addWidget(BuildPageSelector(1), 5, 0, 4, 1);
    grid->addWidget(new QLabel("Byte 0"), 1, 1);
    // Row kPageSize is the row of the last data box, because data box i sits in row i + 1.
    grid->addWidget(new QLabel("Byte 7"), kPageSize, 1);
    for (int i = 0; i < kPageSize; ++i) {
        grid->addWidget(TextBox("pageData" + QString::number(i), &pageBytes_[i]), i + 1, 2);
        auto* label = new QLabel;
        label->setObjectName("pageAddress" + QString::number(i));
        BindText(label, &pageAddresses_[i]);
        grid->addWidget(label, i + 1, 3);
    }
    return group;
}

QWidget* CQVPropPage_Memory::BuildPageSelector(int index) {
    QString n = QString::number(index + 1);
    // The 0 to 31 range is set later, in OnInitDialog, not when the box is built.
    pageBoxes_[index] = new PageNumberBox("pageNumber" + n);
    BindWhole(pageBoxes_[index]->Box(), &pageNumbers_[index]);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NamedButton("Rd", "pageRead" + n, [=, this] { OnPageRead(index); }));
    buttons->addWidget(NamedButton("Wr", "pageWrite" + n, [=, this] { OnPageWrite(index); }));
    auto* selector = new QWidget;
    auto* column = new QVBoxLayout(selector);
    column->addWidget(new QLabel("Page # (dec)"));
    column->addWidget(pageBoxes_[index]);
    column->addLayout(buttons);
    return selector;
}

QGroupBox* CQVPropPage_Memory::BuildBitGroup() {
    auto* group = new QGroupBox("Bitwise Read/Write");
    auto* grid = new QGridLayout(group);
    QLineEdit* address = TextBox("bitAddress", &bitAddress_);
    auto* data = new QLabel;
    data->setObjectName("bitData");
    BindText(data, &bitData_);
    grid->addWidget(new QLabel("Addr."), 0, 0);
    grid->addWidget(address, 0, 1, 1, 2);
    grid->addWidget(data, 0, 3, 1, 5);
    for (int column = 0; column < 8; ++column) {
        // The columns run from b7 on the left to b0 on the right, but bits_ is indexed by bit
        // number, so bits_[0] is the least significant bit that ComposedBits and SetBits use.
        int bit = 7 - column;
        bits_[bit] = new BitButton;
        bits_[bit]->setObjectName("bit" + QString::number(bit));
        connect(bits_[bit], &BitButton::clicked, this, [=, this] { OnBit(bit); });
        grid->addWidget(Heading("b" + QString::number(bit)), 1, column);
        grid->addWidget(bits_[bit], 2, column);
    }
    QPushButton* read = NamedButton("Rd", "bitRead", [this] { OnBitRead(); });
    grid->addWidget(read, 3, 0, 1, 2);
    grid->addWidget(NamedButton("Wr", "bitWrite", [this] { OnBitWrite(); }), 3, 2, 1, 2);
    grid->addWidget(NamedButton("All 0's", "allZeros", [this] { OnAllBits(false); }), 4, 0, 1, 2);
    grid->addWidget(NamedButton("All 1's", "allOnes", [this] { OnAllBits(true); }), 4, 2, 1, 2);
    grid->addWidget(NamedButton("Invert", "invert", [this] { OnInvert(); }), 4, 4, 1, 2);
    RunOnEnter(address, read);
    return group;
}

QGroupBox* CQVPropPage_Memory::BuildFillGroup() {
    auto* group = new QGroupBox("Memory Fill Tool (all values in hex)");
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel("Start Address:"), 0, 0);
    grid->addWidget(TextBox("fillStart", &fillStart_), 0, 1);
    grid->addWidget(new QLabel("Stop Address:"), 1, 0);
    grid->addWidget(TextBox("fillStop", &fillStop_), 1, 1);
    grid->addWidget(new QLabel("Data:"), 2, 0);
    grid->addWidget(TextBox("fillData", &fillData_), 2, 1);
    grid->addWidget(NamedButton("&Fill Now", "fill", [this] { OnFill(); }), 3, 0, 1, 2);
    return group;
}

// --- Lifecycle ---

void CQVPropPage_Memory::OnInitDialog() {
    // Matches the 0 to kLastPage check in TakePage.
    for (PageNumberBox* box : pageBoxes_) box->SetRange(0, kLastPage);
    otherAddress_ = HexPair(Device());
    // Until a page is chosen, the labels show page 0, which is 00h to 07h.
    for (int i = 0; i < kPageSize; ++i) pageAddresses_[i] = AddressLabel(i);
    bitData_ = "Data";
    bitAddress_ = "00";
    ShowFields();
}

void CQVPropPage_Memory::OnSetActive() {
    // The result is ignored: the tab is entered even if a box would not parse.
    TakeBoxes();  // they were taken without fault when the tab was left
    // The table select shown is that of the device in force before the A0h choice applies.
    if (Board().BoardPresent())
        tableSelect_ = HexPair(ReadByteAt(Board(), Device(), Reg::kTableSelect).bytes[0]);
    otherAddress_ = HexPair(Device());
    // Taken before the A0 choice below is applied, so the remembered address is the one Device()
    // gave on entry, not the fixed one.
    rememberedAddress_ = Device();
    if (addressChoice_ == kFixedA0) App().SoftwareSlaveAddress = DeviceAddr::kAux;
    ShowFields();
}

// If a box fails to parse, this returns false and leaves SoftwareSlaveAddress unchanged.
// Otherwise, pages outside this tab get the remembered software address back, even when A0 is
// still chosen here.
bool CQVPropPage_Memory::OnKillActive() {
    if (!TakeBoxes()) return false;
    App().SoftwareSlaveAddress = rememberedAddress_;
    return true;
}

// --- Device address and table select ---

void CQVPropPage_Memory::EnableAddressControls(bool enable) {
    for (QWidget* control : addressControls_) control->setEnabled(enable);
}

void CQVPropPage_Memory::OnFixedAddress() {
    // Without this guard, a second click would store the already-switched A0 address in
    // rememberedAddress_ and lose the software address.
    if (addressChoice_ == kFixedA0) return;
    addressChoice_ = kFixedA0;
    EnableAddressControls(false);
    rememberedAddress_ = Device();
    App().SoftwareSlaveAddress = DeviceAddr::kAux;
}

// Unguarded, because setting the same values again changes nothing.
void CQVPropPage_Memory::OnSoftwareAddress() {
    addressChoice_ = kSoftware;
    EnableAddressControls(true);
    App().SoftwareSlaveAddress = rememberedAddress_;
}

void CQVPropPage_Memory::OnChange() {
    uint8_t address = 0;
    if (!TakeBoxes() || !ParseOrSay(otherAddress_, address, kInvalidAddress)) return;
    // Any byte will do: every transfer sets or clears the direction bit itself.
    App().SoftwareSlaveAddress = rememberedAddress_ = address;
    // The box shows the parsed value in HexPair form, not the text as typed.
    otherAddress_ = HexPair(address);
    ShowFields();
}

void CQVPropPage_Memory::OnTableRead() {
    if (!TakeBoxes()) return;
    if (!Board().BoardPresent()) {
        Message("No eval board found.");
    } else {
        TransferResult r = ReadByteAt(Board(), Device(), Reg::kTableSelect);
        if (!r.ok)
            Message("Error reading table select byte.");
        else
            tableSelect_ = HexPair(r.bytes[0]);
    }
    ShowFields();
}

void CQVPropPage_Memory::OnTableWrite() {
    uint8_t table = 0;
    if (!TakeBoxes() || !ParseOrSay(tableSelect_, table, "Invalid table.")) return;
    if (!Board().BoardPresent()) return;
    // The parsed value is put back in HexPair form before the write. The read-back below runs even
    // when the write failed.
    tableSelect_ = HexPair(table);
    if (!WriteByteAt(Board(), Device(), Reg::kTableSelect, table).ok)
        Message(kCommError);
    else
        ShowFields();
    // Read back whatever the write did, so the box shows what the device really selects.
    TransferResult r = ReadByteAt(Board(), Device(), Reg::kTableSelect);
    if (!r.ok)
        Message("Error reading back table select byte.");
    else
        tableSelect_ = HexPair(r.bytes[0]);
    ShowFields();
}

// --- One and two bytes ---

void CQVPropPage_Memory::OnReadByte(int row) {
    uint8_t address = 0;
    if (!TakeBoxes() || !ParseOrSay(single_[row].address, address, kInvalidAddress)) return;
    if (!Board().BoardPresent()) return;
    TransferResult r = ReadByteAt(Board(), Device(), address);
    // The byte is shown before any error message, so the box is updated whether or not the read
    // succeeded.
    single_[row].data = HexPair(r.bytes[0]);
    ShowFields();
    SayIfFailed(r);
}

void CQVPropPage_Memory::OnWriteByte(int row) {
    uint8_t address = 0, data = 0;
    if (!TakeBoxes() || !ParseOrSay(single_[row].address, address, kInvalidAddress) ||
        !ParseOrSay(single_[row].data, data, "Invalid data."))
        return;
    if (!Board().BoardPresent()) return;
    TransferResult r = WriteByteAt(Board(), Device(), address, data);
    // Both boxes are rewritten in HexPair form from the parsed values.
    single_[row] = {HexPair(address), HexPair(data)};
    ShowFields();
    SayIfFailed(r);
}

void CQVPropPage_Memory::OnReadTwoBytes(int row) {
    DoubleRow& fields = double_[row];
    uint8_t address = 0;
    if (!TakeBoxes() || !ParseOrSay(fields.start, address, kInvalidAddress)) return;
    if (!Board().BoardPresent()) return;
    // A two-byte block read: low comes from the start address and high from start + 1.
    TransferResult r = ReadBlockAt(Board(), Device(), address, 2);
    fields.low = HexPair(r.bytes[0]);
    fields.high = HexPair(r.bytes[1]);
    ShowFields();
    SayIfFailed(r);
}

void CQVPropPage_Memory::OnWriteTwoBytes(int row) {
    DoubleRow& fields = double_[row];
    uint8_t address = 0, low = 0, high = 0;
    if (!TakeBoxes() || !ParseOrSay(fields.start, address, kInvalidAddress) ||
        !ParseOrSay(fields.low, low, kInvalidDataByte) ||
        !ParseOrSay(fields.high, high, kInvalidDataByte))
        return;
    if (!Board().BoardPresent()) return;
    // Written as one block in the same order: low at the start address, high at start + 1.
    TransferResult r = WriteBlockAt(Board(), Device(), address, {low, high});
    fields.low = HexPair(low);
    fields.high = HexPair(high);
    ShowFields();
    SayIfFailed(r);
}

// --- Pages ---

bool CQVPropPage_Memory::TakePage(int selector, uint8_t& first) {
    if (!TakeBoxes()) return false;
    int page = pageNumbers_[selector];
    if (page < 0 || page > kLastPage) {
        Message("Invalid page. Must be 0-31.");
        return false;
    }
    // For example, page 5 gives 40 = 28h, and the labels become 28h to 2Fh; page 31 gives 248,
    // which still fits in a byte.
    first = static_cast<uint8_t>(page * kPageSize);
    // The labels move to the chosen page even when the read or write that follows is skipped for a
    // bad byte or a missing board.
    for (int i = 0; i < kPageSize; ++i) pageAddresses_[i] = AddressLabel(first + i);
    ShowFields();
    return true;
}

void CQVPropPage_Memory::OnPageRead(int selector) {
    uint8_t first = 0;
    if (!TakePage(selector, first) || !Board().BoardPresent()) return;
    TransferResult r = ReadBlockAt(Board(), Device(), first, kPageSize);
    for (int i = 0; i < kPageSize; ++i) pageBytes_[i] = HexPair(r.bytes[i]);
    ShowFields();
    SayIfFailed(r);
}

void CQVPropPage_Memory::OnPageWrite(int selector) {
    uint8_t first = 0;
    if (!TakePage(selector, first)) return;
    std::vector<uint8_t> bytes(kPageSize);
    // Stops at the first box that does not parse, so nothing is written unless all eight bytes are
    // valid.
    for (int i = 0; i < kPageSize; ++i)
        if (!ParseOrSay(pageBytes_[i], bytes[i], kInvalidDataByte)) return;
    if (!Board().BoardPresent()) return;
    TransferResult r = WriteBlockAt(Board(), Device(), first, bytes);
    for (int i = 0; i < kPageSize; ++i) pageBytes_[i] = HexPair(bytes[i]);
    ShowFields();
    SayIfFailed(r);
}

// --- Bits ---

uint8_t CQVPropPage_Memory::ComposedBits() const {
    // Built from the bit buttons; for example, only b7 and b0 set gives 81h.
    uint8_t byte = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (bits_[bit]->IsOne()) byte |= 1 << bit;
    return byte;
}

void CQVPropPage_Memory::SetBits(uint8_t byte) {
    // Sets all eight buttons and then refreshes the "Data =" label to match.
    for (int bit = 0; bit < 8; ++bit) bits_[bit]->SetBit(byte & (1 << bit));
    LabelBits();
}

void CQVPropPage_Memory::LabelBits() {
    bitData_ = QString::asprintf("Data = %02Xh", ComposedBits());
}

void CQVPropPage_Memory::OnBit(int bit) {
    if (!TakeBoxes()) return;
    // Only the button and the label change; nothing reaches the device until Wr is pressed.
    bits_[bit]->Flip();
    LabelBits();
    ShowFields();
}

void CQVPropPage_Memory::OnAllBits(bool one) {
    if (!TakeBoxes()) return;
    SetBits(one ? 0xFF : 0x00);
    ShowFields();
}

void CQVPropPage_Memory::OnInvert() {
    if (!TakeBoxes()) return;
    // ~ promotes to int, and the cast keeps only the low eight bits; for example, 81h inverts to
    // 7Eh.
    SetBits(static_cast<uint8_t>(~ComposedBits()));
    ShowFields();
}

// The bit group looks for the board before it looks at its boxes.
bool CQVPropPage_Memory::TakeBitAddress(uint8_t& address) {
    // With no board, this returns false without any message and before the address box is even
    // parsed.
    if (!Board().BoardPresent()) return false;
    if (!TakeBoxes() || !ParseOrSay(bitAddress_, address, kInvalidAddress)) return false;
    bitAddress_ = HexPair(address);
    return true;
}

void CQVPropPage_Memory::OnBitRead() {
    uint8_t address = 0;
    if (!TakeBitAddress(address)) return;
    TransferResult r = ReadByteAt(Board(), Device(), address);
    if (!r.ok)
        Message(kCommError);  // the bits keep what they showed: the byte read means nothing
    else
        SetBits(r.bytes[0]);
    ShowFields();
}

void CQVPropPage_Memory::OnBitWrite() {
    uint8_t address = 0;
    if (!TakeBitAddress(address)) return;
    uint8_t byte = ComposedBits();
    // The label changes only on a successful write, and then shows the byte that was written.
    if (WriteByteAt(Board(), Device(), address, byte).ok)
        bitData_ = QString::asprintf("Data = %02Xh", byte);
    else
        Message(kCommError);
    ShowFields();
}

// --- Fill ---

void CQVPropPage_Memory::OnFill() {
    uint8_t start = 0, stop = 0, data = 0;
    if (!TakeBoxes() || !ParseOrSay(fillStart_, start, "Invalid memory fill start address.") ||
        !ParseOrSay(fillStop_, stop, "Invalid memory fill stop address.") ||
        !ParseOrSay(fillData_, data, "Invalid memory fill data."))
        return;
    // Equal start and stop addresses are allowed and fill one byte.
    if (stop < start) {
        Message("Stop Address is less than Start");
        return;
    }
    if (!Board().BoardPresent()) return;
    bool ok = true;
    int address = start;
    // Inclusive count: start 05h and stop 13h give 15 bytes.
    int count = stop - start + 1;
    while (count > 0) ok = FillTransfer(address, count, data) && ok;
    if (!ok) Message("Comm failure during fill.");
}

// One transfer up to the next multiple of eight, then the EEPROM's write time. A failed step
// does not stop the transfer or the fill.
bool CQVPropPage_Memory::FillTransfer(int& address, int& count, uint8_t data) {
    // Stops each block at the next multiple of eight. For start 05h and count 15, the blocks are 3
    // bytes (05h to 07h), then 8 bytes (08h to 0Fh), then 4 bytes (10h to 13h).
    const int bytes = std::min(count, kPageSize - address % kPageSize);
    // While count is above zero, address is at most the stop address, so the cast loses nothing.
    TransferResult r = WriteBlockAt(Board(), Device(), static_cast<uint8_t>(address),
                                    std::vector<uint8_t>(bytes, data));
    address += bytes;
    count -= bytes;
    // The pause follows every block, including one whose write failed.
    Pause(kEepromWriteMs);
    return r.ok;
}

// --- Shared steps ---

bool CQVPropPage_Memory::ParseOrSay(const QString& text, uint8_t& out, const QString& message) {
    // Any ParseHex result other than kHexOk shows the caller's message once and leaves out in
    // whatever state ParseHex gave it.
    if (ParseHex(text, out) == kHexOk) return true;
    Message(message);
    return false;
}

// Only shows the message; the fields the caller has already set stay as they are.
void CQVPropPage_Memory::SayIfFailed(const TransferResult& result) {
    if (!result.ok) Message(kCommError);
}
