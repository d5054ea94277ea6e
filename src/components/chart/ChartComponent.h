#pragma once
// ChartComponent: the chart every graph window draws with. Six line series
// over a category X axis (point i at x = i, labelled by the data's labels),
// series 3..5 on the secondary (right) Y axis, a legend, four titles.
// The data is shared with its owner (never copied per point) and drawn with
// per-pixel-column min/max decimation, so millions of points stay smooth.
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "components/chart/ChartOverlay.h"
#include "data/TrendDataSet.h"

class QCustomPlot;
class QCPPainter;
class QPaintDevice;
class QPainter;
class QScrollBar;
class QHelpEvent;
class QMenu;
class QPrinter;

namespace qx770 {

class TrendPlottable;
struct ComparedRun;

struct ChartSeriesData;

// The data-array object handed to LoadChartData: six value arrays in series
// order, then the labels. It holds the data set by shared pointer, all of its
// records or a stretch of them, and never copies them. The min/max levels a
// chart draws with are built once per set: a second chart of the same set
// (the range window's) takes those of the first.
class ChartDataArray {
 public:
  ChartDataArray();
  ~ChartDataArray();
  void AddDataSet(std::shared_ptr<const TrendDataSet> data);
  // Records first..last of data (first <= last < its count), shown as points 0 .. last - first.
  void AddDataSet(std::shared_ptr<const TrendDataSet> data, std::size_t first, std::size_t last);
  // Whether a chart already holds the levels of the set given.
  bool LevelsReady() const;
  // Finds or builds the levels; report gets the share done (0..1). Any
  // thread, while the set does not change.
  void PrepareLevels(const std::function<void(double)>& report = {});
  // What a chart shows of it (prepared on the spot when not yet).
  std::shared_ptr<ChartSeriesData> SeriesData() const;

 private:
  std::shared_ptr<ChartSeriesData> Make(const std::function<void(double)>& report) const;
  std::shared_ptr<const TrendDataSet> data_;
  std::optional<std::pair<std::size_t, std::size_t>> records_;
  std::shared_ptr<ChartSeriesData> prepared_;
};

enum class PrintSide { Top, Bottom, Left, Right };

// A painter for pages that carry the chart among other things (a report):
// begun on device in vector mode, as PrintOnPage paints. Others draw with
// Painter(); the chart draws itself with ChartComponent::PrintInto.
class PrintPainter {
 public:
  explicit PrintPainter(QPaintDevice* device);
  ~PrintPainter();
  PrintPainter(const PrintPainter&) = delete;
  PrintPainter& operator=(const PrintPainter&) = delete;
  bool IsActive() const;
  QPainter& Painter();

 private:
  friend class ChartComponent;
  std::unique_ptr<QCPPainter> painter_;
};

class ChartComponent : public QWidget {
  Q_OBJECT
 public:
  explicit ChartComponent(QWidget* parent = nullptr);
  ~ChartComponent() override;

  // Data.
  void LoadChartData(const ChartDataArray& data);
  // For a log being followed: runs append, which appends to the data set
  // last loaded in place (or rewrites its last records) and returns the index
  // of the first record it changed, at a moment when no line is being worked
  // out from the set. The min/max levels and the axes are then extended, not
  // rebuilt: a view that showed the last record moves on with the new ones,
  // any other zoom stays; the value axes range as a fresh load sets them,
  // but an axis limit set (SetAxisMin, SetAxisMax) since the last load stays.
  void GrowData(const std::function<std::size_t()>& append);
  void OpenData(int kind, int series, int points);  // kind 1 values, 3 colours
  void CloseData(int kind);
  void SetValue(int series, int point, double value);        // inside OpenData(1, ...)
  void SetPointLabel(int point, const std::string& text);    // inside OpenData(1, ...)
  int PointCount() const;
  double Value(int series, int point) const;
  std::string PointLabel(int point) const;

  // Layout.
  void SetSeriesLegend(int series, const QString& text);
  QString GetSeriesLegend(int series) const;
  void SetSeriesAxis(int series, int axis);  // 1: secondary (right) axis
  int GetSeriesAxis(int series) const;
  void SetTitle(int position, const QString& text);  // 0 left, 1 right, 2 top, 3 bottom
  QString GetTitle(int position) const;
  void SetPanelSettings(int a, int b);

