/*
 * Implements the Real-time tab. The constructor lays out the converter, flag, resistor and trend
 * widgets and binds the read-only boxes to the page's fields. OnSetActive keeps the chip's
 * table-select byte, selects the settings table for the model, zeroes the conversion-update byte
 * and starts the timer. Each tick then reads 18 bytes from the converter block and 3 from the
 * temperature index, fills the fields, feeds the trend plot and any recording, and emits Polled.
 * OnKillActive stops the timer, pauses the recording and writes the kept byte back. OnTimer and
 * OnClear share busy_ and active_ so that a tick and a clearing never overlap.
 */
#include "CQVPropPage_RealTime.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>

#include "CQVApp.h"
#include "Conversions.h"
#include "ConverterReading.h"
#include "DataFolder.h"
#include "EvalBoard.h"
#include "MemoryMap.h"
#include "Transactions.h"
#include "TrendPlot.h"
#include "UiServices.h"

namespace {

// Turns a channel weight into the µV-per-count resolution box, so a weight of 0.0001 shows as 100.
constexpr double kMicro = 1000000.0;
constexpr int kStatusBlockLength = 18;  // 60h to 71h in one transfer
constexpr int kTableBlockLength = 3;    // temperature index and the two resistor positions
// Length of the pause OnClear takes after stopping the timer and before it writes the clearing
// byte.
constexpr int kClearSettleMs = 50;
// "&Clear" shows kSamples samples for kSampleShowMs each, so the pauses alone hold it for about 50
// + 6 × 200 = 1250 ms.
constexpr int kSamples = 6;
constexpr int kSampleShowMs = 200;

// Offsets in the 60h block.
constexpr int kLogicStatesAt = Reg::kLogicStates - Reg::kConverterBlock;
// Indices into the bytes read from kConverterBlock. With that block at 60h, 6Eh is index 14 and
// 71h is index 17, the last of the kStatusBlockLength bytes.
constexpr int kConvUpdatesAt = Reg::kConvUpdates - Reg::kConverterBlock;
constexpr int kAlarmFlags0At = Reg::kAlarmFlags0 - Reg::kConverterBlock;
constexpr int kAlarmFlags1At = Reg::kAlarmFlags1 - Reg::kConverterBlock;

// One entry per converter row, in the same order as channels_, so index ch picks both the caption
// and the name prefix.
struct ChannelInfo {
    const char* label;
    const char* name;  // object-name prefix of the row's boxes
};
// AddChannelRow builds box names from this prefix, so row 0 gets "vccVolts", "vccWord" and
// "vccResolution".
constexpr ChannelInfo kChannelInfo[] = {
    {"Vcc:", "vcc"}, {"MON1:", "mon1"}, {"MON2:", "mon2"}, {"MON3:", "mon3"}, {"MON4:", "mon4"},
};
// Indices of the MON3 and MON4 rows that ApplyPresentation shows or hides for the model.
constexpr int kMon3 = 3;
constexpr int kMon4 = 4;

QLabel* NamedLabel(const QString& text, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

struct SpanChoice {
    const char* text;
    qint64 milliseconds;  // 0: all that is kept
};
// Each entry's milliseconds go into the combo box as item data, and that data is passed to
// TrendPlot::SetSpan.
constexpr SpanChoice kSpans[] = {{"1 min", 60000},
                                 {"5 min", 5 * 60000},
                                 {"1 h", 60 * 60000},
                                 {"8 h", 8 * 60 * 60000},
                                 {"all", 0}};
// Index into kSpans, so 1 picks "5 min".
constexpr int kFirstSpan = 1;  // five minutes, as the plot always showed

// A file name in the data folder with the date and time in it, so that none replaces another.
QString DatedPath(const char* stem, const char* suffix) {
    // The stamp goes down to the second, in the form yyyy-MM-dd_HH-mm-ss, and is placed between
    // the stem and the suffix.
    const QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd_HH-mm-ss");
    std::string error;
    EnsureDataFolder(error);  // only the suggestion lives there; the user may choose elsewhere
    return QString::fromStdString(DataPath(stem)) + stamp + suffix;
}

// Gives "1 row" for one and the plural for any other count, 0 included.
QString RowsText(long long rows) {
    return QString::number(rows) + (rows == 1 ? " row" : " rows");
}

}  // namespace

// The timer is only created here and runs OnTimer once started. OnSetActive starts it, and
// OnKillActive and OnClear stop it.
CQVPropPage_RealTime::CQVPropPage_RealTime(PageContext context)
    : QVPropertyPage(context, "Real-time"), timer_(Ui().CreateTimer([this] { OnTimer(); })) {
    auto* right = new QVBoxLayout;
    right->addWidget(BuildFlags());
    right->addWidget(BuildResistors());
    right->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(BuildConverters());
    left->addStretch();
    auto* boxes = new QHBoxLayout;
    boxes->addLayout(left);
    boxes->addLayout(right);
    // The plot goes last with stretch factor 1, so it takes any height the boxes and the control
    // row leave over.
    trend_ = new TrendPlot;
    trend_->setObjectName("trend");
    trend_->setMinimumHeight(200);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(BuildTrendControls());
    layout->addWidget(trend_, 1);
}

// The timer dies with the page, so the poll ends when the window closes in every case; a
// recording is closed with it.
CQVPropPage_RealTime::~CQVPropPage_RealTime() { recording_.Stop(); }

// The span box sends its item data to the plot. "Live" starts disabled and is enabled by
// ViewChanged whenever the plot reports that it is not live.
QHBoxLayout* CQVPropPage_RealTime::BuildTrendControls() {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Span:"));
    span_ = new QComboBox;
    span_->setObjectName("span");
    for (const SpanChoice& c : kSpans) span_->addItem(c.text, c.milliseconds);
    // The current index is set before the connection below, so this first choice does not call
    // SetSpan.
    span_->setCurrentIndex(kFirstSpan);
    connect(span_, &QComboBox::currentIndexChanged, this,
            [this](int index) { trend_->SetSpan(span_->itemData(index).toLongLong()); });
    row->addWidget(span_);
    live_ = NamedButton("Live", "live", [this] { trend_->FollowLive(); });
    live_->setToolTip("Follow the newest reading again");
    live_->setEnabled(false);
    connect(trend_, &TrendPlot::ViewChanged, this, [this] { live_->setEnabled(!trend_->Live()); });
    row->addWidget(live_);
    row->addWidget(NamedButton("Save plot...", "savePlot", [this] { OnSavePlot(); }));
    row->addWidget(NamedButton("Save data...", "saveData", [this] { OnSaveData(); }));
    record_ = NamedButton("Record...", "record", [this] { OnRecord(); });
    row->addWidget(record_);
    trendStatus_ = NamedLabel("", "trendStatus");
    // Lets the user select and copy the saved path or the error shown here.
    trendStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(trendStatus_, 1);
    return row;
}

// A read-only box narrowed to 56 pixels, wide enough for a hex word, and bound to field.
QLineEdit* CQVPropPage_RealTime::ShownBox(const char* name, QString* field) {
    QLineEdit* box = NamedBox(name, true);
    box->setMaximumWidth(56);
    BindText(box, field);
    return box;
}

// Columns are caption, value, hex word, resolution and unit. The channel rows take rows 3 to 7,
// the note row 8 and the status row 9.
QGroupBox* CQVPropPage_RealTime::BuildConverters() {
    auto* group = new QGroupBox("Analog to Digital Converters");
    auto* grid = new QGridLayout(group);
    externalLabel_ = NamedLabel("External", "externalLabel");
    grid->addWidget(externalLabel_, 0, 0);
    grid->addWidget(new QLabel("(°C)"), 0, 1);
    grid->addWidget(new QLabel("(hex)"), 0, 2);
    grid->addWidget(new QLabel("Temperature:"), 1, 0);
    QLineEdit* temperature = NamedBox("temperature", true);
    BindReal(temperature, &temperature_);
    grid->addWidget(temperature, 1, 1);
    grid->addWidget(ShownBox("temperatureWord", &temperatureWord_), 1, 2);
    grid->addWidget(new QLabel("(Volts)"), 2, 1);
    grid->addWidget(new QLabel("(hex)"), 2, 2);
    grid->addWidget(new QLabel("Resolution*"), 2, 3);
    for (int ch = 0; ch < kChannels; ++ch) AddChannelRow(grid, ch, 3 + ch);
    grid->addWidget(new QLabel("* These values can be modified on the 'General' page."),
                    3 + kChannels, 0, 1, 5);
    QLineEdit* status = NamedBox("status", true);
    BindText(status, &status_);
    grid->addWidget(status, 4 + kChannels, 0, 1, 5);
    return group;
}

// The row's five widgets are kept in column order in channelRows_, so ApplyPresentation can hide
// or show the whole row at once.
void CQVPropPage_RealTime::AddChannelRow(QGridLayout* grid, int ch, int row) {
    const QString name = kChannelInfo[ch].name;
    auto* label = new QLabel(kChannelInfo[ch].label);
    QLineEdit* volts = NamedBox(name + "Volts", true);
    QLineEdit* word = NamedBox(name + "Word", true);
    QLineEdit* resolution = NamedBox(name + "Resolution", true);
    auto* unit = new QLabel("(uV)");
    BindReal(volts, &channels_[ch].volts);
    BindText(word, &channels_[ch].word);
    BindReal(resolution, &channels_[ch].resolution);
    word->setMaximumWidth(56);
    channelRows_[ch] = {label, volts, word, resolution, unit};
    for (int col = 0; col < 5; ++col) grid->addWidget(channelRows_[ch][col], row, col);
}

QGroupBox* CQVPropPage_RealTime::BuildFlags() {
    auto* group = new QGroupBox("Misc. Flags/Bits");
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel("Logic States (6Eh):"), 0, 0);
    grid->addWidget(ShownBox("logicStates", &logicStates_), 0, 1);
    grid->addWidget(new QLabel("Conv. Updates (6Fh):"), 1, 0);
    // The box is kept so that ShowSamples can change its text directly during "&Clear".
    conversionUpdatesBox_ = ShownBox("conversionUpdates", &conversionUpdates_);
    grid->addWidget(conversionUpdatesBox_, 1, 1);
    grid->addWidget(NamedButton("&Clear", "clear", [this] { OnClear(); }), 1, 2);
    grid->addWidget(new QLabel("Alarm Flags (70h):"), 2, 0);
    grid->addWidget(ShownBox("alarmFlags70", &alarmFlags70_), 2, 1);
    grid->addWidget(new QLabel("Alarm Flags (71h):"), 3, 0);
    grid->addWidget(ShownBox("alarmFlags71", &alarmFlags71_), 3, 1);
    grid->setColumnStretch(3, 1);
    return group;
}

