// The window on a 1280 x 720 laptop screen (an offscreen screen of that size: no window manager):
// it opens at its preferred size within the screen and where it was left last time, and every
// page, with and without the engineering page, fits with room for a title bar and a panel:
// every control can be seen (a page that needs more room scrolls to it), and the run's Stop,
// progress and status and the buttons below the tabs are in view however the page is scrolled.
// The pages, controls and buttons are found, not named, so that new ones are held to it too.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

#include "LaptopScreen.h"
#include "QVPropertyPage.h"
#include "QtUiServices.h"
#include "SheetFixture.h"
#include "WindowPlacement.h"

namespace {

constexpr QSize kScreen = kLaptopScreen;
// What a desktop keeps for itself: a panel and the window's title bar (about 70 pixels on the
// common desktops) and a frame.
constexpr QSize kDecoration{16, 80};

// The part of `w` that shows in its window, as the window's coordinates: its rectangle clipped
// by every widget it lies in.
QRect VisiblePart(QWidget* w) {
    QRect part(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        part &= QRect(p->mapTo(w->window(), QPoint(0, 0)), p->size());
    return part;
}

bool WhollyShown(QWidget* w) {
    return w->isVisible() &&
           VisiblePart(w) == QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// What a person must be able to reach on a page: every button and box it shows.
QList<QWidget*> Controls(QWidget* page) {
    QList<QWidget*> controls;
    for (auto* w : page->findChildren<QAbstractButton*>()) controls << w;
    for (auto* w : page->findChildren<QLineEdit*>()) controls << w;
    for (auto* w : page->findChildren<QPlainTextEdit*>()) controls << w;
    controls.removeIf([](QWidget* w) { return !w->isVisible(); });
    return controls;
}

// What must stay in view during a run however the page scrolls: the run's controls (shown as a
// run shows them, with a long count), the status boxes and the buttons below the tabs.
QList<QWidget*> AlwaysInView(CQVPropertySheet& sheet, QWidget* page) {
    QList<QWidget*> widgets;
    if (auto* stop = page->findChild<QAbstractButton*>("stop")) stop->show(), widgets << stop;
    if (auto* bar = page->findChild<QProgressBar*>("progress")) bar->show(), widgets << bar;
    if (auto* count = page->findChild<QLabel*>("progressCount")) {
        count->setText("99999 of 100000 cycles, about 23 h 59 min left");
        count->show();
        widgets << count;
    }
    for (auto* status : page->findChildren<QWidget*>("status")) widgets << status;
    for (auto* button : sheet.findChildren<QAbstractButton*>())
        if (button->isVisible() && !sheet.Tabs()->isAncestorOf(button)) widgets << button;
    return widgets;
}

void ScrollAll(QWidget* page, bool toEnd) {
    for (auto* area : page->findChildren<QScrollArea*>())
        for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
            bar->setValue(toEnd ? bar->maximum() : bar->minimum());
    QApplication::processEvents();
}

class Fit : public SheetFixture, public ::testing::WithParamInterface<bool> {
  protected:
    // As the program opens it: every tab in place before the window first shows.
    void OpenSheet(const QByteArray& place = {}) {
        app.SetDefaultWeights();
        app.DeviceVariant = 3;
        sheet = std::make_unique<CQVPropertySheet>(PageContext{app, *hw.board, ui});
        if (GetParam()) sheet->ShowEngineeringTab();
        sheet->PlaceAt(place);
        sheet->show();
    }
};

TEST_P(Fit, EveryPageFitsALaptopScreen) {
    OpenSheet();
    const QSize room = kScreen - kDecoration;
    const QSize minimum = sheet->minimumSizeHint();
    EXPECT_LE(minimum.width(), room.width());
    EXPECT_LE(minimum.height(), room.height());
    sheet->resize(room);
    QTabWidget* tabs = sheet->Tabs();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QWidget* page = tabs->widget(i);
        const QString title = tabs->tabText(i);
        const QList<QWidget*> inView = AlwaysInView(*sheet, page);
        for (bool toEnd : {false, true}) {
            ScrollAll(page, toEnd);
            for (QWidget* w : inView)
                EXPECT_TRUE(WhollyShown(w))
                    << title.toStdString() << ": " << w->objectName().toStdString() << " scrolled "
                    << (toEnd ? "to the end" : "to the start");
        }
        for (QWidget* w : Controls(page)) {
            for (QWidget* p = w->parentWidget(); p != page; p = p->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(w, 0, 0);
            QApplication::processEvents();
            EXPECT_TRUE(WhollyShown(w))
                << title.toStdString() << ": " << w->objectName().toStdString();
        }
    }
}

// No window manager enforces anything offscreen: the window's own placement is all there is.
TEST_P(Fit, OpensAtItsPreferredSizeWithinTheScreen) {
    OpenSheet();
    const QRect available = sheet->screen()->availableGeometry();
    ASSERT_EQ(available.size(), kScreen);
    const QSize preferred = sheet->sizeHint().boundedTo(available.size());
    EXPECT_EQ(sheet->size(), preferred);
    EXPECT_TRUE(available.contains(sheet->frameGeometry())) << "opened off the screen";
    // Everything shows whole at that size, unscrolled.
    for (QWidget* w : Controls(sheet->CurrentPage()))
        EXPECT_TRUE(WhollyShown(w)) << w->objectName().toStdString();
}

TEST_P(Fit, OpensWhereItWasLeftLastTime) {
    QTemporaryDir folder;
    QSettings settings(folder.filePath("qv7x-eval.conf"), QSettings::IniFormat);
    RememberedPlace place(settings);
    OpenSheet();
    const QRect left(100, 40, 900, 560);
    sheet->setGeometry(left);
    place.Save(*sheet);
    sheet.reset();
    OpenSheet(place.Load());
    EXPECT_EQ(sheet->geometry(), left);
}

INSTANTIATE_TEST_SUITE_P(Sheet, Fit, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "WithEngineering" : "SixTabs");
});

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir folder;
    if (!UseLaptopScreen(folder.path())) return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName("QV7x Evaluation Software");
    UseProgramNotation();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
