#pragma once
// XLabelTicker: ticks of the category X axis. Point i sits at key i and is
// labelled with the data's label first + i, shown as "date" over "time". The tick step
// is a whole number of points (1, 2, 5, 10, 20, 50, ...) chosen from the
// widest label and the axis' pixels per point, so labels never overlap.
#include <qcustomplot.h>

#include <memory>

#include "data/TrendDataSet.h"

namespace qx770 {

class XLabelTicker : public QCPAxisTicker {
 public:
  static constexpr int kGap = 12;        // free pixels between neighbouring labels
  static constexpr int kMinSpacing = 40;  // tick spacing when the labels are empty

  explicit XLabelTicker(QCPAxis* axis) : axis_(axis) {}
  // Points 0 .. count - 1 are records first .. first + count - 1 of data.
  void SetData(std::shared_ptr<const TrendDataSet> data, std::size_t first, std::size_t count);
  // The label as the axis shows it: the first blank becomes a line break.
  QString LabelText(double tick) const;
  // Widest label of the data in pixels, for the axis' tick label font.
  int LabelWidth() const;

  void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) override;

 private:
  double Step(const QCPRange& range) const;

  QCPAxis* axis_;
  std::shared_ptr<const TrendDataSet> data_;
  std::size_t first_ = 0, count_ = 0;
  mutable int width_ = -1;  // LabelWidth() for font_
  mutable QFont font_;
};

}  // namespace qx770
