/*
 * Marks where a control loop's PV strays from its SV, with a translucent band around the SV line
 * and a red strip under the records outside. Two layerables do the drawing and share one State
 * with ToleranceBand, whose setters only change that state, so the work waits for the next draw.
 * The band runs from SvRequest through BandSpans to Paint and needs no result per record. The
 * strip runs through StripColumns, which must first bring each shown loop's bits up to date in
 * UpdateRuns before it turns them into pixel columns.
 */
#include "components/chart/ToleranceBand.h"

#include <QMenu>
#include <algorithm>
#include <cmath>
#include <optional>

#include <qcustomplot.h>

#include "components/chart/TrendPlottable.h"
#include "data/ParallelWork.h"
#include "data/StepAnalysis.h"

namespace qx770 {

namespace {

constexpr std::array<Loop, 2> kLoops = {Loop::Temperature, Loop::Humidity};

// x * a / 255 on all four 8-bit channels at once, rounded as the raster
// painter rounds it (its source-over blend of a premultiplied colour).
inline QRgb ChannelsTimes(QRgb x, unsigned a) {
  // Two channels are worked on per word, each in a 16-bit lane. A lane holds at most 255 * 255 +
  // 254 + 128 = 65407, so nothing carries into its neighbour. For a channel of 255 and a = 199:
  // 50745 + 198 + 128 = 51071, and the shift by 8 gives 199.
  unsigned t = (x & 0xff00ffu) * a;
  t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
  x = ((x >> 8) & 0xff00ffu) * a;
  // The other two channels were shifted down before multiplying, so their results already stand in
  // the high byte of each lane and need only the mask, no shift.
  x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
  return x | t;
}

// The rows of a column whose centres lie within [top, bottom].
inline std::pair<int, int> RowsWithin(double top, double bottom) {
  // Row y has its centre at y + 0.5. From 10.2 to 12.6 this gives rows 10 to 12; from 10.6 to 11.4
  // it gives 11 and 10, and a first row past the last means that no centre is inside.
  return {int(std::ceil(top - 0.5)), int(std::floor(bottom - 0.5))};
}

}  // namespace

// Gets the SV line in pixels, gathers its vertical extent per column, then widens each extent. The
// result is not yet moved by the request's front offset; Paint adds that. An empty line, or one
// wholly out of reach, gives spans without columns.
ColumnSpans BandSpans(const LineRequest& sv, double tolerancePixels) {
  bool dense = false;
  std::vector<int> breaks;
  const QPolygonF line = LinePixelsFor(sv, &dense, &breaks);
  if (line.isEmpty()) return ColumnSpans(0, -1);
  double minX = line[0].x(), maxX = line[0].x();
  for (const QPointF& p : line) minX = std::min(minX, p.x()), maxX = std::max(maxX, p.x());
  // Columns past the clip (and the row offset) are of no use: a sparse line
  // reaches one point beyond each end of the view.
  const double reach = std::abs(sv.front.x()) + 2;
  // The limit is applied before the conversion to long, so far-off points neither overflow it nor
  // make the spans needlessly wide. With a clip of 0 to 800 and a front offset of 30, columns -32
  // to 832 can be kept.
  const long left = long(std::floor(std::max(minX, double(sv.clip.left()) - reach)));
  const long right = long(std::floor(std::min(maxX, double(sv.clip.right()) + reach)));
  if (left > right) return ColumnSpans(0, -1);
  ColumnSpans spans(left, right);
  if (dense) {
    spans.AddColumnLine(line);
  } else {
    // The breaks name where pieces after a gap start, so the line's size is added as the end of
    // the last piece. Ten points with breaks 4 and 7 give the pieces 0-3, 4-6 and 7-9, and no
    // segment bridges a gap.
    breaks.push_back(int(line.size()));
    int start = 0;
    for (int end : breaks) {
      // A piece of one point has no segment, so without this a lone record between gaps would get
      // no band.
      if (end - start == 1) spans.Add(long(std::floor(line[start].x())), line[start].y());
      for (int i = start + 1; i < end; ++i) spans.AddSegment(line[i - 1], line[i]);
      start = end;
    }
  }
  // Pixel y grows downwards, so widening lowers top and raises bottom.
  const float widen = float(tolerancePixels);
  for (std::size_t k = 0; k < spans.top.size(); ++k)
    if (spans.Has(k)) spans.top[k] -= widen, spans.bottom[k] += widen;
  return spans;
}

// ---- Records outside -----------------------------------------------------------

void OutsideRecords::Truncate(std::size_t from) {
  // Nothing known is touched by a change at or past the end, as when a log has only grown.
  if (from >= end_) return;
  end_ = std::max(from, first_);
  const std::size_t n = end_ - first_;
  bits_.resize((n + 63) / 64);
  // Clears the bits past the new end in the last word. Extend only sets bits, so a stale one would
  // come back as a record outside. With 70 records kept, the second word keeps its low 6 bits.
  if (n % 64) bits_.back() &= (std::uint64_t(1) << (n % 64)) - 1;
}

// Relies on the bits past the old end being zero: records that no run names then count as inside
// without being written.
void OutsideRecords::Extend(std::size_t end, const std::vector<RecordRun>& runs) {
  if (end <= end_) return;
  end_ = end;
  bits_.resize((end_ - first_ + 63) / 64, 0);
  for (const RecordRun& run : runs) {
    if (run.last < first_ || run.first >= end_ || run.first > run.last) continue;
    // Runs are cut to the records held here and made relative to first_; both ends are inclusive.
    const std::size_t a = std::max(run.first, first_) - first_, b = std::min(run.last, end_ - 1) - first_;
    for (std::size_t i = a; i <= b;) {
      // Fills up to one word per pass. Bits 60 to 70 take two: 4 bits at the top of word 0, then 7
      // at the bottom of word 1.
      const std::size_t bit = i % 64, count = std::min<std::size_t>(64 - bit, b - i + 1);
      // A full word is a case of its own, because shifting a 64-bit value by 64 is undefined.
      bits_[i / 64] |= (count == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << count) - 1)) << bit;
      i += count;
    }
  }
}

