/*
 * A Qt widget that plots a TrendHistory: a legend on top, a °C axis on the left, a V axis on the
 * right and times below. Render takes the time range from ShownRange, reduces each shown channel
 * to one column per pixel, fits both axis ranges to those columns and draws lines plus a hover
 * box. The view state is span_ (0 shows the whole history), live_ (the end follows the newest
 * reading) and end_. The wheel zooms, a left drag pans and leaves live mode, and a click on a
 * legend entry toggles that line. paintEvent and SavePicture share Render.
 */
#include "TrendPlot.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgGenerator>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "Conversions.h"

namespace {

constexpr int kTemperature = 0;
constexpr int kAxisWidth = 52;     // room for the value labels either side
constexpr int kLegendHeight = 22;  // the legend above the area
constexpr int kTimeHeight = 20;    // the time labels below it
constexpr int kLegendGap = 14;
constexpr int kDragSlack = 3;  // pixels a click may move and still be a click
constexpr qint64 kShortestSpan = 10 * 1000;
// Each wheel notch multiplies the span by 0.8: up zooms in, down zooms out.
constexpr double kZoomPerNotch = 0.8;

const char* const kNames[TrendPlot::kChannels] = {"Temperature (°C)", "Vcc (V)",  "MON1 (V)",
                                                  "MON2 (V)",         "MON3 (V)", "MON4 (V)"};
// Temperature has no short name because the hover text writes it with its own "°C" suffix.
const char* const kShortNames[TrendPlot::kChannels] = {"", "Vcc", "MON1", "MON2", "MON3", "MON4"};
const QColor kColors[TrendPlot::kChannels] = {QColor(200, 30, 30),  QColor(30, 80, 200),
                                              QColor(20, 140, 60),  QColor(220, 130, 0),
                                              QColor(130, 50, 170), QColor(120, 80, 40)};

// Both sizes are at least 1, so later divisions by the area's width or height never divide by
// zero.
QRect AreaFor(QSize size) {
    return QRect(kAxisWidth, kLegendHeight, std::max(1, size.width() - 2 * kAxisWidth),
                 std::max(1, size.height() - kLegendHeight - kTimeHeight));
}

// An axis range around the values with round numbers at its ends and a round step; it is never
// empty, and goes below zero only when a value does.
struct Range {
    double low, high, step;
};
Range NiceRange(double low, double high, double fallbackLow, double fallbackHigh) {
    // low above high means there were no values (Render passes infinities), so the fallback range
    // is used.
    if (low > high) {
        low = fallbackLow;
        high = fallbackHigh;
    }
    // The second term keeps the margin positive when low equals high; for both at 0 it gives 0.05.
    // Worked example for low 20, high 30: the margin is 1.5, giving 18.5 to 31.5. The raw step is
    // about 2.17, which becomes 2.5, and the range becomes 17.5 to 32.5.
    const double margin = std::max((high - low) * 0.1, 0.05 * std::max(1.0, std::abs(high)));
    const double bottom = low >= 0 ? std::max(0.0, low - margin) : low - margin;
    const double top = high + margin;
    const double raw = (top - bottom) / 6;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    const double step = (norm <= 1     ? 1
                         : norm <= 2   ? 2
                         : norm <= 2.5 ? 2.5
                         : norm <= 5   ? 5
                                       : 10) *
                        magnitude;
    return {std::floor(bottom / step) * step, std::ceil(top / step) * step, step};
}

// Time steps the axis labels keep to, in seconds.
constexpr qint64 kTimeSteps[] = {1,   2,   5,    10,   15,   30,    60,    120,   300,
                                 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};

QString Clock(qint64 msecs, bool seconds) {
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(seconds ? "HH:mm:ss" : "HH:mm");
}

}  // namespace

struct TrendPlot::Frame {
    QRect area;
    qint64 from = 0, to = 1;
    std::array<Range, 2> axes{};  // °C, V
    // Maps a time linearly onto the area's width, with `from` at the left edge.
    double X(qint64 t) const {
        return area.left() + double(t - from) * area.width() / double(to - from);
    }
    double Y(int channel, double v) const {
        const Range& r = axes[channel == kTemperature ? 0 : 1];
        // The range's low maps to the row just below area.bottom() and its high to area.top();
        // channel 0 uses the °C axis and every other channel uses the V axis.
        return area.bottom() + 1 - (v - r.low) / (r.high - r.low) * area.height();
    }
};

