/*
 * Implements the 2-wire page: buttons that send single bus steps to the board, a box for the
 * address the software uses, and a search for every device address that answers. Each bus action
 * first takes the boxes into the fields, sends only when BoardPresent succeeds, and then shows the
 * fields again. Without a board, the result boxes therefore keep their earlier text. The search
 * probes the even addresses in turn, reports its progress, and can be stopped between candidates.
 */
#include "CQVPropPage_2Wire.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CQVApp.h"
#include "Conversions.h"
#include "EvalBoard.h"
#include "Transactions.h"
#include "WaitCursor.h"

namespace {
constexpr int kHexBoxWidth = 60;

// Turns a step's flag into the text for the Ack box.
QString Outcome(bool ok, const char* success, const char* failure) {
    return ok ? success : failure;
}
}  // namespace

CQVPropPage_2Wire::CQVPropPage_2Wire(PageContext context) : QVPropertyPage(context, "2-wire") {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildControlFrame());
    layout->addWidget(BuildSettingsFrame());
    layout->addWidget(BuildFindFrame());
    layout->addStretch();
}

QLineEdit* CQVPropPage_2Wire::Box(const char* name, QString* field, bool readOnly) {
    QLineEdit* box = NamedBox(name, readOnly);
    BindText(box, field);
    return box;
}

QGroupBox* CQVPropPage_2Wire::BuildControlFrame() {
    auto* frame = new QGroupBox("2-Wire Control (all values in hex)");
    auto* grid = new QGridLayout(frame);
    auto* start = NamedButton("&Send Start", "sendStart",
                              [this] { SignalStep(&EvalBoard::BoardStart, "START", "Fail"); });
    auto* write =
        NamedButton("S&end Write", "sendWrite", [this] { SendAddress(WriteAddressOf(Device())); });
    auto* read =
        NamedButton("Sen&d Read", "sendRead", [this] { SendAddress(ReadAddressOf(Device())); });
    auto* stop = NamedButton("Send Sto&p", "sendStop",
                             [this] { SignalStep(&EvalBoard::BoardStop, "STOP", "Fail"); });
    auto* readAck =
        NamedButton("Read w/&ACK", "readAck", [this] { ReadByte(EvalBoard::kAckRead); });
    auto* readNack =
        NamedButton("Read w/&NACK", "readNack", [this] { ReadByte(EvalBoard::kNoAckRead); });
    // A successful nine-clock step leaves the Ack box empty; only a failure shows, as FAIL.
    auto* clocks = NamedButton("&9 Clocks", "nineClocks",
                               [this] { SignalStep(&EvalBoard::BoardNineClocks, "", "FAIL"); });
    grid->addWidget(start, 0, 0);
    grid->addWidget(write, 1, 0);
    grid->addWidget(read, 2, 0);
    // The data rows start at row 3, and STOP is placed directly below the last of them.
    AddDataRows(grid, 3);
    grid->addWidget(stop, 3 + kDataRows, 0);
    grid->addWidget(readAck, 0, 2);
    grid->addWidget(readNack, 1, 2);
    QLineEdit* readData = Box("readData", &readData_, true);
    QLineEdit* ackBox = Box("ack", &ack_, true);
    readData->setMaximumWidth(kHexBoxWidth);
    ackBox->setMaximumWidth(2 * kHexBoxWidth);
    grid->addWidget(readData, 0, 3, 2, 1);
    grid->addWidget(clocks, 3, 2);
    grid->addWidget(new QLabel("Ack:"), 5, 2, Qt::AlignRight);
    grid->addWidget(ackBox, 5, 3);
    grid->setColumnStretch(4, 1);
    return frame;
}

void CQVPropPage_2Wire::AddDataRows(QGridLayout* grid, int firstRow) {
    // Each row underlines a different letter of "Byte", so the three mnemonics stay distinct.
    const char* texts[kDataRows] = {"Send &Byte", "Send B&yte", "Send By&te"};
    const char* buttonNames[kDataRows] = {"sendByte1", "sendByte2", "sendByte3"};
    const char* boxNames[kDataRows] = {"data1", "data2", "data3"};
    for (int row = 0; row < kDataRows; ++row) {
        QPushButton* send =
            NamedButton(texts[row], buttonNames[row], [this, row] { SendByte(row); });
        QLineEdit* data = Box(boxNames[row], &data_[row]);
        data->setMaximumWidth(kHexBoxWidth);
        RunOnEnter(data, send);
        grid->addWidget(send, firstRow + row, 0);
        grid->addWidget(data, firstRow + row, 1);
    }
}