QGroupBox* CQVPropPage_RealTime::BuildResistors() {
    auto* group = new QGroupBox("Temp-controlled Resistors");
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel("Temp Index:"), 0, 0);
    grid->addWidget(ShownBox("tempIndex", &tempIndex_), 0, 1);
    grid->addWidget(new QLabel("Resistor 0:"), 1, 0);
    grid->addWidget(ShownBox("resistor0", &resistor0_), 1, 1);
    grid->addWidget(new QLabel("Resistor 1:"), 2, 0);
    grid->addWidget(ShownBox("resistor1", &resistor1_), 2, 1);
    // Kept so that ApplyPresentation can hide the note on models without passwords.
    passwordNote_ = NamedLabel("Note: Requires PW2 access.", "passwordNote");
    grid->addWidget(passwordNote_, 3, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    return group;
}

void CQVPropPage_RealTime::OnInitDialog() {
    ApplyPresentation();
    ShowFields();
}

// Hidden channels are still read and converted; the model only decides what is visible.
void CQVPropPage_RealTime::ApplyPresentation() {
    // The plot's channels also come from the variant, so it can differ from the rows shown above.
    const ModelPresentation shown = PresentationFor(App().DeviceVariant);
    for (QWidget* w : channelRows_[kMon3]) w->setVisible(shown.mon3);
    for (QWidget* w : channelRows_[kMon4]) w->setVisible(shown.mon4);
    externalLabel_->setVisible(shown.externalLabel);
    passwordNote_->setVisible(shown.passwords);
    trend_->SetChannels(MonitorChannelsFor(App().DeviceVariant));
}

