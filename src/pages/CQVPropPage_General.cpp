#include "CQVPropPage_General.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "BoardBus.h"
#include "CQVApp.h"
#include "Conversions.h"
#include "ConverterReading.h"
#include "EvalBoard.h"
#include "MemoryMap.h"
#include "TableSelection.h"
#include "Transactions.h"

namespace {

constexpr double kMicro = 1000000.0;
constexpr double kMaxResolution = 999;  // µV per count
constexpr int kEepromWriteMs = 20;
// What each PWE box starts with on QV7B: an erased EEPROM byte, so the preset matches a password
// that was never programmed.
constexpr const char* kQV7BPwePreset = "FF";

struct ChannelInfo {
    const char* label;
    const char* name;  // object-name prefix of the row's boxes
    const char* messageName;
};
constexpr ChannelInfo kChannelInfo[] = {
    {"Vcc:", "vcc", "Vcc"},    {"MON1:", "mon1", "Mon1"}, {"MON2:", "mon2", "Mon2"},
    {"MON3:", "mon3", "Mon3"}, {"MON4:", "mon4", "Mon4"},
};
constexpr int kMon3 = 3;
constexpr int kMon4 = 4;

// A failed read still delivers its byte; it carries no meaning then but must not be missing.
uint8_t FirstByte(const TransferResult& read) { return read.bytes.empty() ? 0 : read.bytes[0]; }

int AdenOf(uint8_t configuration) { return (configuration & Bit::ADEN) ? 1 : 0; }

QLabel* NamedLabel(const QString& text, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

// Parsed from the LSB box to the MSB box, so the rightmost bad box is the one reported.
bool ParsePassword(const std::array<QString, 4>& boxes, std::vector<uint8_t>& bytes) {
    bytes.assign(boxes.size(), 0);
    for (int i = static_cast<int>(boxes.size()) - 1; i >= 0; --i)
        if (ParseHex(boxes[i], bytes[i]) != kHexOk) return false;
    return true;
}

void ShowAsBytes(std::array<QString, 4>& boxes, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < boxes.size(); ++i) boxes[i] = HexPair(bytes[i]);
}

}  // namespace

CQVPropPage_General::CQVPropPage_General(PageContext context) : QVPropertyPage(context, "General") {
    QGroupBox* converters = BuildConverters();
    QWidget* readRow = BuildReadRow();
    QGroupBox* addresses = BuildAddresses();
    QGroupBox* pwe = BuildPasswordEntry();
    QGroupBox* passwords = BuildProgramPasswords();
    QGroupBox* configuration = BuildMemoryConfiguration();
    passwordControls_.insert(passwordControls_.end(), {pwe, passwords});

    auto* right = new QVBoxLayout;
    for (QWidget* group : std::initializer_list<QWidget*>{addresses, configuration, pwe, passwords})
        right->addWidget(group);
    right->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(converters, 0, 0);
    grid->addWidget(readRow, 1, 0);
    grid->setRowStretch(2, 1);
    grid->addWidget(versionLabel_ = NamedLabel("VX.X", "version"), 3, 0, Qt::AlignLeft);
    grid->addLayout(right, 0, 1, 4, 1);
}

QGroupBox* CQVPropPage_General::BuildConverters() {
    auto* group = new QGroupBox("Analog to Digital Converters");
    auto* grid = new QGridLayout(group);
    externalLabel_ = NamedLabel("External", "externalLabel");
    grid->addWidget(externalLabel_, 0, 0);
    grid->addWidget(new QLabel("(°C)"), 0, 1);
    grid->addWidget(new QLabel("(hex)"), 0, 2);
    grid->addWidget(new QLabel("Temperature:"), 1, 0);
    QLineEdit* temperature = NamedBox("temperature", true);
    QLineEdit* temperatureRaw = NamedBox("temperatureRaw", true);
    BindReal(temperature, &temperature_);
    BindText(temperatureRaw, &temperatureRaw_);
    grid->addWidget(temperature, 1, 1);
    grid->addWidget(temperatureRaw, 1, 2);
    grid->addWidget(new QLabel("(Volts)"), 2, 1);
    grid->addWidget(new QLabel("(hex)"), 2, 2);
    grid->addWidget(new QLabel("Resolution"), 2, 3);
    // The resolutions are taken after every display box, Vcc first.
    std::vector<QLineEdit*> resolutions;
    for (int ch = 0; ch < kChannels; ++ch) resolutions.push_back(AddChannelRow(grid, ch, 3 + ch));
    for (int ch = 0; ch < kChannels; ++ch) BindReal(resolutions[ch], &channels_[ch].resolution);
    return group;
}

