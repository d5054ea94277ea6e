#include "components/grid/GridHeader.h"

#include <QPainter>

#include "components/grid/GridModel.h"

namespace qx770 {

GridHeader::GridHeader(GridModel* model, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), model_(model) {}

void GridHeader::SetBreakAtBlanks(bool on) {
  breakAtBlanks_ = on;
  viewport()->update();
}

QString GridHeader::ShownText(const QString& heading) const {
  return breakAtBlanks_ ? heading.simplified().replace(QLatin1Char(' '), QLatin1Char('\n')) : heading;
}

QString GridHeader::TextAt(int band, int section) const {
  const auto& rows = model_->HeaderRows();
  if (band < 0 || band >= int(rows.size()) || section < 0 || section >= int(rows[size_t(band)].size())) {
    return QString();
  }
  return rows[size_t(band)][size_t(section)];
}

QRect GridHeader::Block(int band, int section) const {
  const int bands = int(model_->HeaderRows().size());
  // An empty cell of an upper band belongs to the nearest text on its left.
  int first = section;
  if (band + 1 < bands) {
    while (first > 0 && TextAt(band, first).isEmpty()) --first;
    if (TextAt(band, first).isEmpty()) first = section;
  }
  int last = first;
  if (band + 1 < bands && !TextAt(band, first).isEmpty()) {
    while (last + 1 < count() && TextAt(band, last + 1).isEmpty()) ++last;
  }
  if (last < section) first = last = section;
  // A text with only empty cells below reaches down to the last band.
  int depth = 1;
  if (!TextAt(band, first).isEmpty() && first == last) {
    while (band + depth < bands && TextAt(band + depth, first).isEmpty()) ++depth;
  }
  return QRect(first, band, last - first + 1, depth);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  const int bands = std::max<int>(1, int(model_->HeaderRows().size()));
  const int bandHeight = rect.height() / bands;
  for (int band = 0; band < bands; ++band) {
    const QRect cell(rect.left(), rect.top() + band * bandHeight, rect.width(),
                     band + 1 == bands ? rect.height() - band * bandHeight : bandHeight);
    QRect block = Block(band, logicalIndex);
    // A text reaching down from a band above covers this cell.
    for (int above = band - 1; above >= 0; --above) {
      const QRect b = Block(above, logicalIndex);
      if (b.y() + b.height() > band) block = b;
    }
    const int x = sectionViewportPosition(block.x());
    int width = 0;
    for (int s = block.x(); s < block.x() + block.width(); ++s) width += sectionSize(s);
    const int top = rect.top() + block.y() * bandHeight;
    const int height = block.y() + block.height() == bands ? rect.bottom() + 1 - top : block.height() * bandHeight;

    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = QRect(x, top, width, height);
    opt.section = block.x();
    opt.position = QStyleOptionHeader::OnlyOneSection;
    painter->save();
    painter->setClipRect(cell);
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    // The text uses the whole height and all but a small margin of the width,
    // so a heading that fits its column by its font metrics shows whole.
    painter->setFont(font());
    style()->drawItemText(painter, opt.rect.adjusted(kTextMargin, 0, -kTextMargin, 0), Qt::AlignCenter,
                          opt.palette, isEnabled(), ShownText(TextAt(block.y(), block.x())), QPalette::ButtonText);
    painter->restore();
  }
}

}  // namespace qx770
