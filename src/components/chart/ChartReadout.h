#pragma once
// ChartReadout: reading values off a chart. A transparent layer over the
// plot draws a thin vertical cursor at the record nearest the mouse and a box
// with that record's time stamp and the values of the shown series, each in
// its series' colour. Two markers, A and B, are record indices: they stay on
// their records through zoom and pan, and the box then also shows what lies
// between them (time, and per series the change and its rate per minute).
//
// The layer repaints only the strips it drew and draws anew; the plot itself
// is never replotted for a mouse move or a key.
//
// Keys, with the plot focused: A and B put the marker at the cursor, Left and
// Right move the cursor one record, Home and End go to the first and last
// record (the view moves along when the cursor leaves it). A and B also work
// while the pointer is over the plot and another widget has the focus (see
// MarkerKeyAtPointer).
//
// After a zoom or a pan the box describes the record under the pointer again,
// without a mouse move. It keeps clear of the widgets that stand over the plot
// (buttons, edit boxes of the window).
#include <QColor>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "components/chart/ChartOverlay.h"
#include "data/TrendDataSet.h"

class QCustomPlot;
class QMenu;

namespace qx770 {

class TrendPlottable;
struct ChartSeriesData;
// Per series, the decimals most of its values are written with.
using SeriesDecimals = std::array<int, kSeriesCount>;

class ChartReadout : public QWidget, public ChartOverlay {
  Q_OBJECT
 public:
  using SetRange = std::function<void(double lower, double upper)>;
  ChartReadout(QCustomPlot* plot, SetRange setRange);

  enum MarkerId { MarkerA = 0, MarkerB = 1 };
  std::optional<std::size_t> Marker(MarkerId which) const { return markers_[which]; }
  // A or B pressed while the pointer is over the plot: sets that marker at
  // the record under it and returns true; false for any other key or place.
  bool MarkerKeyAtPointer(int key);
  // The points in view (first, last), counted from the chart's first record;
  // nothing without data.
  std::optional<std::pair<std::size_t, std::size_t>> PointsInView() const;
  void SetMarker(MarkerId which, std::size_t record);
  void ClearMarkers();
  // New data: no cursor, no markers.
  void Reset();
  // "Marker A", "Marker B" and "Clear markers" for the chart's menu; the
  // markers go to the record nearest plotPos (in the plot's pixels).
  void AddMenuActions(QMenu& menu, const QPoint& plotPos);
  // Markers A and B as the screen shows them, in the plot's present layout:
  // also on a page or a picture the plot is laid out for.
  void PaintMarkers(QPainter& painter) const;

  // As an overlay of the chart: new data resets it; prints and pictures show
  // the markers; the box keeps clear of what the others cover too.
  void SetData(const std::shared_ptr<const ChartSeriesData>&) override { Reset(); }
  void PaintOver(QPainter& painter) const override { PaintMarkers(painter); }
  void Avoid(const std::vector<QRect>& rects) override { avoid_ = rects; }
  void AddMenuActions(QMenu& menu, ChartMenuPlace place, const QPoint& plotPos) override {
    if (place == ChartMenuPlace::Records) AddMenuActions(menu, plotPos);
  }
  std::optional<std::size_t> PointedRecord() const override { return Cursor(); }
  std::optional<std::pair<std::size_t, std::size_t>> MarkedStretch() const override {
    const auto a = Marker(MarkerA), b = Marker(MarkerB);
    if (!a || !b) return std::nullopt;
    return std::pair{std::min(*a, *b), std::max(*a, *b)};
  }
  std::optional<int> KeyboardColumn() const override {
    return Cursor() ? std::optional<int>(cursorX_) : std::nullopt;
  }

  // What is shown, in the plot's pixels: the cursor's record and column, the
  // read-out box (empty when hidden) and its lines of text.
  std::optional<std::size_t> Cursor() const { return shown_ ? cursor_ : std::nullopt; }
  int CursorX() const { return cursorX_; }
  QRect BoxRect() const { return shown_ ? box_ : QRect(); }
  // The point in view nearest column x of the plot; nothing without data.
  std::optional<std::size_t> RecordAtX(int x) const { return RecordAt(x); }
  QStringList Lines() const;
  // The widgets of the window that stand over the plot (buttons, edit boxes),
  // in the plot's pixels: the box keeps clear of them, and so does the legend.
  std::vector<QRect> Obstacles() const;

  // A run compared with the shown one (CompareOverlay), at a point: the box
  // lists its record's time stamp and, per shown series, its value and the
  // shown value minus it; its points are marked too. The chart sets
  // comparedAt while a run is compared.
  struct ComparedValues {
    QString name;                                        // the compared log's file name
    const TrendDataSet* set = nullptr;                   // the compared set
    std::optional<std::size_t> record;                   // its record lined up with the point
    std::array<QString, kSeriesCount> legends;           // its series' legend texts
    std::array<std::optional<QPoint>, kSeriesCount> at;  // where its values lie, in the plot's pixels
    std::array<QColor, kSeriesCount> colours;
  };
  std::function<std::optional<ComparedValues>(std::size_t point)> comparedAt;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Line {
    QString text;
    QColor colour;
  };
  const ChartSeriesData* Data() const;
  std::size_t Count() const;
  std::vector<TrendPlottable*> ShownSeries() const;
  QRect HoverArea() const;
  std::optional<std::size_t> RecordAt(int x) const;
  bool HandleKey(int key);
  void FollowPointer();
  void MoveCursor(std::optional<std::size_t> record, bool keepInView);
  void Hide();
  void Relayout();
  void RepaintChanged();  // the strips of the last and the new drawing
  void RepaintAll();
  std::vector<Line> BuildLines() const;
  void AddComparedLines(std::vector<Line>& lines, const std::vector<TrendPlottable*>& shown) const;
  QRect PlaceBox(QSize size) const;
  QRegion Painted() const;
  void DrawMarker(QPainter& painter, std::size_t record, const QString& name) const;
  // The decimals most values of each series of a set are written with
  // (UsualDecimals), worked out again when the set or its size changes.
  struct UsualOf {
    const TrendDataSet* set = nullptr;
    std::size_t count = 0;
    SeriesDecimals decimals{};
  };
  const SeriesDecimals& Usual(const TrendDataSet& set, UsualOf& kept) const;

  QCustomPlot* plot_;
  SetRange setRange_;
  std::optional<std::size_t> cursor_;
  std::optional<QPoint> pointer_;  // where the mouse last was over the plot
  bool cursorAtPointer_ = false;    // the cursor was put there by the mouse, not a key
  std::optional<std::size_t> markers_[2];
  bool shown_ = false;
  int cursorX_ = -1;
  mutable UsualOf usualShown_, usualCompared_;
  QRect box_;
  std::vector<Line> lines_;
  std::vector<std::pair<QPoint, QColor>> dots_;  // the described points
  std::optional<ComparedValues> compared_;       // at the cursor
  QRegion painted_;
  std::vector<QRect> avoid_;  // what the chart's other overlays cover
};

}  // namespace qx770