QLineEdit* CQVPropPage_General::AddChannelRow(QGridLayout* grid, int ch, int row) {
    const QString name = kChannelInfo[ch].name;
    auto* label = new QLabel(kChannelInfo[ch].label);
    QLineEdit* value = NamedBox(name + "Value", true);
    QLineEdit* raw = NamedBox(name + "Raw", true);
    QLineEdit* resolution = NamedBox(name + "Resolution", false);
    auto* unit = new QLabel("(uV)");
    BindReal(value, &channels_[ch].value);
    BindText(raw, &channels_[ch].raw);
    channelRows_[ch] = {label, value, raw, resolution, unit};
    for (int col = 0; col < 5; ++col) grid->addWidget(channelRows_[ch][col], row, col);
    return resolution;
}

QWidget* CQVPropPage_General::BuildReadRow() {
    auto* widget = new QWidget;
    auto* grid = new QGridLayout(widget);
    QPushButton* read = NamedButton("&Read", "read", [this] { Read(); });
    grid->addWidget(read, 0, 0);
    grid->addWidget(new QLabel("or Alt+R"), 0, 1);
    grid->addWidget(new QLabel("Note:  All values are in hex unless otherwise specified."), 1, 0, 1,
                    2);
    return widget;
}

QGroupBox* CQVPropPage_General::BuildAddresses() {
    auto* group = new QGroupBox("Software 2-Wire Settings");
    auto* grid = new QGridLayout(group);
    QLineEdit* aux = NamedBox("auxAddress", true);
    QLineEdit* main = NamedBox("mainAddress", true);
    BindText(aux, &auxAddress_);
    BindText(main, &mainAddress_);
    grid->addWidget(new QLabel("Aux device address:"), 0, 0);
    grid->addWidget(aux, 0, 1);
    grid->addWidget(new QLabel("Main device address:"), 1, 0);
    grid->addWidget(main, 1, 1);
    grid->addWidget(new QLabel("Note:"), 2, 0);
    grid->addWidget(new QLabel("Go to 2-Wire page to change."), 2, 1);
    return group;
}

QGroupBox* CQVPropPage_General::BuildPasswordEntry() {
    auto* group = new QGroupBox("Password Entry Bytes");
    group->setObjectName("passwordEntry");
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel("MSB"), 0, 1);
    grid->addWidget(new QLabel("LSB"), 0, kPasswordBytes);
    AddPasswordRow(grid, 1, "PWE:", "pwe", &pwe_, "&WR", [this] { WritePwe(); });
    return group;
}

QGroupBox* CQVPropPage_General::BuildProgramPasswords() {
    auto* group = new QGroupBox("Program Passwords PW1 and PW2*");
    group->setObjectName("programPasswords");
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel("MSB"), 0, 1);
    grid->addWidget(new QLabel("LSB"), 0, kPasswordBytes);
    AddPasswordRow(grid, 1, "PW1:", "pw1", &pw1_, "WR",
                   [this] { WritePassword(pw1_, Reg::kPw1, "Invalid PW1 input."); });
    AddPasswordRow(grid, 2, "PW2:", "pw2", &pw2_, "WR",
                   [this] { WritePassword(pw2_, Reg::kPw2, "Invalid PW2 input."); });
    grid->addWidget(new QLabel("*Requires PW2 access to program."), 3, 0, 1, kPasswordBytes + 2);
    return group;
}

// Boxes are named <prefix>1 (MSB) to <prefix>4 (LSB); the button is <prefix>Write.
void CQVPropPage_General::AddPasswordRow(QGridLayout* grid, int row, const QString& label,
                                         const QString& prefix, PasswordBoxes* field,
                                         const QString& buttonText, std::function<void()> handler) {
    grid->addWidget(new QLabel(label), row, 0);
    for (int i = 0; i < kPasswordBytes; ++i) {
        QLineEdit* box = NamedBox(prefix + QString::number(i + 1), false);
        BindText(box, &(*field)[i]);
        grid->addWidget(box, row, 1 + i);
    }
    grid->addWidget(NamedButton(buttonText, prefix + "Write", std::move(handler)), row,
                    1 + kPasswordBytes);
}

