// The one tabbed dialog that holds every page. Activation and deactivation run when the current
// tab changes; a page that refuses to be left keeps its tab.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "PageContext.h"

class QPushButton;
class QTabWidget;
class QVPropertyPage;
class CQVPropPage_General;
class CQVPropPage_Resistor;
class CQVPropPage_Memory;
class CQVPropPage_2Wire;
class CQVPropPage_File;
class CQVPropPage_RealTime;
class CQVPropPage_Eng;
class TrafficView;
class LutWindow;

class CQVPropertySheet : public QDialog {
    Q_OBJECT
  public:
    explicit CQVPropertySheet(PageContext context, QWidget* parent = nullptr);
    ~CQVPropertySheet() override;

    QTabWidget* Tabs() const { return tabs_; }
    QPushButton* ExitButton() const { return exit_; }
    // The board traffic window, made when first opened (nullptr before). It changes no tab.
    TrafficView* Traffic() const { return traffic_; }
    void OpenTraffic();
    // The look-up tables window, made when first opened (nullptr before). It changes no tab.
    LutWindow* LookUpTables() const { return lookUpTables_; }
    void OpenLookUpTables();
    QVPropertyPage* CurrentPage() const;

    CQVPropPage_General& General() { return *general_; }
    CQVPropPage_Resistor& Resistor() { return *resistor_; }
    CQVPropPage_Memory& Memory() { return *memory_; }
    CQVPropPage_2Wire& TwoWire() { return *twoWire_; }
    CQVPropPage_File& File() { return *file_; }
    CQVPropPage_RealTime& RealTime() { return *realTime_; }
    CQVPropPage_Eng& Eng() { return *eng_; }

    static QString TitleFor(int deviceVariant);

    // Adds the engineering page as a seventh tab, "Eng" (qv7x-eval --engineering).
    void ShowEngineeringTab();

    // Where the window opens (QWidget::saveGeometry of an earlier run); without it, or when it
    // cannot be used, the window opens at its preferred size within the screen.
    void PlaceAt(const QByteArray& geometry);
    void setVisible(bool visible) override;

    // "Exit" and the close box: leaves the current page, then ends the dialog.
    void Leave();
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void OnTabChanged(int index);
    // Puts back the current tab after a change that is refused.
    void KeepTab();
    QPushButton* WindowButton(const QString& text, const QString& name, const QString& tip,
                              const QString& shortcut, void (CQVPropertySheet::*open)());

    // Constructed in this order, destroyed in the reverse order with the sheet.
    std::unique_ptr<CQVPropPage_General> general_;
    std::unique_ptr<CQVPropPage_Resistor> resistor_;
    std::unique_ptr<CQVPropPage_Memory> memory_;
    std::unique_ptr<CQVPropPage_2Wire> twoWire_;
    std::unique_ptr<CQVPropPage_File> file_;
    std::unique_ptr<CQVPropPage_RealTime> realTime_;
    std::unique_ptr<CQVPropPage_Eng> eng_;

    QTabWidget* tabs_;
    QPushButton* exit_;
    PageContext context_;
    TrafficView* traffic_ = nullptr;     // a child of the sheet
    LutWindow* lookUpTables_ = nullptr;  // a child of the sheet
    int current_ = -1;
    bool reverting_ = false;
    bool placed_ = false;
};
