// The look-up tables window's chart: position (0 to 255) against temperature (-40 to +102 °C)
// for both resistors with a point at each entry, the selected entries highlighted, unwritten
// changes ringed, a target and the fitted result on a value axis of their own, and where the chip
// is now. A point dragged up or down follows the mouse in whole positions from 0 to 255.
#pragma once

#include <QChartView>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "LutFit.h"

class LutModel;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

class LutChart : public QChartView {
    Q_OBJECT
  public:
    // (resistor, entry)
    using Point = std::pair<int, int>;

    explicit LutChart(LutModel& model, QWidget* parent = nullptr);

    void SetSelected(const std::set<Point>& selected);
    // A target per entry and what the fit gives there, for one resistor; nothing clears them.
    void SetFit(std::optional<LutTargets> targets, std::optional<LutFit> fit);
    // The chip now: its temperature, the entry its index names and the two positions.
    void SetLive(double temperature, int entry, uint8_t r0, uint8_t r1);

    // Where the point of an entry is drawn, in the viewport's coordinates.
    QPoint PointPosition(int resistor, int entry) const;

    // A drag begins on a point, moves it (whole positions, 0 to 255) and ends with the release;
    // the window makes the moves one edit.
    std::function<void(int resistor, int entry)> dragBegan;
    std::function<void(int resistor, int entry, uint8_t position)> dragged;
    std::function<void()> dragEnded;

    QLineSeries* Curve(int resistor) const { return curves_[resistor]; }
    QScatterSeries* Unwritten() const { return unwritten_; }
    QScatterSeries* Selected() const { return selected_; }
    QScatterSeries* Outside() const { return outside_; }
    QLineSeries* Target() const { return target_; }
    QScatterSeries* LivePositions() const { return livePositions_; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void Redraw();
    std::optional<Point> PointNear(const QPoint& at) const;

    LutModel& model_;
    QValueAxis* temperature_;
    QValueAxis* position_;
    QValueAxis* value_;
    QLineSeries* curves_[2];
    QScatterSeries* selected_;
    QScatterSeries* unwritten_;
    QLineSeries* target_;
    QScatterSeries* result_;
    QScatterSeries* outside_;
    QLineSeries* liveTemperature_;
    QScatterSeries* livePositions_;
    std::set<Point> selectedPoints_;
    std::optional<Point> dragging_;
};
