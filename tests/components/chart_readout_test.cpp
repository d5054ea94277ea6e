// Reading values off the chart with the mouse and the keys: the cursor, the
// read-out box, the markers A and B and what the box shows between them.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <cstdio>

#include "components/chart/ChartReadout.h"
#include "components/chart/MissingReadings.h"
#include "components/Colour.h"
#include "components/chart_support.h"
#include "data/LogReader.h"
#include "data/ParseLeadingNumber.h"

namespace qx770 {
namespace {

using test::Load;
using test::Plot;
using test::SeriesOf;

const QRgb kCursor = qRgb(40, 40, 40);
const QRgb kMarker = qRgb(0, 0, 160);

// A chart in a window with room around it, so the mouse can leave the chart.
class ChartReadoutTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->addWidget(chart);
    window.resize(1081, 625);
    window.show();
    for (int s = 3; s < kSeriesCount; ++s) chart->SetSeriesAxis(s, 1);
    chart->SetChart3D(GetParam());
    chart->SetZoom(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void LoadSet(std::shared_ptr<const TrendDataSet> set) {
    data = set;
    Load(*chart, std::move(set));
    Plot(*chart)->replot(QCustomPlot::rpImmediateRefresh);
  }
  // The log text read as the reader reads it, then shown.
  bool LoadLogText(const std::string& log) {
    auto set = std::make_shared<TrendDataSet>();
    if (!ParseLogBuffer(log, *set, 1).ok) return false;
    LoadSet(set);
    return true;
  }
  // By the keys a user presses: a click into the chart, Home, A; then toB
  // (Right, End) and B.
  void MarkFirstRecordAnd(Qt::Key toB) {
    QTest::mouseClick(plot(), Qt::LeftButton, Qt::NoModifier, QPoint(XOf(0), MidY()));
    QTest::keyClick(plot(), Qt::Key_Home);
    QTest::keyClick(plot(), Qt::Key_A);
    QTest::keyClick(plot(), toB);
    QTest::keyClick(plot(), Qt::Key_B);
  }
  QCustomPlot* plot() { return Plot(*chart); }
  ChartReadout* readout() { return chart->findChild<ChartReadout*>(); }
  int XOf(double record) { return int(std::lround(plot()->xAxis->coordToPixel(record))); }
  int MidY() { return plot()->axisRect()->rect().center().y(); }
  void Hover(int x) {
    QTest::mouseMove(plot(), QPoint(x, MidY()));
    QApplication::processEvents();
  }
  // Pixels of the given colour in column x of the plot area, as on screen.
  int ColumnPixels(int x, QRgb colour) {
    const QImage image = plot()->grab().toImage();
    const QRect area = plot()->axisRect()->rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) count += image.pixel(x, y) == colour;
    return count;
  }
  // The series values the box lists, by legend text.
  std::map<QString, double> ListedValues() {
    std::map<QString, double> values;
    const QStringList lines = readout()->Lines();
    for (const QString& line : lines.mid(1, kSeriesCount)) {
      const qsizetype colon = line.indexOf(QStringLiteral(": "));
      if (colon > 0) values[line.left(colon)] = ParseLeadingNumber(line.mid(colon + 2).toStdString());
    }
    return values;
  }

