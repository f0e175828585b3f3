/*
 * Backs the look-up tables view with two pairs of tables: tables_ holds what is being edited and
 * written_ what the chip is taken to hold. SetTables and SetWritten each replace one side, then
 * notify the view through dataChanged and other listeners through TablesChanged. data() compares
 * the two pairs cell by cell to shade, bold and explain any resistor cell whose value differs.
 */
#include "LutModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "Conversions.h"

namespace {
const QColor kUnwritten(255, 214, 160);
}

LutModel::LutModel(QObject* parent) : QAbstractTableModel(parent) {
    // What the template starts from: every entry 255.
    for (LutEntries& t : tables_) t.fill(0xFF);
    // Starting written_ as a copy of tables_ means no entry is marked unwritten until an edit or a
    // read makes the two sides differ.
    written_ = tables_;
}

void LutModel::SetTables(const LutPair& tables) {
    tables_ = tables;
    // The range covers the R0 and R1 columns of every row, since the temperature and address
    // columns do not depend on the tables.
    emit dataChanged(index(0, kR0), index(Reg::kLutTemperatureEntries - 1, kR1));
    emit TablesChanged();
}

void LutModel::SetWritten(int resistor, const LutEntries& entries) {
    written_[resistor] = entries;
    const int column = ColumnOf(resistor);
    emit dataChanged(index(0, column), index(Reg::kLutTemperatureEntries - 1, column));
    emit TablesChanged();
}

bool LutModel::Unwritten(int resistor, int entry) const {
    return tables_[resistor][entry] != written_[resistor][entry];
}

bool LutModel::TableUnwritten(int resistor) const {
    return tables_[resistor] != written_[resistor];
}

int LutModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Reg::kLutTemperatureEntries;
}

int LutModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant LutModel::data(const QModelIndex& index, int role) const {
    const int entry = index.row();
    const int column = index.column();
    const bool resistorColumn = column == kR0 || column == kR1;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (column) {
            case kTemperature:
                return LutTemperature(entry);
            case kHex:
                return QString::fromStdString(FormatHexPair(LutAddress(entry))) + "h";
            case kDecimal:
                return int(LutAddress(entry));
            default:
                return int(tables_[ResistorOf(column)][entry]);
        }
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    // Roles beyond display and alignment get a value only for a resistor cell that differs from
    // the chip's. Every other cell gets an empty variant, so it keeps the view's default look.
    if (!resistorColumn || !Unwritten(ResistorOf(column), entry)) return {};
    if (role == Qt::BackgroundRole) return QBrush(kUnwritten);
    if (role == Qt::ToolTipRole)
        return QString("Not written to the chip (it holds %1)")
            .arg(written_[ResistorOf(column)][entry]);
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

QVariant LutModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The titles follow the Column enum's order, so section indexes them directly.
    static const char* const kTitles[kColumns] = {"°C", "Address", "Dec", "R0", "R1"};
    return QString(kTitles[section]);
}

Qt::ItemFlags LutModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the R0 and R1 cells become editable. The temperature and address columns stay
    // read-only.
    if (index.column() == kR0 || index.column() == kR1) f |= Qt::ItemIsEditable;
    return f;
}
