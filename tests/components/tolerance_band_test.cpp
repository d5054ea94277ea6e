// The chart's tolerance band as drawn: its pixels against a reference worked
// out from the values and the axes (SV ± tolerance, the blend of the PV's
// colour written out in decimals), the red strip against the records that
// are outside by hand, in a printed page, and nothing at all while it is off.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QTemporaryDir>
#include <cmath>
#include <set>
#include <string>

#include "components/chart/ToleranceBand.h"
#include "components/chart_support.h"
#include "data/LogReader.h"
#include "support/LogNumbers.h"
#include "support/PrintedPage.h"

namespace qx770 {
namespace {

using test::Fixed;
using test::Load;
using test::Plot;

constexpr int kWidth = 600, kHeight = 400;
constexpr QRgb kRed = qRgb(255, 0, 0);

// A log whose temperature loop holds SV 25.0 and the PV texts given, one
// record a second; humidity SV 50.0 and PV 50.0, MVs 40.0 and 60.0.
std::shared_ptr<TrendDataSet> LogOf(const std::vector<std::string>& pv) {
  std::string log;
  for (std::size_t i = 0; i < pv.size(); ++i) {
    char time[16];
    std::snprintf(time, sizeof time, "08:%02zu:%02zu", i / 60 % 60, i % 60);
    log += std::to_string(i + 1) + "\t2026-03-02\t" + time + "\t25.0\t" + pv[i] + "\t40.0\t50.0\t50.0\t60.0\r\n";
  }
  auto set = std::make_shared<TrendDataSet>();
  EXPECT_TRUE(ParseLogBuffer(log, *set, 1).ok);
  return set;
}

class ToleranceBandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chart.resize(kWidth, kHeight);
    chart.show();
    for (int s = 3; s < kSeriesCount; ++s) chart.SetSeriesAxis(s, 1);
    chart.SetBandTolerances({2.0, 5.0});
  }
  // Laid out for the screen, so the axes map as in the picture, which is
  // drawn at the plot's own size (the widget may be wider than asked).
  void Layout() { Plot(chart)->replot(QCustomPlot::rpImmediateRefresh); }
  double X(double key) { return Plot(chart)->xAxis->coordToPixel(key); }
  QRect Rect() { return Plot(chart)->axisRect()->rect(); }
  QImage Render() { return chart.RenderToImage(Plot(chart)->width(), Plot(chart)->height()); }
  // The time axis' ticks reach into the plot, over the strip.
  bool NearTick(int c) {
    for (double tick : Plot(chart)->xAxis->tickVector())
      if (std::abs(c - X(tick)) < 2) return true;
    return false;
  }

  ChartComponent chart;
};

// The strip's row: pure red under the columns of the records outside. A
// record owns the pixels within half a record's width of its X; a column is
// checked only where it lies clear of such an edge. The whole log, and
// records 2..10 of it as the range window shows them.
TEST_F(ToleranceBandTest, StripMarksTheRecordsOutsideAndNotThoseOnTheEdge) {
  // Outside: 27.1 and 22.9 (records 3, 4) and 27.1 (record 9); on the edge, inside: 27.0 (2) and 23.0 (7).
  const auto set =
      LogOf({"25.0", "25.5", "27.0", "27.1", "22.9", "24.0", "26.0", "23.0", "25.0", "27.1", "25.0", "25.0"});
  const std::set<int> outside = {3, 4, 9};
  for (const auto& [first, last] : {std::pair{0, 11}, std::pair{2, 10}}) {
    ChartDataArray array;
    array.AddDataSet(set, std::size_t(first), std::size_t(last));
    chart.LoadChartData(array);
    chart.SetToleranceBand(true);
    Layout();
    const double half = (X(1) - X(0)) / 2;
    const QImage image = Render();
    const int row = Rect().bottom() - 2;
    int marked = 0;
    for (int c = Rect().left(); c <= Rect().right(); ++c) {
      bool want = false, unsure = false;
      for (int i = first; i <= last; ++i) {
        const double from = X(i - first) - half, to = X(i - first) + half;
        unsure = unsure || std::abs(c - from) < 1 || std::abs(c + 1 - to) < 1;
        want = want || (outside.count(i) && from < c + 1 && to > c);
      }
      if (unsure || NearTick(c)) continue;
      EXPECT_EQ(image.pixel(c, row) == kRed, want) << "records " << first << ".." << last << ", column " << c;
      marked += want;
    }
    EXPECT_GT(marked, 100);
    const int c3 = int(X(3 - first)) + 4;  // clear of record 3's tick
    for (int y = Rect().bottom() - ToleranceBand::kStripHeight; y < Rect().bottom(); ++y)
      EXPECT_EQ(image.pixel(c3, y), kRed) << "strip row " << y;
    EXPECT_NE(image.pixel(c3, Rect().bottom() - ToleranceBand::kStripHeight - 1), kRed) << "above the strip";
  }
}

