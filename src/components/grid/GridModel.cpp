/*
 * Serves a sparsely stored grid to Qt views and signals them when it changes. An edit in a view
 * arrives in setData and goes on to SetCellText, which fits the text to the column's kind, stores
 * it and announces the cell. Reading goes the other way: data asks CellText, which tries the
 * stored text, then the kind's default, then the row source. Changes of size are wrapped in Qt's
 * begin and end calls, and shrinking drops the stored cells that fall outside.
 */
#include "components/grid/GridModel.h"

#include <algorithm>
#include <cmath>

#include "components/Colour.h"
#include "data/ParseLeadingNumber.h"

namespace qx770 {

QString FormatGridNumber(double value) { return QString::fromStdString(FormatNumber(value)); }

QString FormatTwoDecimals(double value) {
  // NaN compares false with both limits and would pass through clamp unchanged. Infinities need no
  // such care, as clamp turns them into the limits.
  if (std::isnan(value)) value = 0;
  value = std::clamp(value, -kNumber2Limit, kNumber2Limit);
  return QString::fromStdString(FormatNumber(value, NumberStyle::Fixed(2)));
}

double ParseCellNumber(const QString& text) {
  // Kept in a local because the string view below points into it.
  const QByteArray utf8 = text.toUtf8();
  return ParseLeadingNumber(std::string_view(utf8.constData(), size_t(utf8.size())));
}

// The number must be exactly 1; a text that reads as 2 counts as unticked.
bool IsTickedText(const QString& text) { return ParseCellNumber(text) == 1.0; }

QString NormalizeCellText(CellKind kind, const QString& text) {
  switch (kind) {
    case CellKind::Check:
      return IsTickedText(text) ? QStringLiteral("1") : QStringLiteral("0");
    case CellKind::Number2:
      return FormatTwoDecimals(ParseCellNumber(text));
    case CellKind::Text:
      break;
  }
  return text;
}

// In a table a valid parent is a cell, and cells have no children, hence 0.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cols_;
}

bool GridModel::Contains(int row, int col) const {
  return row >= 1 && row <= rows_ && col >= 1 && col <= cols_;
}

CellKind GridModel::Kind(int col) const {
  // A column out of range counts as Text, so callers need not check first.
  return col >= 1 && col <= int(kinds_.size()) ? kinds_[size_t(col - 1)] : CellKind::Text;
}

QString GridModel::CellText(int row, int col) const {
  if (!Contains(row, col)) return QString();
  const auto it = cells_.constFind(Key(row, col));
  // A cell that holds just a colour has a null text and goes on to the defaults below.
  if (it != cells_.constEnd() && !it->text.isNull()) return it->text;
  switch (Kind(col)) {
    case CellKind::Check: return QStringLiteral("0");
    case CellKind::Number2: return QStringLiteral("0.00");
    case CellKind::Text: break;
  }
  // The source is asked only for Text columns, and a stored text takes precedence over it.
  return source_ ? source_(row, col) : QString();
}

std::optional<std::int32_t> GridModel::CellBack(int row, int col) const {
  const auto it = cells_.constFind(Key(row, col));
  return it == cells_.constEnd() ? std::nullopt : it->back;
}

std::optional<std::int32_t> GridModel::RowBack(int row) const {
  if (!alternating_) return std::nullopt;
  // Rows count from 1, so the first row gets the odd colours.
  return row % 2 == 1 ? alternating_->oddBack : alternating_->evenBack;
}

void GridModel::SetCellText(int row, int col, const QString& text) {
  if (!Contains(row, col)) return;
  QString stored = NormalizeCellText(Kind(col), text);
  if (stored.isNull()) stored = QLatin1String("");  // null marks "no text stored"
  // Creates the cell if it is missing; an existing cell keeps its background.
  cells_[Key(row, col)].text = stored;
  CellChanged(row, col);
}

void GridModel::SetCellBack(int row, int col, std::int32_t colour) {
  if (!Contains(row, col)) return;
  cells_[Key(row, col)].back = colour;
  CellChanged(row, col);
}

