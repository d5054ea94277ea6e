/*
 * Draws a second log's series on a chart, paler and dashed. A ComparedRun holds a place for each
 * compared record, its position in record numbers of the shown log; Compare lines a run up and Set
 * hands it to one ComparePlottable per series. At a replot, Entry packs the geometry and the work,
 * ComparedLinePixels and DashedRuns do it, and draw paints the result. SetData must come before
 * Compare, and Sync has to follow changes to the shown series, whose pens, axes and visibility it
 * copies. When the shown log grows, Extend updates the places in place if it can.
 */
#include "components/chart/CompareOverlay.h"

#include <QActionGroup>
#include <QMenu>
#include <QStaticText>
#include <algorithm>
#include <cmath>
#include <utility>

#include "components/chart/PixelRuns.h"
#include "components/chart/ReplotBatch.h"
#include "components/chart/TrendPlottable.h"

namespace qx770 {

namespace {
AlignMode& SessionMode() {
  static AlignMode mode = AlignMode::ElapsedTime;
  return mode;
}
// Dashes of 6 and gaps of 4, in pen widths: the pen's pattern for strokes,
// and the pixel runs' pattern for dense lines.
constexpr int kDash = 6, kGap = 4;
const QVector<qreal> kDashes{kDash, kGap};
}  // namespace

AlignMode SessionAlignMode() { return SessionMode(); }
void SetSessionAlignMode(AlignMode mode) { SessionMode() = mode; }

QColor ComparedColour(const QColor& colour) {
  // Each channel goes halfway to white: 0 becomes 127 and 200 becomes 227, while 255 stays.
  return QColor((colour.red() + 255) / 2, (colour.green() + 255) / 2, (colour.blue() + 255) / 2);
}

namespace {

// blockPlaces[k][b] = places[b * 16^(k+1)] again for the blocks that start
// at a place ExtendAlignment moved.
void RefreshBlockPlaces(ComparedRun& run, const PlacesMoved& moved) {
  const std::vector<double>& places = run.alignment.places;
  std::size_t block = MinMaxLevels::kFanOut;
  for (std::vector<double>& level : run.blockPlaces) {
    // Rounding up finds the first block start inside a moved stretch: with blocks of 16, places 20
    // to 49 touch the starts at 32 and 48, so entries 2 and 3 are copied.
    for (const auto& [from, to] : {moved.before, moved.after})
      for (std::size_t b = (from + block - 1) / block; b < level.size() && b * block < to; ++b)
        level[b] = places[b * block];
    block *= MinMaxLevels::kFanOut;
  }
}

// run's log lined up afresh with shown by mode, in a new run; shownTimes
// (when given) takes the shown log's times it was worked out with.
std::shared_ptr<ComparedRun> LinedUpRun(const ComparedRun& run, const std::shared_ptr<const TrendDataSet>& shown,
                                        AlignMode mode, std::optional<std::vector<std::int64_t>>* shownTimes) {
  // A new run is filled because the given one is shared and may stay in use as it is. The data is
  // taken over, and so are the times once known, since they depend on neither the shown log nor
  // the mode.
  auto aligned = std::make_shared<ComparedRun>();
  aligned->data = run.data;
  aligned->name = run.name;
  aligned->path = run.path;
  aligned->times =
      run.times ? run.times
                : std::make_shared<const std::optional<std::vector<std::int64_t>>>(ElapsedSeconds(*run.data, false));
  aligned->requested = mode;
  std::optional<std::vector<std::int64_t>> times = ElapsedSeconds(*shown, true);
  aligned->alignment = AlignRuns(*shown, times, *run.data, *aligned->times, mode);
  if (shownTimes) *shownTimes = std::move(times);
  aligned->alignedTo = shown;
  aligned->alignedCount = shown->Count();
  const std::vector<double>& places = aligned->alignment.places;
  // Levels are added while a block is smaller than the whole: 1000 places give 63 starts for
  // blocks of 16 and 4 for blocks of 256, and no level for 4096. RefreshBlockPlaces relies on this
  // layout.
  for (std::size_t block = MinMaxLevels::kFanOut; block < places.size(); block *= MinMaxLevels::kFanOut) {
    std::vector<double>& level = aligned->blockPlaces.emplace_back();
    level.reserve(places.size() / block + 1);
    for (std::size_t i = 0; i < places.size(); i += block) level.push_back(places[i]);
  }
  return aligned;
}

// The count is compared besides the set because a log can grow within the same object. alignedTo
// doesn't keep the log alive; once it is gone, lock gives null, which differs from the non-null
// shown that both callers pass.
bool AlignedWith(const ComparedRun& run, const std::shared_ptr<const TrendDataSet>& shown, AlignMode mode) {
  return run.requested == mode && run.alignedTo.lock() == shown && run.alignedCount == shown->Count();
}

}  // namespace

std::shared_ptr<const ComparedRun> AlignedRun(const std::shared_ptr<const ComparedRun>& run,
                                              const std::shared_ptr<const TrendDataSet>& shown, AlignMode mode) {
  if (!run || !run->data || !shown) return nullptr;
  if (AlignedWith(*run, shown, mode)) return run;
  return LinedUpRun(*run, shown, mode, nullptr);
}

// ---- The line ----------------------------------------------------------------

namespace {

// The index of the first place at or past value in places[from, end).
std::size_t FirstAtOrPast(const double* places, std::size_t from, std::size_t end, double value) {
  return std::size_t(std::lower_bound(places + from, places + end, value) - places);
}

// The same, searched from a guess of where it lies (guess records past
// from) outwards: places that grow evenly cost a read or two near the guess,
// not a search of the whole array.
std::size_t NextAtOrPast(const double* places, std::size_t from, std::size_t end, double value, std::size_t guess) {
  if (from >= end || places[from] >= value) return from;
  // Starts at the guess and doubles the stride until the answer is enclosed: places below low are
  // under value, and high is at or past it, or past the end. With places[i] = i, from 0, guess 4
  // and value 6.5, the reads after the one at 0 go to 4, 5, 6 and 8, leaving just place 7 to look
  // at.
  const std::size_t g = std::clamp(from + guess, from + 1, end);
  std::size_t low, high;  // the answer lies in [low, high]
  if (g < end && places[g] < value) {
    low = high = g + 1;
    for (std::size_t step = 2; high < end && places[high] < value; step *= 2) low = high + 1, high = g + step;
  } else {
    low = high = g;
    for (std::size_t step = 1; low > from + 1 && places[low - 1] >= value; step *= 2)
      high = low - 1, low = g - std::min(step, g - from - 1);
  }
  return FirstAtOrPast(places, low, std::min(high, end), value);
}

// a moved along the segment a-b to pixel column x.
QPointF AtColumn(QPointF a, QPointF b, double x) {
  if (b.x() == a.x()) return a;
  return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
}

}  // namespace

// Gives the line in pixels without the front offset, which is added when it is drawn or turned
// into runs. Up to about two records per column yield a vertex per finite value, with breaks
// marking where pieces start; more records yield at most two vertices per column and set dense,
// and breaks stay empty.
QPolygonF ComparedLinePixels(const CompareLineRequest& r, bool* dense, std::vector<int>* breaks) {
  QPolygonF line;
  *dense = false;
  if (!r.values || r.count == 0 || !(r.dx > 0)) return line;
  const auto X = [&](std::size_t j) { return r.x0 + r.dx * (r.places[j] - r.origin); };
  const auto Y = [&](double value) { return r.y0 + r.dy * value; };
  // The records in view, and one beyond each edge.
  const double lowPlace = r.origin + (r.left - r.x0) / r.dx, highPlace = r.origin + (r.right + 1 - r.x0) / r.dx;
  std::size_t first = FirstAtOrPast(r.places, 0, r.count, lowPlace);
  std::size_t end = FirstAtOrPast(r.places, first, r.count, highPlace);
  if (first > 0) --first;
  if (end < r.count) ++end;
  if (first >= end) return line;
  const std::size_t points = end - first;
  const double columns = r.right - r.left + 1;
  if (double(points) <= 2.0 * columns + 2.0) {
    bool gap = false;
    for (std::size_t j = first; j < end; ++j) {
      if (!std::isfinite(r.values[j])) {
        gap = true;
        continue;
      }
      // The index noted is the vertex after the gap: values 1, NaN, 3 and 4 give three vertices
      // and a break at 1. A gap at either end leaves no break, as there is nothing to part.
      if (gap && !line.isEmpty() && breaks) breaks->push_back(int(line.size()));
      gap = false;
      line.append(QPointF(X(j), Y(r.values[j])));
    }
    // Neighbours far beyond the edges are cut there: the painter gets no
    // coordinates out of all proportion.
    const double cutLeft = r.left - 2, cutRight = r.right + 2;
    if (line.size() >= 2 && line[0].x() < cutLeft) line[0] = AtColumn(line[0], line[1], cutLeft);
    const qsizetype n = line.size();
    if (n >= 2 && line[n - 1].x() > cutRight) line[n - 1] = AtColumn(line[n - 2], line[n - 1], cutRight);
    return line;
  }
  // Many records per pixel column: each column's minimum and maximum, the
  // one nearer the line so far first (as LinePixelsFor). Column ends lie on
  // the block grid of a level with at least 4 blocks per column on average
  // (found among the places of the blocks' starts), so most columns read a
  // few blocks of that level alone.
  *dense = true;
  const MinMaxLevels& levels = *r.levels;
  int level = levels.LevelWithin(std::size_t(double(points) / columns), 4);
  // Level -1 stands for the records themselves, whose starts are the places. It is also taken when
  // blockPlaces has no such level, as the lookup below would otherwise run out of range.
  if (!r.blockPlaces || level >= int(r.blockPlaces->size())) level = -1;
  const std::size_t block = MinMaxLevels::BlockSize(level);
  const double* starts = level < 0 ? r.places : (*r.blockPlaces)[std::size_t(level)].data();
  const std::size_t blocks = level < 0 ? r.count : (*r.blockPlaces)[std::size_t(level)].size();
  const long c0 = long(std::max(r.left - 1, std::floor(X(first))));
  const long c1 = long(std::min(r.right + 1, std::floor(X(end - 1))));
  double previous = NAN;
  std::size_t i0 = first, guess = std::max<std::size_t>(1, std::size_t(double(points) / columns / double(block)));
  for (long c = c0; c <= c1 && i0 < end; ++c) {
    std::size_t next = end;
    if (c < c1) {
      // The first block that starts at or past the column's right edge.
      const std::size_t from = (i0 + block - 1) / block;
      const std::size_t k = NextAtOrPast(starts, from, blocks, r.origin + (double(c) + 1 - r.x0) / r.dx, guess);
      // k * block equals i0 here: that record already lies at or past the column's right edge and
      // waits for a later column. Beyond this test next exceeds i0, so the Range call below gets
      // at least one record.
      if (k * block <= i0) continue;  // no record in this column
      guess = std::max<std::size_t>(1, k - from);
      next = std::min(end, k * block);
    }
    const MinMax m = i0 % block == 0 && next % block == 0 ? levels.Blocks(level, i0 / block, next / block)
                                                          : levels.Range(i0, next - 1);
    i0 = next;
    // Written so that crossed bounds (infinity and minus infinity, as for an empty stretch) and
    // NaN both fail: the column adds no vertex, and the line carries on from the last one to the
    // next.
    if (!(m.min <= m.max)) continue;
    const double low = Y(m.min), high = Y(m.max);
    if (std::abs(high - low) < 1.0) {
      line.append(QPointF(double(c), (low + high) / 2));
    } else {
      // With the line at 100 and a column whose low lies at 180 and high at 120, high comes first
      // and the next column is joined from 180. This avoids a needless stroke back across the
      // column.
      const bool lowFirst = std::isnan(previous) || std::abs(previous - low) <= std::abs(previous - high);
      line.append(QPointF(double(c), lowFirst ? low : high));
      line.append(QPointF(double(c), lowFirst ? high : low));
    }
    previous = line.last().y();
  }
  return line;
}

// A dense line (vertices on whole columns) as dashed pixel runs: a column
// whose span is a dash long or less is drawn when it lies in a dash (counted
// from the clip's left edge); a taller span (a steep step) is cut into dashes
// along its rows instead, so a step shows in whichever column it falls.
PixelRuns DashedRuns(const QPolygonF& line, const QRect& clip, QPointF front, int width, const QColor& colour) {
  PixelRuns runs(clip);
  double minX = line.first().x(), maxX = minX;
  for (const QPointF& p : line) minX = std::min(minX, p.x()), maxX = std::max(maxX, p.x());
  const long left = std::max(long(std::floor(minX + front.x())) - 1, long(clip.left()) - 1);
  const long right = std::min(long(std::floor(maxX + front.x())) + 1, long(clip.right()) + 1);
  if (left > right) return runs;
  ColumnSpans spans(left, right);
  spans.AddColumnStroke(line, front);
  const long dash = kDash * width, period = (kDash + kGap) * width;
  // % keeps the sign of at, hence the added period: with width 1, -3 becomes 7 and falls in the
  // gap, which 6 to 9 make up.
  const auto inDash = [&](long at) { return ((at % period) + period) % period < dash; };
  ColumnSpans level(left, right);
  std::vector<ColumnSpans> steep;  // piece n of every tall column
  for (std::size_t k = 0; k < spans.top.size(); ++k) {
    if (!spans.Has(k)) continue;
    const long top = long(std::floor(spans.top[k]));
    const long bottom = std::max(top, long(std::ceil(spans.bottom[k])) - 1);
    if (bottom - top + 1 <= dash) {
      if (inDash(spans.left + long(k) - clip.left())) level.top[k] = spans.top[k], level.bottom[k] = spans.bottom[k];
      continue;
    }
    std::size_t n = 0;
    // Dashes are cut on a grid of rows common to the columns, so neighbouring steep columns break
    // at the same rows. With width 1, rows 23 to 48 give 23-25, 30-35 and 40-45; a top that lies
    // in a gap makes the first piece empty, and it is skipped.
    for (long y = top - ((top % period) + period) % period; y <= bottom; y += period) {
      const long a = std::max(y, top), b = std::min(y + dash - 1, bottom);
      if (a > b) continue;
      // A ColumnSpans holds one span per column, so further dashes of a column go to further sets,
      // added as the column with the most dashes needs them.
      if (n == steep.size()) steep.emplace_back(left, right);
      steep[n].top[k] = float(a);
      steep[n].bottom[k] = float(b + 1);
      ++n;
    }
  }
  runs.AddLine(level, width);
  for (const ColumnSpans& piece : steep) runs.AddLine(piece, width);
  runs.EndColour(colour);
  return runs;
}

// ---- One compared series -----------------------------------------------------

ComparePlottable::ComparePlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, int series)
    : QCPAbstractPlottable(keyAxis, valueAxis), series_(series) {}

