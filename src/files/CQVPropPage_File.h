// The "File" tab: the memory dump to a text file, programming the chip from a text file, and the
// template of such a file. The file formats live in src/formats; this page takes its boxes, runs
// them on the board at the software slave address, answers their dialogs and shows the status.
#pragma once

#include <QString>
#include <array>
#include <memory>
#include <string>

#include "QVPropertyPage.h"

class QCheckBox;
class QGroupBox;
class BoardBus;

class CQVPropPage_File : public QVPropertyPage {
    Q_OBJECT
  public:
    explicit CQVPropPage_File(PageContext context);
    ~CQVPropPage_File() override;

  protected:
    void OnInitDialog() override;

  private:
    class StatusReport;
    // The dump check boxes, in their order on the page.
    enum Area { kMain, kSettings, kResistor0, kResistor1, kTable0, kAreas };

    QGroupBox* BuildDumpGroup();
    QGroupBox* BuildProgramGroup();
    QGroupBox* BuildTemplateGroup();
    QWidget* BuildStatus();

    void OnDump();
    void OnFill();
    void OnGenTemplate();

    BoardBus Bus();
    // The save dialog for a file written at `fixed`, then the move to the chosen path.
    // `cancelEnding` ends the status line that tells a cancelled dialog.
    void OfferSave(const std::string& fixed, const std::string& suggested, bool confirmReplace,
                   const char* cancelEnding);

    std::array<int, kAreas> dump_{};
    std::array<QCheckBox*, kAreas> boxes_{};
    QString status_;
    std::unique_ptr<StatusReport> report_;
};
