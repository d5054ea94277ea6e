/*
 * Draws notes as flags and shaded bands and answers clicks and tool tips on the flags. SetData and
 * DataGrew ask for the notes through NotesWanted; SetNotes stores them and replots. FlagRects
 * works out the flag boxes afresh on each call, and painting, Covers and NoteAt all use it, so
 * they agree as long as range, layout, avoid_ and offScreen_ are unchanged. A note is identified
 * by its index into notes_, also in the signals.
 */
#include "components/chart/NotesOverlay.h"

#include <QMenu>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include <qcustomplot.h>

#include "components/chart/PaintedLayer.h"

namespace qx770 {

// The bands behind the series (on the grid layer, over the 3D walls), the
// flags over them and the axes.
NotesOverlay::NotesOverlay(const ChartOverlayHost& host) : QObject(host.chart), host_(host) {
  bands_ = new PaintedLayer(host.plot, QStringLiteral("grid"), [this](QPainter& p) { DrawBands(p); });
  flags_ = new PaintedLayer(host.plot, QStringLiteral("axes"), [this](QPainter& p) { DrawFlags(p); });
}

NotesOverlay::~NotesOverlay() {
  delete bands_;
  delete flags_;
}

void NotesOverlay::SetNotes(std::vector<ChartNote> notes) {
  notes_ = std::move(notes);
  if (host_.replot) host_.replot();
}

void NotesOverlay::SetData(const std::shared_ptr<const ChartSeriesData>& data) {
  data_ = data;
  emit NotesWanted();
}

void NotesOverlay::DataGrew(std::size_t /*firstChanged*/) { emit NotesWanted(); }

// Tests against first before subtracting, as the unsigned difference would wrap. With first 100
// and count 50, record 120 gives 20 and record 150 gives nothing.
std::optional<double> NotesOverlay::Key(std::size_t record) const {
  if (!data_ || record < data_->first || record - data_->first >= data_->count) return std::nullopt;
  return double(record - data_->first);
}

std::vector<QRect> NotesOverlay::FlagRects() const {
  std::vector<QRect> rects(notes_.size());
  if (!data_ || data_->count == 0) return rects;
  const QCustomPlot* plot = host_.plot;
  const QRect area = plot->axisRect()->rect();
  const QCPRange range = plot->xAxis->range();
  std::vector<std::size_t> order(notes_.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  // Sorts indices rather than notes, so the result stays in the order of notes_. The sort is
  // stable: of two notes on one record, the one given earlier is placed first.
  std::stable_sort(order.begin(), order.end(),
                   [this](std::size_t a, std::size_t b) { return notes_[a].first < notes_[b].first; });
  std::vector<QRect> placed;
  for (std::size_t i : order) {
    const std::optional<double> key = Key(notes_[i].first);
    if (!key || *key < range.lower || *key > range.upper) continue;
    const int x = int(std::lround(plot->xAxis->coordToPixel(*key)));
    if (x < area.left() || x > area.right()) continue;
    // Tries rows from the top until one is free. With area.top() at 10, a flag at x 50 takes y 11;
    // one at x 55 overlaps its nine columns and moves to y 24. When no row fits, the rect stays
    // empty, which the callers skip.
    for (int y = area.top() + 1; y + kFlagHeight - 1 <= area.bottom(); y += kRowHeight) {
      const QRect box(x, y, kFlagWidth, kFlagHeight);
      const auto hits = [&](const QRect& r) { return r.intersects(box); };
      if (std::any_of(placed.begin(), placed.end(), hits)) continue;
      if (!offScreen_ && std::any_of(avoid_.begin(), avoid_.end(), hits)) continue;
      rects[i] = box;
      placed.push_back(box);
      break;
    }
  }
  return rects;
}

std::vector<QRect> NotesOverlay::Covers() const {
  std::vector<QRect> rects;
  for (const QRect& r : FlagRects())
    if (!r.isEmpty()) rects.push_back(r);
  return rects;
}

std::optional<int> NotesOverlay::NoteAt(const QPoint& plotPos) const {
  const std::vector<QRect> rects = FlagRects();
  // Placed boxes never intersect, so at most one contains the position.
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (rects[i].contains(plotPos)) return int(i);
  return std::nullopt;
}

// Each stretch's columns from its first record in view to its last.
void NotesOverlay::DrawBands(QPainter& painter) const {
  if (!data_ || data_->count == 0) return;
  const QCustomPlot* plot = host_.plot;
  const QRect area = plot->axisRect()->rect();
  const QCPRange range = plot->xAxis->range();
  for (const ChartNote& note : notes_) {
    if (!note.stretch || note.last < data_->first || note.first >= data_->first + data_->count) continue;
    // Converts to double before subtracting because a stretch may begin ahead of the data's first
    // record. With first 100, a note over 90..120 and a view of 0..50, the band runs from 0 to 20.
    const double from = std::max(range.lower, double(note.first) - double(data_->first));
    const double to = std::min(range.upper, double(note.last) - double(data_->first));
    if (from > to) continue;
    const int left = std::max(area.left(), int(std::lround(plot->xAxis->coordToPixel(from))));
    const int right = std::min(area.right(), int(std::lround(plot->xAxis->coordToPixel(to))));
    if (left > right) continue;
    // Both corners are inclusive, so a stretch that falls in one column still gets a band one
    // pixel wide.
    painter.fillRect(QRect(QPoint(left, area.top()), QPoint(right, area.bottom())), BandColour(note.excused));
  }
}

void NotesOverlay::DrawFlags(QPainter& painter) const {
  const std::vector<QRect> rects = FlagRects();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const QRect& r = rects[i];
    if (r.isEmpty()) continue;
    painter.fillRect(QRect(r.left(), r.top(), 1, kFlagHeight), StaffColour());
    painter.fillRect(QRect(r.left() + 1, r.top(), kFlagWidth - 1, kPennantHeight), FlagColour(notes_[i].excused));
  }
}

bool NotesOverlay::DoubleClick(const QPoint& plotPos) {
  const std::optional<int> note = NoteAt(plotPos);
  if (!note) return false;
  emit NoteEditRequested(*note);
  return true;
}

QString NotesOverlay::ToolTipAt(const QPoint& plotPos) const {
  const std::optional<int> note = NoteAt(plotPos);
  return note ? notes_[std::size_t(*note)].text : QString();
}

// exec blocks until the menu closes and returns null when it is dismissed; then neither signal
// goes out, yet the result is true because a flag was hit.
bool NotesOverlay::OpenOwnMenu(const QPoint& plotPos, const QPoint& globalPos) {
  const std::optional<int> note = NoteAt(plotPos);
  if (!note) return false;
  QMenu menu(host_.chart);
  QAction* edit = menu.addAction(tr("&Edit note..."));
  QAction* remove = menu.addAction(tr("&Delete note"));
  QAction* chosen = menu.exec(globalPos);
  if (chosen == edit) emit NoteEditRequested(*note);
  if (chosen == remove) emit NoteDeleteRequested(*note);
  return true;
}

}  // namespace qx770
