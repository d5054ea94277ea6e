// A set joined from several logs on the chart: the line breaks at a gap
// (every point, and each pixel column's extremes), the logs' starts and
// names and the gap are marked, on screen pictures and in a PDF.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include "components/chart/LineDecimation.h"
#include "components/chart_support.h"
#include "data/Decimation.h"
#include "support/HostTools.h"

namespace qx770 {
namespace {

using test::Plot;

// The pieces of a line, split at its breaks.
std::vector<QPolygonF> Pieces(const QPolygonF& line, const std::vector<int>& breaks) {
  std::vector<QPolygonF> pieces;
  int start = 0;
  for (std::size_t k = 0; k <= breaks.size(); ++k) {
    const int end = k < breaks.size() ? breaks[k] : int(line.size());
    pieces.push_back(line.mid(start, end - start));
    start = end;
  }
  return pieces;
}

// Values `low` up to record `jump`, `high` from there: drawn with y = value.
TEST(ChartJoinLine, TheLineBreaksAtAGapAndEachSideKeepsItsOwnValues) {
  const struct {
    const char* what;
    std::size_t count, first, jump;
    double dx;
    bool dense;
  } cases[] = {
      {"every point", 40, 0, 20, 10.0, false},
      {"every point, a stretch", 40, 5, 20, 10.0, false},
      {"column extremes", 1'000'000, 0, 500'000, 0.0005, true},
      {"column extremes, off the block grid", 1'000'000, 3, 654'321, 0.0007, true},
  };
  for (const auto& c : cases) {
    std::vector<double> v(c.count, 10.0);
    std::fill(v.begin() + std::ptrdiff_t(c.jump), v.end(), 90.0);
    MinMaxLevels levels;
    levels.Build(v.data(), v.size());
    LineRequest r;
    r.values = v.data(), r.levels = &levels;
    r.first = c.first, r.last = c.count - 1;
    r.x0 = 0.25, r.dx = c.dx, r.y0 = 0, r.dy = 1;
    for (bool gap : {false, true}) {
      r.gaps = gap ? std::vector<std::size_t>{c.jump} : std::vector<std::size_t>{};
      bool dense = false;
      std::vector<int> breaks;
      const QPolygonF line = LinePixelsFor(r, &dense, &breaks);
      EXPECT_EQ(dense, c.dense) << c.what;
      const std::vector<QPolygonF> pieces = Pieces(line, breaks);
      ASSERT_EQ(pieces.size(), gap ? 2u : 1u) << c.what;
      if (!gap) continue;
      for (std::size_t k = 0; k < 2; ++k)
        for (const QPointF& p : pieces[k]) ASSERT_EQ(p.y(), k == 0 ? 10.0 : 90.0) << c.what << " piece " << k;
      if (!c.dense) {
        EXPECT_EQ(pieces[0].size(), int(c.jump - c.first)) << c.what;
        EXPECT_EQ(pieces[1].first().x(), 0.25 + c.dx * double(c.jump - c.first)) << c.what;
      }
    }
  }
}

// A joined set: log A (records 0..n/2-1, series 0 at 20) and log B (the rest,
// at 80), with a gap before B.
std::shared_ptr<TrendDataSet> Joined(std::size_t n) {
  auto set = std::make_shared<TrendDataSet>();
  for (int s = 0; s < kSeriesCount; ++s) set->Series(s).assign(n, 50.0);
  std::fill(set->TempSv.begin(), set->TempSv.begin() + std::ptrdiff_t(n / 2), 20.0);
  std::fill(set->TempSv.begin() + std::ptrdiff_t(n / 2), set->TempSv.end(), 80.0);
  test::AddSecondLabels(*set, n);  // a second apart; B starts 50 minutes later
  LabelArray labels;
  char text[32];
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t t = 8 * 3600 + i + (i >= n / 2 ? 3000 : 0);
    std::snprintf(text, sizeof text, "2026-03-02 %02zu:%02zu:%02zu", t / 3600, t / 60 % 60, t % 60);
    labels.push_back(text);
  }
  set->Labels = labels;
  set->Parts = {{"ALPHA.DAT", 0}, {"BRAVO.DAT", n / 2}};
  set->Gaps = {n / 2};
  return set;
}

class ChartJoin : public ::testing::Test {
 protected:
  void SetUp() override {
    chart.resize(1001, 545);
    chart.show();
  }
  // The chart of set with series 0 alone, green, on 0..100.
  QImage Picture(std::shared_ptr<TrendDataSet> set, bool threeD) {
    test::Load(chart, set);
    chart.SetChart3D(threeD);
    chart.SetAxisMin(0, 0);
    chart.SetAxisMax(0, 100);
    chart.SetSeriesColor(0, 0x00FF00);
    for (int s = 1; s < kSeriesCount; ++s) chart.SetSeriesVisible(s, false);
    return chart.RenderToImage(1001, 545);
  }
  // The chart printed to a PDF, as pdftotext lays its text out; empty when
  // the print or the tool fails.
  QString PrintedText() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("chart.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    EXPECT_TRUE(chart.PrintChart(printer));
    const test::ToolRun text = test::RunHostTool("pdftotext", {"-layout", test::HostPath(pdf), "-"}, 30000);
    EXPECT_NE(text.exitCode, -1);
    return QString::fromUtf8(text.out);
  }
  // Green pixels in the pixel columns [x0, x1] on the rows well between the
  // values 20 and 80 (clear of the pen, and of a 3D ribbon's depth).
  int GreenBetween(const QImage& image, int x0, int x1) {
    const int top = int(Plot(chart)->yAxis->coordToPixel(80)) + 10;
    const int bottom = int(Plot(chart)->yAxis->coordToPixel(20)) - 10;
    int count = 0;
    for (int x = x0; x <= x1; ++x)
      for (int y = top; y <= bottom; ++y)
        count += qGreen(image.pixel(x, y)) - std::max(qRed(image.pixel(x, y)), qBlue(image.pixel(x, y))) > 80;
    return count;
  }
  static bool Dark(QRgb p) { return qRed(p) < 0x90 && qGreen(p) < 0x90 && qBlue(p) < 0x90; }
  ChartComponent chart;
};

TEST_F(ChartJoin, PicturesBreakTheLineAtTheGapAndMarkEachLogsStart) {
  for (const std::size_t n : {40u, 1'000'000u})
    for (const bool threeD : {false, true}) {
      const std::string what = std::to_string(n) + (threeD ? " 3D" : " 2D");
      auto set = Joined(n);
      const QImage broken = Picture(set, threeD);
      // From the last point of ALPHA to BRAVO's first (one column when
      // dense), and as far as a 3D ribbon sweeps to the right.
      QCPAxis* x = Plot(chart)->xAxis;
      const int xa = int(std::floor(x->coordToPixel(double(n / 2) - 1))) - 1;
      const int xb = int(std::ceil(x->coordToPixel(double(n / 2)))) + 14;
      EXPECT_EQ(GreenBetween(broken, xa, xb), 0) << what;
      set->Gaps.clear();
      EXPECT_GT(GreenBetween(Picture(set, threeD), xa, xb), 10) << what << ": without the gap the line joins";

      // BRAVO's start: a dashed line over the plot's height, its name to
      // the right of it at the top; ALPHA's name at the left edge.
      const QRect area = Plot(chart)->axisRect()->rect();
      const int xs = int(std::lround(x->coordToPixel(double(n / 2))));
      int dark = 0, light = 0;
      for (int y = area.top() + 30; y < area.bottom() - 30; ++y) (Dark(broken.pixel(xs, y)) ? dark : light)++;
      EXPECT_GT(dark, 20) << what;
      EXPECT_GT(light, 20) << what << ": dashed";
      for (int left : {xs + 2, area.left() + 2}) {
        int text = 0;
        for (int y = area.top() + 1; y < area.top() + 16; ++y)
          for (int xx = left; xx < left + 50; ++xx) text += Dark(broken.pixel(xx, y));
        EXPECT_GT(text, 30) << what << ": a name at " << left;
      }
    }
}

// pdftotext reads the names and the gap's length off a printed page.
TEST_F(ChartJoin, APrintNamesTheLogsAndTheGap) {
  Picture(Joined(1000), false);
  const QString page = PrintedText();
  EXPECT_TRUE(page.contains("ALPHA.DAT")) << page.toStdString();
  EXPECT_TRUE(page.contains("BRAVO.DAT")) << page.toStdString();
  EXPECT_TRUE(page.contains("gap 00:50:01")) << page.toStdString();
}

// The range window's chart shows a stretch: a log that starts before it is
// named at the left edge, a start inside it is marked.
TEST_F(ChartJoin, AStretchNamesTheLogAtItsLeftEdge) {
  auto set = Joined(1000);
  set->Parts.push_back({"CHARLIE.DAT", 800});
  ChartDataArray array;
  array.AddDataSet(set, 600, 999);
  chart.LoadChartData(array);
  const QString page = PrintedText();
  EXPECT_FALSE(page.contains("ALPHA.DAT")) << page.toStdString();
  EXPECT_TRUE(page.contains("BRAVO.DAT")) << page.toStdString();
  EXPECT_TRUE(page.contains("CHARLIE.DAT")) << page.toStdString();
  EXPECT_FALSE(page.contains("gap")) << "the gap lies before the stretch";
}

}  // namespace
}  // namespace qx770
