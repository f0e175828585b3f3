#include "CQVPropertySheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "CQVApp.h"
#include "CQVPropPage_2Wire.h"
#include "CQVPropPage_Eng.h"
#include "CQVPropPage_File.h"
#include "CQVPropPage_General.h"
#include "CQVPropPage_Memory.h"
#include "CQVPropPage_RealTime.h"
#include "CQVPropPage_Resistor.h"
#include "LutWindow.h"
#include "MemoryMap.h"
#include "ProgramIcon.h"
#include "TrafficView.h"
#include "UiServices.h"
#include "WindowPlacement.h"

CQVPropertySheet::CQVPropertySheet(PageContext context, QWidget* parent)
    : QDialog(parent),
      general_(std::make_unique<CQVPropPage_General>(context)),
      resistor_(std::make_unique<CQVPropPage_Resistor>(context)),
      memory_(std::make_unique<CQVPropPage_Memory>(context)),
      twoWire_(std::make_unique<CQVPropPage_2Wire>(context)),
      file_(std::make_unique<CQVPropPage_File>(context)),
      realTime_(std::make_unique<CQVPropPage_RealTime>(context)),
      eng_(std::make_unique<CQVPropPage_Eng>(context)),
      context_(context) {
    setWindowTitle(TitleFor(context.app.DeviceVariant));
    setWindowIcon(ProgramIcon());
    tabs_ = new QTabWidget;
    tabs_->setUsesScrollButtons(true);
    tabs_->tabBar()->setExpanding(false);
    for (QVPropertyPage* page : std::initializer_list<QVPropertyPage*>{
             general_.get(), resistor_.get(), memory_.get(), twoWire_.get(), file_.get(),
             realTime_.get(), eng_.get()})
        page->ScrollContents();
    for (QVPropertyPage* page :
         std::initializer_list<QVPropertyPage*>{general_.get(), resistor_.get(), memory_.get(),
                                                twoWire_.get(), file_.get(), realTime_.get()})
        tabs_->addTab(page, page->Title());
    // The tab widget must not own the pages: they die with the sheet's members, in order.
    exit_ = new QPushButton("Exit");
    connect(exit_, &QPushButton::clicked, this, &CQVPropertySheet::Leave);
    // Beside "Exit", so that watching the line never changes the current page.
    auto* traffic = WindowButton("Board traffic...", "traffic", "Every board command as it happens",
                                 "Ctrl+T", &CQVPropertySheet::OpenTraffic);
    // A recording of the Real-time readings is told of on every tab.
    auto* recording = new QLabel;
    recording->setObjectName("recordingIndicator");
    recording->setStyleSheet("color: #b00000;");
    recording->hide();
    connect(realTime_.get(), &CQVPropPage_RealTime::RecordingChanged, recording,
            [recording](const QString& text) {
                recording->setText(text);
                recording->setVisible(!text.isEmpty());
            });
    auto* tables =
        WindowButton("Look-up tables...", "lookUpTables", "The resistor look-up tables as curves",
                     "Ctrl+L", &CQVPropertySheet::OpenLookUpTables);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(recording);
    buttons->addStretch();
    buttons->addWidget(tables);
    buttons->addWidget(traffic);
    buttons->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    // Enter belongs to the page's boxes, never to a dialog default button.
    exit_->setAutoDefault(false);
    connect(tabs_, &QTabWidget::currentChanged, this, &CQVPropertySheet::OnTabChanged);
}

CQVPropertySheet::~CQVPropertySheet() {
    // Removing the tabs changes the current one: that is no user's change of page.
    disconnect(tabs_, nullptr, this, nullptr);
    // Detach the pages so that the tab widget does not delete what the members own.
    while (tabs_->count() > 0) {
        QWidget* page = tabs_->widget(0);
        tabs_->removeTab(0);
        page->setParent(nullptr);
    }
}