bool OutsideRecords::Test(std::size_t record) const {
  if (record < first_ || record >= end_) return false;
  const std::size_t i = record - first_;
  return (bits_[i / 64] >> (i % 64)) & 1;
}

// Masks the first and last word and tests those between whole, so a wide range costs one test per
// 64 records.
bool OutsideRecords::Any(std::size_t a, std::size_t b) const {
  a = std::max(a, first_);
  // The zero case keeps end_ - 1 from wrapping round when nothing is held.
  b = std::min(b, end_ == 0 ? 0 : end_ - 1);
  if (end_ == first_ || a > b) return false;
  const std::size_t i = a - first_, j = b - first_;
  // low drops the bits before i, and high those after j. For i = 60 and j = 70 they keep bits
  // 60-63 of word 0 and bits 0-6 of word 1. When both ends share a word, both masks apply to it.
  const std::uint64_t low = ~std::uint64_t(0) << (i % 64);
  const std::uint64_t high = ~std::uint64_t(0) >> (63 - j % 64);
  if (i / 64 == j / 64) return bits_[i / 64] & low & high;
  if (bits_[i / 64] & low) return true;
  for (std::size_t w = i / 64 + 1; w < j / 64; ++w)
    if (bits_[w]) return true;
  return bits_[j / 64] & high;
}

