// A run compared with the shown one on the chart: its legend entries, its
// dashed lighter lines placed by time, the read-out of both runs, and what
// takes the comparison away.
#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <QtTest/QTest>

#include "components/chart/ChartReadout.h"
#include "components/chart/CompareOverlay.h"
#include "components/chart_support.h"
#include "data/LogReader.h"

namespace qx770 {
namespace {

using test::Load;
using test::Plot;

// Six records a minute apart; the program (temperature SV 25 -> 60) starts
// at the third, 120 s in.
const char* const kShownLog =
    "1\t2026-03-02\t08:00:00\t25.0\t24.1\t40.0\t50.0\t48.0\t30.0\r\n"
    "2\t2026-03-02\t08:01:00\t25.0\t24.6\t38.5\t50.0\t49.0\t28.0\r\n"
    "3\t2026-03-02\t08:02:00\t60.0\t26.0\t90.0\t50.0\t49.5\t27.5\r\n"
    "4\t2026-03-02\t08:03:00\t60.0\t35.2\t95.0\t80.0\t55.0\t70.0\r\n"
    "5\t2026-03-02\t08:04:00\t60.0\t44.8\t92.5\t80.0\t62.5\t75.0\r\n"
    "6\t2026-03-02\t08:05:00\t60.0\t52.3\t80.0\t80.0\t70.0\t72.5\r\n";
// Four records 90 s apart on another day, PV with two decimals; its program
// starts at the third, 180 s in.
const char* const kComparedLog =
    "1\t2026-02-11\t13:00:00\t25.0\t23.85\t41.0\t50.0\t47.5\t31.0\r\n"
    "2\t2026-02-11\t13:01:30\t25.0\t24.40\t39.0\t50.0\t48.2\t29.0\r\n"
    "3\t2026-02-11\t13:03:00\t60.0\t30.15\t93.0\t80.0\t51.0\t65.0\r\n"
    "4\t2026-02-11\t13:04:30\t60.0\t41.10\t94.0\t80.0\t58.8\t74.0\r\n";

std::shared_ptr<const TrendDataSet> Parse(const char* log) {
  auto set = std::make_shared<TrendDataSet>();
  EXPECT_TRUE(ParseLogBuffer(log, *set).ok);
  return set;
}

std::shared_ptr<ComparedRun> RunOf(std::shared_ptr<const TrendDataSet> data, const char* name = "RUN_0312.DAT") {
  auto run = std::make_shared<ComparedRun>();
  run->data = std::move(data);
  run->name = QString::fromLatin1(name);
  return run;
}

class ChartCompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->addWidget(chart);
    window.resize(1081, 625);
    window.show();
    for (int s = 0; s < kSeriesCount; ++s) chart->SetSeriesLegend(s, QString::fromLatin1(kSeriesLegends[s]));
    for (int s = 3; s < kSeriesCount; ++s) chart->SetSeriesAxis(s, 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override { SetSessionAlignMode(AlignMode::ElapsedTime); }
  void Show(std::shared_ptr<const TrendDataSet> set) {
    shown = set;
    Load(*chart, std::move(set));
    Replot();
  }
  // set shown with its TEMP. SV blue, the temperature axis from -10 to 40.
  void ShowBlueOnMinus10To40(std::shared_ptr<const TrendDataSet> set) {
    Show(std::move(set));
    chart->OpenData(3, 6, 1);
    chart->SetSeriesColor(0, 0x0000FF);
    chart->CloseData(3);
    chart->SetAxisMin(0, -10);
    chart->SetAxisMax(0, 40);
  }
  void Replot() { Plot(*chart)->replot(QCustomPlot::rpImmediateRefresh); }
  ChartReadout* readout() { return chart->findChild<ChartReadout*>(); }
  int XOf(double point) { return int(std::lround(Plot(*chart)->xAxis->coordToPixel(point))); }
  // The read-out's lines under the mouse at a point, from the compared run's
  // first line on.
  QStringList ComparedLinesAt(std::size_t point) {
    QTest::mouseMove(Plot(*chart), QPoint(XOf(double(point)), Plot(*chart)->axisRect()->rect().center().y()));
    QApplication::processEvents();
    EXPECT_EQ(readout()->Cursor(), point);
    const QStringList lines = readout()->Lines();
    for (qsizetype i = 0; i < lines.size(); ++i)
      if (lines[i].startsWith(QStringLiteral("RUN_0312.DAT: "))) return lines.mid(i);
    return {};
  }
  QStringList LegendTexts() {
    QStringList texts;
    QCPLegend* legend = Plot(*chart)->legend;
    for (int i = 0; i < legend->itemCount(); ++i)
      if (auto* item = qobject_cast<QCPPlottableLegendItem*>(legend->item(i))) texts << item->plottable()->name();
    return texts;
  }

  QWidget window;
  ChartComponent* chart = new ChartComponent(&window);
  std::shared_ptr<const TrendDataSet> shown;
};

// Values picked from the two logs above by hand. By elapsed time shown
// record i (60 i s) reads the compared record nearest 60 i s: 0 -> 0 s,
// 1 -> 90 s, 2 -> 90 s (30 s off, against 60 s to 180 s), 4 -> 270 s, and 5
// (300 s) lies past the compared run's last record (270 s). At program start
// the compared run is 60 s further on: shown record 2 reads 180 s.
TEST_F(ChartCompareTest, ReadOutListsBothRunsAndTheirDifference) {
  Show(Parse(kShownLog));
  readout()->SetMarker(ChartReadout::MarkerA, 3);
  chart->SetComparison(RunOf(Parse(kComparedLog)));
  Replot();
  EXPECT_EQ(readout()->Marker(ChartReadout::MarkerA), 3u) << "a comparison keeps the markers";
  readout()->ClearMarkers();
  const struct {
    AlignMode mode;
    std::size_t point;
    const char* shownPv;  // the shown run's line
    QStringList lines;    // the compared run's
  } cases[] = {
      {AlignMode::ElapsedTime,
       1,
       "TEMP. PV: 24.6 °C",
       {"RUN_0312.DAT: 2026-02-11 13:01:30", "TEMP. SV (RUN_0312.DAT): 25.0 °C, Δ 0.0 °C",
        "TEMP. PV (RUN_0312.DAT): 24.40 °C, Δ +0.20 °C", "TEMP. MV (RUN_0312.DAT): 39.0 %, Δ -0.5 %",
        "HUMI. SV (RUN_0312.DAT): 50.0 %, Δ 0.0 %", "HUMI. PV (RUN_0312.DAT): 48.2 %, Δ +0.8 %",
        "HUMI. MV (RUN_0312.DAT): 29.0 %, Δ -1.0 %"}},
      {AlignMode::ElapsedTime,
       2,
       "TEMP. PV: 26.0 °C",
       {"RUN_0312.DAT: 2026-02-11 13:01:30", "TEMP. SV (RUN_0312.DAT): 25.0 °C, Δ +35.0 °C",
        "TEMP. PV (RUN_0312.DAT): 24.40 °C, Δ +1.60 °C", "TEMP. MV (RUN_0312.DAT): 39.0 %, Δ +51.0 %",
        "HUMI. SV (RUN_0312.DAT): 50.0 %, Δ 0.0 %", "HUMI. PV (RUN_0312.DAT): 48.2 %, Δ +1.3 %",
        "HUMI. MV (RUN_0312.DAT): 29.0 %, Δ -1.5 %"}},
      {AlignMode::ElapsedTime,
       4,
       "TEMP. PV: 44.8 °C",
       {"RUN_0312.DAT: 2026-02-11 13:04:30", "TEMP. SV (RUN_0312.DAT): 60.0 °C, Δ 0.0 °C",
        "TEMP. PV (RUN_0312.DAT): 41.10 °C, Δ +3.70 °C", "TEMP. MV (RUN_0312.DAT): 94.0 %, Δ -1.5 %",
        "HUMI. SV (RUN_0312.DAT): 80.0 %, Δ 0.0 %", "HUMI. PV (RUN_0312.DAT): 58.8 %, Δ +3.7 %",
        "HUMI. MV (RUN_0312.DAT): 74.0 %, Δ +1.0 %"}},
      {AlignMode::ElapsedTime, 5, "TEMP. PV: 52.3 °C", {"RUN_0312.DAT: no record at this time"}},
      {AlignMode::ProgramStart,
       2,
       "TEMP. PV: 26.0 °C",
       {"RUN_0312.DAT: 2026-02-11 13:03:00", "TEMP. SV (RUN_0312.DAT): 60.0 °C, Δ 0.0 °C",
        "TEMP. PV (RUN_0312.DAT): 30.15 °C, Δ -4.15 °C", "TEMP. MV (RUN_0312.DAT): 93.0 %, Δ -3.0 %",
        "HUMI. SV (RUN_0312.DAT): 80.0 %, Δ -30.0 %", "HUMI. PV (RUN_0312.DAT): 51.0 %, Δ -1.5 %",
        "HUMI. MV (RUN_0312.DAT): 65.0 %, Δ -37.5 %"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    SetSessionAlignMode(c.mode);
    chart->RealignComparison();
    Replot();
    EXPECT_EQ(ComparedLinesAt(c.point), c.lines);
    EXPECT_TRUE(readout()->Lines().contains(QString::fromUtf8(c.shownPv))) << c.shownPv;
  }
  // A hidden series is left out for both runs; the markers measure the
  // shown run alone.
  chart->SetSeriesVisible(2, false);
  readout()->SetMarker(ChartReadout::MarkerA, 0);
  readout()->SetMarker(ChartReadout::MarkerB, 4);
  const QStringList lines = ComparedLinesAt(2);
  EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("TEMP. MV")));
  EXPECT_TRUE(readout()->Lines().contains(QStringLiteral("TEMP. PV: 20.7 °C, 5.175 °C/min")));
}

// One entry per shown series of the compared run, after the shown run's,
// in series order; hidden series have none.
TEST_F(ChartCompareTest, LegendEntriesCarryTheFileName) {
  Show(test::MakeTrend(100));
  chart->SetSeriesVisible(2, false);
  chart->SetComparison(RunOf(test::MakeTrend(50)));
  const QStringList base{"TEMP. SV", "TEMP. PV", "TEMP. MV", "HUMI. SV", "HUMI. PV", "HUMI. MV"};
  const QStringList compared{"TEMP. SV (RUN_0312.DAT)", "TEMP. PV (RUN_0312.DAT)", "HUMI. SV (RUN_0312.DAT)",
                             "HUMI. PV (RUN_0312.DAT)", "HUMI. MV (RUN_0312.DAT)"};
  EXPECT_EQ(LegendTexts(), base + compared);
  chart->SetSeriesVisible(4, false);
  chart->SetSeriesVisible(2, true);
  chart->SetSeriesLegend(0, QStringLiteral("T SV"));
  const QStringList renamed{"T SV (RUN_0312.DAT)", "TEMP. PV (RUN_0312.DAT)", "TEMP. MV (RUN_0312.DAT)",
                            "HUMI. SV (RUN_0312.DAT)", "HUMI. MV (RUN_0312.DAT)"};
  EXPECT_EQ(LegendTexts(), QStringList{"T SV"} + base.mid(1) + renamed);
  chart->RemoveComparison();
  EXPECT_EQ(LegendTexts().size(), 6);
}

// The compared run's constant TEMP. SV (7.5) is a dashed line in red
// halfway to white (255, 127, 127), on screen and in a picture. Its 100
// records lie 2 s apart on an axis of records 1 s apart, so it ends at
// record 198, not 99.
TEST_F(ChartCompareTest, DashedLighterLinePlacedByTime) {
  ShowBlueOnMinus10To40(test::MakeTrend(300));
  auto compared = std::make_shared<TrendDataSet>();
  for (int i = 0; i < 100; ++i) {
    char label[32];
    std::snprintf(label, sizeof label, "2026-03-05 10:%02d:%02d", 2 * i / 60, 2 * i % 60);
    compared->Labels.push_back(label);
    for (int s = 0; s < kSeriesCount; ++s) compared->Series(s).push_back(s == 0 ? 7.5 : 200.0);
  }
  chart->SetComparison(RunOf(compared));
  Replot();
  const int y = int(std::lround(Plot(*chart)->yAxis->coordToPixel(7.5)));
  const auto pink = [](QRgb p) {
    return qRed(p) > 230 && qGreen(p) >= 100 && qGreen(p) <= 200 && std::abs(qGreen(p) - qBlue(p)) < 12;
  };
  for (const QImage& image :
       {Plot(*chart)->grab().toImage(), chart->RenderToImage(Plot(*chart)->width(), Plot(*chart)->height())}) {
    std::vector<int> columns;  // the columns the line colours
    for (int x = 0; x < image.width(); ++x)
      for (int dy = -1; dy <= 1; ++dy)
        if (pink(image.pixel(x, y + dy))) {
          columns.push_back(x);
          break;
        }
    ASSERT_FALSE(columns.empty());
    EXPECT_NEAR(columns.front(), XOf(0), 2);
    EXPECT_NEAR(columns.back(), XOf(198), 6);
    const double span = XOf(198) - XOf(0);
    EXPECT_GT(columns.size(), 0.5 * span) << "dashes 6 on, 4 off";
    EXPECT_LT(columns.size(), 0.75 * span) << "dashes 6 on, 4 off";
  }
}

// A dense compared line (6,000 records over some 900 columns) is drawn as
// dashes too: its level stretch in dashes along the row, its step from 7.5
// to 30 in dashes down the step's column.
TEST_F(ChartCompareTest, DenseLineDashedAlongAndDownSteps) {
  ShowBlueOnMinus10To40(test::MakeTrend(6000));
  auto compared = std::make_shared<TrendDataSet>();
  test::AddSecondLabels(*compared, 6000);
  for (int s = 0; s < kSeriesCount; ++s)
    for (int i = 0; i < 6000; ++i) compared->Series(s).push_back(s == 0 ? (i < 3000 ? 7.5 : 30.0) : 200.0);
  chart->SetComparison(RunOf(compared));
  Replot();
  const QImage image = Plot(*chart)->grab().toImage();
  const QRgb pink = qRgb(255, 127, 127);
  const int low = int(std::lround(Plot(*chart)->yAxis->coordToPixel(7.5)));
  const int high = int(std::lround(Plot(*chart)->yAxis->coordToPixel(30.0)));
  int along = 0;
  for (int x = XOf(100); x < XOf(2900); ++x)
    for (int dy = -1; dy <= 1; ++dy)
      if (image.pixel(x, low + dy) == pink) {
        ++along;
        break;
      }
  const double span = XOf(2900) - XOf(100);
  EXPECT_GT(along, 0.5 * span);
  EXPECT_LT(along, 0.7 * span);
  // The column of the step: pink in pieces down from 30 to 7.5.
  int down = 0, pieces = 0;
  bool inPiece = false;
  for (int y = high + 1; y < low; ++y) {
    bool here = false;
    for (int dx = -1; dx <= 1; ++dx) here = here || image.pixel(XOf(3000) + dx, y) == pink;
    down += here;
    pieces += here && !inPiece;
    inPiece = here;
  }
  EXPECT_GT(down, 0.45 * (low - high));
  EXPECT_LT(down, 0.75 * (low - high));
  EXPECT_GE(pieces, 3);
}

// Another set takes the comparison away; another stretch of the same set
// keeps it, read from its own first record; so does a grown set.
TEST_F(ChartCompareTest, RemovedByAnotherSetKeptForAStretch) {
  auto set = std::make_shared<TrendDataSet>(*Parse(kShownLog));
  Show(set);
  chart->SetComparison(RunOf(Parse(kComparedLog)));
  int changes = 0;
  QObject::connect(chart, &ChartComponent::ComparisonChanged, [&] { ++changes; });

  ChartDataArray stretch;
  stretch.AddDataSet(set, 2, 5);
  chart->LoadChartData(stretch);
  Replot();
  ASSERT_TRUE(chart->Comparison());
  EXPECT_EQ(ComparedLinesAt(0).value(0), "RUN_0312.DAT: 2026-02-11 13:01:30") << "point 0 is record 2";
  EXPECT_EQ(ComparedLinesAt(2).value(0), "RUN_0312.DAT: 2026-02-11 13:04:30") << "point 2 is record 4";

  Show(set);
  chart->GrowData([&] {
    set->Append(*Parse("7\t2026-03-02\t08:06:00\t60.0\t55.0\t75.0\t80.0\t71.0\t70.0\r\n"));
    return std::size_t(6);
  });
  ASSERT_TRUE(chart->Comparison());
  EXPECT_EQ(chart->Comparison()->alignment.places.size(), 4u);
  EXPECT_EQ(chart->Comparison()->alignedCount, 7u) << "lined up with the grown set";
  EXPECT_EQ(changes, 0);

  Show(Parse(kComparedLog));
  EXPECT_FALSE(chart->Comparison());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(LegendTexts().size(), 6);
  EXPECT_TRUE(ComparedLinesAt(1).isEmpty());
}

// Records from..to-1 of a log sampled every `interval` seconds from
// 2026-03-02 08:00:00, its temperature SV stepping from 25 to 60 at record
// svAt (never when 0), the other series wandering.
std::shared_ptr<TrendDataSet> Sampled(std::size_t from, std::size_t to, int interval, std::size_t svAt, double lift) {
  auto set = std::make_shared<TrendDataSet>();
  for (std::size_t i = from; i < to; ++i) {
    const long t = 8 * 3600 + long(i) * interval;
    char text[32];
    std::snprintf(text, sizeof text, "2026-03-02 %02ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
    set->Labels.push_back(text);
    set->TempSv.push_back(svAt && i >= svAt ? 60.0 : 25.0);
    for (int s = 1; s < kSeriesCount; ++s)
      set->Series(s).push_back(lift + 10.0 * s + 5.0 * std::sin(double(i) * 0.05 * s));
  }
  return set;
}

// Appends through the chart's path, as the follower makes them (its last
// record dropped and read again with the new ones, or not): the compared
// run's places are those of a full alignment of the grown log, and the
// picture is that of a chart given the grown log and the comparison afresh.
// The compared run, 3000 records a second apart, outlasts the shown one at
// first (most of it lies past its end, beyond the records placed there).
TEST_F(ChartCompareTest, AppendsGiveWhatAFreshComparisonGives) {
  const struct {
    const char* what;
    AlignMode mode;
    std::size_t shownSvAt;
    bool dropLast;
    std::vector<std::size_t> steps;  // shown records after each append
  } cases[] = {
      {"by elapsed time", AlignMode::ElapsedTime, 0, false, {60, 61, 75, 200, 400}},
      {"by elapsed time, the last record read again", AlignMode::ElapsedTime, 0, true, {60, 61, 75, 200, 400}},
      // The compared program starts at 2500 s, the shown one at 200 s: most
      // of the compared run lies before the shown run's start.
      {"at program start", AlignMode::ProgramStart, 20, false, {60, 61, 75, 200, 400}},
      {"at program start, not yet in the shown log at first", AlignMode::ProgramStart, 100, true,
       {60, 80, 150, 400, 420}},
  };
  const std::shared_ptr<const TrendDataSet> compared = Sampled(0, 3000, 1, 2500, 3.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetSessionAlignMode(c.mode);
    auto set = Sampled(0, c.steps[0], 10, c.shownSvAt, 0.0);
    Show(set);
    chart->SetComparison(RunOf(compared));
    for (std::size_t k = 1; k < c.steps.size(); ++k) {
      const ComparedRun* before = chart->Comparison().get();
      chart->GrowData([&] {
        if (c.dropLast) set->Truncate(set->Count() - 1);
        const std::size_t first = set->Count();
        set->Append(*Sampled(first, c.steps[k], 10, c.shownSvAt, 0.0));
        return first;
      });
      const std::shared_ptr<const ComparedRun> run = chart->Comparison();
      ASSERT_TRUE(run);
      const RunAlignment fresh = AlignRuns(*set, *compared, c.mode);
      EXPECT_EQ(run->alignment.mode, fresh.mode) << c.steps[k];
      EXPECT_EQ(run->alignment.offset, fresh.offset) << c.steps[k];
      EXPECT_EQ(run->alignment.places, fresh.places) << c.steps[k];
      EXPECT_EQ(run->alignedCount, set->Count());
      ASSERT_EQ(run->blockPlaces.size(), 2u);  // blocks of 16 and 256 records
      for (std::size_t level = 0, block = 16; level < 2; ++level, block *= 16)
        for (std::size_t b = 0; b < run->blockPlaces[level].size(); ++b)
          ASSERT_EQ(run->blockPlaces[level][b], fresh.places[b * block]) << "level " << level << ", block " << b;
      if (k + 1 == c.steps.size()) EXPECT_EQ(run.get(), before) << "the last append extends the run in place";
    }
    Replot();
    ChartComponent fresh;
    for (int s = 0; s < kSeriesCount; ++s) fresh.SetSeriesLegend(s, QString::fromLatin1(kSeriesLegends[s]));
    for (int s = 3; s < kSeriesCount; ++s) fresh.SetSeriesAxis(s, 1);
    Load(fresh, std::make_shared<TrendDataSet>(*set));
    fresh.SetComparison(RunOf(compared));
    EXPECT_TRUE(chart->RenderToImage(1001, 545) == fresh.RenderToImage(1001, 545)) << "the picture";
  }
}

}  // namespace
}  // namespace qx770
