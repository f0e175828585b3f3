// The engineering page on a simulated board, with the simulated instrument reset before each
// test and the data folder in a temporary home.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CQVApp.h"
#include "CQVPropPage_Eng.h"
#include "DataFolder.h"
#include "GpibSimControl.h"
#include "MemoryMap.h"
#include "RecordingUi.h"
#include "SimulatedBoard.h"
#include "TempHome.h"

// Google Test uses this overload to print a QString in a failure message as quoted text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Also notes how many wire requests had been made when each message was shown.
struct TrafficUi : RecordingUi {
    void Message(QWidget* parent, const QString& text) override {
        // Pushed before the message is recorded, so each message and its request count share an
        // index. Before Open sets requestCount, the count is 0.
        messageTraffic.push_back(requestCount ? requestCount() : 0);
        RecordingUi::Message(parent, text);
    }
    std::vector<size_t> messageTraffic;
};

class EngFixture : public ::testing::Test {
  protected:
    // The page for the model, activated as a change to its tab would.
    void Open(int deviceVariant = Variant::kQV7A) {
        // Builds the board with the settings table for the chosen variant, then resets the
        // simulated instrument. The app's fields are set before the page is made, so the page sees
        // that variant and address.
        sim::BoardConfig config = SimulatedBoard::Announcing();
        config.settingsTable = SettingsTableFor(deviceVariant);
        hw = std::make_unique<SimulatedBoard>(config);
        qv7xsim_gpib_reset();
        app.SetDefaultWeights();
        app.DeviceVariant = deviceVariant;
        app.SoftwareSlaveAddress = DeviceAddr::kMain;
        // Reads hw each time it is called, so the count always follows the board from the latest
        // Open.
        ui.requestCount = [this] { return hw->sim.RequestCount(); };
        page = std::make_unique<CQVPropPage_Eng>(PageContext{app, *hw->board, ui});
        page->show();
        page->Activate();
        // Connected only after activation, so statuses holds texts shown from then on. Clear then
        // empties the traffic and records left by construction and activation, so each test starts
        // from zero.
        QObject::connect(Box("status"), &QLineEdit::textChanged,
                         [this](const QString& text) { statuses << text; });
        Clear();
    }
    void TearDown() override {
        // Detaches any load or level callback a test gave the simulated instrument, so none still
        // points into a finished test.
        qv7xsim_gpib_set_load(nullptr, nullptr);
        qv7xsim_gpib_set_level_listener(nullptr, nullptr);
        page.reset();
    }
    void Clear() {
        hw->sim.ClearTraffic();
        ui.messages.clear();
        ui.critical.clear();
        ui.messageTraffic.clear();
        ui.pauses.clear();
        statuses.clear();
    }

    QLineEdit* Box(const char* name) {
        auto* box = page->findChild<QLineEdit*>(name);
        // EXPECT rather than ASSERT, because ASSERT_* can return only from a void function. The
        // failure names the missing box.
        EXPECT_NE(box, nullptr) << "no box named " << name;
        return box;
    }
    QCheckBox* Check(const char* name) {
        auto* box = page->findChild<QCheckBox*>(name);
        EXPECT_NE(box, nullptr) << "no check box named " << name;
        return box;
    }
    void Type(const char* name, const QString& text) { Box(name)->setText(text); }
    void Tick(const char* name, bool on = true) { Check(name)->setChecked(on); }
    void Click(const char* name) {
        auto* button = page->findChild<QAbstractButton*>(name);
        // Click returns void, so ASSERT is allowed here and ends Click when the button is missing.
        ASSERT_NE(button, nullptr) << "no button named " << name;
        button->click();
    }
    QString Status() { return Box("status")->text(); }

    // The instrument calls since the reset, one per entry.
    static std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        // One entry per line of the simulator's call text. Empty text gives an empty list.
        std::istringstream text(qv7xsim_gpib_calls());
        for (std::string line; std::getline(text, line);) calls.push_back(line);
        return calls;
    }
    static int CountCalls(const std::string& prefix) {
        int n = 0;
        // rfind(prefix, 0) == 0 is a starts-with test, and the bool adds 0 or 1. For example,
        // "ibwrt" counts "ibwrt 32 ..." but not "xibwrt".
        for (const auto& call : Calls()) n += call.rfind(prefix, 0) == 0;
        return n;
    }
    static bool Called(const std::string& prefix) { return CountCalls(prefix) > 0; }

    std::string Log(const char* name) {
        // Opened in binary mode so CR LF stays as written. A missing file reads as an empty
        // string.
        std::ifstream file(home.Data() / name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool LogExists(const char* name) { return std::filesystem::exists(home.Data() / name); }
    // The log's rows after the header, split at CR LF.
    std::vector<std::string> Rows(const char* name) {
        std::string text = Log(name);
        std::vector<std::string> rows;
        size_t start = 0;
        // For "H\r\nA\r\nB" this yields H, A, B, and erasing the header leaves A, B. A trailing CR
        // LF leaves a final empty row. An empty file leaves no rows.
        for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
            rows.push_back(text.substr(start, at - start));
        rows.push_back(text.substr(start));
        rows.erase(rows.begin());
        return rows;
    }
    QString FilesWritten() {
        return "Data written to files.  Look in " + QString::fromStdString(DataFolder());
    }

    // Members are built in declaration order, so the temporary home exists before the board and
    // page. They are destroyed in reverse, page first and home last.
    TempHome home;
    std::unique_ptr<SimulatedBoard> hw;
    CQVApp app;
    TrafficUi ui;
    std::unique_ptr<CQVPropPage_Eng> page;
    QStringList statuses;
};