// A button that opens a window beside the tabs, also by its shortcut. It is never the default
// button, so that Enter stays with the page.
QPushButton* CQVPropertySheet::WindowButton(const QString& text, const QString& name,
                                            const QString& tip, const QString& shortcut,
                                            void (CQVPropertySheet::*open)()) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setToolTip(tip + " (" + shortcut + ")");
    connect(button, &QPushButton::clicked, this, open);
    connect(new QShortcut(QKeySequence(shortcut), this), &QShortcut::activated, this, open);
    return button;
}

void CQVPropertySheet::ShowEngineeringTab() {
    if (tabs_->indexOf(eng_.get()) < 0) tabs_->addTab(eng_.get(), eng_->Title());
}

QString CQVPropertySheet::TitleFor(int deviceVariant) {
    if (deviceVariant < Variant::kQV7A || deviceVariant > Variant::kQV7B)
        return "QV7A/B/C/D/E Evaluation Software";
    return QString::fromStdString(ModelListName(deviceVariant)) + " Evaluation Software";
}

void CQVPropertySheet::OpenTraffic() {
    if (!traffic_) traffic_ = new TrafficView(context_.board, context_.ui, this);
    traffic_->show();
    traffic_->raise();
    traffic_->activateWindow();
}

void CQVPropertySheet::OpenLookUpTables() {
    if (!lookUpTables_) {
        lookUpTables_ = new LutWindow(context_, this);
        // The marker of where the chip is comes from the Real-time page's own poll.
        connect(realTime_.get(), &CQVPropPage_RealTime::Polled, lookUpTables_,
                &LutWindow::OnPolled);
    }
    lookUpTables_->show();
    lookUpTables_->raise();
    lookUpTables_->activateWindow();
}

QVPropertyPage* CQVPropertySheet::CurrentPage() const {
    return static_cast<QVPropertyPage*>(tabs_->currentWidget());
}

void CQVPropertySheet::PlaceAt(const QByteArray& geometry) {
    placed_ = !geometry.isEmpty() && restoreGeometry(geometry);
}

void CQVPropertySheet::setVisible(bool visible) {
    // Before the window first shows: Qt alone would open it at two thirds of the screen, or at
    // whatever a window manager that ignores the minimum makes of it.
    if (visible && !placed_ && !isVisible()) {
        placed_ = true;
        PlaceAtPreferredSize(*this);
    }
    QDialog::setVisible(visible);
}

void CQVPropertySheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (current_ < 0) {
        current_ = tabs_->currentIndex();
        CurrentPage()->Activate();
    }
}

void CQVPropertySheet::Leave() {
    // The close box during an action stops it; the sheet leaves once its clean-up is done.
    if (context_.ui.Running()) {
        context_.ui.RequestStop();
        context_.ui.AfterRun([this] { Leave(); });
        return;
    }
    // Leaving the sheet leaves its current page, which may refuse (a box that is not a number)
    // or must put back what it changed on the chip.
    QVPropertyPage* page = CurrentPage();
    if (current_ >= 0 && !page->OnKillActive()) {
        page->FocusRefusedBox();
        return;
    }
    accept();
}

void CQVPropertySheet::reject() { Leave(); }

void CQVPropertySheet::keyPressEvent(QKeyEvent* event) {
    // There is no Cancel: Escape must not end the program by accident.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void CQVPropertySheet::OnTabChanged(int index) {
    if (reverting_ || current_ < 0) return;
    // During a run the page stays, however the change came (a screen reader's "press" on a tab
    // passes no input filter): its traffic must not mix with the run's.
    if (context_.ui.Running()) return KeepTab();
    auto* leaving = static_cast<QVPropertyPage*>(tabs_->widget(current_));
    if (!leaving->OnKillActive()) {
        KeepTab();
        leaving->FocusRefusedBox();
        return;
    }
    current_ = index;
    CurrentPage()->Activate();
}

void CQVPropertySheet::KeepTab() {
    reverting_ = true;
    tabs_->setCurrentIndex(current_);
    reverting_ = false;
}