// Many records a column: a column is marked when it holds a record outside,
// the last record (on the plot's right edge) in the last column.
TEST_F(ToleranceBandTest, StripOfADenseViewMarksTheColumnsOfTheRecordsOutside) {
  std::vector<std::string> pv(20000, "25.0");
  const std::vector<int> outside = {5000, 5001, 5002, 12345, 19999};
  for (int i : outside) pv[std::size_t(i)] = "30.0";
  pv[7000] = "27.0";  // on the edge
  Load(chart, LogOf(pv));
  chart.SetToleranceBand(true);
  // At some widths the last record lies exactly one past the last column,
  // which its mark must take.
  for (const int width : {kWidth, 633, 646}) {
    chart.resize(width, kHeight);
    Layout();
    std::set<int> want;
    for (int i : outside) want.insert(std::min(int(std::floor(X(i))), Rect().right()));
    const QImage image = Render();
    std::set<int> got;
    for (int c = Rect().left(); c <= Rect().right(); ++c)
      if (NearTick(c) ? want.count(c) : image.pixel(c, Rect().bottom() - 1) == kRed) got.insert(c);
    EXPECT_EQ(got, want) << "chart " << width << " pixels wide";
  }
}

// Per column of the plot: rows inside SV ± tolerance show the PV's colour
// at the band's opacity over what lies beneath (humidity's band first, the
// temperature's over it), rows outside are untouched. Rows near a band's
// edge or a line are left out.
TEST_F(ToleranceBandTest, BandPixelsLieBetweenSvMinusAndPlusTheTolerance) {
  // Temperature: SV 25.0 soaks for 100 records, then ramps to 35.0; PV = SV + 0.5.
  std::string log;
  std::vector<double> sv;
  for (int i = 0; i < 200; ++i) {
    sv.push_back(i < 100 ? 25.0 : 25.0 + 0.1 * (i - 99));
    char line[160];
    std::snprintf(line, sizeof line, "%d\t2026-03-02\t08:%02d:%02d\t%s\t%s\t40.0\t50.0\t50.0\t60.0\r\n", i + 1, i / 60,
                  i % 60, Fixed(sv.back(), 1).c_str(), Fixed(sv.back() + 0.5, 1).c_str());
    log += line;
  }
  auto set = std::make_shared<TrendDataSet>();
  ASSERT_TRUE(ParseLogBuffer(log, *set, 1).ok);
  Load(chart, set);
  chart.SetSeriesVisible(2, false);
  chart.SetSeriesVisible(5, false);
  for (const bool humidityShown : {false, true}) {
    chart.SetSeriesVisible(4, humidityShown);
    chart.SetToleranceBand(false);
    const QImage off = Render();
    chart.SetToleranceBand(true);
    const QImage on = Render();
    Layout();
    const QCPAxis* y = Plot(chart)->yAxis;
    const QCPAxis* y2 = Plot(chart)->yAxis2;
    const auto blend = [](QRgb under, QRgb colour) {
      const double a = ToleranceBand::kBandAlpha / 255.0;
      const auto mix = [&](int c, int u) { return int(std::lround(c * a + u * (1 - a))); };
      return qRgb(mix(qRed(colour), qRed(under)), mix(qGreen(colour), qGreen(under)), mix(qBlue(colour), qBlue(under)));
    };
    const QRgb tempColour = QColor(0, 0, 255).rgb(), humiColour = QColor(0, 128, 128).rgb();  // the PVs' defaults
    int tinted = 0;
    for (int c = Rect().left() + 8; c < Rect().right() - 8; c += 5) {  // clear of the axes' ticks
      const double key = Plot(chart)->xAxis->pixelToCoord(c + 0.5);
      const double low = std::floor(key), t = key - low;
      const double s =
          sv[std::size_t(low)] + (low + 1 < 200 ? (sv[std::size_t(low) + 1] - sv[std::size_t(low)]) * t : 0);
      const double edges[] = {y->coordToPixel(s + 2), y->coordToPixel(s - 2), y2->coordToPixel(55),
                              y2->coordToPixel(45)};
      const double lines[] = {y->coordToPixel(s), y->coordToPixel(s + 0.5), y2->coordToPixel(50)};
      for (int r = Rect().top(); r <= Rect().bottom() - 8; ++r) {
        const double centre = r + 0.5;
        bool skip = false;
        for (double e : edges) skip = skip || std::abs(centre - e) < 1.5;
        for (double l : lines) skip = skip || std::abs(centre - l) < 3;
        if (skip) continue;
        QRgb want = off.pixel(c, r);
        if (humidityShown && centre > edges[2] && centre < edges[3]) want = blend(want, humiColour);
        if (centre > edges[0] && centre < edges[1]) want = blend(want, tempColour), ++tinted;
        const QRgb got = on.pixel(c, r);
        ASSERT_LE(std::abs(qRed(got) - qRed(want)) + std::abs(qGreen(got) - qGreen(want)) +
                      std::abs(qBlue(got) - qBlue(want)),
                  3)
            << "column " << c << ", row " << r << (humidityShown ? ", humidity shown" : "");
      }
    }
    EXPECT_GT(tinted, 500);
  }
}

