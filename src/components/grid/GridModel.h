#pragma once
// The table model behind GridComponent: sparse stored cells (text and an
// optional background per cell), per-column cell kinds, header rows shown as
// one multi-line column header, alternating row colours, and virtual rows
// whose text comes from a callback. Rows and columns count from 1 in the
// Cell* functions; the Qt model indexes count from 0.
#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "components/grid/GridComponent.h"

namespace qx770 {

// Largest magnitude a Number2 cell holds.
inline constexpr double kNumber2Limit = 99999999.99;

// "." decimal point, up to 15 significant digits, no grouping: 25.3 -> "25.3".
QString FormatGridNumber(double value);
// Two decimals, clamped to +-kNumber2Limit: 10 -> "10.00".
QString FormatTwoDecimals(double value);
// The text a cell of this kind stores for a written text: check cells hold
// "1" (the text reads as 1) or "0", Number2 cells their two-decimal text.
QString NormalizeCellText(CellKind kind, const QString& text);
double ParseCellNumber(const QString& text);

struct GridCell {
  QString text;
  std::optional<std::int32_t> back;
};

class GridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void SetRows(int rows);
  void SetCols(int cols);
  void SetVirtualRows(int rows, VirtualRowSource source);
  void SetKind(int col, CellKind kind);
  CellKind Kind(int col) const;
  void SetHeaderRows(std::vector<std::vector<QString>> rows);
  const std::vector<std::vector<QString>>& HeaderRows() const { return headers_; }
  void SetAlternating(std::int32_t oddBack, std::int32_t oddFore, std::int32_t evenBack,
                      std::int32_t evenFore);
  std::optional<std::int32_t> RowBack(int row) const;

  bool Contains(int row, int col) const;
  QString CellText(int row, int col) const;
  void SetCellText(int row, int col, const QString& text);
  std::optional<std::int32_t> CellBack(int row, int col) const;
  void SetCellBack(int row, int col, std::int32_t colour);
  // Stored cells, for saving.
  const QHash<quint64, GridCell>& Cells() const { return cells_; }
  // Replaces every stored cell at once (a loaded file).
  void ReplaceCells(QHash<quint64, GridCell> cells);
  static quint64 Key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }

 signals:
  // The user ticked or unticked a check cell (1-based); the value is stored.
  void CheckToggled(int row, int col, bool ticked);

 private:
  void CellChanged(int row, int col);
  void DropCellsOutside();

  int rows_ = 0;
  int cols_ = 0;
  QHash<quint64, GridCell> cells_;
  std::vector<CellKind> kinds_;
  std::vector<std::vector<QString>> headers_;
  VirtualRowSource source_;
  struct Alternating {
    std::int32_t oddBack, oddFore, evenBack, evenFore;
  };
  std::optional<Alternating> alternating_;
};

}  // namespace qx770