ColumnRanges OutsideColumns(const OutsideRecords& outside, const LineRequest& r) {
  ColumnRanges out;
  if (!r.values || r.first > r.last) return out;
  // Joins a range to the last one when they touch or overlap. It looks at the last range alone, so
  // columns must be marked from left to right.
  const auto mark = [&out](long c0, long c1) {
    if (!out.empty() && c0 <= out.back().second + 1)
      out.back().second = std::max(out.back().second, c1);
    else
      out.emplace_back(c0, c1);
  };
  if (r.dx <= 0) {  // a plot without width: every record falls in one column
    if (outside.Any(r.first, r.last)) mark(long(std::floor(r.x0)), long(std::floor(r.x0)));
    return out;
  }
  const auto X = [&r](std::size_t i) { return r.x0 + r.dx * (double(i) - double(r.first)); };
  // With dx = 4, a record at X = 10 owns pixels 8 to 12 and marks columns 8 to 11; the next, at
  // 14, marks 12 to 15, so neighbours outside form one unbroken range.
  if (r.dx >= 1) {  // no more records than columns: each one marks the pixels around it
    const double half = r.dx / 2;
    for (std::size_t i = r.first; i <= r.last; ++i)
      if (outside.Test(i)) {
        const long c0 = long(std::floor(X(i) - half));
        mark(c0, std::max(c0, long(std::ceil(X(i) + half)) - 1));
      }
    return out;
  }
  // Column by column: the records whose X lies in it, found from the
  // column's edge and set right by a record where rounding put it astray.
  const auto column = [&](std::size_t i) { return long(std::floor(X(i))); };
  // Each pass handles the records i to next - 1 of one column. With x0 = 0, first = 0 and dx =
  // 0.25, column 0 has its edge at 4 and so holds records 0 to 3.
  for (std::size_t i = r.first; i <= r.last;) {
    const long c = column(i);
    const double edge = (double(c) + 1.0 - r.x0) / r.dx + double(r.first);  // first record past column c
    // The lower bound i + 1 makes every pass move on, even where rounding puts the edge at or
    // before i; the upper bound ends the sweep just past the last record.
    std::size_t next = std::size_t(std::clamp(std::ceil(edge), double(i + 1), double(r.last) + 1.0));
    while (next > i + 1 && column(next - 1) > c) --next;
    while (next <= r.last && column(next) == c) ++next;
    if (outside.Any(i, next - 1)) mark(c, c);
    i = next;
  }
  return out;
}

// Sorts both lists into one by left column, then joins what touches or overlaps: {2-4, 9-9} with
// {5-6} gives {2-6, 9-9}. Both inputs must already be in order.
ColumnRanges MergeColumns(const ColumnRanges& a, const ColumnRanges& b) {
  ColumnRanges all;
  all.reserve(a.size() + b.size());
  std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(all));
  ColumnRanges out;
  for (const auto& [l, r] : all) {
    if (!out.empty() && l <= out.back().second + 1)
      out.back().second = std::max(out.back().second, r);
    else
      out.emplace_back(l, r);
  }
  return out;
}

// ---- What the two layerables share -------------------------------------------

struct ToleranceBand::State {
  QCustomPlot* plot = nullptr;
  // By series index; an entry may be null, which Shown checks before the drawing code uses it.
  std::array<TrendPlottable*, kSeriesCount> series{};
  bool on = false;
  std::array<double, 2> tolerances = StepTolerances{}.band;
  std::shared_ptr<const ChartSeriesData> data;

  // A loop's records outside, of records [data->first, outside.End()).
  struct Found {
    // While false, the tolerance and bits beside it mean nothing and Update starts afresh.
    bool valid = false;
    double tolerance = 0;
    OutsideRecords outside;
  };
  // Indexed by Loop, as tolerances is.
  std::array<Found, 2> found;

  // Records [data->first, End) of the loop are compared.
  std::size_t End(Loop loop) const;
  // Whether the bits no longer match the tolerance or the number of records to compare. False
  // without data, which also guards End.
  bool Due(Loop loop) const;
  void Update(Loop loop);
  void UpdateRuns();
  std::optional<LineRequest> SvRequest(Loop loop, const QCPPainter* painter) const;
  ColumnRanges StripColumns(const QCPPainter* painter);
  QRect StripRect(long left, long right) const {
    const QRect front = plot->axisRect()->rect();
    // Ends one row above the rect's bottom row: with bottom = 400 and a height of 4 it covers rows
    // 396 to 399.
    return QRect(int(left), front.bottom() - kStripHeight, int(right - left + 1), kStripHeight);
  }
  QColor BandColour(Loop loop) const {
    QColor colour = series[std::size_t(PvSeries(loop))]->pen().color();
    colour.setAlpha(kBandAlpha);
    return colour;
  }
  bool Shown(Loop loop) const {
    const TrendPlottable* pv = series[std::size_t(PvSeries(loop))];
    return on && pv && pv->realVisibility() && pv->Data();
  }
};

