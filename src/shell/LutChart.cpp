/*
 * Draws the two resistor look-up tables as curves of position against temperature. Overlays show
 * selected and unwritten points, a target and its fit on a right-hand axis that stays hidden until
 * there is something to plot, and the chip's live temperature and positions. Redraw rebuilds the
 * curves from LutModel each time it signals TablesChanged; SetSelected, SetFit and SetLive each
 * replace only their own series. A left press near a point starts a drag, each move reports a
 * value rounded into 0..255, and the release ends the drag, all through the optional dragBegan,
 * dragged and dragEnded callbacks.
 */
#include "LutChart.h"

#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "LutModel.h"

namespace {

// A press counts only within this many pixels of a point's drawn position.
constexpr int kGrabPixels = 8;
const QColor kCurveColors[2] = {QColor(30, 80, 200), QColor(20, 140, 60)};

QScatterSeries* Marks(const QString& name, QScatterSeries::MarkerShape shape, double size,
                      const QColor& fill, const QColor& border) {
    auto* s = new QScatterSeries;
    s->setName(name);
    s->setMarkerShape(shape);
    s->setMarkerSize(size);
    s->setColor(fill);
    s->setBorderColor(border);
    return s;
}

}  // namespace

LutChart::LutChart(LutModel& model, QWidget* parent)
    : QChartView(new QChart, parent),
      model_(model),
      temperature_(new QValueAxis),
      position_(new QValueAxis),
      value_(new QValueAxis) {
    setObjectName("lutChart");
    setRenderHint(QPainter::Antialiasing);
    QChart* c = chart();
    c->setMargins(QMargins(4, 4, 4, 4));
    c->legend()->setAlignment(Qt::AlignBottom);
    // The anchor and interval put ticks at -40, -20, and so on up to 100.
    temperature_->setRange(-42, 104);
    temperature_->setTickType(QValueAxis::TicksDynamic);
    temperature_->setTickAnchor(-40);
    temperature_->setTickInterval(20);
    temperature_->setLabelFormat("%d");
    temperature_->setTitleText("°C");
    // Positions are bytes 0..255; this axis reaches 260, with ticks every 50.
    position_->setRange(0, 260);
    position_->setTickType(QValueAxis::TicksDynamic);
    position_->setTickAnchor(0);
    position_->setTickInterval(50);
    position_->setLabelFormat("%d");
    position_->setTitleText("Position");
    value_->setTitleText("Target / measured value");
    value_->setLabelFormat("%g");
    // Hidden until SetFit has at least one value to plot.
    value_->setVisible(false);
    c->addAxis(temperature_, Qt::AlignBottom);
    c->addAxis(position_, Qt::AlignLeft);
    c->addAxis(value_, Qt::AlignRight);

    selected_ = Marks("Selected", QScatterSeries::MarkerShapeCircle, 11, QColor(255, 220, 0),
                      QColor(200, 160, 0));
    // A ring around the point, wide enough to show around a selected one too.
    unwritten_ = Marks("Not written", QScatterSeries::MarkerShapeCircle, 17, Qt::transparent,
                       QColor(230, 90, 0));
    unwritten_->setPen(QPen(QColor(230, 90, 0), 2));
    auto attach = [&](QAbstractSeries* s, QValueAxis* y) {
        c->addSeries(s);
        s->attachAxis(temperature_);
        s->attachAxis(y);
    };
    attach(selected_, position_);
    for (int r = 0; r < 2; ++r) {
        // Both curves use the temperature and position axes, so PointPosition and mouseMoveEvent
        // map through them in the same way.
        curves_[r] = new QLineSeries;
        curves_[r]->setName(QString("R%1").arg(r));
        curves_[r]->setPen(QPen(kCurveColors[r], 1.5));
        curves_[r]->setPointsVisible(true);
        attach(curves_[r], position_);
    }
    attach(unwritten_, position_);
    target_ = new QLineSeries;
    target_->setName("Target");
    target_->setPen(QPen(QColor(150, 40, 160), 1.5, Qt::DashLine));
    result_ = Marks("Fitted", QScatterSeries::MarkerShapeRectangle, 6, QColor(0, 150, 150),
                    QColor(0, 150, 150));
    outside_ = Marks("Out of reach", QScatterSeries::MarkerShapeTriangle, 11, QColor(220, 0, 0),
                     QColor(220, 0, 0));
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{target_, result_, outside_})
        attach(s, value_);
    liveTemperature_ = new QLineSeries;
    liveTemperature_->setName("Chip now");
    liveTemperature_->setPen(QPen(QColor(200, 30, 30), 1.5, Qt::DotLine));
    livePositions_ = Marks("Positions now", QScatterSeries::MarkerShapeStar, 16,
                           QColor(200, 30, 30), QColor(200, 30, 30));
    attach(liveTemperature_, position_);
    attach(livePositions_, position_);
    connect(&model_, &LutModel::TablesChanged, this, &LutChart::Redraw);
    Redraw();
}