// Turned on and off again, the chart is the picture it was, in 2D and 3D;
// hiding every PV leaves nothing to draw.
TEST_F(ToleranceBandTest, OffOrWithoutAPvTheChartIsUnchanged) {
  Load(chart, test::MakeNoisyTrend(30000));
  for (const bool threeD : {false, true}) {
    chart.SetChart3D(threeD);
    const QImage before = Render();
    chart.SetToleranceBand(true);
    EXPECT_NE(Render(), before) << "3D " << threeD;
    chart.SetSeriesVisible(1, false);
    chart.SetSeriesVisible(4, false);
    const QImage noPv = Render();
    chart.SetToleranceBand(false);
    EXPECT_EQ(Render(), noPv) << "3D " << threeD;
    chart.SetSeriesVisible(1, true);
    chart.SetSeriesVisible(4, true);
    EXPECT_EQ(Render(), before) << "3D " << threeD;
  }
}

// A followed log that grows, and rewrites its last record: the strip marks
// what came, a stretch that runs on across the growth included, and lets go
// of the record rewritten inside.
TEST_F(ToleranceBandTest, StripFollowsAGrowingLog) {
  std::vector<std::string> pv(40, "25.0");
  pv[38] = pv[39] = "30.0";
  const std::shared_ptr<TrendDataSet> set = LogOf(pv);
  Load(chart, set);
  chart.SetToleranceBand(true);
  Layout();
  chart.GrowData([&] {
    set->Append(*LogOf(std::vector<std::string>(40, "30.0")));
    return std::size_t(40);
  });
  chart.GrowData([&] {
    set->Truncate(79);
    set->Append(*LogOf({"25.0"}));
    return std::size_t(79);
  });
  Layout();
  const QImage image = Render();
  const int row = Rect().bottom() - 1;
  EXPECT_NE(image.pixel(int(X(20)) + 2, row), kRed);
  for (int i : {38, 39, 40, 60, 78}) EXPECT_EQ(image.pixel(int(X(i)) + 2, row), kRed) << "record " << i;
  EXPECT_NE(image.pixel(int(X(79)) - 2, row), kRed) << "the last record, rewritten inside";
}

// Printed, the band shows on paper: the PV's colour at the band's opacity
// over the white plot, as poppler draws the page.
TEST_F(ToleranceBandTest, BandShowsInAPrint) {
  Load(chart, test::MakeTrend(500));
  chart.SetBandTolerances({3.0, 3.0});
  QTemporaryDir dir;
  int counts[2] = {0, 0};
  for (const bool on : {false, true}) {
    chart.SetToleranceBand(on);
    const QString pdf = dir.filePath(on ? "on.pdf" : "off.pdf");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QString error;
    ASSERT_TRUE(chart.PrintChart(printer, &error)) << error.toStdString();
    const desktop::PrintedPage page = desktop::ReadPrintedPage(pdf);
    ASSERT_FALSE(page.pixels.isNull());
    const int tint = int(std::lround(255 * (1 - ToleranceBand::kBandAlpha / 255.0)));  // blue over white
    for (int y = 0; y < page.pixels.height(); ++y)
      for (int x = 0; x < page.pixels.width(); ++x) {
        const QRgb p = page.pixels.pixel(x, y);
        counts[on] += std::abs(qRed(p) - tint) <= 3 && std::abs(qGreen(p) - tint) <= 3 && qBlue(p) >= 252;
      }
  }
  EXPECT_LT(counts[0], 100);
  EXPECT_GT(counts[1], counts[0] + 2000);
}

}  // namespace
}  // namespace qx770
