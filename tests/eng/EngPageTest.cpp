// The engineering page as a page: its fields at construction, what its activation drives, and
// the seventh tab that --engineering adds.
#include <QTabWidget>
#include <cstdio>

#include "CQVPropertySheet.h"
#include "EngFixture.h"

namespace {

class EngPage : public EngFixture {
  protected:
    // Every test here starts with the default model's page open and its traffic cleared.
    void SetUp() override { Open(); }
};

TEST_F(EngPage, InitialFields) {
    struct Field {
        const char* name;
        const char* text;
    } fields[] = {
        {"vStart", "0"},     {"vStop", "5"},    {"vStep", "1"},     {"vDelay", "1"},
        {"vSamples", "4"},   {"rStart", "0"},   {"rStop", "255"},   {"rStep", "1"},
        {"rDelay", "1"},     {"rSamples", "4"}, {"cycles", "1000"}, {"logSamples", "120"},
        {"logDelay", "500"}, {"edges", "3"},    {"status", ""},     {"cd", ""},
        {"ce", ""},          {"cf", ""},
    };
    for (const Field& f : fields) EXPECT_EQ(Box(f.name)->text(), f.text) << f.name;
    EXPECT_TRUE(Box("status")->isReadOnly());
    for (const char* name : {"vTemp", "vVcc", "vMon1", "vMon2", "vMon3", "vMon4", "r0", "r1"})
        EXPECT_FALSE(Check(name)->isChecked()) << name;
    for (int i = 0; i < CQVPropPage_Eng::kTestModeBits; ++i)
        EXPECT_FALSE(Check(QString("tmb%1").arg(i).toLatin1().constData())->isChecked());
    EXPECT_TRUE(Check("leaveHigh")->isChecked());
    auto* reads = page->findChild<QAbstractButton*>("reads");
    ASSERT_NE(reads, nullptr);
    // The reads button starts both hidden and disabled.
    EXPECT_FALSE(reads->isVisible());
    EXPECT_FALSE(reads->isEnabled());
    EXPECT_EQ(page->Title(), "Eng");
}

TEST_F(EngPage, ActivationDrivesF1ThenF2Low) {
    // Open's Clear erased the first activation's traffic, so this second activation shows only
    // what activation itself sends: F1 then F2, each 00, leaving both lines low.
    page->Activate();
    EXPECT_EQ(hw->sim.RequestsText(), "F1 00, F2 00");
    EXPECT_EQ(hw->sim.LineLevel(0xF1), 0);
    EXPECT_EQ(hw->sim.LineLevel(0xF2), 0);
}

TEST_F(EngPage, EngineeringOptionAddsTheSeventhTab) {
    CQVPropertySheet sheet(PageContext{app, *hw->board, ui});
    sheet.ShowEngineeringTab();
    // A second call must not add another tab; the count below stays 7.
    sheet.ShowEngineeringTab();  // once only
    sheet.show();
    QTabWidget* tabs = sheet.Tabs();
    ASSERT_EQ(tabs->count(), 7);
    EXPECT_EQ(tabs->tabText(6), "Eng");
    EXPECT_EQ(tabs->widget(6), &sheet.Eng());
    hw->sim.ClearTraffic();
    tabs->setCurrentIndex(6);
    EXPECT_EQ(sheet.CurrentPage(), &sheet.Eng());
    // "F1 00, F2 00" is 12 characters, so the tab change must end with the page's activation
    // requests.
    EXPECT_EQ(hw->sim.RequestsText().substr(hw->sim.RequestsText().size() - 12), "F1 00, F2 00");
}

TEST(EvalProgram, HelpListsTheEngineeringOption) {
    // Runs the built program with --help through the shell, collects all its output, and expects
    // exit status 0.
    std::FILE* out = popen(QV7X_EVAL " --help", "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
    EXPECT_EQ(pclose(out), 0);
    EXPECT_NE(text.find("--engineering"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Eng\""), std::string::npos) << text;
}

}  // namespace
