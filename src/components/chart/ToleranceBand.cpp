#include "components/chart/ToleranceBand.h"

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
  unsigned t = (x & 0xff00ffu) * a;
  t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
  x = ((x >> 8) & 0xff00ffu) * a;
  x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
  return x | t;
}

// The first run from `from` on that ends at or after record: a galloping
// search, as it lies a column's worth of runs on at most, so that the
// search stays in the few cache lines next to from.
std::vector<RecordRun>::const_iterator NextEndingFrom(std::vector<RecordRun>::const_iterator from,
                                                      std::vector<RecordRun>::const_iterator end,
                                                      std::size_t record) {
  std::ptrdiff_t step = 1;
  auto low = from;
  while (end - low > step && (low + step)->last < record) {
    low += step;
    step *= 2;
  }
  return std::lower_bound(low, end - low > step ? low + step + 1 : end, record,
                          [](const RecordRun& run, std::size_t r) { return run.last < r; });
}

// The rows of a column whose centres lie within [top, bottom].
inline std::pair<int, int> RowsWithin(double top, double bottom) {
  return {int(std::ceil(top - 0.5)), int(std::floor(bottom - 0.5))};
}

}  // namespace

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
  const long left = long(std::floor(std::max(minX, double(sv.clip.left()) - reach)));
  const long right = long(std::floor(std::min(maxX, double(sv.clip.right()) + reach)));
  if (left > right) return ColumnSpans(0, -1);
  ColumnSpans spans(left, right);
  if (dense) {
    spans.AddColumnLine(line);
  } else {
    breaks.push_back(int(line.size()));
    int start = 0;
    for (int end : breaks) {
      if (end - start == 1) spans.Add(long(std::floor(line[start].x())), line[start].y());
      for (int i = start + 1; i < end; ++i) spans.AddSegment(line[i - 1], line[i]);
      start = end;
    }
  }
  const float widen = float(tolerancePixels);
  for (std::size_t k = 0; k < spans.top.size(); ++k)
    if (spans.Has(k)) spans.top[k] -= widen, spans.bottom[k] += widen;
  return spans;
}

ColumnRanges OutsideColumns(const std::vector<RecordRun>& runs, const LineRequest& r) {
  ColumnRanges out;
  if (!r.values || runs.empty() || r.first > r.last) return out;
  auto it = std::lower_bound(runs.begin(), runs.end(), r.first,
                             [](const RecordRun& run, std::size_t record) { return run.last < record; });
  if (r.dx <= 0) {  // a plot without width: every record falls in one column
    if (it != runs.end() && it->first <= r.last) out.emplace_back(long(std::floor(r.x0)), long(std::floor(r.x0)));
    return out;
  }
  const double half = r.dx >= 1 ? r.dx / 2 : 0;  // a record's pixels either side of its X
  const auto X = [&r](std::size_t i) { return r.x0 + r.dx * (double(i) - double(r.first)); };
  while (it != runs.end() && it->first <= r.last) {
    const std::size_t a = std::max(it->first, r.first), b = std::min(it->last, r.last);
    const long c0 = long(std::floor(X(a) - half));
    const long c1 = half > 0 ? std::max(c0, long(std::ceil(X(b) + half)) - 1) : long(std::floor(X(b)));
    if (!out.empty() && c0 <= out.back().second + 1)
      out.back().second = std::max(out.back().second, c1);
    else
      out.emplace_back(c0, c1);
    // The runs that end before the first record reaching past column c1 add
    // nothing: they are passed over in one search (one record short, so
    // that rounding never passes one that counts).
    const double past = (double(c1) + 1.0 - half - r.x0) / r.dx;
    const double next = std::clamp(std::floor(past), 0.0, double(r.last - r.first + 1)) + double(r.first);
    it = NextEndingFrom(it + 1, runs.end(), std::size_t(next));
  }
  return out;
}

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
  std::array<TrendPlottable*, kSeriesCount> series{};
  bool on = false;
  std::array<double, 2> tolerances = StepTolerances{}.band;
  std::shared_ptr<const ChartSeriesData> data;

  // A loop's outside stretches over records [data->first, end).
  struct Found {
    bool valid = false;
    double tolerance = 0;
    std::size_t end = 0;
    std::vector<RecordRun> runs;
  };
  std::array<Found, 2> found;

  // Records [data->first, End) of the loop are compared.
  std::size_t End(Loop loop) const;
  bool Due(Loop loop) const;
  void Update(Loop loop);
  void UpdateRuns();
  std::optional<LineRequest> SvRequest(Loop loop, const QCPPainter* painter) const;
  ColumnRanges StripColumns(const QCPPainter* painter);
  QRect StripRect(long left, long right) const {
    const QRect front = plot->axisRect()->rect();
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
  return data->first + std::min(data->Points(SvSeries(loop)), data->Points(PvSeries(loop)));
}

bool ToleranceBand::State::Due(Loop loop) const {
  const Found& f = found[std::size_t(loop)];
  return data && (!f.valid || f.tolerance != tolerances[std::size_t(loop)] || f.end != End(loop));
}

void ToleranceBand::State::Update(Loop loop) {
  Found& f = found[std::size_t(loop)];
  const double tolerance = tolerances[std::size_t(loop)];
  const std::size_t end = End(loop);
  if (!f.valid || f.tolerance != tolerance || f.end > end) f = Found{true, tolerance, data->first, {}};
  if (f.end >= end) return;
  // A stretch that reached the last record found may go on.
  std::size_t from = f.end;
  if (!f.runs.empty() && f.runs.back().last + 1 == from) {
    from = f.runs.back().first;
    f.runs.pop_back();
  }
  const std::vector<RecordRun> more = OutsideRuns(*data->set, loop, tolerance, from, end - 1);
  f.runs.insert(f.runs.end(), more.begin(), more.end());
  f.end = end;
}

