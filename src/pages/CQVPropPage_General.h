// The "General" tab, the first of the dialog: converter read-out and resolutions, the two device
// addresses, the ADEN bit and the passwords. Being the page shown first, its initialisation also
// sets the application-wide device addresses.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <vector>

#include "QVPropertyPage.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;

class CQVPropPage_General : public QVPropertyPage {
    Q_OBJECT
  public:
    explicit CQVPropPage_General(PageContext context);

  protected:
    void OnInitDialog() override;
    void OnSetActive() override;

  private:
    static constexpr int kChannels = 5;  // Vcc, MON1 to MON4
    static constexpr int kPasswordBytes = 4;
    using PasswordBoxes = std::array<QString, kPasswordBytes>;

    struct Channel {
        double value = 0;  // volts
        QString raw = "0000";
        double resolution = 0;  // µV per count
    };

    QGroupBox* BuildConverters();
    // Returns the row's resolution box, bound later with the other resolutions.
    QLineEdit* AddChannelRow(QGridLayout* grid, int channel, int row);
    QWidget* BuildReadRow();
    QGroupBox* BuildAddresses();
    QGroupBox* BuildMemoryConfiguration();
    QGroupBox* BuildPasswordEntry();
    QGroupBox* BuildProgramPasswords();
    void AddPasswordRow(QGridLayout* grid, int row, const QString& label, const QString& prefix,
                        PasswordBoxes* field, const QString& buttonText,
                        std::function<void()> handler);
    void ApplyPresentation();

    void Read();
    bool TakeResolutions();
    void ShowConverters(const std::vector<uint8_t>& bytes);
    void WritePwe();
    void WritePassword(PasswordBoxes& boxes, uint8_t address, const QString& invalidMessage);
    // Saves the table selection, writes the password into table 3, puts the selection back.
    bool ProgramPassword(uint8_t address, const std::vector<uint8_t>& bytes);
    void ReadAden();
    void WriteAden();
    uint8_t SelectSettingsAndReadConfiguration(bool& ok);

    double temperature_ = 0;
    QString temperatureRaw_ = "0000";
    std::array<Channel, kChannels> channels_;
    QString auxAddress_;
    QString mainAddress_;
    PasswordBoxes pwe_, pw1_, pw2_;
    int aden_ = 0;

    std::array<std::vector<QWidget*>, kChannels> channelRows_;
    QLabel* externalLabel_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    std::vector<QWidget*> passwordControls_;
};