void ComparePlottable::SetRun(std::shared_ptr<const ComparedRun> run, std::shared_ptr<SetLevels> levels,
                              std::size_t first) {
  run_ = std::move(run);
  levels_ = std::move(levels);
  first_ = first;
}

void ComparePlottable::SetFront(QPointF front, QPointF clipGrowth) {
  front_ = front;
  clipGrowth_ = clipGrowth;
}

QCPRange ComparePlottable::getKeyRange(bool& foundRange, QCP::SignDomain) const {
  // Finding no range, here and in getValueRange, keeps the compared series out of the plot's own
  // rescaling; Extremes gives their bounds to a caller that wants them.
  foundRange = false;
  return QCPRange();
}

QCPRange ComparePlottable::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
  foundRange = false;
  return QCPRange();
}

QRect ComparePlottable::clipRect() const {
  return QCPAbstractPlottable::clipRect().adjusted(0, -int(std::ceil(clipGrowth_.y())), int(std::ceil(clipGrowth_.x())),
                                                   0);
}

CompareLineRequest ComparePlottable::Request() const {
  CompareLineRequest r;
  const QCPAxis* kx = mKeyAxis.data();
  const QCPAxis* vy = mValueAxis.data();
  if (!run_ || !levels_ || !kx || !vy) return r;
  const std::vector<double>& values = run_->data->Series(series_);
  r.values = values.data();
  r.levels = &levels_->series[std::size_t(series_)];
  r.places = run_->alignment.places.data();
  r.blockPlaces = &run_->blockPlaces;
  r.count = std::min(values.size(), run_->alignment.places.size());
  r.origin = double(first_);
  r.x0 = kx->coordToPixel(0.0);
  // Two conversions give offset and scale for a linear axis, so the records need none of their own
  // and the work can run without the axes.
  r.dx = kx->coordToPixel(1.0) - r.x0;
  r.y0 = vy->coordToPixel(0.0);
  r.dy = vy->coordToPixel(1.0) - r.y0;
  // The plain clip rectangle, without the growth of clipRect: the columns are chosen before the
  // front offset is applied.
  const QRect area = QCPAbstractPlottable::clipRect();
  r.left = area.left();
  r.right = area.right();
  return r;
}

