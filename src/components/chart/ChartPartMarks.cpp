#include "components/chart/ChartPartMarks.h"

#include <algorithm>
#include <cmath>

#include "components/chart/LineDecimation.h"
#include "data/MarkerSpan.h"

namespace qx770 {

namespace {
const QColor kMarkColour(0x40, 0x40, 0x40);
const QColor kTextBack(255, 255, 255, 210);  // under the marks' texts, so lines behind do not cross them
constexpr int kTextGap = 3;                  // pixels between a line and its name
constexpr int kBreakHalf = 4;                // half the height of an axis-break stroke
constexpr std::size_t kGapRows = 3;          // rows of gap texts, stacked above the axis
}  // namespace

ChartPartMarks::ChartPartMarks(QCustomPlot* plot) : QCPLayerable(plot, QString(), plot->axisRect()) {
  setLayer(QLatin1String("axes"));
}

void ChartPartMarks::SetData(std::shared_ptr<const TrendDataSet> data, std::size_t first, std::size_t count) {
  data_ = std::move(data);
  first_ = first;
  count_ = count;
}

void ChartPartMarks::SetData(const std::shared_ptr<const ChartSeriesData>& data) {
  shown_ = data;
  SetData(data->set, data->first, data->count);
}

void ChartPartMarks::DataGrew(std::size_t) {
  if (shown_) SetData(shown_->set, shown_->first, shown_->count);
}

QString ChartPartMarks::GapText(std::size_t record) const {
  if (!data_ || record == 0 || record >= data_->Count()) return QStringLiteral("gap");
  const auto before = data_->Labels.Seconds(record - 1), after = data_->Labels.Seconds(record);
  if (!before || !after) return QStringLiteral("gap");
  return QStringLiteral("gap ") + QString::fromStdString(FormatDuration(*after - *before));
}

void ChartPartMarks::applyDefaultAntialiasingHint(QCPPainter* painter) const { painter->setAntialiasing(false); }

double ChartPartMarks::Pixel(std::size_t record) const {
  return mParentPlot->xAxis->coordToPixel(double(record) - double(first_));
}

void ChartPartMarks::draw(QCPPainter* painter) {
  if (!data_ || data_->Parts.size() < 2 || count_ == 0) return;
  const QRect area = mParentPlot->axisRect()->rect();
  painter->save();
  painter->setClipRect(area.adjusted(0, 0, 1, 1 + kBreakHalf));
  DrawStarts(painter, area);
  DrawGaps(painter, area);
  painter->restore();
}

// Each log's first record in view: the dashed line and its name; the log
// shown at the left edge is named there.
void ChartPartMarks::DrawStarts(QCPPainter* painter, const QRect& area) const {
  const std::vector<SetPart>& parts = data_->Parts;
  const std::size_t end = first_ + count_;
  QFont font = mParentPlot->xAxis->tickLabelFont();
  painter->setFont(font);
  const QFontMetrics metrics(font);
  double nameEnd = -1e9;  // right end of the last name written: names never overlap
  const double lower = mParentPlot->xAxis->range().lower + double(first_);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::size_t partEnd = k + 1 < parts.size() ? parts[k + 1].first : data_->Count();
    if (parts[k].first >= partEnd || partEnd <= first_ || parts[k].first >= end) continue;  // none of it shown
    double x = Pixel(parts[k].first);
    const bool startShown = x >= area.left() && x <= area.right();
    if (!startShown) {
      if (x > area.right() || double(partEnd) - 1 < lower) continue;
      x = area.left();  // begins out of view to the left, reaches into it
    } else if (parts[k].first > 0) {
      painter->setPen(QPen(kMarkColour, 0, Qt::DashLine));
      painter->drawLine(QLineF(x, area.top(), x, area.bottom()));
    }
    QString name = QString::fromUtf8(parts[k].name);
    QRectF box(x + kTextGap, area.top() + 1, metrics.horizontalAdvance(name) + 2, metrics.height());
    if (!offScreen_)
      for (const QRect& o : obstacles_)
        if (QRectF(o).intersects(box)) box.moveLeft(o.right() + 1 + kTextGap);
    if (box.left() < nameEnd) continue;
    // A name at the left edge gives way to the next log's start.
    const double next = k + 1 < parts.size() ? Pixel(parts[k + 1].first) - kTextGap : area.right();
    if (!startShown && box.right() > next) {
      name = metrics.elidedText(name, Qt::ElideRight, int(next - box.left()) - 2);
      if (name.isEmpty()) continue;
      box.setWidth(metrics.horizontalAdvance(name) + 2);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(kTextBack);
    painter->drawRect(box);
    painter->setPen(kMarkColour);
    painter->drawText(box.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
    nameEnd = box.right() + kTextGap;
  }
}

std::vector<ChartPartMarks::GapLabel> ChartPartMarks::GapLabels() const {
  std::vector<GapLabel> labels;
  if (!data_ || data_->Parts.size() < 2 || count_ == 0) return labels;
  const QRect area = mParentPlot->axisRect()->rect();
  const QFontMetrics metrics(mParentPlot->xAxis->tickLabelFont());
  std::vector<double> rowEnds;  // per row of texts above the axis, the right end of its last text
  for (std::size_t gap : data_->Gaps) {
    if (gap <= first_ || gap >= first_ + count_) continue;
    const double x = mParentPlot->xAxis->coordToPixel(double(gap) - double(first_) - 0.5);
    if (x < area.left() || x > area.right()) continue;
    const QString text = GapText(gap);
    const double w = metrics.horizontalAdvance(text) + 2;
    const double left = std::clamp(x - w / 2, double(area.left()), std::max(double(area.left()), area.right() - w));
    // The lowest row whose texts end before this one begins; none past kGapRows.
    std::size_t row = 0;
    while (row < rowEnds.size() && rowEnds[row] + kTextGap > left) ++row;
    if (row == kGapRows) {
      labels.push_back({gap, x, QString(), QRectF()});
      continue;
    }
    if (row == rowEnds.size()) rowEnds.push_back(0);
    rowEnds[row] = left + w;
    const double bottom = area.bottom() - kBreakHalf - 1 - double(row) * metrics.height();
    labels.push_back({gap, x, text, QRectF(left, bottom - metrics.height(), w, metrics.height())});
  }
  return labels;
}

// Each gap in view: an axis break halfway between its two records, and its
// length above it (in rows, so that no two texts overlap).
void ChartPartMarks::DrawGaps(QCPPainter* painter, const QRect& area) const {
  for (const GapLabel& label : GapLabels()) {
    const double x = label.x, y = area.bottom();
    painter->setPen(Qt::NoPen);
    painter->setBrush(kTextBack);
    painter->drawRect(QRectF(x - 2, y - kBreakHalf, 4, 2 * kBreakHalf));
    painter->setPen(QPen(kMarkColour, 1));
    for (double dx : {-2.0, 2.0}) painter->drawLine(QLineF(x + dx - 2, y + kBreakHalf, x + dx + 2, y - kBreakHalf));
    if (label.text.isEmpty()) continue;
    painter->setPen(Qt::NoPen);
    painter->setBrush(kTextBack);
    painter->drawRect(label.box);
    painter->setPen(kMarkColour);
    painter->drawText(label.box, Qt::AlignCenter, label.text);
  }
}

}  // namespace qx770
