// Stop during the 2-wire address search: it ends between two probes and tells how far it got.
#include <QLineEdit>
#include <QPushButton>

#include "CQVPropPage_2Wire.h"
#include "SheetFixture.h"

namespace {

class SearchStop : public SheetFixture {};

TEST_F(SearchStop, EndsBetweenTwoProbesAndSaysHowFarItGot) {
    Open();
    ASSERT_EQ(ChooseTab("2-wire"), "2-wire");
    ClearRecords();
    QWidget* page = &sheet->TwoWire();
    const size_t probes = 3;  // 00h, 02h, 04h; each START, address, STOP
    ui.stopAtRequest = 1 + 3 * probes;
    Find<QPushButton>(page, "find")->click();
    EXPECT_EQ(Find<QLineEdit>(page, "searchResult")->text(), "Stopped after 3 of 128 addresses.");
    EXPECT_EQ(hw.sim.RequestCount(), 1 + 3 * probes);
}

}  // namespace