QGroupBox* CQVPropPage_General::BuildMemoryConfiguration() {
    auto* group = new QGroupBox("Memory Configuration");
    auto* grid = new QGridLayout(group);
    auto* aden = new QCheckBox("&ADEN bit");
    aden->setObjectName("aden");
    BindCheck(aden, &aden_);
    QPushButton* read = NamedButton("R&D", "adenRead", [this] { ReadAden(); });
    QPushButton* write = NamedButton("WR", "adenWrite", [this] { WriteAden(); });
    QLabel* note = NamedLabel("Requires PW2 access.", "adenPasswordNote");
    passwordControls_.push_back(note);
    grid->addWidget(aden, 0, 0);
    grid->addWidget(read, 0, 1);
    grid->addWidget(write, 0, 2);
    grid->addWidget(note, 1, 0, 1, 3);
    grid->addWidget(new QLabel("If checked, ADEN=1. Otherwise, ADEN=0."), 2, 0, 1, 3);
    return group;
}

void CQVPropPage_General::OnInitDialog() {
    // The board's F9 line must be low whatever the board's state, so it is not asked first.
    Board().BoardSetLine(BoardLine::kF9, 0);
    App().AuxDeviceAddress = DeviceAddr::kAux;
    App().SoftwareSlaveAddress = DeviceAddr::kMain;
    ShowFields();
    versionLabel_->setText(QString::asprintf("V%d.%d", 2, 0));
    ApplyPresentation();
    if (!Board().BoardPresent()) {
        // A port that could not be opened, or that was named but does not exist, is told below,
        // so the user can act on it.
        const QString problems = QString::fromStdString(Board().PortProblems(true)).trimmed();
        Message("No Eval board found. Running emulation. Restart to retry." +
                (problems.isEmpty() ? QString() : "\n\n" + problems));
    }
}

void CQVPropPage_General::ApplyPresentation() {
    const int variant = App().DeviceVariant;
    const ModelPresentation shown = PresentationFor(variant);
    for (QWidget* w : channelRows_[kMon3]) w->setVisible(shown.mon3);
    for (QWidget* w : channelRows_[kMon4]) w->setVisible(shown.mon4);
    externalLabel_->setVisible(shown.externalLabel);
    for (QWidget* w : passwordControls_) w->setVisible(shown.passwords);
    if (variant == Variant::kQV7B) {
        pwe_.fill(kQV7BPwePreset);
        ShowFields();
    }
}

void CQVPropPage_General::OnSetActive() {
    for (int ch = 0; ch < kChannels; ++ch)
        channels_[ch].resolution = App().*ChannelWeight(ch) * kMicro;
    auxAddress_ = HexPair(App().AuxDeviceAddress);
    mainAddress_ = HexPair(Device());
    // Only the outcome of the converter read is reported; a failed ADEN read shows as 0.
    if (Board().BoardPresent()) {
        bool ok = false;
        aden_ = AdenOf(SelectSettingsAndReadConfiguration(ok));
    }
    ShowFields();
    RepaintNow();
    if (Board().BoardPresent()) Read();
}

void CQVPropPage_General::Read() {
    if (!TakeBoxes() || !TakeResolutions()) return;
    ShowFields();
    if (!Board().BoardPresent()) return;
    TransferResult read =
        ReadBlockAt(Board(), Device(), Reg::kConverterBlock, Reg::kConverterBlockLength);
    ShowConverters(read.bytes);
    ShowFields();
    if (!read.ok) Message("Communication Error.  Unable to read from the device.");
}

// Checks every resolution box before storing any of them; the boxes then show what was stored.
bool CQVPropPage_General::TakeResolutions() {
    for (int ch = 0; ch < kChannels; ++ch) {
        double r = channels_[ch].resolution;
        if (r < 0 || r > kMaxResolution) {
            Message(QString("Invalid %1 resolution.").arg(kChannelInfo[ch].messageName));
            return false;
        }
    }
    for (int ch = 0; ch < kChannels; ++ch) {
        double& weight = App().*ChannelWeight(ch);
        weight = channels_[ch].resolution / kMicro;
        channels_[ch].resolution = weight * kMicro;
    }
    return true;
}