std::size_t ToleranceBand::State::End(Loop loop) const {
  // A record needs both values to be compared, so the shorter of the two series sets the end.
  return data->first + std::min(data->Points(SvSeries(loop)), data->Points(PvSeries(loop)));
}

bool ToleranceBand::State::Due(Loop loop) const {
  const Found& f = found[std::size_t(loop)];
  return data && (!f.valid || f.tolerance != tolerances[std::size_t(loop)] || f.outside.End() != End(loop));
}

void ToleranceBand::State::Update(Loop loop) {
  Found& f = found[std::size_t(loop)];
  const double tolerance = tolerances[std::size_t(loop)];
  const std::size_t end = End(loop);
  // Bits found for another tolerance, or reaching past the data's end, cannot be extended and are
  // started over. Otherwise the known ones stay and only the records after them are compared.
  if (!f.valid || f.tolerance != tolerance || f.outside.End() > end)
    f = Found{true, tolerance, OutsideRecords(data->first)};
  const std::size_t from = std::max(f.outside.End(), data->first);
  // OutsideRuns gets an inclusive last record, so the check also keeps end - 1 from falling before
  // from.
  if (from < end) f.outside.Extend(end, OutsideRuns(*data->set, loop, tolerance, from, end - 1));
}

// The loops shown whose stretches are due; two over many records are found
// side by side.
void ToleranceBand::State::UpdateRuns() {
  std::vector<Loop> due;
  for (Loop loop : kLoops)
    if (Shown(loop) && Due(loop)) due.push_back(loop);
  constexpr std::size_t kParallelFrom = 100'000;
  // Each part writes only its own loop's Found and otherwise reads, so the two need no lock. A
  // followed log that gained 200 records stays on this thread.
  if (due.size() == 2 && End(due[1]) - found[std::size_t(due[1])].outside.End() >= kParallelFrom && CoreCount() > 1)
    RunParts(2, [&](std::size_t part) { Update(due[part]); });
  else
    for (Loop loop : due) Update(loop);
}

// The request of the loop's PV, for its SV's values: the SV line on the PV's
// axis and at the PV's row.
std::optional<LineRequest> ToleranceBand::State::SvRequest(Loop loop, const QCPPainter* painter) const {
  if (!Shown(loop)) return std::nullopt;
  const TrendPlottable* pv = series[std::size_t(PvSeries(loop))];
  LineRequest r = pv->Request(painter);
  const std::shared_ptr<const ChartSeriesData>& d = pv->Data();
  const int sv = SvSeries(loop);
  const std::size_t points = d->Points(sv);
  // Without points, the subtraction in the next step would wrap round.
  if (!r.values || points == 0) return std::nullopt;
  r.last = std::min(r.last, d->first + points - 1);
  if (r.first > r.last) return std::nullopt;
  // Only values and levels change; position and scale remain the PV's. Both are plain pointers
  // into the PV's data, so the request must not be kept beyond that data.
  r.values = d->set->Series(sv).data();
  r.levels = &d->Levels(sv);
  return r;
}

// The strip belongs to the time axis: its marks lie under the records' times
// on the front plane, whatever row the PV is drawn at.
ColumnRanges ToleranceBand::State::StripColumns(const QCPPainter* painter) {
  ColumnRanges all;
  const QRect front = plot->axisRect()->rect();
  // Must come before the loop below, which reads the bits in found.
  UpdateRuns();
  for (Loop loop : kLoops) {
    if (!Shown(loop)) continue;
    const LineRequest r = series[std::size_t(PvSeries(loop))]->Request(painter);
    ColumnRanges columns = OutsideColumns(found[std::size_t(loop)].outside, r);
    // The first and the last record of a full view lie on the rect's edges
    // (the last one just past its last column): they count as inside.
    std::erase_if(columns, [&](const auto& c) { return c.second < front.left() || c.first > front.right() + 1; });
    // With a right edge of 849, a mark at column 850 passed the test above and is moved to 849
    // here. It may then touch its neighbour, which MergeColumns joins.
    for (auto& [left, right] : columns) {
      left = std::clamp<long>(left, front.left(), front.right());
      right = std::clamp<long>(right, front.left(), front.right());
    }
    all = MergeColumns(all, columns);
  }
  return all;
}