void CQVPropPage_RealTime::OnSetActive() {
    TakeBoxes();
    // Resolutions are worked out again on each activation, so weights changed on the General page
    // show here.
    for (int ch = 0; ch < kChannels; ++ch)
        channels_[ch].resolution = App().*ChannelWeight(ch) * kMicro;
    // Cleared first, so a byte kept by an earlier activation is never written back when this read
    // fails.
    savedTableSelect_.reset();
    if (Board().BoardPresent()) {
        // The table-select byte is read before the settings table is written, otherwise the byte
        // to put back would be lost.
        TransferResult saved = ReadByteAt(Board(), Device(), Reg::kTableSelect);
        if (saved.ok) savedTableSelect_ = saved.bytes[0];
        const auto table = static_cast<uint8_t>(SettingsTableFor(App().DeviceVariant));
        WriteByteAt(Board(), Device(), Reg::kTableSelect, table);
        WriteByteAt(Board(), Device(), Reg::kConvUpdates, 0x00);
    }
    ShowFields();
    trend_->Break();  // the plot waited while the tab was not current
    // OnTimer does nothing while active_ is false, so the flag is set before the timer starts.
    active_ = true;
    // The recording only changes its shown state here; its next row comes from the next tick.
    if (recording_.On()) ShowRecording();  // it goes on with the next tick
    timer_->Start(kPollMs);
}