// Hidden channels are converted too: the chip reports them all the same.
void CQVPropPage_General::ShowConverters(const std::vector<uint8_t>& delivered) {
    const ConverterReading reading = DecodeConverters(delivered, App());
    temperatureRaw_ = QString::fromStdString(reading.temperatureWord);
    temperature_ = reading.temperature;
    for (int ch = 0; ch < kChannels; ++ch) {
        channels_[ch].raw = QString::fromStdString(reading.words[ch]);
        channels_[ch].value = reading.volts[ch];
    }
}

void CQVPropPage_General::WritePwe() {
    std::vector<uint8_t> bytes;
    if (!TakeBoxes()) return;
    if (!ParsePassword(pwe_, bytes)) {
        Message("Invalid PWE input.");
        return;
    }
    if (!Board().BoardPresent()) return;
    TransferResult write = WriteBlockAt(Board(), Device(), Reg::kPwe, bytes);
    ShowAsBytes(pwe_, bytes);
    ShowFields();
    if (!write.ok) Message("Communication Error.");
}

// Passwords live in table 3 on every model; the user's table selection is put back afterwards.
// A selection that could not be read cannot be put back, so nothing is changed then; and the
// password goes only into table 3, never into whatever table a failed selection left in place.
void CQVPropPage_General::WritePassword(PasswordBoxes& boxes, uint8_t address,
                                        const QString& invalidMessage) {
    std::vector<uint8_t> bytes;
    if (!TakeBoxes()) return;
    if (!ParsePassword(boxes, bytes)) {
        Message(invalidMessage);
        return;
    }
    if (!Board().BoardPresent()) return;
    bool ok = ProgramPassword(address, bytes);
    ShowAsBytes(boxes, bytes);
    ShowFields();
    if (!ok) Message("Communication Error.");
}

bool CQVPropPage_General::ProgramPassword(uint8_t address, const std::vector<uint8_t>& bytes) {
    BoardBus bus(Board(), Device(), [this](int milliseconds) { Pause(milliseconds); });
    auto write = [&] {
        const bool written = bus.Write(address, bytes);
        bus.Pause(kEepromWriteMs);
        return written;
    };
    return WithTableSelected(bus, Table::kPasswords, write) == TableAccess::kDone;
}

uint8_t CQVPropPage_General::SelectSettingsAndReadConfiguration(bool& ok) {
    uint8_t table = static_cast<uint8_t>(SettingsTableFor(App().DeviceVariant));
    TransferResult select = WriteByteAt(Board(), Device(), Reg::kTableSelect, table);
    TransferResult read = ReadByteAt(Board(), Device(), Reg::kConfiguration);
    ok = select.ok && read.ok;
    return FirstByte(read);
}

void CQVPropPage_General::ReadAden() {
    if (!Board().BoardPresent()) {
        Message("EV board not found.");
        return;
    }
    bool ok = false;
    aden_ = AdenOf(SelectSettingsAndReadConfiguration(ok));
    if (!ok) Message("Communication error while reading ADEN bit.");
    ShowFields();
}

// Asks the board before taking the boxes, unlike the other buttons, so that without a board the
// user hears about it first. The Configuration byte is written only when it was read from the
// settings table: a byte that was never read would overwrite seven bits with noise. The bit
// shown afterwards is the one read back, so a refused or skipped write shows.
void CQVPropPage_General::WriteAden() {
    if (!Board().BoardPresent()) {
        Message("EV board not found.");
        return;
    }
    if (!TakeBoxes()) return;
    bool ok = false;
    uint8_t configuration = SelectSettingsAndReadConfiguration(ok);
    if (ok) {
        configuration = aden_ ? (configuration | Bit::ADEN) : (configuration & ~Bit::ADEN);
        ok = WriteByteAt(Board(), Device(), Reg::kConfiguration, configuration).ok;
        Pause(kEepromWriteMs);
    }
    TransferResult check = ReadByteAt(Board(), Device(), Reg::kConfiguration);
    aden_ = AdenOf(FirstByte(check));
    if (!ok || !check.ok) Message("Communication error while writing ADEN bit.");
    ShowFields();
}