void LutChart::Redraw() {
    QList<QPointF> unwritten;
    for (int r = 0; r < 2; ++r) {
        QList<QPointF> points;
        for (int e = 0; e < Reg::kLutTemperatureEntries; ++e) {
            // x is the entry's temperature and y the table's byte; an entry not yet written is
            // also added to the ring series.
            const QPointF p(LutTemperature(e), model_.Tables()[r][e]);
            points << p;
            if (model_.Unwritten(r, e)) unwritten << p;
        }
        curves_[r]->replace(points);
    }
    unwritten_->replace(unwritten);
    QList<QPointF> selected;
    // Selected points are looked up in the model again on each redraw, so they follow values that
    // were dragged.
    for (auto [r, e] : selectedPoints_)
        selected << QPointF(LutTemperature(e), model_.Tables()[r][e]);
    selected_->replace(selected);
}

void LutChart::SetSelected(const std::set<Point>& selected) {
    selectedPoints_ = selected;
    Redraw();
}

void LutChart::SetFit(std::optional<LutTargets> targets, std::optional<LutFit> fit) {
    QList<QPointF> target, result, outside;
    // The starting 0 and 1 never count: the first widen replaces both, because any is still false.
    double low = 0, high = 1;
    bool any = false;
    auto widen = [&](double v) {
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    };
    for (int e = 0; targets && e < Reg::kLutTemperatureEntries; ++e) {
        target << QPointF(LutTemperature(e), (*targets)[e]);
        widen((*targets)[e]);
        if (!fit) continue;
        result << QPointF(LutTemperature(e), fit->values[e]);
        widen(fit->values[e]);
        if (fit->outside[e]) outside << QPointF(LutTemperature(e), (*targets)[e]);
    }
    target_->replace(target);
    result_->replace(result);
    outside_->replace(outside);
    value_->setVisible(any);
    if (!any) return;
    // The margin is 5% of the span, with a floor of 1e-12 so that a flat target still gets a
    // range. For example, values 10..30 give a margin of 1 and a range of 9..31 before nice
    // numbers are applied.
    const double margin = std::max((high - low) * 0.05, 1e-12);
    value_->setRange(low - margin, high + margin);
    value_->applyNiceNumbers();
}

void LutChart::SetLive(double temperature, int entry, uint8_t r0, uint8_t r1) {
    // A vertical line at the chip's temperature, spanning the whole byte range 0..255.
    liveTemperature_->replace({QPointF(temperature, 0), QPointF(temperature, 255)});
    // The entry is clamped into the table, so an index past either end marks the first or last
    // column.
    const double at = LutTemperature(std::clamp(entry, 0, Reg::kLutTemperatureEntries - 1));
    livePositions_->replace({QPointF(at, r0), QPointF(at, r1)});
}

QPoint LutChart::PointPosition(int resistor, int entry) const {
    const QPointF value(LutTemperature(entry), model_.Tables()[resistor][entry]);
    // Goes from value to chart position, then to scene, then to view coordinates, so the result
    // compares directly with mouse positions in widget pixels.
    const QPointF scene = chart()->mapToScene(chart()->mapToPosition(value, curves_[resistor]));
    return mapFromScene(scene);
}

std::optional<LutChart::Point> LutChart::PointNear(const QPoint& at) const {
    std::optional<Point> best;
    double bestDistance = kGrabPixels;
    for (int r = 0; r < 2; ++r)
        for (int e = 0; e < Reg::kLutTemperatureEntries; ++e) {
            const QPoint p = PointPosition(r, e);
            const double d = std::hypot(p.x() - at.x(), p.y() - at.y());
            // With <=, the later of two equally near points wins; if no point lies within
            // kGrabPixels, the result stays empty.
            if (d <= bestDistance) {
                bestDistance = d;
                best = Point{r, e};
            }
        }
    return best;
}

void LutChart::mousePressEvent(QMouseEvent* event) {
    // Only a left press near a point starts a drag; any other press goes on to the chart view.
    dragging_ =
        event->button() == Qt::LeftButton ? PointNear(event->position().toPoint()) : std::nullopt;
    if (!dragging_) return QChartView::mousePressEvent(event);
    if (dragBegan) dragBegan(dragging_->first, dragging_->second);
    event->accept();
}

void LutChart::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QChartView::mouseMoveEvent(event);
    const QPointF scene = mapToScene(event->position().toPoint());
    // Maps the pointer back to a value through curve 0. Both curves share the same axes, so y is a
    // position whichever table is being dragged.
    const QPointF value = chart()->mapToValue(chart()->mapFromScene(scene), curves_[0]);
    // For example, 127.6 gives 128 and -3 gives 0.
    const double snapped = std::clamp(std::round(value.y()), 0.0, 255.0);
    if (dragged) dragged(dragging_->first, dragging_->second, static_cast<uint8_t>(snapped));
    event->accept();
}

void LutChart::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) return QChartView::mouseReleaseEvent(event);
    // With no drag held, later moves and releases go to the chart view again.
    dragging_.reset();
    if (dragEnded) dragEnded();
    event->accept();
}