TrendPlot::TrendPlot(QWidget* parent) : QWidget(parent) {
    // Mouse tracking lets the hover box follow the pointer with no button held; the widget is
    // opaque because Render fills all of it.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrendPlot::SetChannels(const std::array<bool, kChannels>& present) {
    for (int ch = 0; ch < kChannels; ++ch) lines_[ch].present = present[ch];
    update();
}

void TrendPlot::SetChannelShown(int channel, bool shown) {
    lines_[channel].shown = shown;
    update();
}

void TrendPlot::Add(qint64 msecs, const MonitorReading& reading) {
    history_.Add(msecs, reading);
    update();
}

void TrendPlot::AddFailed(qint64 msecs) {
    history_.AddFailed(msecs);
    update();
}

void TrendPlot::Break() { history_.Break(); }

// Changes to the view state emit ViewChanged; new readings only repaint.
void TrendPlot::Changed() {
    update();
    emit ViewChanged();
}

void TrendPlot::SetSpan(qint64 milliseconds) {
    span_ = milliseconds;
    Changed();
}

void TrendPlot::FollowLive() {
    live_ = true;
    Changed();
}

qint64 TrendPlot::Newest() const {
    const size_t n = history_.Size();
    // With an empty history the current clock serves as the newest time.
    return n ? history_.Time(n - 1) : QDateTime::currentMSecsSinceEpoch();
}

qint64 TrendPlot::Oldest() const { return history_.Size() ? history_.Time(0) : Newest(); }

std::pair<qint64, qint64> TrendPlot::ShownRange() const {
    // A span of 0 shows the whole history, at least one minute wide.
    if (span_ == 0) return {Oldest(), std::max(Newest(), Oldest() + kMinuteMs)};
    const qint64 to = live_ ? Newest() : end_;
    return {to - span_, to};
}

// Produces one optional value per good reading, with a single nullopt between runs split by a
// break or failed tick and never a leading one. For example, ok, failed, ok, ok gives v, nullopt,
// v, v.
std::vector<std::optional<double>> TrendPlot::Values(int channel) const {
    std::vector<std::optional<double>> values;
    if (!lines_[channel].present) return values;
    bool gap = false;
    for (size_t i = 0; i < history_.Size(); ++i) {
        gap = gap || history_.BreakBefore(i) || history_.Failed(i);
        if (history_.Failed(i)) continue;
        if (gap && !values.empty()) values.push_back(std::nullopt);
        gap = false;
        values.push_back(history_.Value(i, channel));
    }
    return values;
}

// Legend entries run left to right, skipping absent channels; 18 px covers the swatch and its gap.
// An absent channel gets an empty rectangle.
QRect TrendPlot::LegendRect(int channel) const {
    const QFontMetrics metrics(font());
    int x = kAxisWidth;
    for (int ch = 0; ch < kChannels; ++ch) {
        if (!lines_[ch].present) continue;
        const int width = 18 + metrics.horizontalAdvance(kNames[ch]);
        if (ch == channel) return QRect(x, 2, width, kLegendHeight - 4);
        x += width + kLegendGap;
    }
    return {};
}