  QWidget window;
  ChartComponent* chart = new ChartComponent(&window);
  std::shared_ptr<const TrendDataSet> data;
};

// Under the mouse at the first, a middle and the last record, also zoomed:
// the box lists that record's time stamp and the values of the shown series
// with their units, and the cursor is drawn in that record's column.
TEST_P(ChartReadoutTest, ShowsTheRecordUnderTheMouse) {
  LoadSet(test::MakeTrend(300));  // a few pixels per record
  chart->SetSeriesVisible(2, false);
  for (const auto& [lower, upper] : {std::pair{0.0, 299.0}, std::pair{100.0, 140.0}}) {
    chart->SetXRange(lower, upper);
    Plot(*chart)->replot(QCustomPlot::rpImmediateRefresh);
    for (const std::size_t record : {std::size_t(lower), std::size_t(lower) + 17, std::size_t(upper)}) {
      SCOPED_TRACE(record);
      // A pixel off (inwards) still picks the nearest record.
      Hover(XOf(double(record)) + (double(record) == upper ? -1 : 1));
      ASSERT_EQ(readout()->Cursor(), record);
      const QStringList lines = readout()->Lines();
      ASSERT_FALSE(lines.isEmpty());
      EXPECT_EQ(lines[0].toStdString(), std::string(data->Labels[record]));
      const std::map<QString, double> listed = ListedValues();
      EXPECT_EQ(listed.size(), 5u);
      EXPECT_FALSE(listed.count(QStringLiteral("TEMP. MV"))) << "hidden series are not listed";
      for (int s : {0, 1, 3, 4, 5}) {
        ASSERT_TRUE(listed.count(QString(kSeriesLegends[s]))) << s;
        EXPECT_NEAR(listed.at(kSeriesLegends[s]), data->Series(s)[record], 1e-12) << s;
      }
      EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" °C")));
      EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" %")));
      EXPECT_EQ(readout()->CursorX(), XOf(double(record)));
      EXPECT_GT(ColumnPixels(XOf(double(record)), kCursor), plot()->axisRect()->height() * 3 / 4);
    }
  }
}

// The pointer at pixels placed by hand, not through the axis' own mapping:
// the view is set to four pixels per record from the plot area's left edge,
// so a pointer dx pixels right of it lies over record dx / 4, and the nearest
// record is read. In 3D the ribbons lie behind the front plane, up and to the
// right: the back of the last row is 5.9 rows of 12 x 7 pixels back (70.8
// right, 41.3 up), and a pointer over them, beyond the front plane's right
// edge or above its top, still reads the record of its column on the front
// plane (the last one in view past the edge). A pixel beyond that is off.
TEST_P(ChartReadoutTest, PointerAtHandPlacedPixelsReadsTheNearestRecord) {
  LoadSet(test::MakeTrend(1000));
  const QRect area = plot()->axisRect()->rect();
  const int width = area.width();  // pixels from the left edge to where the view ends
  chart->SetXRange(0, width / 4.0);
  plot()->replot(QCustomPlot::rpImmediateRefresh);
  const std::size_t lastInView = std::size_t(width / 4);
  const bool deep = GetParam();
  constexpr std::optional<std::size_t> kOff;
  const struct {
    int dx, dy;  // from the plot area's left edge and its middle row
    std::optional<std::size_t> in2D, in3D;
  } cases[] = {
      {0, 0, 0, 0},
      {1, 0, 0, 0},                                  // a quarter record: record 0
      {3, 0, 1, 1},                                  // three quarters: record 1
      {4 * 17 - 1, 0, 17, 17},
      {4 * 17 + 1, 0, 17, 17},
      {4 * 150 + 1, 0, 150, 150},
      {-1, 0, 0, 0},                                 // the edge pixel beside the axis
      {-2, 0, kOff, kOff},
      {width, 0, lastInView, lastInView},            // the right edge
      {width + 1, 0, kOff, lastInView},              // behind the front plane
      {width + 71, 0, kOff, lastInView},             // the back of the last ribbon
      {width + 72, 0, kOff, kOff},
      {4 * 40, -area.height() / 2 - 1, 40, 40},      // the top row
      {4 * 40, -area.height() / 2 - 2, kOff, 40},    // above the front plane, over the ribbons
      {4 * 40, -area.height() / 2 - 43, kOff, 40},   // 41.3 up, rounded out, and the edge pixel
      {4 * 40, -area.height() / 2 - 44, kOff, kOff},
  };
  for (const auto& c : cases) {
    const QPoint at(area.left() + c.dx, area.top() + area.height() / 2 + c.dy);
    ASSERT_LE(at.y(), area.bottom());
    QTest::mouseMove(plot(), at);
    QApplication::processEvents();
    EXPECT_EQ(readout()->Cursor(), deep ? c.in3D : c.in2D) << "dx " << c.dx << ", dy " << c.dy;
    if (const std::optional<std::size_t> record = readout()->Cursor()) {
      EXPECT_EQ(readout()->Lines().value(0).toStdString(), std::string(data->Labels[*record]));
    }
  }
}