BatchEntry ComparePlottable::Entry(const QCPPainter* painter) const {
  BatchEntry e;
  e.series = kSeriesCount + series_;
  const CompareLineRequest c = Request();
  if (!c.values) return e;
  QPen solid = pen();
  solid.setStyle(Qt::SolidLine);
  LineRequest& key = e.request;
  key.values = c.values;
  key.levels = c.levels;
  key.first = first_;
  key.last = c.count;
  key.x0 = c.x0, key.dx = c.dx, key.y0 = c.y0, key.dy = c.dy;
  key.clip = clipRect();
  key.front = key.back = front_;
  key.width = std::max(1, int(solid.widthF()));
  key.colour = solid.color().rgba();
  key.runs = (!painter || DeviceTakesRuns(painter)) && PenTakesRuns(solid);
  // The work holds copies and reads no member, so it can run later. c carries bare pointers into
  // the run and its levels; the captured shared pointers keep those arrays alive even if the
  // overlay moves on to another run.
  e.work = [c, key, run = run_, levels = levels_] {
    auto line = std::make_unique<PreparedLine>();
    line->pixels = ComparedLinePixels(c, &line->dense, &line->breaks);
    if (line->dense && key.runs && !line->pixels.isEmpty())
      line->runs = DashedRuns(line->pixels, key.clip, key.front, key.width, QColor::fromRgba(key.colour));
    return line;
  };
  return e;
}

