#pragma once
// Draws check cells as a centred check box and toggles them by a click
// anywhere in the cell or by the Space key; other cells draw as usual. The
// cell with the keyboard's focus wears a dotted frame.
#include <QStyledItemDelegate>

namespace qx770 {

class GridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 protected:
  void PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

}  // namespace qx770
