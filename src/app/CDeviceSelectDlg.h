// The modal question which chip model is evaluated.
#pragma once

#include <QDialog>

class QButtonGroup;
class QPushButton;
class QRadioButton;

class CDeviceSelectDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CDeviceSelectDlg(QWidget* parent = nullptr);

    int Selected() const { return selected_; }
    QPushButton* OkButton() const { return ok_; }
    QRadioButton* Choice(int index) const;

    // Runs the dialog; OK stores the checked model in `deviceVariant`, Escape or the close box
    // leave it as it was.
    void Run(int& deviceVariant);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    int selected_ = -1;
    QButtonGroup* group_;
    QPushButton* ok_;
};