namespace {

// The bands, under the series.
class BandLayer : public QCPLayerable {
 public:
  BandLayer(QCustomPlot* plot, std::shared_ptr<ToleranceBand::State> state)
      : QCPLayerable(plot), state_(std::move(state)) {
    setLayer(QLatin1String("grid"));
  }

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(false); }
  void draw(QCPPainter* painter) override;

 private:
  void Paint(QCPPainter* painter, const ColumnSpans& spans, const LineRequest& r, const QColor& colour) const;
  std::shared_ptr<ToleranceBand::State> state_;
};

// The strip, over the series.
class StripLayer : public QCPLayerable {
 public:
  StripLayer(QCustomPlot* plot, std::shared_ptr<ToleranceBand::State> state)
      : QCPLayerable(plot), state_(std::move(state)) {
    setLayer(QLatin1String("main"));
  }

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(false); }
  void draw(QCPPainter* painter) override;

 private:
  std::shared_ptr<ToleranceBand::State> state_;
};

void BandLayer::draw(QCPPainter* painter) {
  ToleranceBand::State& s = *state_;
  if (!s.on) return;
  for (Loop loop : {Loop::Humidity, Loop::Temperature}) {  // back row first, as the series
    const std::optional<LineRequest> r = s.SvRequest(loop, painter);
    if (!r) continue;
    const double tolerance = s.tolerances[std::size_t(loop)];
    // dy may be negative as pixel rows grow downwards, hence its absolute value: 8 pixels per unit
    // and a tolerance of 0.5 widen the line by 4 pixels each way.
    Paint(painter, BandSpans(*r, std::abs(r->dy) * tolerance), *r, s.BandColour(loop));
  }
}

// Blended straight into an image's pixels where the painter allows it; else
// (a printer, a PDF) one polygon per unbroken piece of the band.
void BandLayer::Paint(QCPPainter* painter, const ColumnSpans& spans, const LineRequest& r, const QColor& colour) const {
  // Spans are kept per whole column, so the sideways offset is rounded; the downward one stays
  // fractional, as RowsWithin decides by row centres.
  const long shift = std::lround(r.front.x());
  const double down = r.front.y();
  if (const std::optional<PixelTarget> target = PixelTargetOf(painter, r.clip, true)) {
    const QRect& visible = target->visible;
    const QRgb source = qPremultiply(colour.rgba());
    // What remains of the pixel below: with kBandAlpha 56 this is 199. A channel of the
    // premultiplied source is at most 56, so adding the two never exceeds 255 and cannot carry
    // into the next channel.
    const unsigned keep = 255u - unsigned(qAlpha(source));
    // Most of the band lies over the plain plot background: the blend of
    // the pixel before is used again while the pixels are the same.
    QRgb under = 0, blended = source + ChannelsTimes(0, keep);
    for (std::size_t k = 0; k < spans.top.size(); ++k) {
      const long x = spans.left + long(k) + shift;
      if (!spans.Has(k) || x < visible.left() || x > visible.right()) continue;
      auto [y0, y1] = RowsWithin(spans.top[k] + down, spans.bottom[k] + down);
      y0 = std::max(y0, visible.top()), y1 = std::min(y1, visible.bottom());
      // A pixel address is asked for only when a row is left after cutting to the visible part.
      QRgb* p = y0 <= y1 ? target->At(int(x), y0) : nullptr;
      for (int y = y0; y <= y1; ++y, p += target->stride) {
        if (*p != under) under = *p, blended = source + ChannelsTimes(under, keep);
        *p = blended;
      }
    }
    return;
  }
  painter->save();
  painter->setClipRect(r.clip, Qt::IntersectClip);
  painter->setPen(Qt::NoPen);
  painter->setBrush(colour);
  QPolygonF top, bottom;
  // Closes one piece: the top edge from left to right, then the bottom edge backwards, which makes
  // a single outline. Does nothing when no column was gathered.
  const auto flush = [&] {
    if (top.isEmpty()) return;
    for (qsizetype i = bottom.size(); i-- > 0;) top.append(bottom[i]);
    painter->drawPolygon(top.translated(double(shift), down));
    top.clear(), bottom.clear();
  };
  for (std::size_t k = 0; k < spans.top.size(); ++k) {
    if (!spans.Has(k)) {
      flush();
      continue;
    }
    const double x = double(spans.left + long(k));
    // Two points per column give it a flat top and bottom one pixel wide, the same steps that the
    // pixel branch fills.
    top << QPointF(x, spans.top[k]) << QPointF(x + 1, spans.top[k]);
    bottom << QPointF(x, spans.bottom[k]) << QPointF(x + 1, spans.bottom[k]);
  }
  // The last piece has no gap after it to close it.
  flush();
  painter->restore();
}

