// The "2-wire" tab: single bus steps by hand, the software slave address that every page uses,
// and a search for the device addresses that answer on the bus.
#pragma once

#include <QString>
#include <array>
#include <functional>

#include "QVPropertyPage.h"

class EvalBoard;
class QGroupBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

class CQVPropPage_2Wire : public QVPropertyPage {
    Q_OBJECT
  public:
    explicit CQVPropPage_2Wire(PageContext context);

  protected:
    void OnInitDialog() override;
    void OnSetActive() override;

  private:
    static constexpr int kDataRows = 3;

    QGroupBox* BuildControlFrame();
    QGroupBox* BuildSettingsFrame();
    QGroupBox* BuildFindFrame();
    void AddDataRows(QGridLayout* grid, int firstRow);
    QLineEdit* Box(const char* name, QString* field, bool readOnly = false);

    // Takes the boxes, runs the step only when the board answers, shows the fields.
    void BusStep(const std::function<void()>& step);
    // START, STOP and nine clocks: the Ack box tells the outcome in the step's own words.
    void SignalStep(bool (EvalBoard::*action)(), const char* success, const char* failure);
    void SendAddress(uint8_t address);
    void SendByte(int row);
    void ReadByte(uint8_t ack);
    void Change();
    void Find();
    QString SearchBus();

    std::array<QString, kDataRows> data_{"00", "00", "00"};
    QString ack_;
    QString address_;
    QString readData_ = "00";
    QString searchResult_;
};
