// What the user sees and does: 3D, zoom, scroll bar, X labels, printing and
// the twips conversion.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <numeric>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <cstdio>
#include <chrono>
#include <ctime>

#include "components/Twips.h"
#include "components/chart/ChartPartMarks.h"
#include "components/chart/XLabelTicker.h"
#include "components/chart_support.h"
#include "support/EventWaits.h"
#include "support/HostTools.h"

namespace qx770 {
namespace {

using test::Load;
using test::MakeTrend;
using test::Plot;

// GoogleTest builds a new fixture for each test, so zoom, colours, margins and 3D set in one test
// do not reach the next. The size is the one the Twips test at the end works out for the main
// chart. The chart has to be shown, as a child of a hidden widget never counts as visible and the
// scroll bar test asks for that.
class ChartView : public ::testing::Test {
 protected:
  void SetUp() override {
    chart.resize(1001, 545);
    chart.show();
  }
  // Finds the bar by its type among the chart's descendants, so it relies on the chart holding no
  // other QScrollBar that could be met first.
  QScrollBar* ScrollBar() { return chart.findChild<QScrollBar*>(); }
  ChartComponent chart;
};

TEST_F(ChartView, ThreeDChangesThePictureForAnyNumberOfPoints) {
  for (std::size_t n : {0u, 1u, 2u, 5000u}) {
    Load(chart, MakeTrend(n));
    chart.SetChart3D(false);
    const QImage flat = chart.RenderToImage(600, 400);
    chart.SetChart3D(true);
    EXPECT_TRUE(chart.GetChart3D());
    const QImage deep = chart.RenderToImage(600, 400);
    EXPECT_NE(flat, deep) << n << " points";
    // Zooming must still give a picture in 3D with hardly any data: 0 points ask for the empty
    // range 0 to 0, 1 point for 0.4 to 0.6, and 2 points for 0.8 to 1.2, which runs past the last
    // point at 1.
    chart.SetXRange(n * 0.4, n * 0.6);
    EXPECT_FALSE(chart.RenderToImage(600, 400).isNull());
  }
}

// The ribbons are filled with a light shade of the series colour.
TEST_F(ChartView, ThreeDRibbonsAreFilledWithALighterShade) {
  Load(chart, MakeTrend(300));
  // Pure green has the same value whether the number is read as RGB or BGR, so the test does not
  // depend on the byte order.
  chart.SetSeriesColor(0, 0x00FF00);
  // Series 0 stays alone and the legend goes, so that no other line, ribbon or colour sample can
  // add to the pixels counted below.
  for (int s = 1; s < kSeriesCount; ++s) chart.SetSeriesVisible(s, false);
  Plot(chart)->legend->setVisible(false);
  // Counts exact matches only. The shade is green moved two thirds of the way to white: red and
  // blue rise from 0 to 255 * 2 / 3 = 170.
  const auto lightGreen = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == qRgb(170, 255, 170);
    return count;
  };
  const int flat = lightGreen(chart.RenderToImage(600, 400));  // antialiasing only
  chart.SetChart3D(true);
  EXPECT_GT(lightGreen(chart.RenderToImage(600, 400)), flat + 500);
}

TEST_F(ChartView, XRangeIsClampedToTheDataAndResetZoomShowsAll) {
  Load(chart, MakeTrend(1000));
  chart.SetXRange(100, 200);
  EXPECT_DOUBLE_EQ(chart.GetXMin(), 100);
  EXPECT_DOUBLE_EQ(chart.GetXMax(), 200);
  // 1000 points take the keys 0 to 999. The width asked for is 250, so the upper end moves back to
  // 999 and the lower end to 999 - 250 = 749.
  chart.SetXRange(950, 1200);  // past the end: same width, moved back inside
  EXPECT_DOUBLE_EQ(chart.GetXMin(), 749);
  EXPECT_DOUBLE_EQ(chart.GetXMax(), 999);
  // A range wider than the data cannot be moved inside, so it becomes the whole of it.
  chart.SetXRange(-50, 5000);
  EXPECT_DOUBLE_EQ(chart.GetXMin(), 0);
  EXPECT_DOUBLE_EQ(chart.GetXMax(), 999);
  chart.SetXRange(300, 400);
  chart.ResetZoom();
  EXPECT_DOUBLE_EQ(chart.GetXMin(), 0);
  EXPECT_DOUBLE_EQ(chart.GetXMax(), 999);
}

TEST_F(ChartView, MouseZoomsAndPansOnlyWhenZoomIsOn) {
  Load(chart, MakeTrend(1000));
  // Brings the layout up to date first, because the pixel positions below are taken from the axis
  // rectangle.
  Plot(chart)->replot();
  QWidget* plot = chart.PlotWidget();
  const QRect area = Plot(chart)->axisRect()->rect();
  const int y = area.center().y();
  // A whole drag at one height: press, move, release. Only x changes, so a drag can be compared
  // with keys on the X axis.
  const auto drag = [&](Qt::MouseButton button, int from, int to) {
    QTest::mousePress(plot, button, Qt::NoModifier, QPoint(from, y));
    QTest::mouseMove(plot, QPoint(to, y));
    QTest::mouseRelease(plot, button, Qt::NoModifier, QPoint(to, y));
  };
  const int a = area.left() + area.width() / 4, b = area.left() + area.width() / 2;
  drag(Qt::LeftButton, a, b);
  EXPECT_DOUBLE_EQ(chart.GetXMax() - chart.GetXMin(), 999) << "zoom is off at start";

  chart.SetZoom(true);
  const double yMin = chart.GetAxisMin(0), yMax = chart.GetAxisMax(0);
  // The keys under both pixels must be read before the drag, since zooming changes what
  // pixelToCoord returns for them.
  const double keyA = Plot(chart)->xAxis->pixelToCoord(a), keyB = Plot(chart)->xAxis->pixelToCoord(b);
  drag(Qt::LeftButton, a, b);
  EXPECT_DOUBLE_EQ(chart.GetXMin(), keyA);
  EXPECT_DOUBLE_EQ(chart.GetXMax(), keyB);
  // A drag zooms in X only; the value axis must keep exactly the limits it had.
  EXPECT_EQ(chart.GetAxisMin(0), yMin);
  EXPECT_EQ(chart.GetAxisMax(0), yMax);

  const double before = chart.GetXMin();
  Plot(chart)->replot();
  drag(Qt::RightButton, b, a);  // drag leftwards: the view moves right
  // The view is now about a quarter of 999 wide, some 250 points, and the drag covers a quarter of
  // the plot's width. That moves the view by about 62 points, so 50 leaves some room.
  EXPECT_GT(chart.GetXMin(), before + 50);

  QTest::mouseDClick(plot, Qt::LeftButton, Qt::NoModifier, QPoint(b, y));
  EXPECT_DOUBLE_EQ(chart.GetXMax() - chart.GetXMin(), 999);

  // Zooms in again first, as the double click has just restored the full range and switching zoom
  // off would otherwise have nothing to undo.
  chart.SetXRange(200, 400);
  chart.SetZoom(false);
  EXPECT_FALSE(chart.GetZoom());
  EXPECT_DOUBLE_EQ(chart.GetXMax() - chart.GetXMin(), 999) << "switching zoom off shows all";
}

TEST_F(ChartView, WheelZoomsAroundThePointer) {
  Load(chart, MakeTrend(1000));
  chart.SetZoom(true);
  Plot(chart)->replot();
  const QPointF at = Plot(chart)->axisRect()->rect().center();
  const double key = Plot(chart)->xAxis->pixelToCoord(at.x());
  // An angle delta of 240 is two wheel notches of 120. Each notch multiplies the width by 0.85, so
  // 999 shrinks to about 721.8.
  QWheelEvent wheel(at, Plot(chart)->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(chart.PlotWidget(), &wheel);
  EXPECT_NEAR(chart.GetXMax() - chart.GetXMin(), 999 * 0.85 * 0.85, 1e-6);
  // The key under the pointer must stay under it. With the pointer in the middle both ends move
  // inwards, so the limits of the data do not disturb the result.
  EXPECT_NEAR(Plot(chart)->xAxis->pixelToCoord(at.x()), key, 1e-6);
}

TEST_F(ChartView, ScrollBarShowsHidesAndPansTheZoomedRange) {
  Load(chart, MakeTrend(100'000));
  // Toggles through the getter as a menu item would; the expectation after it also proves that the
  // bar is off at the start.
  chart.SetScrollBar(!chart.GetScrollBar());
  EXPECT_TRUE(chart.GetScrollBar());
  EXPECT_TRUE(ScrollBar()->isVisible());
  chart.SetScrollBar(!chart.GetScrollBar());
  EXPECT_FALSE(chart.GetScrollBar());
  EXPECT_FALSE(ScrollBar()->isVisible());

  chart.SetScrollBar(true);
  // -1 is no valid limit in this data, so a signal that never arrives cannot pass for a correct
  // one.
  double lower = -1, upper = -1;
  QObject::connect(&chart, &ChartComponent::XRangeChanged, [&](double l, double u) { lower = l, upper = u; });
  chart.SetXRange(10'000, 20'000);
  // The bar's value is the lower end of the view, so its maximum is the last key less the width of
  // the view: 99,999 - 10,000 = 89,999. The page step is that width.
  EXPECT_EQ(ScrollBar()->maximum(), 99'999 - 10'000);
  EXPECT_EQ(ScrollBar()->pageStep(), 10'000);
  EXPECT_EQ(ScrollBar()->value(), 10'000);
  // Moving the bar keeps the width and shifts the view, and the chart must report the new range
  // through XRangeChanged too.
  ScrollBar()->setValue(50'000);
  EXPECT_DOUBLE_EQ(chart.GetXMin(), 50'000);
  EXPECT_DOUBLE_EQ(chart.GetXMax(), 60'000);
  EXPECT_DOUBLE_EQ(lower, 50'000);
  EXPECT_DOUBLE_EQ(upper, 60'000);
  chart.ResetZoom();
  // With everything in view there is nothing left to scroll.
  EXPECT_EQ(ScrollBar()->maximum(), 0);
}

// Neighbouring X labels must never overlap, whatever the number of points
// and the zoom.
TEST_F(ChartView, XLabelsNeverOverlap) {
  for (std::size_t n : {10u, 1000u, 1'000'000u}) {
    Load(chart, MakeTrend(n));
    for (double share : {1.0, 0.1, 0.001}) {
      chart.SetXRange(0, (double(n) - 1) * share);
      Plot(chart)->replot();
      QCPAxis* x = Plot(chart)->xAxis;
      const QVector<double> ticks = x->tickVector();
      const QVector<QString> labels = x->tickVectorLabels();
      ASSERT_EQ(ticks.size(), labels.size());
      // The smallest case has 10 points, so the bound is 2 ticks throughout, even where 10 points
      // and share 0.001 ask for a range of only 0 to 0.009.
      EXPECT_GE(ticks.size(), std::min<std::size_t>(n, 2)) << n << " points, share " << share;
      const QFontMetrics metrics(x->tickLabelFont());
      for (int i = 1; i < ticks.size(); ++i) {
        // The empty rectangle sets no limit to the layout, and line breaks count, so this is the
        // width of a label's widest line. Centred labels need half of each width between their
        // ticks; the wider of the two is never less than that.
        const int widest = std::max(metrics.boundingRect(QRect(), Qt::AlignHCenter, labels[i - 1]).width(),
                                    metrics.boundingRect(QRect(), Qt::AlignHCenter, labels[i]).width());
        EXPECT_GE(x->coordToPixel(ticks[i]) - x->coordToPixel(ticks[i - 1]), widest)
            << n << " points, share " << share << ", tick " << ticks[i];
        EXPECT_EQ(ticks[i], std::floor(ticks[i])) << "ticks sit on points";
      }
      if (!ticks.isEmpty()) {
        // A label is drawn with a line break for each space of the point's text, which puts the
        // date above the time.
        EXPECT_EQ(labels[0], QString::fromStdString(chart.PointLabel(int(ticks[0]))).replace(' ', '\n'));
      }
    }
  }
}

// Clock labels: the ticks fall on round clock times, each placed between the
// records around it in proportion to their times, and labelled with that
// time in the labels' own form; other labels keep whole record steps.
TEST_F(ChartView, TimeLabelsFallOnRoundClockTimes) {
  // Must stay in ascending order: the search for the step below keeps the last entry that divides.
  const long kRound[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
  const struct {
    const char* form;  // printf form of date and time from y, m, d, h, min, s
    long start, every;      // seconds of the first record since midnight, seconds between records
    std::size_t n, gapAfter;  // records, and the record after which two hours are missing (0: none)
  } cases[] = {
      {"2026-03-02 %02ld:%02ld:%02ld", 8 * 3600 + 7, 10, 5000, 0},
      {"2026-03-02 %02ld:%02ld:%02ld", 6 * 3600 + 3, 15, 2000, 1200},
      {"2026/03/02 %02ld:%02ld", 0, 60, 1400, 0},
  };
  for (const auto& c : cases) {
    // Record i's time in seconds since midnight (all within one day).
    const auto at = [&](std::size_t i) { return c.start + long(i) * c.every + (c.gapAfter && i > c.gapAfter ? 7200 : 0); };
    auto set = MakeTrend(c.n);
    set->Labels = {};
    // Only a form with seconds has a colon on both sides of a field; the third form ends after the
    // minutes.
    const bool seconds = std::string(c.form).find(":%02ld:") != std::string::npos;
    for (std::size_t i = 0; i < c.n; ++i) {
      char text[40];
      // The form without seconds uses two of the three numbers; printf evaluates and ignores the
      // surplus one.
      std::snprintf(text, sizeof text, c.form, at(i) / 3600, at(i) / 60 % 60, at(i) % 60);
      set->Labels.push_back(text);
    }
    Load(chart, set);
    for (double share : {1.0, 0.3, 0.02}) {
      chart.SetXRange(0, (double(c.n) - 1) * share);
      Plot(chart)->replot();
      QCPAxis* x = Plot(chart)->xAxis;
      const QVector<double> ticks = x->tickVector();
      const QVector<QString> labels = x->tickVectorLabels();
      ASSERT_GE(ticks.size(), 2) << c.form << " share " << share;
      const QFontMetrics metrics(x->tickLabelFont());
      std::vector<long> times;
      for (int k = 0; k < ticks.size(); ++k) {
        // Splits at the separators of both date forms, at the line break and at the colons, so
        // hours, minutes and seconds are parts 3, 4 and 5.
        const QStringList parts = labels[k].split(QRegularExpression("[-/\\n:]"));
        ASSERT_EQ(parts.size(), seconds ? 6 : 5) << labels[k].toStdString();
        const long t = parts[3].toLong() * 3600 + parts[4].toLong() * 60 + (seconds ? parts[5].toLong() : 0);
        times.push_back(t);
        // Between records i and i + 1, in proportion to their times.
        std::size_t i = 0;
        while (i + 1 < c.n && at(i + 1) < t) ++i;
        // i is the last record before t, or 0. In the first case 08:05:00 is 293 s after the first
        // record at 08:00:07; record 29 lies at 290 s, so the tick belongs at 29 + 3 / 10 = 29.3.
        const double expected = at(i) >= t ? double(i) : double(i) + double(t - at(i)) / double(at(i + 1) - at(i));
        EXPECT_NEAR(ticks[k], expected, 1e-9) << labels[k].toStdString();
        if (k > 0) {
          const int widest = std::max(metrics.boundingRect(QRect(), Qt::AlignHCenter, labels[k - 1]).width(),
                                      metrics.boundingRect(QRect(), Qt::AlignHCenter, labels[k]).width());
          EXPECT_GE(x->coordToPixel(ticks[k]) - x->coordToPixel(ticks[k - 1]), widest) << labels[k].toStdString();
        }
      }
      // The step: the largest round one that divides every distance between
      // neighbours (a gap leaves out ticks); every time is a multiple of it.
      long distances = 0;
      // gcd(0, x) is x, so the first distance is taken over as it is. Distances of 600, 600 and
      // 1200 s give 600.
      for (std::size_t k = 1; k < times.size(); ++k) distances = std::gcd(distances, times[k] - times[k - 1]);
      long unit = 0;
      for (const long r : kRound)
        if (distances % r == 0) unit = r;
      // The distances alone would not show a shifted row: 08:00:07, 08:10:07 and 08:20:07 are 600
      // s apart, yet none is a multiple of 600.
      for (const long t : times) EXPECT_EQ(t % unit, 0) << t << " not on a round " << unit << " s";
    }
  }

  // Labels that are no clock times: whole record steps, as before.
  auto plain = MakeTrend(500);
  plain->Labels = {};
  for (int i = 0; i < 500; ++i) plain->Labels.push_back("P" + std::to_string(1000 + i));
  Load(chart, plain);
  Plot(chart)->replot();
  const QVector<double> ticks = Plot(chart)->xAxis->tickVector();
  ASSERT_GE(ticks.size(), 2);
  for (const double t : ticks) EXPECT_EQ(t, std::floor(t));
  // Record i is named P(1000 + i), so the text shows whether the label belongs to the record its
  // tick stands on.
  EXPECT_EQ(Plot(chart)->xAxis->tickVectorLabels()[0], QStringLiteral("P%1").arg(1000 + int(ticks[0])));
}

// ---- Time labels of long and joined logs ---------------------------------

// A log of the generator: n records every `every` seconds from `start`
// (seconds since 1970-01-01 on the civil clock).
struct Log {
  std::int64_t start, every;
  std::size_t n;
};

// The civil calendar by std::chrono's own arithmetic (no time zone, as the
// log's clock).
std::int64_t Civil(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
  using namespace std::chrono;
  // Converting to sys_days gives the days since 1970-01-01. The count is widened to 64 bits before
  // the multiplication, so long spans do not overflow.
  const sys_days date = year{y} / month(unsigned(m)) / day(unsigned(d));
  return std::int64_t(date.time_since_epoch().count()) * 86400 + h * 3600 + min * 60 + s;
}

// The reverse of Civil: the text of a record's time, with a space between date and time.
std::string LabelOf(std::int64_t t) {
  using namespace std::chrono;
  // % keeps the sign of its left side, so 86400 is added and the remainder taken again. For t = -1
  // this gives 86399, which is 23:59:59 on 1969-12-31.
  const std::int64_t inDay = ((t % 86400) + 86400) % 86400;
  const year_month_day ymd{sys_days{days{(t - inDay) / 86400}}};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld", int(ymd.year()), unsigned(ymd.month()),
                unsigned(ymd.day()), static_cast<long long>(inDay / 3600), static_cast<long long>(inDay / 60 % 60),
                static_cast<long long>(inDay % 60));
  return text;
}

// The time of a tick label "YYYY-MM-DD\nHH:MM:SS", and its calendar fields.
std::int64_t LabelSeconds(const QString& label, std::tm* fields = nullptr) {
  // The fields hold the numbers as printed, the full year and months from 1 to 12, not the offsets
  // std::tm normally has. Do not hand them to mktime.
  std::tm tm{};
  const std::string text = label.toStdString();
  // A line break in the format matches any white space. A label of another form fails the test but
  // does not stop it; fields that were not read stay 0.
  EXPECT_EQ(std::sscanf(text.c_str(), "%d-%d-%d\n%d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                        &tm.tm_min, &tm.tm_sec),
            6)
      << text;
  if (fields) *fields = tm;
  return Civil(tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// The logs joined one after another: a part per log, a gap before each log
// that starts later than one interval after the one before ends.
std::shared_ptr<TrendDataSet> JoinedLogs(const std::vector<Log>& logs) {
  std::size_t n = 0;
  for (const Log& l : logs) n += l.n;
  auto set = test::MakeTrend(n);
  set->Labels = {};
  for (std::size_t k = 0; k < logs.size(); ++k) {
    // The part's start is the number of labels so far, so it must be stored before this log's own
    // labels are added. A single log gets no parts.
    if (logs.size() > 1) set->Parts.push_back({"LOG" + std::to_string(k) + ".DAT", set->Labels.size()});
    // Start plus n intervals is one interval after the last record. 600 records a minute apart
    // from 08:00:07 end at 17:59:07, so a next log at 18:00:07 follows on, and a later one opens a
    // gap. The gap is stored as the index of the first record after it.
    if (k > 0 && logs[k].start > logs[k - 1].start + std::int64_t(logs[k - 1].n) * logs[k - 1].every)
      set->Gaps.push_back(set->Labels.size());
    for (std::size_t i = 0; i < logs[k].n; ++i)
      set->Labels.push_back(LabelOf(logs[k].start + std::int64_t(i) * logs[k].every));
  }
  return set;
}

// Across a gap each log is labelled at round times of its own: no label
// names a time inside the gap, a log wide enough for labels has some, and
// no two overlap.
TEST_F(ChartView, EachLogBesideAGapHasItsOwnRoundTimes) {
  // Starting at 7 seconds past the minute keeps the records off the round times, so round ticks
  // have to fall between records.
  const Log a{Civil(2026, 3, 2, 8, 0, 7), 60, 600}, b{Civil(2026, 3, 21, 9, 0, 7), 60, 600};
  const Log shortLog{Civil(2026, 3, 10, 12, 0, 7), 60, 3};
  const struct {
    const char* what;
    std::vector<Log> logs;
    double from, to;  // the view in points; to < 0: all
  } cases[] = {
      {"two logs 19 days apart", {a, b}, 0, -1},
      {"a short log between two gaps", {a, shortLog, b}, 0, -1},
      {"zoomed across the gap", {a, b}, 400, 800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load(chart, JoinedLogs(c.logs));
    if (c.to >= 0) chart.SetXRange(c.from, c.to);
    Plot(chart)->replot();
    QCPAxis* x = Plot(chart)->xAxis;
    const QVector<double> ticks = x->tickVector();
    const QVector<QString> labels = x->tickVectorLabels();
    ASSERT_EQ(ticks.size(), labels.size());
    const QFontMetrics metrics(x->tickLabelFont());
    std::vector<int> labelled(c.logs.size(), 0);
    for (int k = 0; k < ticks.size(); ++k) {
      // The log the tick lies in, and its first and last time.
      std::size_t log = 0, first = 0;
      while (log + 1 < c.logs.size() && ticks[k] >= double(first + c.logs[log].n)) first += c.logs[log++].n;
      // A tick between two logs counts for the left one. Its time would then lie after that log's
      // last record, which the upper bound below reports.
      const Log& l = c.logs[log];
      const std::int64_t t = LabelSeconds(labels[k]);
      EXPECT_GE(t, l.start) << labels[k].toStdString();
      EXPECT_LE(t, l.start + std::int64_t(l.n - 1) * l.every) << labels[k].toStdString();
      // A tick on a log's first record may show that record's own time, such as 08:00:07. Other
      // ticks must be on a multiple of ten minutes, which coarser steps such as hours and days are
      // as well.
      if (ticks[k] != double(first)) {
        EXPECT_EQ(t % 600, 0) << labels[k].toStdString() << " is no round time";
        EXPECT_NEAR(ticks[k], double(first) + double(t - l.start) / double(l.every), 1e-9);
      }
      ++labelled[log];
      if (k > 0) {
        const int widest = std::max(metrics.boundingRect(QRect(), Qt::AlignHCenter, labels[k - 1]).width(),
                                    metrics.boundingRect(QRect(), Qt::AlignHCenter, labels[k]).width());
        EXPECT_GE(x->coordToPixel(ticks[k]) - x->coordToPixel(ticks[k - 1]), widest) << labels[k].toStdString();
      }
    }
    const double spacing = metrics.boundingRect(QRect(), Qt::AlignHCenter, "2026-03-02\n08:00:00").width();
    for (std::size_t log = 0, first = 0; log < c.logs.size(); first += c.logs[log++].n) {
      // Only the part of the log in view counts: zoomed to 400 to 800 that is 400 to 599 and 600
      // to 800. Less than three labels' width, as with the log of 3 records, may go without a
      // label.
      const double left = std::max(double(first), x->range().lower);
      const double right = std::min(double(first + c.logs[log].n - 1), x->range().upper);
      if ((x->coordToPixel(right) - x->coordToPixel(left)) > 3 * spacing)
        EXPECT_GT(labelled[log], 0) << "log " << log << " has no label";
    }
  }
}

// Gaps close together: each length is written, and no two texts overlap.
TEST_F(ChartView, GapTextsBesideEachOtherDoNotOverlap) {
  const Log a{Civil(2026, 3, 2, 8, 0, 7), 60, 600};
  const std::int64_t aEnd = a.start + 599 * 60;
  const Log m{aEnd + 86400 + 16 * 3600 + 600, 60, 2};               // 1 d 16:10:00 after A's last record
  const Log b{m.start + 60 + 2 * 86400 + 3600 + 31 * 60, 60, 600};  // 2 d 01:31:00 after M's last
  Load(chart, JoinedLogs({a, m, b}));
  Plot(chart)->replot();
  ChartPartMarks* marks = nullptr;
  // findChildren goes down through all levels, so the marks are found wherever the plot keeps
  // them; the cast picks them out by their type.
  for (QObject* o : Plot(chart)->findChildren<QObject*>())
    if (auto* found = dynamic_cast<ChartPartMarks*>(o)) marks = found;
  ASSERT_NE(marks, nullptr);
  const std::vector<ChartPartMarks::GapLabel> gaps = marks->GapLabels();
  ASSERT_EQ(gaps.size(), 2u);
  EXPECT_EQ(gaps[0].text, QStringLiteral("gap 1 d 16:10:00"));
  EXPECT_EQ(gaps[1].text, QStringLiteral("gap 2 d 01:31:00"));
  // The middle log has two records, so the two gaps are only about two points apart in a view of
  // 1202. Texts centred on their gaps would cover each other.
  EXPECT_FALSE(gaps[0].box.intersects(gaps[1].box)) << "the texts overlap";
  const QRect area = Plot(chart)->axisRect()->rect();
  for (const auto& g : gaps) EXPECT_TRUE(QRectF(area).contains(g.box)) << g.text.toStdString();
}

// Logs over months and years: ticks on the first of a month, of a year
// (when months are too close), placed by the records' times.
TEST_F(ChartView, LongLogsStepByMonthsAndYears) {
  const struct {
    const char* what;
    Log log;
    bool years;
  } cases[] = {
      {"eight months, hourly", {Civil(2026, 1, 5, 7, 13, 0), 3600, 8 * 730}, false},
      {"two years, daily", {Civil(2025, 2, 7, 9, 0, 0), 86400, 730}, false},
      {"twenty years, daily", {Civil(2001, 4, 3, 9, 0, 0), 86400, 7300}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load(chart, JoinedLogs({c.log}));
    Plot(chart)->replot();
    QCPAxis* x = Plot(chart)->xAxis;
    const QVector<double> ticks = x->tickVector();
    const QVector<QString> labels = x->tickVectorLabels();
    ASSERT_GE(ticks.size(), 3);
    for (int k = 0; k < ticks.size(); ++k) {
      std::tm f{};
      const std::int64_t t = LabelSeconds(labels[k], &f);
      EXPECT_EQ(f.tm_mday, 1) << labels[k].toStdString();
      EXPECT_EQ(f.tm_hour * 3600 + f.tm_min * 60 + f.tm_sec, 0) << labels[k].toStdString();
      // LabelSeconds leaves months counted from 1, so 1 is January.
      if (c.years) EXPECT_EQ(f.tm_mon, 1) << labels[k].toStdString();
      // The logs do not start at midnight, so these ticks fall between records. In the daily log
      // from 2025-02-07 09:00, 1 March 00:00 is 21 days and 15 hours later, at 21.625.
      EXPECT_NEAR(ticks[k], double(t - c.log.start) / double(c.log.every), 1e-9) << labels[k].toStdString();
    }
  }
}

// Maximised and restored (a resize each), in 2D and 3D, the labels are
// spaced for the new width at once, without another replot.
TEST_F(ChartView, TimeLabelsRespaceOnEveryResize) {
  Load(chart, test::MakeTrend(200'000));
  QCPAxis* x = Plot(chart)->xAxis;
  const QSize small = chart.size();
  for (bool threeD : {false, true}) {
    SCOPED_TRACE(threeD ? "3D" : "2D");
    chart.SetChart3D(threeD);
    // Neighbouring sizes differ, and the list ends on the small size the 3D round starts from, so
    // each resize really changes the width the wait below looks for.
    for (const QSize size : {QSize(1920, 1080), small, QSize(1920, 1080), small}) {
      const int before = Plot(chart)->axisRect()->width();
      chart.resize(size);
      WAIT_ASSERT_TRUE(Plot(chart)->axisRect()->width() != before, test::kEventWaitMs);
      // Read without calling replot, so labels still spaced for the old width would show up as
      // overlaps.
      const QVector<double> ticks = x->tickVector();
      const QVector<QString> labels = x->tickVectorLabels();
      ASSERT_GE(ticks.size(), 2);
      const QFontMetrics metrics(x->tickLabelFont());
      for (int k = 1; k < ticks.size(); ++k) {
        const QRect a = metrics.boundingRect(QRect(), Qt::AlignHCenter, labels[k - 1]);
        const QRect b = metrics.boundingRect(QRect(), Qt::AlignHCenter, labels[k]);
        // The label's box centred on its tick. Both boxes start at height 0, so only their
        // horizontal positions decide whether they meet.
        const QRectF ra(x->coordToPixel(ticks[k - 1]) - a.width() / 2.0, 0, a.width(), a.height());
        const QRectF rb(x->coordToPixel(ticks[k]) - b.width() / 2.0, 0, b.width(), b.height());
        EXPECT_FALSE(ra.intersects(rb)) << size.width() << " px: " << labels[k].toStdString();
      }
    }
  }
}

// Returns only the tool's output text. A tool that fails is noticed by the callers' own checks,
// through a missing page size or a page image of width 0.
std::string RunTool(const QString& program, const QStringList& arguments) {
  return test::RunHostTool(program, arguments, 30000).out.toStdString();
}

TEST_F(ChartView, PrintsLandscapeInsideTheMargins) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("chart.pdf");
  Load(chart, MakeTrend(500));
  chart.SetPrintMargin(PrintSide::Top, 1.0);
  chart.SetPrintMargin(PrintSide::Bottom, 1.0);
  chart.SetPrintMargin(PrintSide::Left, 1.5);
  chart.SetPrintMargin(PrintSide::Right, 1.5);
  chart.SetPrintOrientation(2);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setPageSize(QPageSize(QPageSize::A4));
  QString error;
  ASSERT_TRUE(chart.PrintChart(printer, &error)) << error.toStdString();

  const std::string info = RunTool("pdfinfo", {test::HostPath(pdf)});
  double width = 0, height = 0;
  const std::size_t size = info.find("Page size:");
  ASSERT_NE(size, std::string::npos) << info;
  // pdfinfo gives the size in points, 72 to the inch; A4 is about 595 x 842. The search above must
  // have succeeded, as its result is used as an offset.
  std::sscanf(info.c_str() + size, "Page size: %lf x %lf", &width, &height);
  EXPECT_NEAR(width, 842, 1) << "A4 landscape: " << info;
  EXPECT_NEAR(height, 595, 1) << info;
  // The page itself must be wide; a portrait page that is merely turned by a rotation entry does
  // not count.
  EXPECT_NE(info.find("Page rot:        0"), std::string::npos) << info;

  // At 30 dpi an inch is 30 pixels: the strips inside the margins stay white,
  // the middle of the page does not.
  RunTool("pdftoppm", {"-r", "30", "-png", "-singlefile", test::HostPath(pdf), test::HostPath(dir.filePath("page"))});
  const QImage page(dir.filePath("page.png"));
  // 842 points at 30 dpi are 842 / 72 * 30 = 350.8, rounded up to 351 pixels. A page that could
  // not be loaded has width 0 and stops the test before any pixel is read.
  ASSERT_EQ(page.width(), 351);
  // The alpha byte is masked out. bottom() and right() of a QRect are the last row and column
  // inside it, hence <= in both loops.
  const auto white = [&](QRect r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if ((page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return false;
    return true;
  };
  // The side margins of 1.5 inches are 45 pixels and the upper and lower ones of 1 inch are 30;
  // each strip is 2 pixels narrower to allow for rounding at the edge.
  EXPECT_TRUE(white(QRect(0, 0, 43, page.height())));
  EXPECT_TRUE(white(QRect(page.width() - 43, 0, 43, page.height())));
  EXPECT_TRUE(white(QRect(0, 0, page.width(), 28)));
  EXPECT_TRUE(white(QRect(0, page.height() - 28, page.width(), 28)));
  EXPECT_FALSE(white(QRect(100, 100, 150, 40)));
}

TEST_F(ChartView, PrintRefusesMarginsThatLeaveNoPage) {
  struct Case {
    double top, bottom, left, right;
  };
  // A negative margin, then two that add up to 10 inches on a landscape A4 page 8.27 inches high,
  // then one of 20 inches on a width of 11.69. Upright, the 10 inches would still fit, so the
  // orientation matters.
  for (const Case& c : {Case{-1, 0, 0, 0}, Case{5, 5, 0, 0}, Case{0, 0, 20, 0}}) {
    QTemporaryDir dir;
    // All four are set in each round, because the chart keeps the margins of the round before.
    chart.SetPrintMargin(PrintSide::Top, c.top);
    chart.SetPrintMargin(PrintSide::Bottom, c.bottom);
    chart.SetPrintMargin(PrintSide::Left, c.left);
    chart.SetPrintMargin(PrintSide::Right, c.right);
    chart.SetPrintOrientation(2);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("chart.pdf"));
    QString error;
    EXPECT_FALSE(chart.PrintChart(printer, &error)) << c.top << " " << c.bottom << " " << c.left;
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(Twips, MainChartPlaceAtNinetySixDotsPerInch) {
  // An inch has 1440 twips, so 96 dpi gives exactly 15 per pixel. The numbers below hold for that
  // density only.
  if (TwipsPerPixel() != 15.0) GTEST_SKIP() << "screen is not 96 dpi";
  // Each number is divided by 15: 120 gives 8, 2760 gives 184, 15015 gives 1001 and 8175 gives
  // 545.
  EXPECT_EQ(TwipsRect(120, 2760, 15015, 8175), QRect(8, 184, 1001, 545));
  EXPECT_EQ(TwipsToPixels(22), 1);  // 1.47
  // Cutting off towards zero would give -1.
  EXPECT_EQ(TwipsToPixels(-23), -2);  // -1.53
}

}  // namespace
}  // namespace qx770
