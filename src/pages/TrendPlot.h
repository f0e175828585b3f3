// The Real-time page's trend: temperature and the voltage channels the model shows, over the
// last minutes, from the readings the poll already made (it reads nothing itself). Temperature
// has the left axis (°C), the voltages the right one (V). A click on a legend entry hides or
// shows that channel. Where no reading could be taken the lines break instead of joining.
#pragma once

#include <QColor>
#include <QWidget>
#include <array>
#include <deque>
#include <optional>
#include <vector>

#include "ConverterReading.h"

class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

class TrendPlot : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kChannels = 1 + ConverterReading::kChannels;  // temperature first
    static constexpr qint64 kWindowMs = 5 * 60 * 1000;

    explicit TrendPlot(QWidget* parent = nullptr);

    // Which channels have a line (temperature, Vcc, MON1 ... MON4); set once.
    void SetChannels(const std::array<bool, kChannels>& present);
    // One reading of the poll, taken at `msecs` since the epoch.
    void Add(qint64 msecs, const ConverterReading& reading);
    // Nothing is known from here until the next reading: the lines break.
    void Break();

    // Every value kept for the channel, oldest first, with an empty entry where a line breaks.
    std::vector<std::optional<double>> Values(int channel) const;
    bool ChannelShown(int channel) const { return lines_[channel].shown; }
    void SetChannelShown(int channel, bool shown);
    QChart* Chart() const { return chart_; }

  private:
    struct Line {
        bool present = false;
        bool shown = true;
        QColor color;
        QLineSeries* legendEntry = nullptr;  // no points: it stands for the channel in the legend
        std::deque<QLineSeries*> segments;   // unbroken runs of points, oldest first
        bool open = false;                   // the next point continues the last segment
    };

    QValueAxis* AxisOf(int channel) const;
    QLineSeries* NewSeries(int channel);
    void Append(int channel, qint64 msecs, double value);
    void DropOlderThan(qint64 msecs);
    void FitAxes(qint64 now);

    QChart* chart_;
    QChartView* view_;
    QDateTimeAxis* time_;
    QValueAxis* celsius_;
    QValueAxis* volts_;
    std::array<Line, kChannels> lines_;
};
