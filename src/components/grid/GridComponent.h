#pragma once
// GridComponent: the spreadsheet grid behind the program's small tables (colour
// row, visibility row, margin row) and the record list. Rows and columns count
// from 1; cell operations act on the current cell chosen with SetRow/SetCol.
// Colours are 0x00BBGGRR integers.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QTableView;
class QString;

namespace qx770 {

enum class CellKind { Text, Check, Number2 };  // Number2: a number shown with two decimals

// The one reading of a check cell's text: ticked when it reads as 1.
bool IsTickedText(const QString& text);

// Supplies the text of virtual rows (row >= 1, col >= 1) without storing cells;
// lets a list of millions of records open at once.
using VirtualRowSource = std::function<QString(int row, int col)>;

class GridComponent : public QWidget {
  Q_OBJECT
 public:
  explicit GridComponent(QWidget* parent = nullptr);
  ~GridComponent() override;

  // Shape.
  void SetColCount(int cols);
  int ColCount() const;
  void SetRowCount(int rows);  // 0 empties the grid; one more adds an empty row
  int RowCount() const;
  void SetColumnKind(int col, CellKind kind);
  void SetHeaderRows(const std::vector<std::vector<QString>>& rows);  // shown above row 1
  void SetHeaderVisible(bool shown);
  void SetColumnWidth(int col, int pixels);
  void SetRowHeight(int pixels);
  void SetVirtualRows(int rows, VirtualRowSource source);
  // Small fixed grids: columns share the width and rows the height left
  // under the header, with no scroll bars; headings shrink to fit their columns.
  void SetFitToSize(bool fit);
  // Keyboard: by default Tab walks the cells and leaves after the last one;
  // a list (walk false) is one Tab stop whose rows the arrow keys move along,
  // the current row highlighted. Enter or Space on a text cell is a CellClick.
  void SetTabWalksCells(bool walk);
  // Makes the cell current and scrolls it to the top of the view.
  void ShowCell(int row, int col);

  // Current cell.
  void SetRow(int row);
  int Row() const;
  void SetCol(double col);  // fractions rounded, halves to even
  int Col() const;
  QString Text() const;
  void SetText(const QString& text);
  void SetText(double value);
  std::int32_t BackColor() const;
  void SetBackColor(double colour);
  void SetAlternatingRowColors(std::int32_t oddBack, std::int32_t oddFore,
                               std::int32_t evenBack, std::int32_t evenFore);

  // Files.
  bool LoadGridFile(const QString& path);
  // False with the reason in error when the file could not be written.
  bool SaveGridFile(const QString& path, bool dataOnly, QString* error = nullptr);

  QTableView* View() const;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 signals:
  void CellClick(int col, int row);
  void CheckCellClick(int col, int row, int buttonState);
  void LostFocus();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace qx770
