// Min/max levels and the decimated line that the chart draws from them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "components/chart_support.h"
#include "components/chart/LineDecimation.h"
#include "data/Decimation.h"

namespace qx770 {
namespace {

MinMax BruteForce(const std::vector<double>& v, std::size_t first, std::size_t last) {
  MinMax m{INFINITY, -INFINITY};
  for (std::size_t i = first; i <= last; ++i)
    if (!std::isnan(v[i])) m.min = std::min(m.min, v[i]), m.max = std::max(m.max, v[i]);
  return m;
}

// The levels' extremes of `count` random stretches of v against a plain scan.
void ExpectRandomStretchesMatchScan(const MinMaxLevels& levels, const std::vector<double>& v, int count,
                                    std::mt19937& random) {
  const std::size_t n = v.size();
  std::uniform_int_distribution<std::size_t> index(0, n - 1);
  for (int k = 0; k < count; ++k) {
    std::size_t a = index(random), b = index(random);
    if (a > b) std::swap(a, b);
    const MinMax got = levels.Range(a, b), want = BruteForce(v, a, b);
    ASSERT_EQ(got.min, want.min) << "n " << n << " [" << a << ", " << b << "]";
    ASSERT_EQ(got.max, want.max) << "n " << n << " [" << a << ", " << b << "]";
  }
}

TEST(ChartDecimation, RangeMatchesScanOnEveryBlockBoundaryCase) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-1000, 1000);
  for (std::size_t n : {1u, 15u, 16u, 17u, 255u, 256u, 4097u, 70001u}) {
    std::vector<double> v(n);
    for (double& x : v) x = value(random);
    if (n > 20) v[n / 3] = std::numeric_limits<double>::quiet_NaN();
    MinMaxLevels levels;
    levels.Build(v.data(), v.size());
    ASSERT_NO_FATAL_FAILURE(ExpectRandomStretchesMatchScan(levels, v, 300, random));
    const MinMax whole = levels.Whole(), want = BruteForce(v, 0, n - 1);
    EXPECT_EQ(whole.min, want.min);
    EXPECT_EQ(whole.max, want.max);
  }
}

// Levels brought up to date piece by piece (appends of uneven sizes, and a
// last sample rewritten, as a followed log's unfinished line is) answer as a
// plain scan of the samples does, block by block as well as for any stretch.
TEST(ChartDecimation, UpdatedLevelsMatchScanAfterEveryAppend) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(-1000, 1000);
  std::vector<double> v;
  MinMaxLevels levels;
  levels.Build(v.data(), 0);
  for (std::size_t piece : {1u, 14u, 1u, 240u, 3u, 4096u, 1u, 17u, 65536u, 5u}) {
    std::size_t firstChanged = v.size();
    if (!v.empty() && piece % 2 == 1) v.back() = value(random), firstChanged = v.size() - 1;
    for (std::size_t i = 0; i < piece; ++i) v.push_back(value(random));
    levels.Update(v.data(), v.size(), firstChanged);
    const std::size_t n = v.size();
    ASSERT_EQ(levels.Count(), n);
    MinMaxLevels fresh;
    fresh.Build(v.data(), n);
    ASSERT_EQ(levels.LevelCount(), fresh.LevelCount()) << "n " << n;
    for (int level = 0; level < int(levels.LevelCount()); ++level)
      for (std::size_t b = 0; b < n / MinMaxLevels::BlockSize(level); ++b) {
        const MinMax want = BruteForce(v, b * MinMaxLevels::BlockSize(level), (b + 1) * MinMaxLevels::BlockSize(level) - 1);
        const MinMax got = levels.Blocks(level, b, b + 1);
        ASSERT_EQ(got.min, want.min) << "n " << n << " level " << level << " block " << b;
        ASSERT_EQ(got.max, want.max) << "n " << n << " level " << level << " block " << b;
      }
    ASSERT_NO_FATAL_FAILURE(ExpectRandomStretchesMatchScan(levels, v, 200, random));
  }
}

TEST(ChartDecimation, EmptyAndAllNanGiveNoRange) {
  MinMaxLevels levels;
  levels.Build(nullptr, 0);
  EXPECT_FALSE(levels.Whole().min <= levels.Whole().max);
  const std::vector<double> nan(40, std::numeric_limits<double>::quiet_NaN());
  levels.Build(nan.data(), nan.size());
  EXPECT_FALSE(levels.Range(3, 35).min <= levels.Range(3, 35).max);
}

