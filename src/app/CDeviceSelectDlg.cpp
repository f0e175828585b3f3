/*
 * Builds a modal dialog of six radio buttons whose button-group ids are the model numbers 0 to 5;
 * ids 4 and 5 stay disabled and hidden. Every time it is shown, the first button is checked and
 * the selection reset to 0. OK copies the group's checked id into selected_ and accepts, and Run
 * passes that on to the caller only when exec returns Accepted.
 */
#include "CDeviceSelectDlg.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ProgramIcon.h"

CDeviceSelectDlg::CDeviceSelectDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Select a device. . . ");
    setWindowIcon(ProgramIcon());
    group_ = new QButtonGroup(this);
    auto* choices = new QVBoxLayout;
    choices->addWidget(new QLabel("Select which device you wish to evaluate:"));
    // The index of a button is the model's number, so the order here is fixed.
    const char* captions[] = {"QV7&A", "QV7&C", "QV7D/QV7&E", "QV7&B", "Reserved", "Reserved"};
    for (int i = 0; i < 6; ++i) {
        auto* radio = new QRadioButton(captions[i]);
        group_->addButton(radio, i);
        choices->addWidget(radio);
        if (i >= 4) {
            radio->setEnabled(false);
            radio->setVisible(false);
        }
    }
    ok_ = new QPushButton("&OK");
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] {
        selected_ = group_->checkedId();
        accept();
    });
    auto* picture = new QLabel;
    picture->setPixmap(ProgramIcon().pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    auto* row = new QHBoxLayout(this);
    row->addWidget(picture);
    row->addLayout(choices);
    row->addWidget(ok_, 0, Qt::AlignTop);
    // The fixed-size constraint keeps the dialog at its layout's preferred size, so the person
    // cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QRadioButton* CDeviceSelectDlg::Choice(int index) const {
    return static_cast<QRadioButton*>(group_->button(index));
}

void CDeviceSelectDlg::showEvent(QShowEvent* event) {
    // Resetting here, not in the constructor, means a choice from an earlier showing is not
    // preselected again.
    selected_ = 0;
    Choice(selected_)->setChecked(true);
    QDialog::showEvent(event);
}

void CDeviceSelectDlg::Run(int& deviceVariant) {
    if (exec() == QDialog::Accepted) deviceVariant = selected_;
}