  // Axes: 0 primary (left) Y, 1 secondary (right) Y.
  double GetAxisMin(int axis) const;
  double GetAxisMax(int axis) const;
  void SetAxisMin(int axis, double v);
  void SetAxisMax(int axis, double v);
  // The range the axis is drawn with (lower, upper): the limits set, in
  // order; limits that leave no range leave the range drawn before.
  std::pair<double, double> ShownAxisRange(int axis) const;
  // Visible X range in point indices, and going back to the full view.
  double GetXMin() const;
  double GetXMax() const;
  void SetXRange(double lower, double upper);
  void ResetZoom();

  // Series look. Colours are 0x00BBGGRR integers.
  void SetSeriesColor(int series, std::int32_t colour);  // inside OpenData(3, 6, 1)
  std::int32_t GetSeriesColor(int series) const;
  void SetSeriesVisible(int series, bool shown);
  bool GetSeriesVisible(int series) const;
  void SetLineWidth(std::int16_t width);
  int GetLineWidth() const;

  // Display options.
  void SetChart3D(bool on);
  bool GetChart3D() const;
  void SetZoom(bool on);
  bool GetZoom() const;
  void SetScrollBar(bool on);
  bool GetScrollBar() const;
  void SetBorder(bool on);
  bool GetBorder() const;
  void SetBorderColor(std::int32_t colour);
  std::int32_t GetBorderColor() const;
  void SetBackColor(std::int32_t colour);
  std::int32_t GetBackColor() const;
  void SetPanelBackColor(std::int32_t colour);
  std::int32_t GetPanelBackColor() const;
  void Refresh();
  void SendCommand(int command, int argument);

  // Printing.
  void SetPrintMargin(PrintSide side, double inches);
  double GetPrintMargin(PrintSide side) const;
  void SetPrintOrientation(int orientation);  // 2: landscape
  int GetPrintOrientation() const;
  // The page set-up the chart prints with: the orientation and the margins
  // set before, applied to printer. False with a reason when the printer
  // refuses them or they leave no room to print on.
  bool ApplyPageSetup(QPrinter& printer, QString* error = nullptr) const;
  // Prints on the page exactly as printer stands, so what the user chose in a
  // print dialog holds. The chart is laid out afresh for the printable area,
  // at the screen's dots per inch, so text keeps its point size and the plot
  // fills the area inside the margins.
  bool PrintOnPage(QPrinter& printer, QString* error = nullptr);
  // The chart's own print operation: ApplyPageSetup, then PrintOnPage.
  bool PrintChart(QPrinter& printer, QString* error = nullptr);
  // The dots per inch the chart is laid out at for print: a page printed at
  // this resolution shows its text at the point size it has on screen.
  int PrintResolution() const;
  // Draws the chart into area of painter's device, laid out afresh for that
  // area exactly as PrintOnPage lays it out for a page. The device should
  // stand at PrintResolution().
  void PrintInto(PrintPainter& painter, const QRect& area);

  // The data set the chart shows (all of it or a stretch), and the records
  // of it whose points lie in view (first, last, as indices into that set);
  // nothing when the chart holds no data.
  std::shared_ptr<const TrendDataSet> Data() const;
  std::optional<std::pair<std::size_t, std::size_t>> RecordsInView() const;

  // Zooms the time axis to records first..last of the data set (first <= last).
  void ShowRecords(std::size_t first, std::size_t last);

  // The tolerance band (see ToleranceBand.h): off by default; the allowed
  // |PV - SV| per loop (temperature °C, humidity %).
  void SetToleranceBand(bool on);
  bool GetToleranceBand() const;
  void SetBandTolerances(const std::array<double, 2>& tolerances);
  std::array<double, 2> GetBandTolerances() const;

  // The record of the data set a note made now goes to: the read-out's
  // cursor (under the mouse, or moved there by keys), or without one the
  // record in the middle of the view; nothing without data.
  std::optional<std::size_t> NoteRecord() const;

