#include "components/grid/GridView.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace qx770 {

void GridView::SetTabWalksCells(bool walk) { setTabKeyNavigation(walk); }

QModelIndex GridView::Corner(bool last) const {
  if (!model() || model()->rowCount() == 0 || model()->columnCount() == 0) return {};
  return last ? model()->index(model()->rowCount() - 1, model()->columnCount() - 1) : model()->index(0, 0);
}

// Whether a Tab (next) or Shift+Tab would step out of the cells.
bool GridView::AtEnd(bool next) const {
  if (!tabKeyNavigation()) return true;
  const QModelIndex corner = Corner(next);
  return !corner.isValid() || !currentIndex().isValid() || currentIndex() == corner;
}

// The next control of the window, past the view's own cells.
bool GridView::LeaveGrid(bool next) { return QWidget::focusNextPrevChild(next); }

bool GridView::focusNextPrevChild(bool next) {
  if (AtEnd(next)) return LeaveGrid(next);
  return QTableView::focusNextPrevChild(next);
}

void GridView::focusInEvent(QFocusEvent* event) {
  if (tabKeyNavigation() && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)) {
    const QModelIndex start = Corner(event->reason() == Qt::BacktabFocusReason);
    if (start.isValid()) setCurrentIndex(start);
  }
  QTableView::focusInEvent(event);
}

void GridView::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool press = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
  const QModelIndex at = currentIndex();
  if (press && event->modifiers() == Qt::NoModifier && at.isValid() && state() != EditingState &&
      !(at.flags() & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable))) {
    emit KeyClicked(at);
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

// Tab in a cell's editor: the typed value is committed, then the next cell is
// edited, or after the last cell the focus moves on to the next control.
void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  const bool next = hint == QAbstractItemDelegate::EditNextItem;
  if ((next || hint == QAbstractItemDelegate::EditPreviousItem) && AtEnd(next)) {
    QTableView::closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    LeaveGrid(next);
    return;
  }
  QTableView::closeEditor(editor, hint);
}

}  // namespace qx770
