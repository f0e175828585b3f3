// The "Memory" tab: byte, two-byte, page, bit and fill access to the memory of the device at the
// current address, the table-select byte, and a choice between the fixed A0h device and the
// application-wide software address. While the tab is current the page may have switched the
// software address to A0h; leaving the tab puts the remembered address back.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "QVPropertyPage.h"

class BitButton;
class PageNumberBox;
class QGroupBox;
class QGridLayout;
class QPushButton;
class QRadioButton;
struct TransferResult;

class CQVPropPage_Memory : public QVPropertyPage {
    Q_OBJECT
  public:
    explicit CQVPropPage_Memory(PageContext context);

    bool OnKillActive() override;

  protected:
    void OnInitDialog() override;
    void OnSetActive() override;

  private:
    enum AddressChoice { kFixedA0 = 0, kSoftware = 1 };
    struct SingleRow {
        QString address, data;
    };
    struct DoubleRow {
        QString start, low, high;  // start address, data at ADD, data at ADD+1
    };

    QGroupBox* BuildAddressGroup();
    QGroupBox* BuildByteGroup();
    void AddSingleRow(QGridLayout* grid, int row, int index);
    void AddDoubleRow(QGridLayout* grid, int row, int index);
    QGroupBox* BuildPageGroup();
    QWidget* BuildPageSelector(int index);
    QGroupBox* BuildBitGroup();
    QGroupBox* BuildFillGroup();
    QLineEdit* TextBox(const QString& name, QString* field);
    QRadioButton* Radio(const QString& caption, const QString& name, std::function<void()> handler);

    void OnFixedAddress();
    void OnSoftwareAddress();
    void OnChange();
    void OnTableRead();
    void OnTableWrite();
    void OnReadByte(int row);
    void OnWriteByte(int row);
    void OnReadTwoBytes(int row);
    void OnWriteTwoBytes(int row);
    void OnPageRead(int selector);
    void OnPageWrite(int selector);
    void OnBit(int bit);
    void OnAllBits(bool one);
    void OnInvert();
    bool TakeBitAddress(uint8_t& address);
    void OnBitRead();
    void OnBitWrite();
    void OnFill();

    void EnableAddressControls(bool enable);
    // Takes the boxes and checks the selector's page number; labels the page on success.
    bool TakePage(int selector, uint8_t& first);
    bool ParseOrSay(const QString& text, uint8_t& out, const QString& message);
    void SayIfFailed(const TransferResult& result);
    uint8_t ComposedBits() const;
    void SetBits(uint8_t byte);
    void LabelBits();
    bool FillTransfer(int& address, int& count, uint8_t data);

    std::array<SingleRow, 2> single_{{{"6F", "00"}, {"7F", "00"}}};
    std::array<DoubleRow, 2> double_{{{"60", "00", "00"}, {"62", "00", "00"}}};
    std::array<QString, 8> pageBytes_;
    std::array<QString, 8> pageAddresses_;
    std::array<int, 2> pageNumbers_{0, 16};
    QString fillStart_ = "00";
    QString fillStop_ = "7F";
    QString fillData_ = "00";
    QString tableSelect_ = "00";
    QString otherAddress_;
    int addressChoice_ = kSoftware;
    QString bitAddress_;
    QString bitData_;
    uint8_t rememberedAddress_ = 0;

    std::vector<QWidget*> addressControls_;  // disabled while A0h is the device
    std::array<PageNumberBox*, 2> pageBoxes_{};
    std::array<BitButton*, 8> bits_{};  // index = bit number; bit 7 is the leftmost
};
