// The look-up tables window's table: one row per entry (temperature, address in hex and decimal,
// R0, R1). It holds the tables being edited and what the chip is known to hold; an entry that
// differs from the chip's (or, before the chip was read, from what the window opened with) is an
// unwritten change and is marked.
#pragma once

#include <QAbstractTableModel>
#include <array>
#include <optional>

#include "LutTables.h"

class LutModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { kTemperature, kHex, kDecimal, kR0, kR1, kColumns };
    static int ResistorOf(int column) { return column - kR0; }
    static int ColumnOf(int resistor) { return kR0 + resistor; }

    explicit LutModel(QObject* parent = nullptr);

    const LutPair& Tables() const { return tables_; }
    // Shows new tables (an edit, its undo, a file, a read).
    void SetTables(const LutPair& tables);
    // What is now known to be on the chip (read, or written and verified).
    void SetWritten(int resistor, const LutEntries& entries);
    bool Unwritten(int resistor, int entry) const;
    bool TableUnwritten(int resistor) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  signals:
    void TablesChanged();

  private:
    LutPair tables_;
    LutPair written_;
};