// A byte read at activation that failed is unknown: writing it back could select a table the
// chip never had, so the settings table then simply stays selected.
bool CQVPropPage_RealTime::OnKillActive() {
    // Cleared before the timer stops, because OnTimer checks active_ before it restarts the timer.
    active_ = false;
    timer_->Stop();
    if (recording_.On()) {  // paused with the poll
        recording_.Pause();
        ShowRecording();
    }
    if (Board().BoardPresent() && savedTableSelect_)
        WriteByteAt(Board(), Device(), Reg::kTableSelect, *savedTableSelect_);
    return TakeBoxes();
}

// A tick whose poll outlasts the period (a slow serial adapter) starts the period afresh
// afterwards, so ticks never run back to back and the window answers between them.
void CQVPropPage_RealTime::OnTimer() {
    // A tick that comes while an earlier tick or "&Clear" still holds busy_, or after the tab was
    // left, is dropped.
    if (busy_ || !active_) return;
    busy_ = true;
    const auto start = std::chrono::steady_clock::now();
    Poll();
    // With kPollMs at 500, a poll that took 700 ms restarts the timer, so the next tick comes 500
    // ms after this one ended.
    if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kPollMs) && active_)
        timer_->Start(kPollMs);
    busy_ = false;
}

// Without a board the boxes keep their values and the status is emptied. The tick is a gap in the
// plot and a blank row in the recording, unless the port is gone, in which case the recording
// stops.
void CQVPropPage_RealTime::Poll() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!Board().BoardPresent()) {
        status_.clear();
        ShowFields();
        trend_->AddFailed(now);
        if (Board().PortVanished())
            StopRecording("the board's port has gone");
        else
            Record(now, std::nullopt);
        return;
    }
    // The two reads are separate transfers, so each one succeeds or fails on its own.
    TransferResult block = ReadBlockAt(Board(), Device(), Reg::kConverterBlock, kStatusBlockLength);
    TransferResult table = ReadBlockAt(Board(), Device(), Reg::kTempIndex, kTableBlockLength);
    // Bytes from a failed transfer mean nothing: the boxes keep the last good values, and the
    // status says that the chip stopped answering.
    const ConverterReading reading = DecodeConverters(block.bytes, App());
    if (block.ok) ShowBlock(reading, block.bytes);
    if (table.ok) {
        tempIndex_ = HexPair(table.bytes[0]);
        resistor0_ = HexPair(table.bytes[1]);
        resistor1_ = HexPair(table.bytes[2]);
    }
    status_ = table.ok ? "Running...." : "communication error";
    ShowFields();
    // A tick that failed is a gap in the plot and an empty row in a recording, not a value.
    if (block.ok && table.ok) {
        const MonitorReading taken = MonitorReadingOf(reading, block.bytes, table.bytes);
        trend_->Add(now, taken);
        Record(now, taken);
        // Sent only when both reads succeeded, with the raw bytes at 81h to 83h.
        emit Polled(reading.temperature, table.bytes[0], table.bytes[1], table.bytes[2]);
    } else {
        trend_->AddFailed(now);
        Record(now, std::nullopt);
    }
}

