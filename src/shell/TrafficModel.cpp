/*
 * Keeps the newest board exchanges in a deque bounded by the capacity given at construction, and
 * shows them as a flat table of four columns. Append drops the oldest rows first and inserts the
 * new ones afterwards, announcing each step to attached views, and Clear resets the whole model.
 * Texts turns one exchange into its four cells. The same cells serve both data, for display, and
 * AsText, for export under the kHeadings line.
 */
#include "TrafficModel.h"

#include <QBrush>
#include <QDateTime>
#include <algorithm>
#include <chrono>

namespace {

// Two upper-case digits per byte, joined by single spaces: {0x0A, 0xFF} gives "0A FF", and a count
// of zero gives an empty string.
QString HexBytes(const uint8_t* bytes, size_t count) {
    QStringList parts;
    for (size_t i = 0; i < count; ++i) parts << QString::asprintf("%02X", bytes[i]);
    return parts.join(' ');
}

// Must stay in the order of the Column enum, since headerData indexes it by section and AsText
// writes it as the first line.
const char* const kHeadings[] = {"Time", "Request", "Answer", "Check"};

}  // namespace

TrafficModel::TrafficModel(size_t capacity, QObject* parent)
    : QAbstractTableModel(parent), capacity_(capacity) {}

void TrafficModel::Append(const std::vector<BoardExchange>& exchanges) {
    if (exchanges.empty()) return;
    // Only the newest `capacity_` of what arrives can stay.
    auto first = exchanges.begin();
    // With a capacity of 5000 and 6000 arriving, first skips the oldest 1000, so adding is 5000.
    if (exchanges.size() > capacity_) first = exchanges.end() - static_cast<long>(capacity_);
    const size_t adding = static_cast<size_t>(exchanges.end() - first);
    const size_t total = rows_.size() + adding;
    // Capacity 10, 8 rows held and 5 arriving: total is 13 and dropping is 3. Because adding never
    // exceeds the capacity, the erase cannot pass the end of rows_.
    const size_t dropping = total > capacity_ ? total - capacity_ : 0;  // at most rows_.size()
    if (dropping > 0) {
        // Removal is announced and done before the insert, so the row numbers given to
        // beginInsertRows count from the trimmed deque.
        beginRemoveRows({}, 0, static_cast<int>(dropping) - 1);
        rows_.erase(rows_.begin(), rows_.begin() + static_cast<long>(dropping));
        endRemoveRows();
    }
    const int start = static_cast<int>(rows_.size());
    beginInsertRows({}, start, start + static_cast<int>(adding) - 1);
    rows_.insert(rows_.end(), first, exchanges.end());
    endInsertRows();
}

void TrafficModel::Clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

QStringList TrafficModel::Texts(const BoardExchange& e) {
    // The time point becomes milliseconds since the epoch and is shown in local time to the
    // millisecond.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(e.at.time_since_epoch());
    // An answer of zero bytes reads "(none)" rather than leaving the cell empty.
    QString answer = e.answerSize ? HexBytes(e.answer.data(), e.answerSize) : "(none)";
    return {QDateTime::fromMSecsSinceEpoch(ms.count()).toString("HH:mm:ss.zzz"),
            HexBytes(e.request.data(), e.requestSize), answer, e.ok ? "ok" : "FAILED"};
}

QString TrafficModel::AsText(const std::vector<int>& rows) const {
    // One tab-separated line per index, in the order given, after the heading line; the whole text
    // ends in a newline.
    QStringList lines{QStringList(std::begin(kHeadings), std::end(kHeadings)).join('\t')};
    for (int row : rows) lines << Texts(At(row)).join('\t');
    return lines.join('\n') + '\n';
}

int TrafficModel::rowCount(const QModelIndex& parent) const {
    // A flat table: an item's children are asked for with a valid parent, and there are none.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TrafficModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant TrafficModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const BoardExchange& e = At(index.row());
    // All four texts are built and the requested column is picked from them.
    if (role == Qt::DisplayRole) return Texts(e).at(index.column());
    // Failed exchanges are drawn in red. Any other role gets an empty QVariant, so the view uses
    // its defaults.
    if (role == Qt::ForegroundRole && !e.ok) return QBrush(Qt::red);
    return {};
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the column headings have text.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return kHeadings[section];
}
