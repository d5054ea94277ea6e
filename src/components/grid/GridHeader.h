#pragma once
// Column header of a grid with one or more header rows. A text in an upper
// header row stretches over the empty cells to its right (a group heading,
// "Temp." over SV, PV, MV), and a text with nothing below it reaches down to
// the last header row ("Date/Time").
#include <QHeaderView>

namespace qx770 {

class GridModel;

class GridHeader : public QHeaderView {
  Q_OBJECT
 public:
  GridHeader(GridModel* model, QWidget* parent);
  // Room kept on each side of a heading inside its column, in pixels.
  static constexpr int kTextMargin = 2;
  // Headings shown with a line break at each inner blank (" T. SV" as "T."
  // over "SV"), for narrow columns with room in height.
  void SetBreakAtBlanks(bool on);
  // A heading as shown.
  QString ShownText(const QString& heading) const;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  QString TextAt(int band, int section) const;
  // The cell that covers (band, section): first section and band of its block.
  QRect Block(int band, int section) const;  // x: first section, y: first band, w/h: extent

  GridModel* model_;
  bool breakAtBlanks_ = false;
};

}  // namespace qx770