// Takes milliseconds since the epoch as a wall-clock time point. A row that cannot be added stops
// the recording and shows the recording's error.
void CQVPropPage_RealTime::Record(qint64 msecs, const std::optional<MonitorReading>& reading) {
    if (!recording_.On()) return;
    const auto when = MonitorRecording::WallClock::time_point(std::chrono::milliseconds(msecs));
    if (recording_.Add(when, reading))
        ShowRecording();
    else
        StopRecording(QString::fromStdString(recording_.Error()));
}

// Toggles the recording: a running one stops, otherwise the user picks a file and a new recording
// starts with the model's channels.
void CQVPropPage_RealTime::OnRecord() {
    if (recording_.On()) {
        StopRecording("stopped by the user");
        return;
    }
    const QString path =
        Ui().SaveFileName(this, DatedPath("QV7Xrecord_", ".csv"), "CSV files (*.csv)", true);
    if (path.isEmpty()) return;
    if (!recording_.Start(path.toStdString(), MonitorChannelsFor(App().DeviceVariant))) {
        trendStatus_->setText("Not recording: " + QString::fromStdString(recording_.Error()));
        return;
    }
    record_->setText("Stop recording");
    ShowRecording();
}

// The signal's text names the pause while the tab is not current, whereas the status line here
// always says "Recording to".
void CQVPropPage_RealTime::ShowRecording() {
    const QString rows = RowsText(recording_.Rows());
    const QString file = QFileInfo(QString::fromStdString(recording_.Path())).fileName();
    trendStatus_->setText(QString("Recording to %1: %2").arg(file, rows));
    trendStatus_->setToolTip(QString::fromStdString(recording_.Path()));
    emit RecordingChanged(active_ ? QString("Recording to %1: %2").arg(file, rows)
                                  : QString("Recording to %1 paused until the Real-time tab is "
                                            "current: %2")
                                        .arg(file, rows));
}

void CQVPropPage_RealTime::StopRecording(const QString& reason) {
    // Rows and path are read before Stop, so the message reports them as they were while the file
    // was open.
    const QString rows = RowsText(recording_.Rows());
    const QString path = QString::fromStdString(recording_.Path());
    const bool closed = recording_.Stop();
    QString why = reason;
    // A reason given by the caller is kept. Only an empty reason with a failed close takes the
    // recording's error text.
    if (!closed && why.isEmpty()) why = QString::fromStdString(recording_.Error());
    trendStatus_->setText(QString("Recording stopped (%1): %2 in %3").arg(why, rows, path));
    record_->setText("Record...");
    // An empty indicator tells the window that no recording is on.
    emit RecordingChanged({});
}

void CQVPropPage_RealTime::OnSavePlot() {
    const QString path = Ui().SaveFileName(this, DatedPath("QV7Xplot_", ".png"),
                                           "PNG image (*.png);;SVG image (*.svg)", true);
    if (path.isEmpty()) return;
    QString error;
    trendStatus_->setText(trend_->SavePicture(path, error) ? "Plot saved to " + path : error);
}