void ComparePlottable::draw(QCPPainter* painter) {
  const BatchEntry entry = Entry(painter);
  if (!entry.work) return;
  // Normally the chart's batch started after the layout holds this line.
  std::unique_ptr<PreparedLine> prepared = batch_ ? batch_->Take(entry.series, entry.request, painter) : nullptr;
  if (!prepared) prepared = entry.work();
  const QPolygonF& line = prepared->pixels;
  const std::vector<int>& breaks = prepared->breaks;
  if (line.isEmpty()) return;
  if (prepared->dense) painter->setAntialiasing(false);
  if (prepared->runs) {
    prepared->runs->Draw(painter, scratch_);
    return;
  }
  painter->setPen(pen());
  painter->setBrush(Qt::NoBrush);
  std::vector<int> starts{0};
  starts.insert(starts.end(), breaks.begin(), breaks.end());
  starts.push_back(int(line.size()));
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    const QPolygonF piece = Simplify(line.mid(starts[k], starts[k + 1] - starts[k]), 0.3).translated(front_);
    // A polyline of one point would leave no mark, so a value between two gaps is drawn as a
    // stroke 4 pixels wide.
    if (piece.size() == 1)
      painter->drawLine(piece[0] - QPointF(2, 0), piece[0] + QPointF(2, 0));
    else
      painter->drawPolyline(piece);
  }
}

