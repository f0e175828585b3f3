// The tabbed dialog, offscreen, on a simulated board: the fixture of every page test. Tests set
// box texts, click buttons and change tabs through the widgets, and assert the wire traffic.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "CQVApp.h"
#include "CQVPropertySheet.h"
#include "RecordingUi.h"
#include "SimulatedBoard.h"

// Readable failure output for text comparisons.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

class SheetFixture : public ::testing::Test {
  protected:
    // Opens the sheet for the model; the General page initialises as it opens.
    void Open(int deviceVariant = 0) {
        app.SetDefaultWeights();
        app.DeviceVariant = deviceVariant;
        ui.requestCount = [this] { return hw.sim.RequestCount(); };
        sheet = std::make_unique<CQVPropertySheet>(PageContext{app, *hw.board, ui});
        sheet->show();
    }
    // Changes tab as a click on the tab would; returns the tab that is current afterwards.
    QString ChooseTab(const QString& title) {
        QTabWidget* tabs = sheet->Tabs();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == title) tabs->setCurrentIndex(i);
        return tabs->tabText(tabs->currentIndex());
    }
    // The child widget of `page` with this object name (pages name their controls).
    template <class W>
    W* Find(QWidget* page, const char* name) {
        W* w = page->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << "no control named " << name;
        return w;
    }
    static void Type(QLineEdit* box, const QString& text) { box->setText(text); }
    static void PressEnter(QLineEdit* box) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
    }
    void ClearRecords() {
        hw.sim.ClearTraffic();
        ui.messages.clear();
        ui.pauses.clear();
        ui.timerEvents.clear();
    }

    SimulatedBoard hw;
    CQVApp app;
    RecordingUi ui;
    std::unique_ptr<CQVPropertySheet> sheet;
};
