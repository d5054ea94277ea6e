// The chart's contract with the windows: data hand-over, value blocks, axes,
// titles, colours, visibility and line width.
#include <gtest/gtest.h>

#include "components/Colour.h"
#include "components/chart_support.h"

namespace qx770 {
namespace {

using test::Load;
using test::MakeTrend;
using test::Plot;
using test::SeriesOf;

// gtest constructs a new fixture for each test, so every test starts from a newly built chart and
// no setting carries over from another.
class Chart : public ::testing::Test {
 protected:
  void SetUp() override {
    chart.resize(1001, 545);
    chart.show();
  }
  ChartComponent chart;
};

TEST_F(Chart, LoadReplacesAllDataAndSharesTheSetWithoutCopying) {
  auto big = MakeTrend(1000);
  Load(chart, big);
  // A fatal assertion, because the next check reads label 999 and needs all 1000 points.
  ASSERT_EQ(chart.PointCount(), 1000);
  EXPECT_EQ(chart.PointLabel(999), std::string(big->Labels[999]));
  // Comparing raw pointers proves that the series reads the caller's own set; equal contents in a
  // copy would not pass.
  EXPECT_EQ(SeriesOf(chart, 4)->Data()->set.get(), big.get());

  // The second set is smaller on purpose: anything left from the first 1000 points would show in
  // the count, the labels or the x range, which must shrink to 0..9.
  auto small = MakeTrend(10);
  small->Series(2)[9] = 123.5;
  Load(chart, small);
  EXPECT_EQ(chart.PointCount(), 10);
  EXPECT_EQ(chart.Value(2, 9), 123.5);
  EXPECT_EQ(chart.PointLabel(0), "2026-03-02 08:00:00");
  EXPECT_EQ(chart.PointLabel(10), "");
  EXPECT_DOUBLE_EQ(chart.GetXMin(), 0);
  EXPECT_DOUBLE_EQ(chart.GetXMax(), 9);
  for (int s = 0; s < kSeriesCount; ++s) {
    bool found = false;
    EXPECT_EQ(SeriesOf(chart, s)->getKeyRange(found), QCPRange(0, 9));
  }
}

TEST_F(Chart, ValueBlockAppliesAtCloseAndDefaultsToZero) {
  Load(chart, MakeTrend(50));
  // The first argument picks the kind of block: 1 holds values here, 3 holds colours in the colour
  // test below. Six series of 300 points are announced while 50 loaded points are still on the
  // chart.
  chart.OpenData(1, 6, 300);
  chart.SetValue(1, 7, 4.5);
  chart.SetPointLabel(7, "seven");
  chart.SetValue(6, 7, 1);    // no such series
  chart.SetValue(0, 300, 1);  // no such point
  EXPECT_EQ(chart.PointCount(), 50) << "nothing changes before CloseData";
  chart.CloseData(1);
  ASSERT_EQ(chart.PointCount(), 300);
  for (int s = 0; s < kSeriesCount; ++s)
    for (int p = 0; p < 300; ++p)
      if (s != 1 || p != 7) {
        // All cells but the one written must read zero, which shows both that the earlier trend is
        // gone and that the two out-of-range writes did not land in another cell.
        ASSERT_EQ(chart.Value(s, p), 0.0) << s << "," << p;
      }
  EXPECT_EQ(chart.Value(1, 7), 4.5);
  EXPECT_EQ(chart.PointLabel(7), "seven");
  EXPECT_EQ(chart.PointLabel(8), "");
  // The values span 0 to 4.5 and the automatic limits leave a margin on both sides, so both
  // comparisons are strict.
  EXPECT_LT(chart.GetAxisMin(0), 0.0);
  EXPECT_GT(chart.GetAxisMax(0), 4.5);
}

TEST_F(Chart, EmptyDataDrawsWithoutCrashing) {
  Load(chart, std::make_shared<TrendDataSet>());
  EXPECT_EQ(chart.PointCount(), 0);
  // An array with no set in it is a different case from the set without records loaded above; both
  // must give zero points.
  ChartDataArray nothing;
  chart.LoadChartData(nothing);
  EXPECT_EQ(chart.PointCount(), 0);
  EXPECT_EQ(chart.PointLabel(0), "");
  for (bool on : {false, true}) {
    chart.SetChart3D(on);
    EXPECT_EQ(chart.RenderToImage(400, 300).size(), QSize(400, 300));
  }
  chart.SetXRange(5, 1);
  chart.ResetZoom();
}

TEST_F(Chart, SecondaryAxisSeriesScaleTheRightAxis) {
  // The axes are assigned before loading, so the scaling done for the new data already has to
  // split the series: 0 to 2 on the left, 3 to 5 on the right.
  for (int s = 3; s < kSeriesCount; ++s) chart.SetSeriesAxis(s, 1);
  Load(chart, MakeTrend(500));  // temperature 0..35, humidity 225..260
  EXPECT_EQ(chart.GetSeriesAxis(3), 1);
  EXPECT_EQ(chart.GetSeriesAxis(2), 0);
  EXPECT_EQ(SeriesOf(chart, 5)->valueAxis(), Plot(chart)->yAxis2);
  EXPECT_EQ(SeriesOf(chart, 0)->valueAxis(), Plot(chart)->yAxis);
  // Humidity starts at 225, so a left maximum below 100 is possible only if series 3 to 5 are left
  // out of that axis. In the same way, a right minimum above 200 shows that temperature is left
  // out there.
  EXPECT_LT(chart.GetAxisMax(0), 100);
  EXPECT_LT(chart.GetAxisMin(0), -4);
  EXPECT_GT(chart.GetAxisMin(1), 200);
  EXPECT_GT(chart.GetAxisMax(1), 255);
}

TEST_F(Chart, AxisLimitsRoundTripAndMoveTheAxis) {
  chart.SetAxisMin(0, -12.25);
  chart.SetAxisMax(0, 80.5);
  chart.SetAxisMin(1, 0);
  chart.SetAxisMax(1, 100);
  EXPECT_EQ(chart.GetAxisMin(0), -12.25);
  EXPECT_EQ(chart.GetAxisMax(0), 80.5);
  EXPECT_EQ(Plot(chart)->yAxis->range(), QCPRange(-12.25, 80.5));
  EXPECT_EQ(Plot(chart)->yAxis2->range(), QCPRange(0, 100));
  chart.SetAxisMin(1, 150);  // above the maximum: kept as typed, drawn in order
  EXPECT_EQ(chart.GetAxisMin(1), 150);
  EXPECT_EQ(Plot(chart)->yAxis2->range(), QCPRange(100, 150));
}

TEST_F(Chart, TitlesSetAndClear) {
  // Index 0 is the left axis, 1 the right axis, 3 the x axis, and 2 the heading above the plot.
  chart.SetTitle(0, QStringLiteral("TEMP.(°C)"));
  chart.SetTitle(1, "HUMI.");
  chart.SetTitle(3, "TIME");
  EXPECT_EQ(Plot(chart)->yAxis->label(), QStringLiteral("TEMP.(°C)"));
  EXPECT_EQ(Plot(chart)->yAxis2->label(), "HUMI.");
  EXPECT_EQ(Plot(chart)->xAxis->label(), "TIME");
  // Looked up afresh on each call because setting or clearing the heading changes the layout. The
  // cast gives null when the top cell holds something other than a text element.
  const auto topTitle = [&]() -> QCPTextElement* {
    return qobject_cast<QCPTextElement*>(Plot(chart)->plotLayout()->element(0, 0));
  };
  // Counted before any heading exists, so the later comparison shows that clearing it also takes
  // its row away, even after the text was set twice.
  const int rows = Plot(chart)->plotLayout()->rowCount();
  chart.SetTitle(2, "Oven 1");
  chart.SetTitle(2, "Oven 12");
  ASSERT_NE(topTitle(), nullptr);
  EXPECT_EQ(topTitle()->text(), "Oven 12");
  EXPECT_EQ(chart.GetTitle(2), "Oven 12");
  chart.SetTitle(2, "");
  EXPECT_EQ(topTitle(), nullptr);
  EXPECT_EQ(Plot(chart)->plotLayout()->rowCount(), rows);
  EXPECT_EQ(chart.GetTitle(2), "");
}

TEST_F(Chart, LegendTextsAndDefaultColoursAreDistinct) {
  chart.SetSeriesLegend(4, "HUMI. PV");
  EXPECT_EQ(chart.GetSeriesLegend(4), "HUMI. PV");
  EXPECT_EQ(Plot(chart)->legend->itemCount(), kSeriesCount);
  // A set drops duplicates, so its size equals the series count only if no two default colours
  // match.
  std::set<std::int32_t> colours;
  for (int s = 0; s < kSeriesCount; ++s) colours.insert(chart.GetSeriesColor(s));
  EXPECT_EQ(colours.size(), std::size_t(kSeriesCount));
}

TEST_F(Chart, ColourBlockAppliesAtCloseAndColoursOutsideABlockApplyAtOnce) {
  chart.OpenData(3, 6, 1);
  chart.SetSeriesColor(2, 0x123456);
  EXPECT_EQ(chart.GetSeriesColor(2), 0x123456);
  // Inside an open block the getter already returns the new colour while the pen still draws with
  // the old one.
  EXPECT_NE(SeriesOf(chart, 2)->pen().color(), ToQColor(0x123456));
  chart.CloseData(3);
  // Colours carry red in the low byte: 0x123456 gives red 0x56, green 0x34 and blue 0x12. Likewise
  // 65280 is 0x00FF00, pure green.
  EXPECT_EQ(SeriesOf(chart, 2)->pen().color(), QColor(0x56, 0x34, 0x12));
  chart.SetSeriesColor(5, 65280);
  EXPECT_EQ(SeriesOf(chart, 5)->pen().color(), QColor(0, 255, 0));
  EXPECT_EQ(chart.GetSeriesColor(5), 65280);
}

// Series 0 alone in pure green: its colour shows until it is hidden.
TEST_F(Chart, HiddenSeriesAreNotDrawn) {
  Load(chart, MakeTrend(100));
  chart.SetSeriesColor(0, 0x00FF00);  // pure green, used by nothing else
  for (int s = 1; s < kSeriesCount; ++s) chart.SetSeriesVisible(s, false);
  // Hidden so that green pixels can come only from the plotted line, not from the legend's entry
  // for series 0.
  Plot(chart)->legend->setVisible(false);
  EXPECT_GT(test::CountGreen(chart.RenderToImage(600, 400)), 100);
  chart.SetSeriesVisible(0, false);
  EXPECT_FALSE(chart.GetSeriesVisible(0));
  EXPECT_TRUE(chart.GetSeriesVisible(1) == false);
  EXPECT_EQ(test::CountGreen(chart.RenderToImage(600, 400)), 0);
  chart.SetSeriesVisible(0, true);
  EXPECT_TRUE(chart.GetSeriesVisible(0));
}

TEST_F(Chart, LineWidthAppliesToEverySeriesAndKeepsColours) {
  // Set before the width, so the width change has to carry an existing colour over to the pen.
  chart.SetSeriesColor(3, 0x0000FF);
  chart.SetLineWidth(2);
  EXPECT_EQ(chart.GetLineWidth(), 2);
  for (int s = 0; s < kSeriesCount; ++s) EXPECT_EQ(SeriesOf(chart, s)->pen().width(), 2) << s;
  EXPECT_EQ(SeriesOf(chart, 3)->pen().color(), QColor(255, 0, 0));
  chart.SetLineWidth(-3);  // taken as given, drawn as a hairline
  EXPECT_EQ(chart.GetLineWidth(), -3);
  EXPECT_EQ(SeriesOf(chart, 0)->pen().width(), 0);
}

TEST_F(Chart, InitialStateAndStoredSettings) {
  EXPECT_FALSE(chart.GetChart3D());
  EXPECT_FALSE(chart.GetZoom());
  EXPECT_FALSE(chart.GetScrollBar());
  EXPECT_FALSE(chart.GetBorder());
  EXPECT_EQ(chart.GetLineWidth(), 1);
  EXPECT_EQ(chart.GetPanelBackColor(), 0xFFFFFF);
  chart.SetBackColor(0xC0C0C0);
  chart.SetBorderColor(0x0000FF);
  EXPECT_EQ(chart.GetBackColor(), 0xC0C0C0);
  EXPECT_EQ(chart.GetBorderColor(), 0x0000FF);
  chart.SetPanelSettings(513, 0);
  chart.SendCommand(29444, 0);
}

TEST_F(Chart, BorderFramesTheWholeChartInItsColour) {
  chart.SetBorderColor(0x0000FF);
  const QImage off = chart.RenderToImage(300, 200);
  // Image pixels hold red in the high byte, so the border colour 0x0000FF appears as 0xFF0000 once
  // the mask has removed alpha. This check proves the pixel is not red before the border is
  // switched on.
  EXPECT_NE(off.pixel(1, 100) & 0xFFFFFF, 0xFF0000u);
  chart.SetBorder(true);
  const QImage on = chart.RenderToImage(300, 200);
  // One point near the middle of each side, one pixel in from the edge: x runs 0 to 299 and y 0 to
  // 199, hence 298 and 198.
  for (QPoint p : {QPoint(1, 100), QPoint(298, 100), QPoint(150, 1), QPoint(150, 198)})
    EXPECT_EQ(on.pixel(p) & 0xFFFFFF, 0xFF0000u) << p.x() << "," << p.y();
}

TEST_F(Chart, ClickOnThePlotRaisesTheChartEvent) {
  int events = 0;
  QObject::connect(&chart, &ChartComponent::ChartEvent, [&](int, int, int, int, int) { ++events; });
  QWidget* plot = chart.PlotWidget();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 200), plot->mapToGlobal(QPointF(300, 200)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(300, 200), plot->mapToGlobal(QPointF(300, 200)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers before it returns, so the count can be checked without running an event
  // loop. Press and release together must count as one click.
  QApplication::sendEvent(plot, &press);
  QApplication::sendEvent(plot, &release);
  EXPECT_EQ(events, 1);
}

}  // namespace
}  // namespace qx770

namespace qx770 {
namespace {

// A picture or a print is laid out for its own size, whatever size (if any)
// the chart has on screen: the time labels are spaced for the picture's width.
TEST(ChartPicture, PaintsForItsOwnSizeWhateverTheScreenSize) {
  auto trend = test::MakeTrend(4000);
  ChartComponent reference;
  reference.resize(1001, 545);
  reference.show();
  test::Load(reference, trend);
  const QImage expected = reference.RenderToImage(1001, 545);
  // A default QSize is invalid and stands for a chart that is never resized or shown; the other
  // case is shown much smaller than the picture.
  for (const QSize screen : {QSize(), QSize(300, 200)}) {
    ChartComponent chart;
    if (screen.isValid()) {
      chart.resize(screen);
      chart.show();
    }
    test::Load(chart, trend);
    EXPECT_TRUE(chart.RenderToImage(1001, 545) == expected) << screen.width();
  }
}

}  // namespace
}  // namespace qx770