void ComparePlottable::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  painter->setPen(pen());
  painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

// ---- The overlay ---------------------------------------------------------------

namespace {

// A legend entry whose text is laid out once (for its text and font), not at
// every replot: the plot measures each entry as it lays the legend out and
// again as it draws it.
class CompareLegendItem : public QCPPlottableLegendItem {
 public:
  using QCPPlottableLegendItem::QCPPlottableLegendItem;

 protected:
  void draw(QCPPainter* painter) override {
    const QSize icon = mParentLegend->iconSize();
    painter->setFont(getFont());
    painter->setPen(QPen(getTextColor()));
    painter->drawStaticText(QPointF(mRect.x() + icon.width() + mParentLegend->iconTextPadding(), mRect.y()), Text());
    const QRect iconRect(mRect.topLeft(), icon);
    painter->save();
    painter->setClipRect(iconRect, Qt::IntersectClip);
    static_cast<const ComparePlottable*>(mPlottable)->DrawIcon(painter, iconRect);
    painter->restore();
  }
  QSize minimumOuterSizeHint() const override {
    const QSize icon = mParentLegend->iconSize();
    const QSize text = Text().size().toSize();
    return QSize(icon.width() + mParentLegend->iconTextPadding() + text.width(),
                 std::max(text.height(), icon.height())) +
           QSize(mMargins.left() + mMargins.right(), mMargins.top() + mMargins.bottom());
  }

