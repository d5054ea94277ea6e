/*
 * Paints the cells of an item view and turns clicks and keys on checkable cells into changes of
 * their check state. Both paths ask IsCheckCell, which reads the model's flags, so drawing and
 * input agree on which cells carry a box. A toggle is written to the model through setData, and
 * nothing about it is kept here.
 */
#include "components/grid/GridDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace qx770 {
namespace {

bool IsCheckCell(const QModelIndex& index) {
  return index.flags().testFlag(Qt::ItemIsUserCheckable);
}

bool Toggles(const QEvent* event, const QStyleOptionViewItem& option) {
  switch (event->type()) {
    case QEvent::MouseButtonRelease: {
      const auto* me = static_cast<const QMouseEvent*>(event);
      return me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
    }
    case QEvent::KeyPress: {
      const int key = static_cast<const QKeyEvent*>(event)->key();
      return key == Qt::Key_Space || key == Qt::Key_Select;
    }
    default:
      return false;
  }
}

}  // namespace

// The cell that has the keyboard's focus wears a dotted frame, plain to see
// on any cell colour (the colour row's swatches included).
void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  PaintCell(painter, option, index);
  // The frame comes after PaintCell, or the cell's background would cover it.
  if (!(option.state & QStyle::State_HasFocus)) return;
  painter->save();
  painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
  painter->setBrush(Qt::NoBrush);
  // A one-pixel pen outlines one pixel more than the rectangle's width and height. In a cell 100
  // wide the frame runs from pixel 1 to 98, leaving one free on each side.
  painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
  painter->restore();
}

void GridDelegate::PaintCell(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  if (!IsCheckCell(index)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const bool ticked = cell.checkState == Qt::Checked;
  // Without this flag and the text, the style draws just the background and selection, not a
  // second box of its own.
  cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
  cell.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

  QStyleOptionViewItem box = cell;
  const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &box, widget);
  const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &box, widget);
  box.rect = QRect(0, 0, w, h);
  box.rect.moveCenter(option.rect.center());
  // The copied state may hold either bit, so both are cleared before exactly one is set.
  box.state = (box.state & ~(QStyle::State_On | QStyle::State_Off)) |
              (ticked ? QStyle::State_On : QStyle::State_Off);
  style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (!IsCheckCell(index)) return QStyledItemDelegate::editorEvent(event, model, option, index);
  if (event->type() == QEvent::MouseButtonDblClick) return true;  // no editor for check cells
  if (!Toggles(event, option)) return false;
  const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
  // The model's answer is passed on, so a refused change does not count as handled.
  return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

}  // namespace qx770