// The box stays clear of the points it describes (in 3D the ribbons reach
// to the right of the cursor) and inside the plot, wherever the cursor is.
TEST_P(ChartReadoutTest, BoxNeverCoversItsPoints) {
  LoadSet(test::MakeTrend(300));
  const int width = plot()->width();
  for (const std::size_t record : {0u, 1u, 150u, 290u, 299u}) {
    Hover(XOf(double(record)));
    const QRect box = readout()->BoxRect();
    ASSERT_FALSE(box.isEmpty()) << record;
    EXPECT_GE(box.left(), 0) << record;
    EXPECT_LE(box.right(), width - 1) << record;
    for (int s = 0; s < kSeriesCount; ++s) {
      TrendPlottable* p = SeriesOf(*chart, s);
      const QPointF at(XOf(double(record)), p->valueAxis()->coordToPixel(data->Series(s)[record]));
      // The whole piece of line or ribbon drawn for the record.
      const QRectF piece = QRectF(at + p->Front(), at + p->Back()).normalized().adjusted(-3, -3, 3, 3);
      EXPECT_FALSE(QRectF(box).intersects(piece)) << record << " series " << s;
    }
    EXPECT_FALSE(box.left() <= XOf(double(record)) && XOf(double(record)) <= box.right()) << "covers the cursor";
  }
}

TEST_P(ChartReadoutTest, DisappearsWhenTheMouseLeaves) {
  LoadSet(test::MakeTrend(300));
  const int x = XOf(100);
  Hover(x);
  ASSERT_TRUE(readout()->Cursor());
  ASSERT_GT(ColumnPixels(x, kCursor), 100);
  QTest::mouseMove(&window, QPoint(10, 10));  // beside the chart
  QApplication::processEvents();
  EXPECT_FALSE(readout()->Cursor());
  EXPECT_TRUE(readout()->BoxRect().isEmpty());
  EXPECT_LT(ColumnPixels(x, kCursor), 5);
  Hover(x);
  ASSERT_TRUE(readout()->Cursor());
  QTest::mouseMove(plot(), QPoint(x, plot()->height() - 3));  // over the legend, off the plot area
  QApplication::processEvents();
  EXPECT_FALSE(readout()->Cursor());
}

// Left and Right step one record, Home and End go to the ends (the view
// follows when zoomed), A and B put the markers at the cursor.
TEST_P(ChartReadoutTest, KeysMoveTheCursorAndPlaceMarkers) {
  LoadSet(test::MakeTrend(1000));
  chart->SetXRange(400, 500);
  Hover(XOf(450));
  QTest::mouseClick(plot(), Qt::LeftButton, Qt::NoModifier, QPoint(XOf(450), MidY()));  // focus
  ASSERT_TRUE(plot()->hasFocus());
  const struct {
    Qt::Key key;
    std::size_t cursor;
  } steps[] = {{Qt::Key_Right, 451}, {Qt::Key_Right, 452}, {Qt::Key_Left, 451}, {Qt::Key_A, 451},  {Qt::Key_End, 999},
               {Qt::Key_Right, 999}, {Qt::Key_B, 999},     {Qt::Key_Home, 0},   {Qt::Key_Left, 0}, {Qt::Key_Right, 1}};
  for (const auto& step : steps) {
    QTest::keyClick(plot(), step.key);
    ASSERT_EQ(readout()->Cursor(), step.cursor) << step.key;
    EXPECT_EQ(readout()->Lines().value(0).toStdString(), std::string(data->Labels[step.cursor]));
    EXPECT_TRUE(chart->GetXMin() <= double(step.cursor) && double(step.cursor) <= chart->GetXMax()) << step.key;
    EXPECT_NEAR(chart->GetXMax() - chart->GetXMin(), 100, 1e-9) << "the zoom keeps its width";
  }
  EXPECT_EQ(readout()->Marker(ChartReadout::MarkerA), 451u);
  EXPECT_EQ(readout()->Marker(ChartReadout::MarkerB), 999u);
}