// Simplify keeps the first and last point, every vertical step and every
// point that leaves the tolerance band of the segment through its kept
// neighbours; points inside the band go.
TEST(LineSimplify, KeepsWhatLeavesTheToleranceBand) {
  struct Case {
    const char* name;
    QPolygonF line, kept;
  };
  const std::vector<Case> cases = {
      {"two points", {{0, 0}, {1, 5}}, {{0, 0}, {1, 5}}},
      {"straight", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {{0, 0}, {3, 3}}},
      {"ripple inside the band", {{0, 0}, {1, 0.2}, {2, -0.15}, {3, 0.1}, {4, 0}}, {{0, 0}, {4, 0}}},
      {"corner", {{0, 0}, {1, 0}, {2, 0}, {3, 3}, {4, 6}}, {{0, 0}, {2, 0}, {4, 6}}},
      {"spike", {{0, 0}, {1, 0}, {2, 0}, {3, 2}, {4, 0}, {5, 0}}, {{0, 0}, {2, 0}, {3, 2}, {4, 0}, {5, 0}}},
      {"ripple just outside the band", {{0, 0}, {1, 0.31}, {2, 0}}, {{0, 0}, {1, 0.31}, {2, 0}}},
      {"column extremes", {{0, 0}, {0, 5}, {1, 5}, {1, 0}, {2, 0}}, {{0, 0}, {0, 5}, {1, 5}, {1, 0}, {2, 0}}},
      {"slow bend", {{0, 0}, {1, 0.1}, {2, 0.4}, {3, 0.9}, {4, 1.6}}, {{0, 0}, {3, 0.9}, {4, 1.6}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Simplify(c.line, 0.3), c.kept) << c.name;
}

// On a long wavy line with noise (seeded, logged) every dropped point lies
// within the tolerance of the segment through the kept points either side.
TEST(LineSimplify, DroppedPointsStayWithinToleranceOfTheKeptLine) {
  const unsigned seed = 20261217;
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0, 0.1);
  QPolygonF line;
  for (int x = 0; x < 2000; ++x) line.append(QPointF(x, 100 + 30 * std::sin(x / 80.0) + noise(random)));
  const QPolygonF kept = Simplify(line, 0.3);
  ASSERT_GE(kept.size(), 2) << "seed " << seed;
  EXPECT_LT(kept.size(), line.size() / 2) << "seed " << seed;
  EXPECT_EQ(kept.first(), line.first());
  EXPECT_EQ(kept.last(), line.last());
  int k = 0;
  for (const QPointF& p : line) {
    while (k + 1 < kept.size() && kept[k + 1].x() < p.x()) ++k;
    if (p == kept[k] || (k + 1 < kept.size() && p == kept[k + 1])) continue;
    const QPointF a = kept[k], b = kept[k + 1];
    const double onSegment = a.y() + (b.y() - a.y()) * (p.x() - a.x()) / (b.x() - a.x());
    ASSERT_LE(std::abs(p.y() - onSegment), 0.3 + 1e-9) << "x " << p.x() << ", seed " << seed;
  }
}

// A plot squeezed to no width (a window made tiny) must not walk every point:
// all of them fall in one column, drawn as that column's extremes.
TEST(ChartDecimation, NoWidthDrawsOneColumnOfTheExtremes) {
  std::vector<double> v(1'000'000, 1.0);
  v[777] = -3.0;
  v[999'000] = 8.0;
  MinMaxLevels levels;
  levels.Build(v.data(), v.size());
  for (double dx : {0.0, -0.5}) {
    LineRequest r;
    r.values = v.data();
    r.levels = &levels;
    r.last = v.size() - 1;
    r.x0 = 40.3, r.dx = dx, r.y0 = 100, r.dy = -10;
    bool dense = false;
    const QPolygonF line = LinePixelsFor(r, &dense);
    ASSERT_EQ(line.size(), 2) << "dx " << dx;
    EXPECT_TRUE(dense);
    EXPECT_EQ(line[0], QPointF(40, 130));
    EXPECT_EQ(line[1], QPointF(40, 20));
  }
}

using test::Plot;

class ChartLine : public ::testing::Test {
 protected:
  void SetUp() override {
    chart.resize(1001, 545);
    chart.show();
  }
  QPolygonF Line() {
    Plot(chart)->replot();
    return test::SeriesOf(chart, 0)->LinePixels();
  }
  ChartComponent chart;
};

// A single spike among a million flat samples must survive decimation, and
// the line must stay bounded by the plot's width.
TEST_F(ChartLine, MillionPointsKeepSpikesAndStayWithinTwoPointsPerColumn) {
  auto set = std::make_shared<TrendDataSet>();
  set->Series(0).assign(1'000'000, 0.0);
  set->Series(0)[654'321] = 50.0;
  set->Series(0)[123'457] = -50.0;
  for (int s = 1; s < kSeriesCount; ++s) set->Series(s).assign(1'000'000, 0.0);
  test::Load(chart, set);
  const QPolygonF line = Line();
  const int width = Plot(chart)->axisRect()->width();
  EXPECT_LE(line.size(), 2 * (width + 2));
  double top = INFINITY, bottom = -INFINITY;
  for (const QPointF& p : line) top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
  EXPECT_NEAR(top, Plot(chart)->yAxis->coordToPixel(50.0), 1e-6);
  EXPECT_NEAR(bottom, Plot(chart)->yAxis->coordToPixel(-50.0), 1e-6);
  const double spikeX = Plot(chart)->xAxis->coordToPixel(654'321);
  bool found = false;
  for (const QPointF& p : line) found |= p.y() == top && std::abs(p.x() - spikeX) <= 1.0;
  EXPECT_TRUE(found) << "the spike is drawn in its own pixel column";
}

// A stretch of a set, read in place: point j is record first + j. The
// stretch starts off the levels' block grid; spikes outside it neither show
// nor stretch the axis, those inside show in their own columns.
TEST_F(ChartLine, AStretchOfASetDrawsOnlyItsOwnRecords) {
  auto set = std::make_shared<TrendDataSet>();
  for (int s = 0; s < kSeriesCount; ++s) set->Series(s).assign(1'000'000, 0.0);
  test::AddSecondLabels(*set, 1'000'000);
  set->Series(0)[50'000] = 99.0;    // before the stretch
  set->Series(0)[950'000] = -99.0;  // after it
  set->Series(0)[654'321] = 50.0;
  set->Series(0)[123'457] = -50.0;
  set->Series(0)[100'006] = 7.0;
  const std::size_t first = 100'003, last = 900'001;
  ChartDataArray array;
  array.AddDataSet(set, first, last);
  chart.LoadChartData(array);
  EXPECT_EQ(chart.Data(), set) << "no copy";
  ASSERT_EQ(chart.PointCount(), int(last - first + 1));
  EXPECT_EQ(chart.PointLabel(0), "2026-03-03 11:46:43");  // 100,003 s after 2 March 08:00:00
  EXPECT_EQ(chart.Value(0, int(654'321 - first)), 50.0);
  EXPECT_EQ(chart.GetAxisMin(0), -55.0) << "-50 less 5 % of the 100 spanned";
  EXPECT_EQ(chart.GetAxisMax(0), 55.0);
  const QPolygonF line = Line();
  double top = INFINITY, bottom = -INFINITY;
  for (const QPointF& p : line) top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
  EXPECT_NEAR(top, Plot(chart)->yAxis->coordToPixel(50.0), 1e-6);
  EXPECT_NEAR(bottom, Plot(chart)->yAxis->coordToPixel(-50.0), 1e-6);
  for (const auto& [record, value] : {std::pair{654'321.0, 50.0}, std::pair{123'457.0, -50.0}}) {
    const double x = Plot(chart)->xAxis->coordToPixel(record - double(first));
    const double y = Plot(chart)->yAxis->coordToPixel(value);
    bool found = false;
    for (const QPointF& p : line) found |= std::abs(p.y() - y) < 1e-6 && std::abs(p.x() - x) <= 1.0;
    EXPECT_TRUE(found) << "record " << record << " in its own pixel column";
  }
  chart.SetXRange(0, 9);  // zoomed in: every point, the stretch's first ten records
  const QPolygonF zoomed = Line();
  ASSERT_EQ(zoomed.size(), 10);
  EXPECT_NEAR(zoomed[3].x(), Plot(chart)->xAxis->coordToPixel(3), 1e-6);
  EXPECT_NEAR(zoomed[3].y(), Plot(chart)->yAxis->coordToPixel(7.0), 1e-6) << "record 100,006";
  EXPECT_NEAR(zoomed[4].y(), Plot(chart)->yAxis->coordToPixel(0.0), 1e-6);
}

TEST_F(ChartLine, FewPointsAndZoomedViewDrawEveryPoint) {
  test::Load(chart, test::MakeTrend(10));
  EXPECT_EQ(Line().size(), 10);
  test::Load(chart, test::MakeTrend(1'000'000));
  chart.SetXRange(500'000, 500'100);
  const QPolygonF line = Line();
  EXPECT_EQ(line.size(), 101);
  EXPECT_NEAR(line.first().x(), Plot(chart)->xAxis->coordToPixel(500'000), 1e-6);
}

// Dense lines are filled in pixel by pixel rather than stroked: a level line
// must keep its pen's width, and a zoomed view must still show every series
// in its own colour, flat and in 3D.
TEST_F(ChartLine, DenseLineKeepsItsPenWidth) {
  auto set = std::make_shared<TrendDataSet>();
  for (int s = 0; s < kSeriesCount; ++s) set->Series(s).assign(1'000'000, s == 0 ? 50.0 : 0.0);
  test::Load(chart, set);
  chart.SetAxisMin(0, 0);
  chart.SetAxisMax(0, 100);
  chart.SetSeriesColor(0, 0x00FF00);
  for (int s = 1; s < kSeriesCount; ++s) chart.SetSeriesVisible(s, false);
  Plot(chart)->legend->setVisible(false);
  for (int width : {1, 2, 3}) {
    chart.SetLineWidth(std::int16_t(width));
    const QImage image = chart.RenderToImage(1001, 545);
    const int x = int(Plot(chart)->xAxis->coordToPixel(500'000));
    int thick = 0;
    for (int y = 0; y < image.height(); ++y) thick += image.pixel(x, y) == qRgb(0, 255, 0);
    EXPECT_EQ(thick, width);
  }
}

TEST_F(ChartLine, ZoomedDenseViewShowsEverySeries) {
  test::Load(chart, test::MakeTrend(1'000'000));
  Plot(chart)->legend->setVisible(false);
  chart.SetXRange(450'000, 550'000);
  for (bool threeD : {false, true}) {
    chart.SetChart3D(threeD);
    const QImage image = chart.RenderToImage(1001, 545);
    for (int s = 0; s < kSeriesCount; ++s) {
      const QRgb colour = test::SeriesOf(chart, s)->pen().color().rgb();
      int count = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
      EXPECT_GT(count, 500) << "series " << s << (threeD ? " in 3D" : "");
    }
  }
}

// On an image the runs are written straight into its pixels; on a pixmap
// they are painted. Both must give the same picture, also when the painter
// is moved and the lines run off the plot's top and bottom.
TEST_F(ChartLine, RunsWrittenIntoAnImageMatchRunsPainted) {
  test::Load(chart, test::MakeTrend(1'000'000));
  chart.SetXRange(450'000, 550'000);
  chart.SetAxisMin(0, 3);
  chart.SetAxisMax(0, 17);
  const int w = 700, h = 400;
  struct Case { bool threeD; QPoint shift; };
  for (const Case& c : {Case{false, {0, 0}}, Case{true, {0, 0}}, Case{false, {7, 4}}, Case{true, {-5, 9}}}) {
    chart.SetChart3D(c.threeD);
    Plot(chart)->toPixmap(w, h);  // the time labels are spaced by the last layout's size
    const QImage painted = Plot(chart)->toPixmap(w, h).toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb back = painted.pixel(0, 0);  // the plot's background
    QImage written(w, h, QImage::Format_ARGB32_Premultiplied);
    written.fill(back);
    {
      QCPPainter painter(&written);
      painter.translate(c.shift);
      Plot(chart)->toPainter(&painter, w, h);
    }
    QImage expected(w, h, QImage::Format_RGB32);
    expected.fill(back);
    {
      QPainter painter(&expected);
      painter.drawImage(c.shift, painted);
    }
    EXPECT_TRUE(written.convertToFormat(QImage::Format_RGB32) == expected)
        << (c.threeD ? "3D" : "2D") << " moved by " << c.shift.x() << "," << c.shift.y();
  }
}

// On screen the series' lines are worked out on both cores while the plot
// draws its background; a picture works them out when the first series is
// drawn. Both must show the same series, with all of them in view or some
// hidden. (Text is smoothed a little differently on the two, so only the
// coloured pixels are compared: everything but the series is grey.)
TEST_F(ChartLine, ScreenShowsTheSeriesAPictureOfTheSameSizeShows) {
  const auto Grey = [](QRgb p) { return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p); };
  test::Load(chart, test::MakeTrend(1'000'000));
  chart.SetXRange(450'000, 550'000);
  for (const bool threeD : {false, true})
    for (const bool allShown : {true, false}) {
      chart.SetChart3D(threeD);
      chart.SetSeriesVisible(2, allShown);
      chart.SetSeriesVisible(5, allShown);
      Plot(chart)->replot(QCustomPlot::rpImmediateRefresh);
      const QImage screen = Plot(chart)->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QImage picture = chart.RenderToImage(screen.width(), screen.height()).convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(screen.size(), picture.size());
      int coloured = 0, differing = 0;
      for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
          const QRgb a = screen.pixel(x, y), b = picture.pixel(x, y);
          if (Grey(a) && Grey(b)) continue;
          ++coloured;
          differing += a != b;
        }
      const char* view = threeD ? (allShown ? "3D" : "3D, two hidden") : (allShown ? "2D" : "2D, two hidden");
      EXPECT_GT(coloured, 10'000) << view;
      EXPECT_EQ(differing, 0) << view;
    }
}

}  // namespace
}  // namespace qx770