void TrendPlot::DrawLegend(QPainter& p, QSize) const {
    for (int ch = 0; ch < kChannels; ++ch) {
        if (!lines_[ch].present) continue;
        const QRect r = LegendRect(ch);
        // The entry stays in the legend, greyed while its line is hidden.
        QColor swatch = kColors[ch];
        swatch.setAlphaF(lines_[ch].shown ? 1.0 : 0.2);
        p.fillRect(QRect(r.left(), r.center().y() - 1, 12, 3), swatch);
        p.setPen(lines_[ch].shown ? palette().color(QPalette::Text) : QColor(160, 160, 160));
        p.drawText(r.adjusted(18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, kNames[ch]);
    }
}

void TrendPlot::DrawAxes(QPainter& p, const Frame& f) const {
    const QColor grid(225, 225, 225);
    const QColor text = palette().color(QPalette::Text);
    const QFontMetrics metrics(font());
    // Time: round local times, as many labels as fit.
    const qint64 span = f.to - f.from;
    // This allows one time label per 90 px.
    const int fit = std::max(1, f.area.width() / 90);
    qint64 step = kTimeSteps[std::size(kTimeSteps) - 1] * 1000;
    for (qint64 s : kTimeSteps)
        if (s * 1000 * fit >= span) {
            step = s * 1000;
            break;
        }
    const qint64 offset = QDateTime::fromMSecsSinceEpoch(f.from).offsetFromUtc() * 1000LL;
    // Rounding up in local time puts labels on round local times, such as hour boundaries in a
    // zone offset from UTC.
    const qint64 first = ((f.from + offset + step - 1) / step) * step - offset;
    for (qint64 t = first; t <= f.to; t += step) {
        const int x = static_cast<int>(f.X(t));
        p.setPen(grid);
        p.drawLine(x, f.area.top(), x, f.area.bottom());
        p.setPen(text);
        const QString label = Clock(t, step < 60000);
        const int w = metrics.horizontalAdvance(label);
        p.drawText(QRect(x - w / 2, f.area.bottom() + 2, w, kTimeHeight - 2), Qt::AlignCenter,
                   label);
    }
    // Values: °C on the left, V on the right.
    for (int axis = 0; axis < 2; ++axis) {
        const Range& r = f.axes[axis];
        // Channel 1 stands for any voltage channel, since Frame::Y maps all of them onto the V
        // axis.
        const int channel = axis == 0 ? kTemperature : 1;
        // The half-step tolerance keeps the top label despite floating-point drift in v.
        for (double v = r.low; v <= r.high + r.step / 2; v += r.step) {
            const int y = static_cast<int>(f.Y(channel, v));
            if (axis == 0) {
                p.setPen(grid);
                p.drawLine(f.area.left(), y, f.area.right(), y);
            }
            p.setPen(text);
            // Values within half a step of zero print as 0, hiding residues such as 1e-16.
            const QString label = QString::number(std::abs(v) < r.step / 2 ? 0.0 : v, 'g', 6);
            const QRect box = axis == 0 ? QRect(0, y - 8, kAxisWidth - 4, 16)
                                        : QRect(f.area.right() + 4, y - 8, kAxisWidth - 4, 16);
            p.drawText(box, (axis == 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, label);
        }
    }
    p.setPen(text);
    p.drawText(QRect(0, 0, kAxisWidth - 4, kLegendHeight), Qt::AlignRight | Qt::AlignVCenter, "°C");
    p.drawText(QRect(f.area.right() + 4, 0, kAxisWidth - 4, kLegendHeight),
               Qt::AlignLeft | Qt::AlignVCenter, "V");
    p.setPen(QColor(150, 150, 150));
    p.setBrush(Qt::NoBrush);
    p.drawRect(f.area.adjusted(0, 0, -1, -1));
}

void TrendPlot::Render(QPainter& p, QSize size) const {
    p.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Base));
    p.setFont(font());
    Frame f;
    f.area = AreaFor(size);
    std::tie(f.from, f.to) = ShownRange();
    // Keeps the span at least 1 ms, so Frame::X never divides by zero.
    f.to = std::max(f.to, f.from + 1);
    std::array<std::vector<TrendHistory::Column>, kChannels> columns;
    // Axes with no shown values keep their infinities, and NiceRange then uses its fallback.
    double low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY};
    for (int ch = 0; ch < kChannels; ++ch) {
        if (!lines_[ch].present || !lines_[ch].shown) continue;
        columns[ch] = history_.Reduce(ch, f.from, f.to, f.area.width());
        const int axis = ch == kTemperature ? 0 : 1;
        for (const auto& c : columns[ch])
            if (c.any) {
                low[axis] = std::min(low[axis], c.low);
                high[axis] = std::max(high[axis], c.high);
            }
    }
    f.axes = {NiceRange(low[0], high[0], 0, 50), NiceRange(low[1], high[1], 0, 3.5)};
    DrawAxes(p, f);
    DrawLegend(p, size);
    p.save();
    p.setClipRect(f.area);
    // Readings closer than a pixel are drawn as plain one-pixel columns, which cost a fraction
    // of smoothed ones: an eight-hour span then paints about as fast as five minutes.
    const bool dense = history_.LowerBound(f.to + 1) - history_.LowerBound(f.from) >
                       static_cast<size_t>(f.area.width());
    p.setRenderHint(QPainter::Antialiasing, !dense);
    QVector<QLineF> segments;
    for (int ch = 0; ch < kChannels; ++ch) {
        if (columns[ch].empty()) continue;
        segments.clear();
        std::optional<QPointF> previous;
        for (size_t c = 0; c < columns[ch].size(); ++c) {
            const auto& col = columns[ch][c];
            if (!col.any) continue;
            const double x = f.area.left() + c + 0.5;
            // Joins the previous column's last value to this column's first, unless a gap lies
            // between them.
            if (previous && !col.brokenBefore)
                segments.append(QLineF(*previous, QPointF(x, f.Y(ch, col.first))));
            // A column's lowest and highest values: every peak shows, however long the span.
            if (col.high > col.low || !previous || col.brokenBefore)
                segments.append(QLineF(x, f.Y(ch, col.low) + (col.high > col.low ? 0 : 0.5), x,
                                       f.Y(ch, col.high) - (col.high > col.low ? 0 : 0.5)));
            previous = QPointF(x, f.Y(ch, col.last));
        }
        p.setPen(QPen(kColors[ch], dense ? 1.0 : 1.5));
        p.drawLines(segments);
    }
    p.restore();
    // The hover is drawn after the clip is restored.
    DrawHover(p, f);
}

