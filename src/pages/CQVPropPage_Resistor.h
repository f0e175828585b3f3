// The "Manual Resistor Control" tab. While it is current the chip's temperature look-up is off
// (TEN cleared), so the two resistor positions can be read and written by hand; leaving the tab
// turns the look-up on again (TEN and AEN set) and puts back the table the chip had selected,
// unless the user chose to remain in manual mode. It also reads and writes TEN and AEN in the
// mode byte and HIZSTA and HIZCO in the logic-state byte.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "ManualResistors.h"
#include "QVPropertyPage.h"

class PageNumberBox;
class QGroupBox;

class CQVPropPage_Resistor : public QVPropertyPage {
    Q_OBJECT
  public:
    explicit CQVPropPage_Resistor(PageContext context);

    bool OnKillActive() override;

  protected:
    void OnInitDialog() override;
    void OnSetActive() override;

  private:
    static constexpr int kResistors = ManualResistors::kCount;

    QGroupBox* BuildResistor(int resistor);
    QWidget* BuildBits();
    QGroupBox* BuildRemain();

    void OnReadPosition(int resistor);
    void OnWritePosition(int resistor);
    void OnReadBits();
    void OnWriteBits();

    void ShowLogicStates(uint8_t logic);

    int ten_ = 0;
    int aen_ = 0;
    int hizsta_ = 0;
    int hizco_ = 0;
    std::array<int, kResistors> positions_{0, 0};
    int remain_ = 0;
    std::array<QString, kResistors> addressLabels_;
    // The saved mode byte and table select, and the rules that write them back.
    ManualResistors chip_;

    std::array<PageNumberBox*, kResistors> positionBoxes_{};
};