QGroupBox* CQVPropPage_2Wire::BuildSettingsFrame() {
    auto* frame = new QGroupBox("2-Wire Settings");
    auto* grid = new QGridLayout(frame);
    QPushButton* change = NamedButton("&Change", "change", [this] { Change(); });
    QLineEdit* address = Box("address", &address_);
    address->setMaximumWidth(kHexBoxWidth);
    RunOnEnter(address, change);
    grid->addWidget(new QLabel("Software Slave Address:"), 0, 0);
    grid->addWidget(address, 0, 1);
    grid->addWidget(change, 0, 2);
    auto* note =
        new QLabel("This is the address that the software uses to communicate.  Default is A2h.");
    note->setWordWrap(true);
    grid->addWidget(note, 1, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    return frame;
}

QGroupBox* CQVPropPage_2Wire::BuildFindFrame() {
    auto* frame = new QGroupBox("Find 2-Wire Addresses");
    auto* row = new QHBoxLayout(frame);
    row->addWidget(NamedLongButton("&Find", "find", [this] { Find(); }));
    row->addWidget(Box("searchResult", &searchResult_, true), 1);
    row->addWidget(RunControls());
    return frame;
}

void CQVPropPage_2Wire::OnInitDialog() { ShowFields(); }

// An address typed but never applied is dropped: the box always starts from the one in use.
void CQVPropPage_2Wire::OnSetActive() {
    TakeBoxes();
    address_ = HexPair(Device());
    ShowFields();
}

// This is the shared wrapper for the single-step buttons. The step runs only when BoardPresent
// succeeds, and the fields are shown in either case, so the Ack box keeps its last text when no
// board is present.
void CQVPropPage_2Wire::BusStep(const std::function<void()>& step) {
    TakeBoxes();
    if (Board().BoardPresent()) step();
    ShowFields();
}

void CQVPropPage_2Wire::SignalStep(bool (EvalBoard::*action)(), const char* success,
                                   const char* failure) {
    // Calls the given board member through the member pointer; START, STOP and the nine clocks all
    // use this one wrapper.
    BusStep([=, this] { ack_ = Outcome((Board().*action)(), success, failure); });
}

// TRUE: a device answers at this address.
void CQVPropPage_2Wire::SendAddress(uint8_t address) {
    BusStep([=, this] { ack_ = Outcome(Board().BoardWriteByte(address), "TRUE", "FALSE"); });
}

void CQVPropPage_2Wire::SendByte(int row) {
    TakeBoxes();
    uint8_t data = 0;
    // Unlike the other steps, the data is parsed before the board is asked, so invalid hex shows a
    // message and nothing is sent.
    if (ParseHex(data_[row], data) != kHexOk) {
        Message("Invalid data.");
        return;
    }
    if (Board().BoardPresent()) ack_ = Outcome(Board().BoardWriteByte(data), "TRUE", "FALSE");
    // The box is rewritten from the parsed value whether or not a board answered.
    data_[row] = HexPair(data);
    ShowFields();
}

// Without a board nothing is read, and the read-data box keeps the last byte read.
void CQVPropPage_2Wire::ReadByte(uint8_t ack) {
    BusStep([this, ack] {
        uint8_t data = 0;
        // readData_ is updated even when the read fails, using whatever data holds after the call,
        // which starts at 0.
        ack_ = Outcome(Board().BoardReadByte(ack, data), "TRUE", "FALSE");
        readData_ = HexPair(data);
    });
}

void CQVPropPage_2Wire::Change() {
    TakeBoxes();
    uint8_t address = 0;
    if (ParseHex(address_, address) != kHexOk) {
        Message("Invalid address.");
        return;
    }
    // Only the stored application setting changes; no bus command is sent.
    App().SoftwareSlaveAddress = address;
    address_ = HexPair(address);
    ShowFields();
}

void CQVPropPage_2Wire::Find() {
    TakeBoxes();
    searchResult_ = "Finding...";
    // The placeholder is shown and repainted before the search, because the search runs within
    // this same call.
    ShowFields();
    RepaintNow();
    // Without a board the search is skipped, and the result box says so instead.
    searchResult_ = Board().BoardPresent() ? SearchBus() : "Eval board not found.";
    ShowFields();
}

QString CQVPropPage_2Wire::SearchBus() {
    WaitCursor wait;
    constexpr int kCandidates = 128;  // the even addresses 00h to FEh
    QString found;
    for (int i = 0; i < kCandidates; ++i) {
        // i from 0 to 127 gives the candidates 00h, 02h and so on up to FEh.
        const int candidate = 2 * i;
        if (ProbeAddress(Board(), static_cast<uint8_t>(candidate)))
            found += QString::asprintf("%02X ", candidate);
        ShowProgress(i + 1, kCandidates, "addresses");
        // A stop request is checked only between candidates, so a stop during the final probe
        // still yields the full result. For example, if the search stops after 40 candidates with
        // A2 found, the box reads "A2 found. " followed by the stopped text.
        if (i + 1 < kCandidates && StopRequested()) {
            QString stopped =
                QString::fromStdString(StoppedAfterText(i + 1, kCandidates, "addresses"));
            return found.isEmpty() ? stopped : found + "found. " + stopped;
        }
    }
    return found.isEmpty() ? "No addresses found." : found + "found.";
}
