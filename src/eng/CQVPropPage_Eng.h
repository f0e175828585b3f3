// The engineering page: instrument sweeps, test-mode registers and endurance tests. The tabbed
// dialog builds it with the other pages and shows it only when asked to (--engineering).
#pragma once

#include <QString>
#include <array>
#include <functional>

#include "QVPropertyPage.h"
#include "ResistanceSweep.h"
#include "TestModeRegisters.h"
#include "VoltageSweep.h"

class QGroupBox;
class QLineEdit;
struct EngHost;

class CQVPropPage_Eng : public QVPropertyPage {
    Q_OBJECT
  public:
    explicit CQVPropPage_Eng(PageContext context);

    static constexpr int kTestModeBits = TestModeFields::kBits;
    static constexpr int kUnlockBytes = 4;

  protected:
    void OnInitDialog() override;
    void OnSetActive() override;

  private:
    QGroupBox* BuildTestModeRegisters();
    QGroupBox* BuildTestModeBits();
    QWidget* BuildEndurance();
    QGroupBox* BuildGpib();
    QGroupBox* BuildVoltageSweep();
    QGroupBox* BuildResistanceSweep();
    QWidget* BuildStatusRow();
    void BindInOrder();

    EngHost Host();
    void SetStatus(const QString& text);

    // Each handler takes the boxes first (a box that is not a number ends it there) and shows
    // the fields again at its end.
    std::function<void()> Handler(std::function<void()> body);
    void SweepVoltage();
    void SweepResistance();

    // Fields, in the order the boxes are taken.
    TestModeFields testMode_;
    VoltageSweepSettings voltage_;
    ResistanceSweepSettings resistance_;
    QString status_;
    int logDelay_ = 500;
    int logSamples_ = 120;
    int cycles_ = 1000;
    int leaveHigh_ = 1;
    int risingEdges_ = 3;

    // The boxes, kept until they are bound in the order of the fields.
    struct Boxes {
        std::array<QLineEdit*, 3> registers{};
        std::array<QCheckBox*, kTestModeBits> tmb{};
        std::array<QCheckBox*, VoltageSweepSettings::kInputs> inputs{};
        QCheckBox* resistor0 = nullptr;
        QCheckBox* resistor1 = nullptr;
        QLineEdit *vStart = nullptr, *vStop = nullptr, *vStep = nullptr, *vDelay = nullptr,
                  *vSamples = nullptr;
        QLineEdit *rStart = nullptr, *rStop = nullptr, *rStep = nullptr, *rDelay = nullptr,
                  *rSamples = nullptr;
        QLineEdit* status = nullptr;
        QLineEdit *logDelay = nullptr, *logSamples = nullptr, *cycles = nullptr;
        std::array<QLineEdit*, kUnlockBytes> unlock{};
        QCheckBox* leaveHigh = nullptr;
        QLineEdit* edges = nullptr;
    } boxes_;
};