 private:
  const QStaticText& Text() const {
    // Laid out anew when the name or font differs from the kept one. Plain text is set because the
    // name carries a file name, which might otherwise be taken for markup.
    if (text_.text() != mPlottable->name() || font_ != getFont()) {
      font_ = getFont();
      text_ = QStaticText(mPlottable->name());
      text_.setTextFormat(Qt::PlainText);
      text_.prepare(QTransform(), font_);
    }
    return text_;
  }
  mutable QStaticText text_;
  mutable QFont font_;
};

}  // namespace

CompareOverlay::CompareOverlay(QCustomPlot* plot, const std::array<TrendPlottable*, kSeriesCount>& shown)
    : plot_(plot), shown_(shown) {
  for (int s = 0; s < kSeriesCount; ++s) {
    // The plot takes the plottables over as they are made, so they aren't deleted here. They stay
    // hidden until Sync finds a run.
    series_[s] = new ComparePlottable(plot->xAxis, shown[s]->valueAxis(), s);
    series_[s]->setVisible(false);
  }
}

void CompareOverlay::Set(std::shared_ptr<const ComparedRun> run, std::size_t first) {
  run_ = std::move(run);
  // Must follow the assignment: a run other than the one lined up here must not be extended in
  // place, so the pointer for doing that goes, along with the times it needs.
  if (run_ != extendable_) extendable_.reset(), shownTimes_.reset();
  levels_ = run_ ? SetLevels::Of(run_->data) : nullptr;
  first_ = first;
  for (ComparePlottable* p : series_) p->SetRun(run_, levels_, first_);
  Sync();
}

void CompareOverlay::Clear() { Set(nullptr, 0); }

void CompareOverlay::Compare(std::shared_ptr<const ComparedRun> run) {
  if (!run || !run->data || !data_->set) return Clear();
  if (AlignedWith(*run, data_->set, SessionAlignMode())) return Set(std::move(run), data_->first);
  std::optional<std::vector<std::int64_t>> times;
  std::shared_ptr<ComparedRun> aligned = LinedUpRun(*run, data_->set, SessionAlignMode(), &times);
  // Both are stored ahead of Set, which clears them for a run other than extendable_.
  extendable_ = aligned;
  shownTimes_ = std::move(times);
  Set(std::move(aligned), data_->first);
}