// Returns the closer of the nearest good reading at or after msecs and the nearest one before it,
// or nothing if neither exists.
std::optional<size_t> TrendPlot::NearestReading(qint64 msecs) const {
    const size_t n = history_.Size();
    const size_t at = history_.LowerBound(msecs);
    std::optional<size_t> best;
    auto consider = [&](size_t i) {
        if (history_.Failed(i)) return;
        if (!best ||
            std::llabs(history_.Time(i) - msecs) < std::llabs(history_.Time(*best) - msecs))
            best = i;
    };
    // The nearest readings either side; a failed tick is no reading.
    for (size_t i = at; i < n; ++i)
        if (!history_.Failed(i)) {
            consider(i);
            break;
        }
    // Counting down with i-- > 0 stops after index 0 without wrapping the unsigned index.
    for (size_t i = at; i-- > 0;)
        if (!history_.Failed(i)) {
            consider(i);
            break;
        }
    return best;
}

qint64 TrendPlot::TimeAt(int x) const {
    const QRect area = AreaFor(size());
    const auto [from, to] = ShownRange();
    // This is the inverse of Frame::X for the widget's current size.
    return from + static_cast<qint64>(double(x - area.left()) * double(to - from) / area.width());
}

QString TrendPlot::HoverText() const {
    if (!hover_ || !AreaFor(size()).contains(*hover_)) return {};
    const auto [from, to] = ShownRange();
    const auto at = NearestReading(TimeAt(hover_->x()));
    // The nearest reading may lie outside the shown range; then no hover is shown.
    if (!at || history_.Time(*at) < from || history_.Time(*at) > to) return {};
    QString text = QDateTime::fromMSecsSinceEpoch(history_.Time(*at)).toString("HH:mm:ss.zzz");
    for (int ch = 0; ch < kChannels; ++ch) {
        if (!lines_[ch].present) continue;
        const QString value = QString::fromStdString(FormatReal(history_.Value(*at, ch)));
        text += ch == kTemperature ? "   " + value + " °C"
                                   : QString("   %1 %2 V").arg(kShortNames[ch], value);
    }
    return text;
}

