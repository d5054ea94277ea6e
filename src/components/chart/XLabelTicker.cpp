#include "components/chart/XLabelTicker.h"

#include <algorithm>
#include <cmath>

#include "components/TextDecoding.h"

namespace qx770 {

void XLabelTicker::SetData(std::shared_ptr<const TrendDataSet> data, std::size_t first, std::size_t count) {
  data_ = std::move(data);
  first_ = first;
  count_ = count;
  width_ = -1;
}

QString XLabelTicker::LabelText(double tick) const {
  if (!data_ || tick < 0 || tick >= double(count_) || first_ + std::size_t(tick) >= data_->Labels.size())
    return QString();
  const std::string_view label = data_->Labels[first_ + std::size_t(tick)];
  QString text = DecodeText(label);
  const qsizetype blank = text.indexOf(QLatin1Char(' '));
  if (blank > 0) text[blank] = QLatin1Char('\n');
  return text;
}

// Labels come in one fixed layout, so a sample of them spread over the data
// gives the widest one without measuring a million texts.
int XLabelTicker::LabelWidth() const {
  if (width_ >= 0 && font_ == axis_->tickLabelFont()) return width_;
  font_ = axis_->tickLabelFont();
  const std::size_t n = data_ ? std::min(count_, data_->Labels.size() - std::min(first_, data_->Labels.size())) : 0;
  const QFontMetrics metrics(font_);
  int widest = 0;
  constexpr std::size_t kSamples = 16;
  for (std::size_t k = 0; k < std::min(n, kSamples); ++k) {
    const std::size_t i = n <= kSamples ? k : k * (n - 1) / (kSamples - 1);
    widest = std::max(widest, metrics.boundingRect(QRect(), Qt::AlignHCenter, LabelText(double(i))).width());
  }
  return width_ = widest;
}

double XLabelTicker::Step(const QCPRange& range) const {
  const double pixels = std::max(1, axis_->axisRect() ? axis_->axisRect()->width() : 1);
  const double pointsPerPixel = std::max(range.size(), 1e-9) / pixels;
  const double wanted = std::max(1.0, std::max(LabelWidth() + kGap, kMinSpacing) * pointsPerPixel);
  double decade = std::pow(10.0, std::floor(std::log10(wanted)));
  for (;; decade *= 10)
    for (double factor : {1.0, 2.0, 5.0})
      if (factor * decade >= wanted) return factor * decade;
}

void XLabelTicker::generate(const QCPRange& range, const QLocale&, QChar, int, QVector<double>& ticks,
                            QVector<double>* subTicks, QVector<QString>* tickLabels) {
  ticks.clear();
  if (subTicks) subTicks->clear();
  if (tickLabels) tickLabels->clear();
  if (count_ == 0) return;
  const double step = Step(range);
  const double lower = std::max(0.0, range.lower), upper = std::min(double(count_ - 1), range.upper);
  for (double t = std::ceil(lower / step) * step; t <= upper; t += step) {
    ticks.append(t);
    if (tickLabels) tickLabels->append(LabelText(t));
  }
}

}  // namespace qx770
