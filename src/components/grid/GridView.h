#pragma once
// The table view inside GridComponent, with the keyboard of a form:
// - Tab walks the cells of a small grid and then leaves it after its last
//   cell; Shift+Tab walks back and leaves before its first. Coming in by Tab
//   starts at the first cell, by Shift+Tab at the last. A list (cells not
//   walked) is one stop of the Tab chain as a whole.
// - Enter or Space on a text cell is a click on it (CellClick); Space on a
//   check cell ticks or unticks it; typing into a number cell edits it.
#include <QTableView>

namespace qx770 {

class GridView : public QTableView {
  Q_OBJECT
 public:
  explicit GridView(QWidget* parent) : QTableView(parent) {}
  void SetTabWalksCells(bool walk);

 signals:
  // Enter or Space on a text cell (0-based model index).
  void KeyClicked(const QModelIndex& index);

 protected:
  bool focusNextPrevChild(bool next) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  QModelIndex Corner(bool last) const;
  bool AtEnd(bool next) const;
  bool LeaveGrid(bool next);
};

}  // namespace qx770
