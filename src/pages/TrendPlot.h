// The Real-time page's trend: temperature and the voltage channels the model shows, from the
// readings the poll already made (it reads nothing itself). Temperature has the left axis (°C),
// the voltages the right one (V). It keeps 25 hours (TrendHistory) and shows a span of them:
// following the newest reading ("live"), or where the wheel zoomed and the mouse dragged it.
// A click on a legend entry hides or shows that channel; hovering shows the nearest reading.
// Where no reading could be taken the lines break instead of joining.
//
// Fed by Add, AddFailed and Break, one call per tick, as the page does.
#pragma once

#include <QColor>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "MonitorCsv.h"
#include "TrendHistory.h"

class TrendPlot : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kChannels = TrendHistory::kChannels;  // temperature first
    static constexpr qint64 kMinuteMs = 60 * 1000;

    explicit TrendPlot(QWidget* parent = nullptr);

    // Which channels have a line (temperature, Vcc, MON1 ... MON4); set once.
    void SetChannels(const std::array<bool, kChannels>& present);
    // One reading of the poll, taken at `msecs` since the epoch.
    void Add(qint64 msecs, const MonitorReading& reading);
    // A tick at `msecs` that read nothing: the lines break, and a saved span has its empty row.
    void AddFailed(qint64 msecs);
    // Nothing is known from here until the next reading: the lines break.
    void Break();

    // The span shown, in ms; 0 shows everything kept. Keeps following when it followed.
    void SetSpan(qint64 milliseconds);
    qint64 Span() const { return span_; }
    // Follow the newest reading again.
    void FollowLive();
    bool Live() const { return live_; }
    // The times shown, ms since the epoch, both ends included.
    std::pair<qint64, qint64> ShownRange() const;

    const TrendHistory& History() const { return history_; }
    // Every value kept for the channel, oldest first, with an empty entry where a line breaks.
    std::vector<std::optional<double>> Values(int channel) const;
    bool ChannelShown(int channel) const { return lines_[channel].shown; }
    void SetChannelShown(int channel, bool shown);
    // Where the channel's legend entry is drawn (a click there hides or shows the line).
    QRect LegendRect(int channel) const;
    // What hovering shows: the time and values of the reading nearest the pointer; empty when
    // there is none.
    QString HoverText() const;

    // Draws what the widget shows, `size` pixels large.
    void Render(QPainter& painter, QSize size) const;
    // What the widget shows as a PNG picture, or SVG when the name ends in ".svg". False with
    // the reason when the file could not be written.
    bool SavePicture(const QString& path, QString& error) const;

  signals:
    // The span or following changed (the wheel, a drag, Live).
    void ViewChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    struct Line {
        bool present = false;
        bool shown = true;
    };
    struct Frame;  // the plot area and the axes' ranges of one drawing

    void Changed();
    qint64 Newest() const;
    qint64 Oldest() const;
    std::optional<size_t> NearestReading(qint64 msecs) const;
    qint64 TimeAt(int x) const;
    void DrawAxes(QPainter& p, const Frame& f) const;
    void DrawLegend(QPainter& p, QSize size) const;
    void DrawHover(QPainter& p, const Frame& f) const;

    TrendHistory history_;
    std::array<Line, kChannels> lines_;
    qint64 span_ = 5 * kMinuteMs;
    bool live_ = true;
    qint64 end_ = 0;  // the right edge while not following
    std::optional<QPoint> hover_;
    std::optional<QPoint> pressed_;
    qint64 pressedEnd_ = 0;
    bool dragged_ = false;
};