void CompareOverlay::Realign() {
  if (run_) Compare(run_);
}

void CompareOverlay::SetData(const std::shared_ptr<const ChartSeriesData>& data) {
  data_ = data;
  // The places refer to records of the old log, so they mean nothing for another one. dropped is
  // not called yet: DataShown does that, once per drop.
  if (run_ && run_->alignedTo.lock() != data_->set) {
    Clear();
    droppedByLoad_ = true;
  } else {
    SetFirst(data_->first);
  }
}

void CompareOverlay::DataShown() {
  if (std::exchange(droppedByLoad_, false) && dropped) dropped();
}

void CompareOverlay::DataGrew(std::size_t firstChanged) {
  if (run_ && !Extend(firstChanged)) Realign();
}

// The run this overlay lined up, extended in place over the shown log's new
// records; false when it is another's or ExtendAlignment asks for a fresh one.
bool CompareOverlay::Extend(std::size_t firstChanged) {
  ComparedRun* run = extendable_.get();
  // Extending needs the run this overlay made itself, the mode still chosen, the same shown log,
  // and that log's times kept from the lining up. A failed test sends DataGrew to Realign.
  if (!run || run != run_.get() || !shownTimes_ || run->requested != SessionAlignMode() ||
      run->alignedTo.lock() != data_->set)
    return false;
  PlacesMoved moved;
  if (!ExtendAlignment(run->alignment, *shownTimes_, *data_->set, firstChanged, *run->times, run->requested, &moved))
    return false;
  // Without the new count AlignedWith would take the run for outdated; the block starts are copies
  // of the places, so they need refreshing too. The plottables hold this same run and see both.
  run->alignedCount = data_->set->Count();
  RefreshBlockPlaces(*run, moved);
  return true;
}

void CompareOverlay::AddMenuActions(QMenu& menu, ChartMenuPlace place, const QPoint&) {
  if (place != ChartMenuPlace::Runs) return;
  menu.addSeparator();
  QAction* compare = menu.addAction(QObject::tr("Compare &with..."), [this] { if (requested) requested(); });
  compare->setEnabled(data_ && data_->count > 0);
  menu.addAction(QObject::tr("Remove c&omparison"), [this] { if (remove) remove(); })->setEnabled(bool(run_));
  auto* group = new QActionGroup(&menu);
  for (const auto& [mode, text] : {std::pair{AlignMode::ElapsedTime, QObject::tr("Align by &elapsed time")},
                                   std::pair{AlignMode::ProgramStart, QObject::tr("Align at &program start")}}) {
    QAction* action = menu.addAction(text, [this, mode] {
      SetSessionAlignMode(mode);
      if (realignAll) realignAll();
    });
    action->setCheckable(true);
    action->setChecked(SessionAlignMode() == mode);
    group->addAction(action);
  }
}

void CompareOverlay::AddBatchEntries(std::vector<BatchEntry>& entries, const QCPPainter* painter) const {
  if (!run_) return;
  for (const ComparePlottable* p : series_)
    if (p->realVisibility())
      if (BatchEntry e = p->Entry(painter); e.work) entries.push_back(std::move(e));
}

void CompareOverlay::SetBatch(ReplotBatch* batch) {
  for (ComparePlottable* p : series_) p->SetBatch(batch);
}

void CompareOverlay::SetFirst(std::size_t first) {
  // The places count from the log's first record, so a new first record of the chart changes just
  // the origin; nothing is lined up again.
  first_ = first;
  for (ComparePlottable* p : series_) p->SetRun(run_, levels_, first_);
}