  // A run compared with the shown one (CompareOverlay.h): drawn over it,
  // lined up by the alignment chosen in the menu (SessionAlignMode), listed
  // in the read-out. It stays while the chart shows the same data set (any
  // stretch of it) and goes with a load of another. Comparison() holds the
  // compared set and its alignment (offset, places); null when none.
  void SetComparison(std::shared_ptr<const ComparedRun> run);
  void RemoveComparison();
  std::shared_ptr<const ComparedRun> Comparison() const;
  // Lines the comparison up again by the session's alignment, when it was
  // lined up by another.
  void RealignComparison();

  // What draws over the chart (ChartOverlay.h), in drawing order: the
  // compared run, the tolerance band, the joined-log marks, the read-out
  // and the notes, then any added. Overlay<T>() finds the one of type T.
  std::vector<ChartOverlay*> Overlays() const;
  void AddOverlay(std::unique_ptr<ChartOverlay> overlay);
  template <class T>
  T* Overlay() const {
    for (ChartOverlay* o : Overlays())
      if (auto* found = dynamic_cast<T*>(o)) return found;
    return nullptr;
  }

  // The record of the shown data set whose point lies nearest the column of
  // plotPos (in PlotWidget()'s pixels), and the one under the mouse pointer;
  // nothing outside the plot area or without data.
  std::optional<std::size_t> RecordAt(const QPoint& plotPos) const;
  std::optional<std::size_t> RecordUnderPointer() const;

  // Draws the chart as it stands into an image of the given size.
  QImage RenderToImage(int width, int height);
  // The widget that shows the plot (for placing boxes over its corners).
  QWidget* PlotWidget() const;

  // The menu key and Shift+F10 anywhere in window (the chart's own, or
  // another that shows it) open the chart's menu, whichever control
  // has the focus (a list with a menu of its own keeps that).
  void OpenMenuOnKeysOf(QWidget* window);

 signals:
  // The chart's one event; the windows answer it with SendCommand(29444, 0).
  void ChartEvent(int a, int b, int c, int d, int e);
  // Emitted when the visible X range changes (zoom, pan, scroll bar).
  void XRangeChanged(double lower, double upper);
  // "Statistics..." was chosen in the chart's menu (a right-click without a drag).
  void StatisticsRequested();
  // "Steps..." was chosen in the chart's menu.
  void StepsRequested();
  // "Test Report..." was chosen in the same menu.
  void TestReportRequested();
  // "Tolerance band" was ticked or cleared in the chart's menu (the chart
  // already shows it so).
  void ToleranceBandToggled(bool on);
  // Emitted when the range shown on a value axis changes (0 primary, 1 secondary).
  void YRangeChanged(int axis);
  // "Compare with..." was chosen in the chart's menu.
  void CompareRequested();
  // A comparison was set, removed (also by a load of another set) or lined up anew.
  void ComparisonChanged();
  // Notes: "Add note here..." (or the key N, with the plot focused or the
  // pointer over it) for a record, "Add note from A to B..." for the records
  // between the markers (first <= last), "Notes..." for the list. Records of
  // the data set.
  void AddNoteRequested(std::size_t record);
  void AddStretchNoteRequested(std::size_t first, std::size_t last);
  void NotesRequested();
  // The chart's menu is about to open (from the mouse or the keyboard):
  // a window may add entries to menu. record: the record of the shown data
  // set at the place the menu is for, -1 when none.
  void MenuOpening(QMenu* menu, qint64 record);

 protected:
  // The menu key (or Shift+F10) with the plot focused opens the chart's menu.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowMenu(const QPoint& globalPos);
  void ShowMenuFromKeyboard();
  void ShowToolTip(QHelpEvent* event);
  // The overlays every chart has (ChartOverlays.cpp), wired to the chart's signals.
  std::vector<std::unique_ptr<ChartOverlay>> MakeOverlays(const ChartOverlayHost& host);
  // The value axes without limits set range anew (an overlay's extremes changed).
  void RescaleValueAxes();
  static std::vector<ChartComponent*>& LiveCharts();
  void AddNoteActions(QMenu& menu, const QPoint& plotPos);
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace qx770