// Only the time range the plot currently shows is written. The message depends on Close, whichever
// way Create went.
void CQVPropPage_RealTime::OnSaveData() {
    const QString path =
        Ui().SaveFileName(this, DatedPath("QV7Xdata_", ".csv"), "CSV files (*.csv)", true);
    if (path.isEmpty()) return;
    TextFile file;
    const auto [from, to] = trend_->ShownRange();
    if (file.Create(path.toStdString()))
        trend_->History().WriteCsv(file, from, to, MonitorChannelsFor(App().DeviceVariant));
    trendStatus_->setText(file.Close() ? "Data saved to " + path
                                       : QString::fromStdString(file.Error()));
}

// Converter values and words come from the decoded reading, and the four flag bytes come from
// their fixed offsets in the raw block.
void CQVPropPage_RealTime::ShowBlock(const ConverterReading& r, const std::vector<uint8_t>& block) {
    temperature_ = r.temperature;
    temperatureWord_ = QString::fromStdString(r.temperatureWord);
    for (int ch = 0; ch < kChannels; ++ch) {
        channels_[ch].volts = r.volts[ch];
        channels_[ch].word = QString::fromStdString(r.words[ch]);
    }
    logicStates_ = HexPair(block[kLogicStatesAt]);
    conversionUpdates_ = HexPair(block[kConvUpdatesAt]);
    alarmFlags70_ = HexPair(block[kAlarmFlags0At]);
    alarmFlags71_ = HexPair(block[kAlarmFlags1At]);
}

// Holding busy_ and stopping the timer keeps ticks out while the byte is cleared and sampled. The
// timer restarts only if the tab is still current.
void CQVPropPage_RealTime::OnClear() {
    if (busy_) return;
    busy_ = true;
    timer_->Stop();
    Pause(kClearSettleMs);
    if (Board().BoardPresent()) {
        WriteByteAt(Board(), Device(), Reg::kConvUpdates, 0x00);
        ShowSamples(SampleConversionUpdates());
    }
    if (active_) timer_->Start(kPollMs);
    busy_ = false;
}

// Six random reads of 6Fh right after the clearing, with repeated STARTs and one STOP at the
// end, so that they follow each other as closely as the line allows. A sample whose steps failed
// is empty.
std::vector<std::optional<uint8_t>> CQVPropPage_RealTime::SampleConversionUpdates() {
    // Each sample is a full random read. The last byte is read without acknowledgement, as an I2C
    // read must end. The result's ok records whether every added step succeeded.
    std::vector<std::optional<uint8_t>> samples;
    for (int i = 0; i < kSamples; ++i) {
        TransferResult r;
        uint8_t sample = 0;
        r.Add(Board().BoardStart());
        r.Add(Board().BoardWriteByte(WriteAddressOf(Device())));
        r.Add(Board().BoardWriteByte(Reg::kConvUpdates));
        r.Add(Board().BoardStart());
        r.Add(Board().BoardWriteByte(ReadAddressOf(Device())));
        r.Add(Board().BoardReadByte(EvalBoard::kNoAckRead, sample));
        samples.push_back(r.ok ? std::optional<uint8_t>(sample) : std::nullopt);
    }
    // One STOP after all six samples, even if some of them failed.
    Board().BoardStop();
    return samples;
}

// Each sample stays on screen for a while, so that the user sees the byte fill again. A failed
// sample leaves the box as it was for its turn.
void CQVPropPage_RealTime::ShowSamples(const std::vector<std::optional<uint8_t>>& samples) {
    // The first sample refreshes every box through ShowFields, and later ones change only this
    // box. repaint draws it at once, before the pause.
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i]) conversionUpdates_ = HexPair(*samples[i]);
        if (i == 0)
            ShowFields();
        else
            conversionUpdatesBox_->setText(conversionUpdates_);
        conversionUpdatesBox_->repaint();
        Pause(kSampleShowMs);
    }
}