void TrendPlot::DrawHover(QPainter& p, const Frame& f) const {
    const QString text = HoverText();
    if (text.isEmpty()) return;
    // HoverText was not empty, so a nearest reading exists here.
    const auto at = NearestReading(TimeAt(hover_->x()));
    const int x = static_cast<int>(f.X(history_.Time(*at)));
    p.setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    p.drawLine(x, f.area.top(), x, f.area.bottom());
    const QFontMetrics metrics(font());
    QRect box(0, 0, metrics.horizontalAdvance(text) + 12, metrics.height() + 6);
    box.moveTopLeft(QPoint(f.area.left() + 6, f.area.top() + 6));
    p.fillRect(box, QColor(255, 255, 240, 235));
    p.setPen(QColor(120, 120, 120));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Text));
    p.drawText(box, Qt::AlignCenter, text);
}

void TrendPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Render(p, size());
}

void TrendPlot::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 units per wheel notch.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    const auto [from, to] = ShownRange();
    // The longest span is the full ring: capacity × 500 ms at two ticks a second.
    const qint64 longest = static_cast<qint64>(history_.Capacity()) * 500;
    const qint64 span =
        std::clamp(static_cast<qint64>((to - from) * std::pow(kZoomPerNotch, notches)),
                   kShortestSpan, longest);
    if (!live_) {
        // The time under the pointer stays where it is.
        const QRect area = AreaFor(size());
        const double share =
            std::clamp(double(event->position().x() - area.left()) / area.width(), 0.0, 1.0);
        const qint64 pointed = from + static_cast<qint64>(share * (to - from));
        // For example, with 0 to 100000 shown, the pointer at a share of 0.25 and a new span of
        // 80000, pointed is 25000 and end_ becomes 85000. The new start is then 5000, so 25000
        // stays at 0.25 of the width.
        end_ = pointed + static_cast<qint64>((1 - share) * span);
    }
    span_ = span;
    event->accept();
    Changed();
}

void TrendPlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = event->position().toPoint();
    // Saving the end at press time lets every move offset from the original view rather than
    // accumulate.
    pressedEnd_ = ShownRange().second;
    dragged_ = false;
}

void TrendPlot::mouseMoveEvent(QMouseEvent* event) {
    hover_ = event->position().toPoint();
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
        const int dx = hover_->x() - pressed_->x();
        // Once the pointer moves past the slack, the press stays a drag until release.
        dragged_ = dragged_ || std::abs(dx) > kDragSlack;
        if (dragged_) {
            const auto [from, to] = ShownRange();
            // Dragging in whole-history mode freezes the current width as a fixed span.
            if (span_ == 0) span_ = to - from;
            live_ = false;
            // Dragging right moves the view earlier. With 60000 ms across 600 px, dx 100 moves the
            // end 10000 ms back.
            end_ = pressedEnd_ -
                   static_cast<qint64>(double(dx) * (to - from) / AreaFor(size()).width());
            Changed();
            return;
        }
    }
    // Repaint so the hover line follows the pointer.
    update();
}

void TrendPlot::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    const QPoint at = *pressed_;
    pressed_.reset();
    // A drag never toggles a legend entry; a click toggles the entry at the press point.
    if (dragged_) return;
    for (int ch = 0; ch < kChannels; ++ch)
        if (lines_[ch].present && LegendRect(ch).contains(at))
            SetChannelShown(ch, !lines_[ch].shown);
}

void TrendPlot::leaveEvent(QEvent*) {
    hover_.reset();
    update();
}

// Renders at the widget's current size: SVG for a .svg path, otherwise PNG.
bool TrendPlot::SavePicture(const QString& path, QString& error) const {
    const QSize shown = size();
    bool written = false;
    if (path.endsWith(".svg", Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(shown);
        svg.setViewBox(QRect(QPoint(0, 0), shown));
        svg.setTitle("QV7x trend");
        QPainter painter;
        if (painter.begin(&svg)) {
            Render(painter, shown);
            written = painter.end();
        }
        // The generator says nothing when its file cannot be made.
        written = written && QFile(path).size() > 0;
    } else {
        QImage image(shown, QImage::Format_RGB32);
        QPainter painter(&image);
        Render(painter, shown);
        painter.end();
        written = image.save(path, "PNG");
    }
    // The error text is set only on failure.
    if (!written) error = "Can't write " + path;
    return written;
}
