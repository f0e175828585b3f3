// "Fill Device" tells how far it got beside its status: the bar moves and the count of the file's
// sections grows to their total, shown each time the page repaints between sections.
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

class FilePageProgress : public FilePageTest {};

TEST_F(FilePageProgress, FillDeviceCountsItsSectionsUpToTheirTotal) {
    OpenFile();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    auto* bar = Find<QProgressBar>(Page(), "progress");
    auto* count = Find<QLabel>(Page(), "progressCount");
    static const QRegularExpression kCount("^(\\d+) of 3 sections");
    std::vector<int> counted, bars;
    QStringList seen;
    OnPaint watch;
    watch.record = [&] {
        if (!count->isVisible() || (!seen.isEmpty() && seen.last() == count->text())) return;
        seen << count->text();
        const QRegularExpressionMatch match = kCount.match(count->text());
        counted.push_back(match.hasMatch() ? match.captured(1).toInt() : -1);
        bars.push_back(bar->isVisible() ? bar->value() : -1);
    };
    count->installEventFilter(&watch);
    const std::string settings = "table " + std::to_string(SettingsTableFor(Variant::kQV7A));
    Fill("main device\r\n5\t7\r\n\r\n" + settings + "\r\n128\t1\r\n\r\nmain device\r\n6\t8\r\n");

    EXPECT_EQ(counted, std::vector<int>({0, 1, 2, 3})) << seen.join("|").toStdString();
    EXPECT_EQ(bars, std::vector<int>({0, 1, 2, 3}));
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(LastStatusLine(), "Done.");
}

}  // namespace
