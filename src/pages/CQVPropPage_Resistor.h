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
    static constexpr int kResistors = 2;

    QGroupBox* BuildResistor(int resistor);
    QWidget* BuildBits();
    QGroupBox* BuildRemain();

    void OnReadPosition(int resistor);
    void OnWritePosition(int resistor);
    void OnReadBits();
    void OnWriteBits();

    // One read; empty when it failed (its byte means nothing). `ok` turns false on failure.
    std::optional<uint8_t> Read(uint8_t address, bool& ok);
    void Write(uint8_t address, uint8_t value, bool& ok);
    void ShowLogicStates(uint8_t logic);
    // The mode byte whose upper bits a write of TEN and AEN keeps: the one saved, or, when the
    // saved one could not be read, the chip's current one. Empty when neither is known.
    std::optional<uint8_t> ModeToModify(bool& ok);

    int ten_ = 0;
    int aen_ = 0;
    int hizsta_ = 0;
    int hizco_ = 0;
    std::array<int, kResistors> positions_{0, 0};
    int remain_ = 0;
    std::array<QString, kResistors> addressLabels_;
    // Empty when their reads at activation (or "Read &Bits") failed.
    std::optional<uint8_t> savedMode_;
    std::optional<uint8_t> savedTableSelect_;
    // Whether entering selected the settings table; 80h of any other table is not the mode byte.
    bool settingsSelected_ = false;

    std::array<PageNumberBox*, kResistors> positionBoxes_{};
};
