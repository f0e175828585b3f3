// The "Real-time" tab: while it is the current tab it polls the chip twice a second and shows
// the converter words and values, the flag bytes at 6Eh to 71h, the temperature index and the
// two resistor positions. "&Clear" clears the conversion-update byte and shows it filling again.
// Every box is read-only; the converter weights are edited on the General page.
// Below them, one row of controls for the trend: the span shown, "Live", "Save plot...",
// "Save data..." and "Record...", which writes every tick of the poll to a file while the tab is
// current (paused, with a gap in the file, while another tab is).
#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "MonitorRecording.h"
#include "QVPropertyPage.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TrendPlot;
struct ConverterReading;
class UiTimer;

class CQVPropPage_RealTime : public QVPropertyPage {
    Q_OBJECT
  public:
    explicit CQVPropPage_RealTime(PageContext context);
    ~CQVPropPage_RealTime() override;

    // Stops the poll and puts back the table the chip had selected when the tab was entered.
    bool OnKillActive() override;

    static constexpr int kPollMs = 500;

    bool Recording() const { return recording_.On(); }

  signals:
    // The recording started, stopped, paused, resumed or wrote a row: what the window shows on
    // every tab, empty when no recording is on.
    void RecordingChanged(const QString& indicator);
    // Each poll that read both the converters and 81h to 83h, with what it read: windows that
    // follow the chip take it from here instead of asking the chip again.
    void Polled(double temperature, uint8_t tempIndex, uint8_t resistor0, uint8_t resistor1);

  protected:
    void OnInitDialog() override;
    void OnSetActive() override;

  private:
    static constexpr int kChannels = 5;  // Vcc, MON1 to MON4

    struct Channel {
        double volts = 0;
        QString word = "0000";
        double resolution = 0;  // µV per count
    };

    QGroupBox* BuildConverters();
    void AddChannelRow(QGridLayout* grid, int channel, int row);
    QGroupBox* BuildFlags();
    QGroupBox* BuildResistors();
    QLineEdit* ShownBox(const char* name, QString* field);
    QHBoxLayout* BuildTrendControls();
    void ApplyPresentation();

    void OnTimer();
    void Poll();
    void ShowBlock(const ConverterReading& reading, const std::vector<uint8_t>& block);
    void Record(qint64 msecs, const std::optional<MonitorReading>& reading);
    void OnRecord();
    void StopRecording(const QString& reason);
    void ShowRecording();
    void OnSavePlot();
    void OnSaveData();
    void OnClear();
    std::vector<std::optional<uint8_t>> SampleConversionUpdates();
    void ShowSamples(const std::vector<std::optional<uint8_t>>& samples);

    double temperature_ = 0;
    QString temperatureWord_ = "0000";
    std::array<Channel, kChannels> channels_;
    QString logicStates_ = "00";
    QString conversionUpdates_ = "00";
    QString alarmFlags70_ = "00";
    QString alarmFlags71_ = "00";
    QString tempIndex_ = "00";
    QString resistor0_ = "00";
    QString resistor1_ = "00";
    QString status_;
    // Empty when the read at activation failed: there is then nothing to put back.
    std::optional<uint8_t> savedTableSelect_;

    std::unique_ptr<UiTimer> timer_;
    bool active_ = false;
    bool busy_ = false;  // a tick or "&Clear" is running

    std::array<std::vector<QWidget*>, kChannels> channelRows_;
    QLabel* externalLabel_ = nullptr;
    QLabel* passwordNote_ = nullptr;
    QLineEdit* conversionUpdatesBox_ = nullptr;
    TrendPlot* trend_ = nullptr;
    QComboBox* span_ = nullptr;
    QPushButton* live_ = nullptr;
    QPushButton* record_ = nullptr;
    QLabel* trendStatus_ = nullptr;
    MonitorRecording recording_;
};
