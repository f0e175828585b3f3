// The trend's ring and its reduction to pixel columns: a one-sample spike in eight hours still
// shows (in the columns and in the picture), gaps break the lines, and the ring keeps the newest
// readings in little memory.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "TrendHistory.h"
#include "TrendPlot.h"

namespace {

constexpr int64_t kStart = 1'800'000'000'000;  // ms since the epoch
constexpr int64_t kTick = 500;
constexpr int kEightHours = 8 * 3600 * 2;  // readings

MonitorReading At(double celsius) {
    MonitorReading r;
    r.temperature = celsius;
    r.volts = {3.3, 1.2, 1.2, 1.2, 1.2};
    return r;
}

TEST(TrendHistory, AOneSampleSpikeInEightHoursKeepsItsColumnPeak) {
    struct Spike {
        int at;  // which reading
        double celsius;
    };
    for (const Spike spike : {Spike{1, 80.0}, Spike{20000, -40.0}, Spike{kEightHours - 2, 90.0}}) {
        TrendHistory history;
        for (int i = 0; i < kEightHours; ++i)
            history.Add(kStart + i * kTick, At(i == spike.at ? spike.celsius : 25.0));
        const auto columns = history.Reduce(0, kStart, kStart + kEightHours * kTick, 1100);
        int peaks = 0;
        for (const auto& c : columns) {
            ASSERT_TRUE(c.any);
            peaks += (spike.celsius > 25 ? c.high : c.low) == spike.celsius;
        }
        EXPECT_EQ(peaks, 1) << spike.at;
    }
}

TEST(TrendHistory, GapsBreakTheLinesAndTheRingKeepsTheNewest) {
    TrendHistory history(4);
    history.Add(kStart, At(20));
    history.AddFailed(kStart + kTick);
    history.Add(kStart + 2 * kTick, At(21));
    history.Break();
    history.Add(kStart + 3 * kTick, At(22));
    const auto columns = history.Reduce(0, kStart, kStart + 3 * kTick, 4);
    EXPECT_FALSE(columns[0].brokenBefore);
    EXPECT_FALSE(columns[1].any) << "a failed tick has no value";
    EXPECT_TRUE(columns[2].brokenBefore);
    EXPECT_TRUE(columns[3].brokenBefore);
    history.Add(kStart + 4 * kTick, At(23));
    ASSERT_EQ(history.Size(), 4u);
    EXPECT_TRUE(history.Failed(0)) << "the oldest went";
    EXPECT_EQ(history.Value(3, 0), 23);
    EXPECT_EQ(history.LowerBound(kStart + 3 * kTick), 2u);
}

TEST(TrendHistory, TwentyFourHoursAtTwoAHertzFitInTwentyMegabytes) {
    TrendHistory history;
    EXPECT_GE(history.Capacity(), 24u * 3600 * 2);
    EXPECT_LT(history.MemoryBytes(), 20u * 1000 * 1000);
}

// The picture itself: the spike's column is drawn to its height.
TEST(TrendPlotPicture, AOneSampleSpikeInEightHoursIsDrawn) {
    TrendPlot plot;
    plot.resize(1200, 300);
    plot.SetChannels({true, false, false, false, false, false});
    for (int i = 0; i < kEightHours; ++i) plot.Add(kStart + i * kTick, At(i == 12345 ? 80 : 25));
    plot.SetSpan(8 * 3600 * 1000);
    QImage image(plot.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    plot.Render(painter, image.size());
    int top = image.height();
    for (int y = 24; y < image.height() - 22 && top == image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));  // the temperature's red
            if (c.red() - c.green() > 80 && c.red() - c.blue() > 80) top = y;
        }
    // The axis runs from 0 to 100 °C: the flat line at 25 lies in the lowest third of the
    // picture, the spike to 80 reaches into the highest.
    EXPECT_LT(top, image.height() / 3);
}

}  // namespace