void CompareOverlay::Sync() {
  std::vector<QCPAbstractPlottable*> wanted;  // the legend's compared entries, in series order
  for (int s = 0; s < kSeriesCount; ++s) {
    ComparePlottable* p = series_[s];
    const TrendPlottable* shown = shown_[s];
    QPen pen = shown->pen();
    pen.setColor(ComparedColour(pen.color()));
    pen.setDashPattern(kDashes);
    p->setPen(pen);
    p->setValueAxis(shown->valueAxis());
    p->SetFront(shown->Front(), shown->Front());
    p->setName(run_ ? shown->name() + QStringLiteral(" (") + run_->name + QLatin1Char(')') : QString());
    p->setVisible(run_ && shown->visible());
    if (p->visible()) wanted.push_back(p);
  }
  // After the shown run's entries; redone only when they are not as wanted.
  std::vector<QCPAbstractPlottable*> listed;
  for (int i = 0; i < plot_->legend->itemCount(); ++i)
    if (auto* item = qobject_cast<QCPPlottableLegendItem*>(plot_->legend->item(i)))
      if (std::find(series_.begin(), series_.end(), item->plottable()) != series_.end())
        listed.push_back(item->plottable());
  // Comparing the entries first saves rebuilding the legend for a mere pen or name change. When
  // they differ, taking out the whole set and adding it again restores series order.
  if (listed == wanted) return;
  for (ComparePlottable* p : series_) p->removeFromLegend();
  for (QCPAbstractPlottable* p : wanted) plot_->legend->addItem(new CompareLegendItem(plot_->legend, p));
}

MinMax CompareOverlay::Extremes(int s, std::size_t count) const {
  // Crossed bounds stand for no record in the window, so merging them into other extremes by min
  // and max changes nothing.
  MinMax m{INFINITY, -INFINITY};
  if (!run_ || count == 0) return m;
  const std::vector<double>& places = run_->alignment.places;
  const std::size_t n = std::min(places.size(), run_->data->Series(s).size());
  const double low = double(first_), high = double(first_ + count - 1);
  const std::size_t a = FirstAtOrPast(places.data(), 0, n, low);
  // Both ends of the window count: with first_ 100 and count 50 it is 100 to 149, so places 99.5,
  // 100.2, 148.9 and 149.5 give a = 1 and b = 3. Range wants the last index, hence b - 1.
  const std::size_t b = std::size_t(
      std::upper_bound(places.begin() + std::ptrdiff_t(a), places.begin() + std::ptrdiff_t(n), high) - places.begin());
  return a < b ? levels_->series[std::size_t(s)].Range(a, b - 1) : m;
}

ChartReadout::ComparedValues CompareOverlay::ValuesAt(std::size_t point) const {
  ChartReadout::ComparedValues v;
  const std::shared_ptr<const TrendDataSet> shown = run_ ? run_->alignedTo.lock() : nullptr;
  if (!shown) return v;
  v.name = run_->name;
  v.set = run_->data.get();
  v.record = ComparedRecordAt(*shown, *run_->data, run_->alignment, first_ + point);
  for (int s = 0; s < kSeriesCount; ++s) {
    const ComparePlottable* p = series_[s];
    v.legends[s] = p->name();
    v.colours[s] = p->pen().color();
    // Names and colours are filled in even without a record; at stays empty when the record is
    // missing, past the series' end or not finite.
    if (!v.record || *v.record >= v.set->Series(s).size()) continue;
    const double value = v.set->Series(s)[*v.record];
    // From the log's count back to the chart's: place 112.5 with first_ 100 gives key 12.5. The
    // record's own place is used, not the asked point's, and Front is added below as in draw, so
    // the mark sits where the value is drawn.
    const double key = run_->alignment.places[*v.record] - double(first_);
    if (!std::isfinite(value)) continue;
    const QPointF at(plot_->xAxis->coordToPixel(key), p->valueAxis()->coordToPixel(value));
    v.at[s] = (at + p->Front()).toPoint();
  }
  return v;
}

}  // namespace qx770
