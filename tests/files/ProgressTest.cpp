// "Fill Device" tells how far it got beside its status: the bar moves with each byte written and
// the count of the file's sections grows to their total.
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <functional>

#include "FilePageFixture.h"

namespace {

// Runs `record` each time the watched widget is painted.
struct OnPaint : QObject {
    std::function<void()> record;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) record();
        return false;
    }
};

struct ProgressCase {
    const char* name;
    const char* betweenLastTwo;  // what ends the second section's block
    std::vector<int> counts;     // each count the page showed
    std::vector<int> bars;       // the bar at each EEPROM write's pause, in hundredths of sections
};

class FilePageProgress : public FilePageTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(FilePageProgress, FillDeviceCountsItsSectionsUpToTheirTotal) {
    OpenFile();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    auto* bar = Find<QProgressBar>(Page(), "progress");
    auto* count = Find<QLabel>(Page(), "progressCount");
    static const QRegularExpression kCount("^(\\d+) of 3 sections");
    std::vector<int> counted, pauseBars;
    int lastBar = -1;
    QStringList seen;
    OnPaint watch;
    watch.record = [&] {
        if (!count->isVisible() || (!seen.isEmpty() && seen.last() == count->text())) return;
        seen << count->text();
        const QRegularExpressionMatch match = kCount.match(count->text());
        counted.push_back(match.hasMatch() ? match.captured(1).toInt() : -1);
        lastBar = bar->isVisible() ? bar->value() : -1;
    };
    count->installEventFilter(&watch);
    ui.onPause = [&](int) { pauseBars.push_back(bar->isVisible() ? bar->value() : -1); };
    const std::string settings = "table " + std::to_string(SettingsTableFor(Variant::kQV7A));
    Fill("main device\r\n5\t7\r\n6\t8\r\n7\t9\r\n8\t1\r\n\r\n" + settings + "\r\n128\t1\r\n" +
         GetParam().betweenLastTwo + "main device\r\n6\t8\r\n");

    EXPECT_EQ(counted, GetParam().counts) << seen.join("|").toStdString();
    EXPECT_EQ(pauseBars, GetParam().bars) << "the bar moves within a section";
    EXPECT_EQ(lastBar, bar->maximum()) << "the bar ends full";
    EXPECT_EQ(LastStatusLine(), "Done.");
}

INSTANTIATE_TEST_SUITE_P(
    FilePage, FilePageProgress,
    ::testing::Values(
        ProgressCase{"ThreeSections", "\r\n", {0, 1, 2, 3}, {0, 25, 50, 75, 100, 200}},
        // The last header ends the block before it and its section never runs:
        // it counts with the section that read it.
        ProgressCase{"AHeaderEndsABlock", "", {0, 1, 3}, {0, 25, 50, 75, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