// The markers stay on their records through zoom and pan, and a right-click
// menu places and clears them.
TEST_P(ChartReadoutTest, MarkersStayOnTheirRecordsAndComeFromTheMenu) {
  LoadSet(test::MakeTrend(300));
  Hover(XOf(100));
  QTest::mouseClick(plot(), Qt::LeftButton, Qt::NoModifier, QPoint(XOf(100), MidY()));
  QTest::keyClick(plot(), Qt::Key_A);
  const auto chooseInMenu = [this](const QString& text, int x) {
    QTimer::singleShot(50, [text] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_TRUE(menu);
      for (QAction* action : menu->actions())
        if (QString(action->text()).remove('&') == text) menu->setActiveAction(action);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(plot(), Qt::RightButton, Qt::NoModifier, QPoint(x, MidY()));
  };
  chooseInMenu(QStringLiteral("Marker B"), XOf(140));
  EXPECT_EQ(readout()->Marker(ChartReadout::MarkerA), 100u);
  EXPECT_EQ(readout()->Marker(ChartReadout::MarkerB), 140u);
  // Zoom with the wheel and pan with a right-drag: the dashed lines follow.
  QWheelEvent wheel(QPointF(XOf(120), MidY()), plot()->mapToGlobal(QPointF(XOf(120), MidY())), QPoint(), QPoint(0, 360),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(plot(), &wheel);
  QTest::mousePress(plot(), Qt::RightButton, Qt::NoModifier, QPoint(XOf(120), MidY()));
  QTest::mouseMove(plot(), QPoint(XOf(120) + 40, MidY()));
  QTest::mouseRelease(plot(), Qt::RightButton, Qt::NoModifier, QPoint(XOf(120) + 40, MidY()));
  ASSERT_LT(chart->GetXMax() - chart->GetXMin(), 250);
  QTest::mouseMove(&window, QPoint(10, 10));
  plot()->replot(QCustomPlot::rpImmediateRefresh);
  QApplication::processEvents();
  for (double record : {100.0, 140.0}) EXPECT_GT(ColumnPixels(XOf(record), kMarker), 40) << record;
  chooseInMenu(QStringLiteral("Clear markers"), XOf(120));
  EXPECT_FALSE(readout()->Marker(ChartReadout::MarkerA));
  EXPECT_FALSE(readout()->Marker(ChartReadout::MarkerB));
  QApplication::processEvents();
  EXPECT_EQ(ColumnPixels(XOf(100), kMarker), 0);
}

// What the box shows between the markers, against a table worked out by
// hand: time, record count, and per shown series the change and its rate.
TEST_P(ChartReadoutTest, ShowsDifferencesAndRatesBetweenTheMarkers) {
  auto set = std::make_shared<TrendDataSet>();
  for (const char* l : {"2026-03-02 08:00:00", "2026-03-02 08:00:30", "2026-03-02 08:02:00", "2026-03-02 08:02:00",
                        "not a time", "2026-03-03 08:02:00"})
    set->Labels.push_back(l);
  set->TempSv = {20, 20, 20, 20, 20, 20};
  set->TempPv = {19.5, 20.1, 25.5, 26, 30, 21};
  set->TempMv = {40, 40, 40, 40, 40, 40};
  set->HumiSv = {50, 50, 50, 50, 50, 50};
  set->HumiPv = {48, 47.4, 51.6, 50, 49, 60};
  set->HumiMv = {10, 10, 10, 10, 10, 10};
  set->Decimals = {1, 1, 1, 1, 1, 1};  // as a log writes them: "19.5", "48.0"
  LoadSet(set);
  for (int s : {0, 2, 3, 5}) chart->SetSeriesVisible(s, false);
  const struct {
    int a, b;
    const char* span;
    const char* temp;
    const char* humi;
  } cases[] = {
      {0, 2, "B\u2212A: 00:02:00 (2 intervals)", "TEMP. PV: 6.0 °C, 3.000 °C/min", "HUMI. PV: 3.6 %, 1.800 %/min"},
      {2, 0, "B\u2212A: -00:02:00 (-2 intervals)", "TEMP. PV: -6.0 °C, 3.000 °C/min", "HUMI. PV: -3.6 %, 1.800 %/min"},
      {0, 1, "B\u2212A: 00:00:30 (1 interval)", "TEMP. PV: 0.6 °C, 1.200 °C/min", "HUMI. PV: -0.6 %, -1.200 %/min"},
      {2, 3, "B\u2212A: 00:00:00 (1 interval)", "TEMP. PV: 0.5 °C", "HUMI. PV: -1.6 %"},
      {0, 4, "B\u2212A: time unknown (4 intervals)", "TEMP. PV: 10.5 °C", "HUMI. PV: 1.0 %"},
      // 1.5 / 1442 and 12 / 1442 per minute: fixed decimals, never "1.04e-03".
      {0, 5, "B\u2212A: 1 d 00:02:00 (5 intervals)", "TEMP. PV: 1.5 °C, 0.001 °C/min", "HUMI. PV: 12.0 %, 0.008 %/min"},
  };
  QTest::mouseClick(plot(), Qt::LeftButton, Qt::NoModifier, QPoint(XOf(0), MidY()));
  for (const auto& c : cases) {
    QTest::keyClick(plot(), Qt::Key_Home);
    for (int i = 0; i < c.a; ++i) QTest::keyClick(plot(), Qt::Key_Right);
    QTest::keyClick(plot(), Qt::Key_A);
    QTest::keyClick(plot(), Qt::Key_Home);
    for (int i = 0; i < c.b; ++i) QTest::keyClick(plot(), Qt::Key_Right);
    QTest::keyClick(plot(), Qt::Key_B);
    const QStringList lines = readout()->Lines();
    const qsizetype at = lines.indexOf(QString::fromUtf8(c.span));
    ASSERT_GE(at, 0) << c.a << "->" << c.b << ": " << lines.join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(lines.size(), at + 3);
    EXPECT_EQ(lines[at + 1].toStdString(), c.temp);
    EXPECT_EQ(lines[at + 2].toStdString(), c.humi);
  }
}

// B−A across a change of the logged clock reads the time that passed (the
// change is one interval): a log at one-minute intervals set forward at
// 02:00 (01:59, then 03:00), which grows past the change while it is
// followed; the markers are placed before and after it grows.
TEST_P(ChartReadoutTest, SpanAcrossAClockChangeAsTheLogGrows) {
  TrendDataSet whole;
  char label[32];
  for (int i = 0; i < 30; ++i) {
    const int minutes = 100 + i + (i >= 20 ? 60 : 0);  // from 01:40; records 20.. an hour on
    std::snprintf(label, sizeof label, "2026-03-29 %02d:%02d:00", minutes / 60, minutes % 60);
    whole.Labels.push_back(label);
  }
  for (int s = 0; s < kSeriesCount; ++s) whole.Series(s).assign(30, 20.0);
  auto set = std::make_shared<TrendDataSet>(whole.Slice(0, 19));
  LoadSet(set);
  const auto span = [&](std::size_t a, std::size_t b) {
    readout()->SetMarker(ChartReadout::MarkerA, a);
    readout()->SetMarker(ChartReadout::MarkerB, b);
    Hover(XOf(5));
    const QStringList lines = readout()->Lines();
    for (const QString& line : lines)
      if (line.startsWith(QStringLiteral("B\u2212A"))) return line.toStdString();
    return lines.join(QStringLiteral(" | ")).toStdString();
  };
  EXPECT_EQ(span(10, 19), "B\u2212A: 00:09:00 (9 intervals)");
  chart->GrowData([&] {
    set->Append(whole.Slice(20, 29));
    return std::size_t(20);
  });
  EXPECT_EQ(span(10, 25), "B\u2212A: 00:15:00 (15 intervals)");  // 01:50 to 03:05
  EXPECT_EQ(span(19, 20), "B\u2212A: 00:01:00 (1 interval)");    // 01:59 to 03:00
  EXPECT_EQ(span(29, 0), "B\u2212A: -00:29:00 (-29 intervals)");
}

// The layer repaints only the strips it changes: after every step what is
// on the screen is what a full repaint draws, with nothing left behind
// (a box that grew when B was placed, a cursor that moved on or left).
TEST_P(ChartReadoutTest, RepaintsLeaveNothingBehind) {
  LoadSet(test::MakeTrend(300));
  QTest::mouseClick(plot(), Qt::LeftButton, Qt::NoModifier, QPoint(XOf(100), MidY()));
  const auto onScreenMatchesFreshPaint = [this](const char* step) {
    QApplication::processEvents();
    const QPoint origin = plot()->mapTo(&window, QPoint(0, 0));
    const QImage screen = window.screen()
                              ->grabWindow(window.winId(), origin.x(), origin.y(), plot()->width(), plot()->height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = plot()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(screen.size(), fresh.size()) << step;
    int differing = 0;
    for (int y = 0; y < fresh.height(); ++y)
      for (int x = 0; x < fresh.width(); ++x) differing += screen.pixel(x, y) != fresh.pixel(x, y);
    EXPECT_EQ(differing, 0) << step;
  };
  Hover(XOf(100));
  onScreenMatchesFreshPaint("hover");
  QTest::keyClick(plot(), Qt::Key_A);
  Hover(XOf(60));
  QTest::keyClick(plot(), Qt::Key_B);
  onScreenMatchesFreshPaint("B placed");
  Hover(XOf(200));
  onScreenMatchesFreshPaint("moved on");
  QTest::keyClick(plot(), Qt::Key_End);
  onScreenMatchesFreshPaint("End");
  QTest::mouseMove(&window, QPoint(10, 10));
  onScreenMatchesFreshPaint("left");
}

// A log as the controller writes it: values with one decimal ("25.0"), time
// stamps in the legacy code page, 1,500 records. The box shows the values
// with the log's decimals, the MV (the controller's output) in %, the labels
// as text in the box and the marker lines, and counts with thousands separated.
TEST_P(ChartReadoutTest, ShowsALogsTextsAsTheLogWritesThem) {
  std::string log;
  for (int i = 0; i < 1500; ++i) {
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", 8 + i / 3600, i / 60 % 60, i % 60);
    // "\xB0\xA1" is U+AC00 (HANGUL SYLLABLE GA) in CP949.
    log += std::to_string(i + 1) + "\t2026-03-02\t\xB0\xA1 " + time + "\t25.0\t" + (i % 2 ? "24.5" : "25.0") +
           "\t40.0\t50.0\t55.5\t60.0\r\n";
  }
  ASSERT_TRUE(LoadLogText(log));
  MarkFirstRecordAnd(Qt::Key_End);
  const QString ga(QChar(0xAC00));
  const QStringList want = {ga + " 08:24:59",
                            "TEMP. SV: 25.0 °C",
                            "TEMP. PV: 24.5 °C",
                            "TEMP. MV: 40.0 %",
                            "HUMI. SV: 50.0 %",
                            "HUMI. PV: 55.5 %",
                            "HUMI. MV: 60.0 %",
                            "A: 2026-03-02 " + ga + " 08:00:00",
                            "B: 2026-03-02 " + ga + " 08:24:59",
                            QString::fromUtf8("B\u2212A: time unknown (1,499 intervals)")};
  const QStringList lines = readout()->Lines();
  ASSERT_GE(lines.size(), want.size()) << lines.join('|').toStdString();
  EXPECT_EQ(lines[0], "2026-03-02 " + want[0]);
  for (qsizetype i = 1; i < want.size(); ++i) EXPECT_EQ(lines[i], want[i]) << i;
  EXPECT_EQ(lines.value(want.size()), "TEMP. SV: 0.0 °C");
}

// A PV field without a number is a missing reading: the box says so for its
// record, as it does for a difference to it, and never shows a number.
TEST_P(ChartReadoutTest, AFieldWithoutANumberShowsNoReading) {
  const std::string log =
      "1\t2026-03-02\t08:00:00\t25.0\t24.5\t40.0\t50.0\t55.5\t60.0\r\n"
      "2\t2026-03-02\t08:01:00\t25.0\tabc\t40.0\t50.0\t55.5\t60.0\r\n"
      "3\t2026-03-02\t08:02:00\t25.0\t25.5\t40.0\t50.0\t55.5\t60.0\r\n";
  ASSERT_TRUE(LoadLogText(log));
  MarkFirstRecordAnd(Qt::Key_Right);
  ASSERT_EQ(readout()->Cursor(), std::size_t(1));
  const QStringList lines = readout()->Lines();
  EXPECT_TRUE(lines.contains("TEMP. PV: no reading")) << lines.join('|').toStdString();
  EXPECT_TRUE(lines.contains("TEMP. SV: 25.0 °C")) << "the record's other fields are read";
  EXPECT_EQ(lines.filter("TEMP. PV: no reading").size(), 2) << "the value and its difference B\u2212A";
  EXPECT_TRUE(lines.filter(QRegularExpression("nan|inf")).isEmpty()) << lines.join('|').toStdString();
  QTest::keyClick(plot(), Qt::Key_Right);
  EXPECT_TRUE(readout()->Lines().contains("TEMP. PV: 25.5 °C"));
}

// Each value shows as its record writes it: one PV written with 13 decimals
// (a spreadsheet's export) leaves the others at the one decimal they have;
// differences take the series' usual decimals, rates two more.
TEST_P(ChartReadoutTest, EachValueShowsWithTheDecimalsItsRecordHas) {
  std::string log;
  for (int i = 0; i < 10; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "%d\t2026-03-02\t08:%02d:00\t25.0\t%s\t40.0\t50.0\t55.5\t60.0\r\n", i + 1, i,
                  i == 4 ? "22.6666666666667" : (i % 2 ? "22.7" : "23.0"));
    log += line;
  }
  ASSERT_TRUE(LoadLogText(log));
  MarkFirstRecordAnd(Qt::Key_Right);  // A on 23.0, B on 22.7, a minute apart
  const struct {
    std::size_t record;
    const char* value;
  } cases[] = {{1, "TEMP. PV: 22.7 °C"}, {2, "TEMP. PV: 23.0 °C"}, {4, "TEMP. PV: 22.6666666666667 °C"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    QTest::keyClick(plot(), Qt::Key_Home);
    for (std::size_t k = 0; k < c.record; ++k) QTest::keyClick(plot(), Qt::Key_Right);
    const QStringList lines = readout()->Lines();
    EXPECT_TRUE(lines.contains(QString::fromUtf8(c.value))) << lines.join('|').toStdString();
    // B - A: 22.7 - 23.0 over one minute.
    EXPECT_TRUE(lines.contains(QString::fromUtf8("TEMP. PV: -0.3 °C, -0.300 °C/min"))) << lines.join('|').toStdString();
  }
}

// A field without a number is no reading, which the line leaves out and a
// view of many records per column hides: a tick in the series' colour at the
// plot's bottom marks it, on the screen and in a picture, with its time as
// the tick's tool tip; a hidden series' missing readings are not marked.
TEST_P(ChartReadoutTest, MissingReadingsAreMarkedAtThePlotsBottom) {
  std::string log;
  for (int i = 0; i < 3000; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "%d\t2026-03-02\t%02d:%02d:%02d\t25.0\t%s\t40.0\t50.0\t55.5\t60.0\r\n", i + 1,
                  8 + i / 3600, i / 60 % 60, i % 60, i == 1700 ? "abc" : "24.5");
    log += line;
  }
  ASSERT_TRUE(LoadLogText(log));
  const QRect area = plot()->axisRect()->rect();
  const QColor pv = ToQColor(chart->GetSeriesColor(1));
  const auto ticks = [&](const QImage& image, int x) {
    int n = 0;
    for (int y = area.bottom() - MissingReadings::kTickHeight + 1; y <= area.bottom(); ++y)
      n += image.pixel(x, y) == pv.rgb();
    return n;
  };
  const int at = XOf(1700), away = XOf(600);
  for (const QImage& image : {plot()->grab().toImage(), chart->RenderToImage(plot()->width(), plot()->height())}) {
    EXPECT_EQ(ticks(image, at), MissingReadings::kTickHeight);
    EXPECT_EQ(ticks(image, away), 0);
  }
  const QString tip = chart->Overlay<MissingReadings>()->ToolTipAt(QPoint(at, area.bottom() - 1));
  EXPECT_EQ(tip, QString("TEMP. PV: no reading at 2026-03-02 08:28:20"));
  chart->SetSeriesVisible(1, false);
  Plot(*chart)->replot(QCustomPlot::rpImmediateRefresh);
  EXPECT_EQ(ticks(plot()->grab().toImage(), at), 0) << "a hidden series is not marked";
}

// After a zoom (wheel, rectangle, double-click) or a pan, with no mouse move,
// the cursor stands at the pointer again: its column is the pointer's, to
// within half a record.
TEST_P(ChartReadoutTest, FollowsThePointerThroughZoomAndPan) {
  LoadSet(test::MakeTrend(2000));
  const int y = MidY();
  const int x = (plot()->axisRect()->left() + plot()->axisRect()->right()) / 2 + 37;
  auto expectAtPointer = [&](const char* step, int at) {
    QApplication::processEvents();
    plot()->replot(QCustomPlot::rpImmediateRefresh);
    ASSERT_TRUE(readout()->Cursor()) << step;
    const double perRecord = plot()->axisRect()->width() / (chart->GetXMax() - chart->GetXMin());
    EXPECT_LE(std::abs(readout()->CursorX() - at), perRecord / 2 + 1) << step;
    EXPECT_EQ(readout()->Lines().value(0).toStdString(), std::string(data->Labels[*readout()->Cursor()])) << step;
  };
  Hover(x);
  const std::size_t before = *readout()->Cursor();
  QWheelEvent wheel(QPointF(x + 150, y), plot()->mapToGlobal(QPointF(x + 150, y)), QPoint(), QPoint(0, 480),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(plot(), &wheel);  // zooms about another place than the cursor's
  expectAtPointer("wheel", x + 150);
  EXPECT_NE(*readout()->Cursor(), before);
  QTest::mousePress(plot(), Qt::RightButton, Qt::NoModifier, QPoint(x, y));
  QTest::mouseMove(plot(), QPoint(x + 90, y));
  QTest::mouseRelease(plot(), Qt::RightButton, Qt::NoModifier, QPoint(x + 90, y));
  expectAtPointer("pan", x + 90);
  QTest::mousePress(plot(), Qt::LeftButton, Qt::NoModifier, QPoint(x - 200, y));
  QTest::mouseMove(plot(), QPoint(x - 100, y));
  QTest::mouseRelease(plot(), Qt::LeftButton, Qt::NoModifier, QPoint(x - 100, y));
  expectAtPointer("rectangle", x - 100);
  QTest::mouseDClick(plot(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
  EXPECT_NEAR(chart->GetXMax() - chart->GetXMin(), 1999, 1e-9) << "the double-click showed all";
  expectAtPointer("double-click", x);
}

// Widgets of the window over the plot (a button at its top left, edit boxes
// at its bottom corners, as the windows place theirs): the box never lies
// under one, and no legend entry does either.
TEST_P(ChartReadoutTest, KeepsClearOfWidgetsOverThePlot) {
  auto* button = new QPushButton(QStringLiteral("Range Graph"), &window);
  const QPoint origin = plot()->mapTo(&window, QPoint(0, 0));
  button->setGeometry(QRect(origin + QPoint(plot()->axisRect()->left() + 20, plot()->axisRect()->top() - 5),
                            QSize(105, 25)));
  std::vector<QLineEdit*> boxes;
  for (int side : {0, 1}) {
    auto* box = new QLineEdit(&window);
    box->setGeometry(QRect(origin + QPoint(side ? plot()->width() - 57 : 0, plot()->height() - 25), QSize(57, 25)));
    boxes.push_back(box);
  }
  for (QWidget* w : window.findChildren<QWidget*>()) w->show();
  for (int s = 0; s < kSeriesCount; ++s)
    chart->SetSeriesLegend(s, QStringLiteral("Legend of series %1").arg(s));
  LoadSet(test::MakeTrend(300));
  auto inPlot = [&](QWidget* w) { return QRect(plot()->mapFrom(&window, w->pos()), w->size()); };
  for (int x = plot()->axisRect()->left(); x < plot()->axisRect()->left() + 120; x += 7) {
    Hover(x);
    ASSERT_FALSE(readout()->BoxRect().isEmpty()) << x;
    EXPECT_FALSE(readout()->BoxRect().intersects(inPlot(button))) << x;
  }
  for (int i = 0; i < plot()->legend->itemCount(); ++i)
    if (const QCPAbstractLegendItem* item = plot()->legend->item(i)) {  // a wrapped legend has empty cells
      for (QLineEdit* box : boxes) EXPECT_FALSE(item->outerRect().intersects(inPlot(box))) << "legend entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(TwoDAndThreeD, ChartReadoutTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ThreeD" : "TwoD"; });

}  // namespace
}  // namespace qx770