void StripLayer::draw(QCPPainter* painter) {
  ToleranceBand::State& s = *state_;
  if (!s.on) return;
  const ColumnRanges columns = s.StripColumns(painter);
  if (columns.empty()) return;
  // The columns are in order and not empty here, so the first left and the last right bound them
  // all.
  const QRect area = s.StripRect(columns.front().first, columns.back().second);
  const std::optional<PixelTarget> target = PixelTargetOf(painter, area, false);
  const QRgb red = ToleranceBand::StripColour().rgba();
  for (const auto& [left, right] : columns) {
    const QRect strip = s.StripRect(left, right);
    if (!target) {
      painter->fillRect(strip, ToleranceBand::StripColour());
      continue;
    }
    const QRect shown = strip & target->visible;
    // The strip's red is opaque, so pixels are overwritten, not blended. An empty intersection has
    // its bottom above its top and the loop does not run.
    for (int y = shown.top(); y <= shown.bottom(); ++y) std::fill_n(target->At(shown.left(), y), shown.width(), red);
  }
}

}  // namespace

// ---- The band -------------------------------------------------------------------

ToleranceBand::ToleranceBand(QCustomPlot* plot, const std::array<TrendPlottable*, kSeriesCount>& series)
    : state_(std::make_shared<State>()) {
  state_->plot = plot;
  state_->series = series;
  // The plot owns both layerables as their parent, so no pointer is kept. Each holds the shared
  // state, which therefore lasts as long as any of its three holders.
  new BandLayer(plot, state_);
  new StripLayer(plot, state_);
}

ToleranceBand::~ToleranceBand() = default;

void ToleranceBand::SetOn(bool on) { state_->on = on; }
bool ToleranceBand::On() const { return state_->on; }
void ToleranceBand::SetTolerances(const std::array<double, 2>& tolerances) { state_->tolerances = tolerances; }
const std::array<double, 2>& ToleranceBand::Tolerances() const { return state_->tolerances; }

void ToleranceBand::SetData(const std::shared_ptr<const ChartSeriesData>& data) {
  state_->data = data;
  // Needed because Due compares only tolerance and end: other data of the same length would
  // otherwise pass as already compared.
  state_->found = {};
}

void ToleranceBand::DataChanged(std::size_t firstChanged) {
  // Cutting the bits back moves their End, which Due notices at the next draw. With 1000 records
  // known and a change from 990 on, 990 stay and Update resumes there.
  for (State::Found& f : state_->found) f.outside.Truncate(firstChanged);
}

// Const for the caller, yet it may bring the shared bits up to date. While off, no loop counts as
// shown, so nothing is compared and the result is empty.
ColumnRanges ToleranceBand::StripColumns(const QCPPainter* painter) const { return state_->StripColumns(painter); }
QRect ToleranceBand::StripRect(long left, long right) const { return state_->StripRect(left, right); }
QColor ToleranceBand::BandColour(Loop loop) const { return state_->BandColour(loop); }

void ToleranceBand::AddMenuActions(QMenu& menu, ChartMenuPlace place, const QPoint&) {
  if (place != ChartMenuPlace::Display) return;
  QAction* band = menu.addAction(QObject::tr("Tolerance ban&d"));
  band->setCheckable(true);
  band->setChecked(On());
  // The lambda holds this, so the band must exist as long as the action can be triggered. The
  // state is set before replot so that the new drawing shows it; both callbacks may be unset.
  QObject::connect(band, &QAction::triggered, [this](bool on) {
    SetOn(on);
    if (replot) replot();
    if (toggled) toggled(on);
  });
}

}  // namespace qx770
