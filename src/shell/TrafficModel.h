// The rows of the traffic view: one board command each, the newest last, at most `capacity` of
// them. Texts are made only when a row is shown, so keeping thousands of rows costs little.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <deque>
#include <vector>

#include "BoardObserver.h"

class TrafficModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { kTime, kRequest, kAnswer, kCheck, kColumns };

    explicit TrafficModel(size_t capacity, QObject* parent = nullptr);

    // Adds the commands at the end and lets the oldest go beyond the capacity.
    void Append(const std::vector<BoardExchange>& exchanges);
    void Clear();
    const BoardExchange& At(int row) const { return rows_[static_cast<size_t>(row)]; }

    // The row's four texts: time, request bytes, answer bytes, "ok" or "FAILED".
    static QStringList Texts(const BoardExchange& e);
    // The rows as tab-separated lines under a heading line, for the clipboard and for files.
    QString AsText(const std::vector<int>& rows) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    size_t capacity_;
    std::deque<BoardExchange> rows_;
};