// The loops shown whose stretches are due; two over many records are found
// side by side.
void ToleranceBand::State::UpdateRuns() {
  std::vector<Loop> due;
  for (Loop loop : kLoops)
    if (Shown(loop) && Due(loop)) due.push_back(loop);
  constexpr std::size_t kParallelFrom = 100'000;
  if (due.size() == 2 && End(due[1]) - found[std::size_t(due[1])].end >= kParallelFrom && CoreCount() > 1)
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
  if (!r.values || points == 0) return std::nullopt;
  r.last = std::min(r.last, d->first + points - 1);
  if (r.first > r.last) return std::nullopt;
  r.values = d->set->Series(sv).data();
  r.levels = &d->Levels(sv);
  return r;
}

// The strip belongs to the time axis: its marks lie under the records' times
// on the front plane, whatever row the PV is drawn at.
ColumnRanges ToleranceBand::State::StripColumns(const QCPPainter* painter) {
  ColumnRanges all;
  const QRect front = plot->axisRect()->rect();
  UpdateRuns();
  for (Loop loop : kLoops) {
    if (!Shown(loop)) continue;
    const LineRequest r = series[std::size_t(PvSeries(loop))]->Request(painter);
    ColumnRanges columns = OutsideColumns(found[std::size_t(loop)].runs, r);
    // The first and the last record of a full view lie on the rect's edges
    // (the last one just past its last column): they count as inside.
    std::erase_if(columns, [&](const auto& c) { return c.second < front.left() || c.first > front.right() + 1; });
    for (auto& [left, right] : columns) {
      left = std::max<long>(left, front.left());
      right = std::min<long>(right, front.right());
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
    Paint(painter, BandSpans(*r, std::abs(r->dy) * tolerance), *r, s.BandColour(loop));
  }
}

// Blended straight into an image's pixels where the painter allows it; else
// (a printer, a PDF) one polygon per unbroken piece of the band.
void BandLayer::Paint(QCPPainter* painter, const ColumnSpans& spans, const LineRequest& r,
                      const QColor& colour) const {
  const long shift = std::lround(r.front.x());
  const double down = r.front.y();
  if (const std::optional<PixelTarget> target = PixelTargetOf(painter, r.clip, true)) {
    const QRect& visible = target->visible;
    const QRgb source = qPremultiply(colour.rgba());
    const unsigned keep = 255u - unsigned(qAlpha(source));
    for (std::size_t k = 0; k < spans.top.size(); ++k) {
      const long x = spans.left + long(k) + shift;
      if (!spans.Has(k) || x < visible.left() || x > visible.right()) continue;
      auto [y0, y1] = RowsWithin(spans.top[k] + down, spans.bottom[k] + down);
      y0 = std::max(y0, visible.top()), y1 = std::min(y1, visible.bottom());
      QRgb* p = y0 <= y1 ? target->At(int(x), y0) : nullptr;
      for (int y = y0; y <= y1; ++y, p += target->stride) *p = source + ChannelsTimes(*p, keep);
    }
    return;
  }
  painter->save();
  painter->setClipRect(r.clip, Qt::IntersectClip);
  painter->setPen(Qt::NoPen);
  painter->setBrush(colour);
  QPolygonF top, bottom;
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
    top << QPointF(x, spans.top[k]) << QPointF(x + 1, spans.top[k]);
    bottom << QPointF(x, spans.bottom[k]) << QPointF(x + 1, spans.bottom[k]);
  }
  flush();
  painter->restore();
}

void StripLayer::draw(QCPPainter* painter) {
  ToleranceBand::State& s = *state_;
  if (!s.on) return;
  const ColumnRanges columns = s.StripColumns(painter);
  if (columns.empty()) return;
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
    for (int y = shown.top(); y <= shown.bottom(); ++y) std::fill_n(target->At(shown.left(), y), shown.width(), red);
  }
}

}  // namespace

// ---- The band -------------------------------------------------------------------

ToleranceBand::ToleranceBand(QCustomPlot* plot, const std::array<TrendPlottable*, kSeriesCount>& series)
    : state_(std::make_shared<State>()) {
  state_->plot = plot;
  state_->series = series;
  new BandLayer(plot, state_);
  new StripLayer(plot, state_);
}

ToleranceBand::~ToleranceBand() = default;

void ToleranceBand::SetOn(bool on) { state_->on = on; }
bool ToleranceBand::On() const { return state_->on; }
void ToleranceBand::SetTolerances(const std::array<double, 2>& tolerances) { state_->tolerances = tolerances; }
const std::array<double, 2>& ToleranceBand::Tolerances() const { return state_->tolerances; }

void ToleranceBand::SetData(std::shared_ptr<const ChartSeriesData> data) {
  state_->data = std::move(data);
  state_->found = {};
}

void ToleranceBand::DataChanged(std::size_t firstChanged) {
  for (State::Found& f : state_->found) {
    if (!f.valid || f.end <= firstChanged) continue;
    f.end = std::max(firstChanged, state_->data ? state_->data->first : 0);
    std::erase_if(f.runs, [&](const RecordRun& run) { return run.first >= f.end; });
    if (!f.runs.empty() && f.runs.back().last >= f.end) f.runs.back().last = f.end - 1;
  }
}

ColumnRanges ToleranceBand::StripColumns(const QCPPainter* painter) const { return state_->StripColumns(painter); }
QRect ToleranceBand::StripRect(long left, long right) const { return state_->StripRect(left, right); }
QColor ToleranceBand::BandColour(Loop loop) const { return state_->BandColour(loop); }

}  // namespace qx770
