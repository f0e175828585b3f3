#include "TrendPlot.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kTemperature = 0;

const char* const kNames[TrendPlot::kChannels] = {"Temperature (°C)", "Vcc (V)",  "MON1 (V)",
                                                  "MON2 (V)",         "MON3 (V)", "MON4 (V)"};
const QColor kColors[TrendPlot::kChannels] = {QColor(200, 30, 30),  QColor(30, 80, 200),
                                              QColor(20, 140, 60),  QColor(220, 130, 0),
                                              QColor(130, 50, 170), QColor(120, 80, 40)};

double ValueOf(const ConverterReading& r, int channel) {
    return channel == kTemperature ? r.temperature : r.volts[channel - 1];
}

// A range around the values that is never empty, with round numbers at its ends; it goes below
// zero only when a value does.
void Fit(QValueAxis* axis, double low, double high, double fallbackLow, double fallbackHigh) {
    if (low > high) {
        low = fallbackLow;
        high = fallbackHigh;
    }
    const double margin = std::max((high - low) * 0.1, 0.05 * std::max(1.0, std::abs(high)));
    const double bottom = low >= 0 ? std::max(0.0, low - margin) : low - margin;
    axis->setRange(bottom, high + margin);
    axis->applyNiceNumbers();
}

}  // namespace

TrendPlot::TrendPlot(QWidget* parent)
    : QWidget(parent),
      chart_(new QChart),
      view_(new QChartView(chart_)),
      time_(new QDateTimeAxis),
      celsius_(new QValueAxis),
      volts_(new QValueAxis) {
    time_->setFormat("HH:mm:ss");
    time_->setTickCount(6);
    celsius_->setTitleText("°C");
    volts_->setTitleText("V");
    chart_->addAxis(time_, Qt::AlignBottom);
    chart_->addAxis(celsius_, Qt::AlignLeft);
    chart_->addAxis(volts_, Qt::AlignRight);
    chart_->legend()->setAlignment(Qt::AlignRight);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setObjectName("trendView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    FitAxes(now);
}

QValueAxis* TrendPlot::AxisOf(int channel) const {
    return channel == kTemperature ? celsius_ : volts_;
}

QLineSeries* TrendPlot::NewSeries(int channel) {
    auto* series = new QLineSeries;
    series->setName(kNames[channel]);
    series->setPen(QPen(kColors[channel], 1.5));
    chart_->addSeries(series);
    series->attachAxis(time_);
    series->attachAxis(AxisOf(channel));
    return series;
}

void TrendPlot::SetChannels(const std::array<bool, kChannels>& present) {
    for (int ch = 0; ch < kChannels; ++ch) {
        Line& line = lines_[ch];
        line.present = present[ch];
        if (!line.present || line.legendEntry) continue;
        line.legendEntry = NewSeries(ch);
        for (QLegendMarker* marker : chart_->legend()->markers(line.legendEntry))
            connect(marker, &QLegendMarker::clicked, this,
                    [this, ch] { SetChannelShown(ch, !lines_[ch].shown); });
    }
}

void TrendPlot::SetChannelShown(int channel, bool shown) {
    Line& line = lines_[channel];
    line.shown = shown;
    for (QLineSeries* segment : line.segments) segment->setVisible(shown);
    // The entry itself stays in the legend, greyed while its line is hidden.
    if (!line.legendEntry) return;
    for (QLegendMarker* marker : chart_->legend()->markers(line.legendEntry)) {
        QColor label = marker->labelBrush().color();
        label.setAlphaF(shown ? 1.0 : 0.4);
        marker->setLabelBrush(label);
        QColor swatch = kColors[channel];
        swatch.setAlphaF(shown ? 1.0 : 0.2);
        marker->setBrush(swatch);
        marker->setPen(QPen(swatch));
    }
}

void TrendPlot::Add(qint64 msecs, const ConverterReading& reading) {
    for (int ch = 0; ch < kChannels; ++ch)
        if (lines_[ch].present) Append(ch, msecs, ValueOf(reading, ch));
    DropOlderThan(msecs - kWindowMs);
    FitAxes(msecs);
}

void TrendPlot::Append(int channel, qint64 msecs, double value) {
    Line& line = lines_[channel];
    if (!line.open) {
        QLineSeries* segment = NewSeries(channel);
        segment->setVisible(line.shown);
        for (QLegendMarker* marker : chart_->legend()->markers(segment)) marker->setVisible(false);
        line.segments.push_back(segment);
        line.open = true;
    }
    line.segments.back()->append(static_cast<qreal>(msecs), value);
}

void TrendPlot::Break() {
    for (Line& line : lines_) line.open = false;
}

void TrendPlot::DropOlderThan(qint64 cutoff) {
    for (Line& line : lines_) {
        while (!line.segments.empty()) {
            QLineSeries* oldest = line.segments.front();
            int stale = 0;
            while (stale < oldest->count() && oldest->at(stale).x() < cutoff) ++stale;
            if (stale > 0) oldest->removePoints(0, stale);
            if (oldest->count() > 0) break;
            if (line.segments.size() == 1 && line.open) break;
            chart_->removeSeries(oldest);
            delete oldest;
            line.segments.pop_front();
        }
    }
}

void TrendPlot::FitAxes(qint64 now) {
    time_->setRange(QDateTime::fromMSecsSinceEpoch(now - kWindowMs),
                    QDateTime::fromMSecsSinceEpoch(now));
    constexpr double kNone = std::numeric_limits<double>::infinity();
    double low[2] = {kNone, kNone}, high[2] = {-kNone, -kNone};
    for (int ch = 0; ch < kChannels; ++ch) {
        if (!lines_[ch].shown) continue;
        const int axis = ch == kTemperature ? 0 : 1;
        for (QLineSeries* segment : lines_[ch].segments)
            for (const QPointF& p : segment->points()) {
                low[axis] = std::min(low[axis], p.y());
                high[axis] = std::max(high[axis], p.y());
            }
    }
    Fit(celsius_, low[0], high[0], 0, 50);
    Fit(volts_, low[1], high[1], 0, 3.5);
}

std::vector<std::optional<double>> TrendPlot::Values(int channel) const {
    std::vector<std::optional<double>> values;
    for (QLineSeries* segment : lines_[channel].segments) {
        if (!values.empty()) values.push_back(std::nullopt);
        for (const QPointF& p : segment->points()) values.push_back(p.y());
    }
    return values;
}