void GridModel::CellChanged(int row, int col) {
  const QModelIndex i = index(row - 1, col - 1);
  emit dataChanged(i, i);
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row() + 1;
  const int col = index.column() + 1;
  const CellKind kind = Kind(col);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // Check cells give no text, or views would show the stored "0" or "1" as well as the box.
      return kind == CellKind::Check ? QVariant() : QVariant(CellText(row, col));
    case Qt::CheckStateRole:
      if (kind != CellKind::Check) return {};
      return CellText(row, col) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole: {
      auto back = CellBack(row, col);
      // The cell's own colour wins over that of the row.
      if (!back) back = RowBack(row);
      return back ? QVariant(ToQColor(*back)) : QVariant();
    }
    case Qt::ForegroundRole:
      if (!alternating_) return {};
      return ToQColor(row % 2 == 1 ? alternating_->oddFore : alternating_->evenFore);
    case Qt::TextAlignmentRole:
      if (kind == CellKind::Number2) return int(Qt::AlignRight | Qt::AlignVCenter);
      return kind == CellKind::Check ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  const int row = index.row() + 1;
  const int col = index.column() + 1;
  const CellKind kind = Kind(col);
  if (role == Qt::CheckStateRole && kind == CellKind::Check) {
    const bool ticked = value.toInt() == Qt::Checked;
    SetCellText(row, col, ticked ? QStringLiteral("1") : QStringLiteral("0"));
    // Sent after storing, so a receiver that reads the cell finds the new state. A program's own
    // SetCellText does not send it.
    emit CheckToggled(row, col, ticked);
    return true;
  }
  if (role == Qt::EditRole && kind == CellKind::Number2) {
    // The typed text is normalized on the way in: "10" is stored as "10.00".
    SetCellText(row, col, value.toString());
    return true;
  }
  return false;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  switch (Kind(index.column() + 1)) {
    case CellKind::Check: return f | Qt::ItemIsUserCheckable;
    case CellKind::Number2: return f | Qt::ItemIsEditable;
    case CellKind::Text: break;
  }
  return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
  }
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  QStringList lines;
  for (const auto& headerRow : headers_) {
    // A header row shorter than the section adds an empty line, so the texts below it keep their
    // place.
    lines << (section < int(headerRow.size()) ? headerRow[size_t(section)] : QString());
  }
  return lines.join(QLatin1Char('\n'));
}

void GridModel::SetRows(int rows) {
  rows = std::max(rows, 0);
  if (rows == rows_) return;
  if (rows > rows_) {
    // Qt wants the first and last new index, counted from 0, before the count changes: growing
    // from 3 to 5 rows announces 3 to 4.
    beginInsertRows({}, rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
    return;
  }
  beginRemoveRows({}, rows, rows_ - 1);
  rows_ = rows;
  // With the last row gone the source goes too, so rows added later do not show its texts.
  if (rows_ == 0) source_ = nullptr;
  // Must follow the change of rows_, because Contains compares with the new size.
  DropCellsOutside();
  endRemoveRows();
}

void GridModel::SetCols(int cols) {
  cols = std::max(cols, 0);
  if (cols == cols_) return;
  if (cols > cols_) {
    beginInsertColumns({}, cols_, cols - 1);
    cols_ = cols;
    // Kinds grow before the insertion is announced as done, when views may already ask for the new
    // columns.
    kinds_.resize(size_t(cols), CellKind::Text);
    endInsertColumns();
    return;
  }
  beginRemoveColumns({}, cols, cols_ - 1);
  cols_ = cols;
  kinds_.resize(size_t(cols));
  DropCellsOutside();
  endRemoveColumns();
}

void GridModel::DropCellsOutside() {
  if (rows_ == 0 || cols_ == 0) {
    cells_.clear();
    return;
  }
  for (auto it = cells_.begin(); it != cells_.end();) {
    // Undoes Key, which packs the row into the upper 32 bits and the column into the lower. erase
    // returns the next entry, so the loop has no step of its own.
    const int row = int(it.key() >> 32);
    const int col = int(it.key() & 0xFFFFFFFFu);
    it = Contains(row, col) ? std::next(it) : cells_.erase(it);
  }
}

void GridModel::SetVirtualRows(int rows, VirtualRowSource source) {
  beginResetModel();
  // Stored cells would otherwise hide the new source's texts. Columns and their kinds stay.
  cells_.clear();
  rows_ = std::max(rows, 0);
  source_ = std::move(source);
  endResetModel();
}

void GridModel::SetKind(int col, CellKind kind) {
  if (col < 1 || col > cols_) return;
  // Stored texts are not rewritten for the new kind; normalizing happens when a text is next set.
  kinds_[size_t(col - 1)] = kind;
  // With no rows there is no valid index to announce.
  if (rows_ > 0) emit dataChanged(index(0, col - 1), index(rows_ - 1, col - 1));
}

void GridModel::SetHeaderRows(std::vector<std::vector<QString>> rows) {
  headers_ = std::move(rows);
  if (cols_ > 0) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
}

void GridModel::SetAlternating(std::int32_t oddBack, std::int32_t oddFore,
                               std::int32_t evenBack, std::int32_t evenFore) {
  alternating_ = Alternating{oddBack, oddFore, evenBack, evenFore};
  if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
}

void GridModel::ReplaceCells(QHash<quint64, GridCell> cells) {
  // The cells are taken as they come, neither normalized nor checked against the grid's size, so
  // the caller must supply texts that fit the kinds and keys made by Key.
  cells_ = std::move(cells);
  // One signal covers the whole table instead of one per cell.
  if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
}

}  // namespace qx770
