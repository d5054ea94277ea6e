// "Range Graph View" and "Select Range".
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QLineEdit>
#include <QTest>
#include <qcustomplot.h>

#include "app/AppFixture.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/chart/ChartReadout.h"
#include "components/chart/CompareOverlay.h"
#include "components/chart/MissingReadings.h"
#include "components/chart_support.h"
#include "components/grid/GridComponent.h"
#include "components/widgets/FileListComponent.h"
#include "components/widgets/StepsDialog.h"
#include "data/ParseLeadingNumber.h"
#include "data/mdlQX770_Common.h"
#include "graph/ChartComparison.h"
#include "graph/ChartSetup.h"
#include "graph/GraphSetupControls.h"
#include "range/frmQX770_GraphSub.h"
#include "range/frmSelectRange.h"
#include "support/DesktopStandIns.h"
#include "support/EventWaits.h"

#include <cmath>
#include <cstdio>

namespace qx770::test {
namespace {

class RangeTest : public AppFixture {
 protected:
  void Load(int lines) {
    LoadText(LogText(lines));
    ASSERT_EQ(main->ChartFX1->PointCount(), lines);
  }
  void LoadText(const std::string& log) {
    WriteFile(data.filePath("log.DAT"), log);
    PointFolderConfigAt(data.path());
    main = std::make_unique<frmQX770_GraphView>(exeDir.path());
    main->File1->Select(0);
  }
  // Opens the range window and lets its first plot run.
  std::unique_ptr<frmQX770_GraphSub> OpenSub() {
    auto sub = std::make_unique<frmQX770_GraphSub>(main->RangeLinks(), main.get());
    WaitForPlot(*sub);
    return sub;
  }
  // Lets the queued plot of the range window run.
  static void WaitForPlot(frmQX770_GraphSub& sub) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sub.tmrRefresh.isActive(); }, kEventWaitMs)) << "the plot never ran";
  }
  static QString Label(int i) { return QString::fromStdString(LogLine(i)).section('\t', 1, 2).replace('\t', ' '); }
  std::unique_ptr<frmQX770_GraphView> main;
};

// While the opener follows the log, the range window's "Steps..." over a
// stretch at the log's end shows each loop's last step in progress, as the
// main window does; when it does not, the step is judged. A soak at 25.0,
// a ramp to 35.0 and a soak there, humidity on 50.0 throughout, a record
// each 10 s.
TEST_F(RangeTest, StepsOfAFollowedLogEndInProgress) {
  std::string log;
  for (int i = 0; i < 80; ++i) {
    const double sv = i < 30 ? 25.0 : i < 50 ? 25.0 + 0.5 * (i - 29) : 35.0;
    char line[160];
    std::snprintf(line, sizeof line, "%d\t2026-03-02\t08:%02d:%02d\t%.1f\t%.1f\t40.0\t50.0\t50.0\t60.0\r\n", i + 1,
                  i / 6, i % 6 * 10, sv, sv);
    log += line;
  }
  LoadText(log);
  for (const bool followed : {true, false}) {
    SCOPED_TRACE(followed);
    RangeWindowLinks links = main->RangeLinks();
    ASSERT_TRUE(links.followed);  // the opener passes its own
    links.followed = [followed] { return followed; };
    frmQX770_GraphSub sub(links, main.get());
    WaitForPlot(sub);
    QStringList lastNotes;
    desktop::AnswerNextDialog(
        [&](QWidget* window) {
          auto* dialog = static_cast<StepsDialog*>(window);
          for (Loop loop : {Loop::Temperature, Loop::Humidity}) {
            const QTableWidget* t = dialog->Table(loop);
            if (t->rowCount() > 0) lastNotes << t->item(t->rowCount() - 1, t->columnCount() - 1)->text();
          }
          QTest::keyClick(dialog, Qt::Key_Escape);
        },
        "qx770::StepsDialog");
    sub.setup->ChartFX1_Steps();
    ASSERT_FALSE(lastNotes.isEmpty());
    for (const QString& note : lastNotes)
      EXPECT_EQ(note.contains(QStringLiteral("in progress")), followed) << note.toStdString();
  }
}

TEST_F(RangeTest, OpensOnTheWholeLogWithTheMainChartsColoursAndVisibility) {
  Load(40);
  // The colour and the visibility differ from the defaults before the range window exists, so
  // finding them there proves that they were taken over on opening.
  main->ChartFX1->OpenData(3, 6, 1);
  main->ChartFX1->SetSeriesColor(4, 0x123456);
  main->ChartFX1->CloseData(3);
  main->ChartFX1->SetSeriesVisible(2, false);
  auto sub = OpenSub();
  EXPECT_EQ(sub->windowTitle(), "Range Graph View");
  EXPECT_EQ(sub->lblDT_S->text(), Label(0));
  EXPECT_EQ(sub->lblDT_E->text(), Label(39));
  EXPECT_EQ(sub->ChartFX1->PointCount(), 40);
  EXPECT_EQ(sub->ChartFX1->GetSeriesColor(4), 0x123456);
  EXPECT_FALSE(sub->ChartFX1->GetSeriesVisible(2));
  // Column 3 belongs to series 2, as grid columns count from 1 and series from 0; "0" is an
  // unticked box.
  sub->sprdUseItem->SetRow(1);
  sub->sprdUseItem->SetCol(3);
  EXPECT_EQ(sub->sprdUseItem->Text(), "0");
  EXPECT_TRUE(sub->ChartFX1->GetZoom());
  EXPECT_EQ(sub->setup->SwatchColor(), ButtonFaceColor());
}

TEST_F(RangeTest, PickingRowsPlotsThatStretchAndASmallerOneReplacesIt) {
  Load(100);
  auto sub = OpenSub();
  {
    frmSelectRange dialog(sub.get());
    EXPECT_EQ(dialog.sprdList->RowCount(), 100);
    EXPECT_TRUE(dialog.optSelect[0]->isChecked());
    emit dialog.sprdList->CellClick(4, 11);  // any column of row 11 picks record 10
    // Which radio button is checked decides what a click on a row sets: 0 the start, 1 the end.
    dialog.optSelect[1]->setChecked(true);
    emit dialog.sprdList->CellClick(1, 21);
    // The labels follow the clicks at once, before OK hands the range over.
    EXPECT_EQ(dialog.lblDT_S->text(), Label(10));
    EXPECT_EQ(dialog.lblDT_E->text(), Label(20));
    dialog.btnOK->click();
  }
  WaitForPlot(*sub);
  EXPECT_EQ(sub->Range().first, 10u);
  EXPECT_EQ(sub->Range().last, 20u);
  // Both ends belong to the range: 20 - 10 + 1 = 11 points.
  EXPECT_EQ(sub->ChartFX1->PointCount(), 11);
  EXPECT_EQ(QString::fromStdString(sub->ChartFX1->PointLabel(0)), Label(10));
  EXPECT_EQ(QString::fromStdString(sub->ChartFX1->PointLabel(10)), Label(20));
  EXPECT_EQ(sub->lblDT_S->text(), Label(10));

  frmSelectRange again(sub.get());
  EXPECT_EQ(again.lblDT_E->text(), Label(20)) << "reopening shows the new range";
  again.optSelect[1]->setChecked(true);
  // Row 13 is record 12. The start is still 10 from the last time, so the new stretch holds
  // records 10, 11 and 12.
  emit again.sprdList->CellClick(2, 13);
  again.btnOK->click();
  WaitForPlot(*sub);
  EXPECT_EQ(sub->ChartFX1->PointCount(), 3);
}

// The chart shows exactly records first..last: every value and label as the
// log's lines give them, and the left axis spans the stretch's own
// temperatures with 5 % room either side.
TEST_F(RangeTest, PlotsTheValuesOfTheChosenRecordsAsTheLogLinesGiveThem) {
  Load(300);
  auto sub = OpenSub();
  // The whole log, a stretch from its middle, the shortest range at its very end, and a long one
  // that shares neither end with the log.
  const RecordRange ranges[] = {{0, 299}, {37, 136}, {298, 299}, {5, 250}};
  for (const RecordRange range : ranges) {
    SCOPED_TRACE(::testing::Message() << range.first << ".." << range.last);
    if (&range == &ranges[3])  // a set the main chart does not show: its levels are built for the range window
      mdlQX770_Common::ReplaceTrendData(std::make_shared<TrendDataSet>(mdlQX770_Common::TrendData()));
    sub->SetRange(range);
    WaitForPlot(*sub);
    // Stops here on a wrong count, so the loop does not ask the chart for points it lacks.
    ASSERT_EQ(std::size_t(sub->ChartFX1->PointCount()), range.last - range.first + 1);
    double low = INFINITY, high = -INFINITY;
    for (std::size_t j = 0; j <= range.last - range.first; ++j) {
      const QStringList fields = QString::fromStdString(LogLine(int(range.first + j))).split('\t');
      EXPECT_EQ(QString::fromStdString(sub->ChartFX1->PointLabel(int(j))), fields[1] + ' ' + fields[2]);
      for (int s = 0; s < 6; ++s) {
        const double value = fields[3 + s].toDouble();  // "." whatever the locale
        ASSERT_EQ(sub->ChartFX1->Value(s, int(j)), value) << "point " << j << ", series " << s;
        // The first three series are the temperatures, and they alone set the limits expected of
        // the left axis.
        if (s < 3) low = std::min(low, value), high = std::max(high, value);
      }
    }
    // With temperatures from 20 to 30, for example, the room is 10 * 0.05 = 0.5 and the axis runs
    // from 19.5 to 30.5.
    EXPECT_DOUBLE_EQ(sub->ChartFX1->GetAxisMin(0), low - (high - low) * 0.05);
    EXPECT_DOUBLE_EQ(sub->ChartFX1->GetAxisMax(0), high + (high - low) * 0.05);
  }
}

TEST_F(RangeTest, RangeBoxesShowTheLimitsInForceAfterEachPlot) {
  Load(100);
  auto sub = OpenSub();
  GraphSetupControls& ui = *sub->setup;
  auto* plot = static_cast<QCustomPlot*>(sub->ChartFX1->PlotWidget());
  const auto expectBoxesShowAxes = [&](const char* when) {
    const struct { QLineEdit* box; double drawn; } cases[] = {
        {ui.txtYMax, plot->yAxis->range().upper}, {ui.txtYMin, plot->yAxis->range().lower},
        {ui.txtY2Max, plot->yAxis2->range().upper}, {ui.txtY2Min, plot->yAxis2->range().lower}};
    for (const auto& c : cases)
      EXPECT_NEAR(ParseLeadingNumber(c.box->text().toStdString()), c.drawn, 1e-9 * std::max(1.0, std::abs(c.drawn)))
          << when << ": " << c.box->text().toStdString();
  };
  ui.chbYaxis->click();
  ui.txtYMin->setFocus();
  ui.txtYMin->selectAll();
  QTest::keyClicks(ui.txtYMin, "-5");
  QTest::keyClick(ui.txtYMin, Qt::Key_Return);
  expectBoxesShowAxes("typed");
  const double wholeMax = plot->yAxis->range().upper;
  {
    frmSelectRange dialog(sub.get());
    emit dialog.sprdList->CellClick(1, 11);
    dialog.optSelect[1]->setChecked(true);
    emit dialog.sprdList->CellClick(1, 13);
    dialog.btnOK->click();
  }
  WaitForPlot(*sub);
  ASSERT_EQ(sub->ChartFX1->PointCount(), 3);
  EXPECT_NE(plot->yAxis->range().upper, wholeMax) << "the re-plot scales to the stretch";
  expectBoxesShowAxes("after the re-plot");
}

// Pixels of rect within 40 of colour (0x00BBGGRR) in every channel.
int CountColour(const QImage& image, const QRect& rect, std::int32_t colour) {
  int count = 0;
  // Clipping keeps image.pixel inside the picture when the rectangle reaches over its edge.
  const QRect inside = rect & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      // Red is in the low byte: 0x0080FF is red 255, green 128, blue 0. The tolerance of 40 leaves
      // room for line pixels blended with the background.
      count += std::abs(qRed(p) - (colour & 0xFF)) <= 40 && std::abs(qGreen(p) - (colour >> 8 & 0xFF)) <= 40 &&
               std::abs(qBlue(p) - (colour >> 16 & 0xFF)) <= 40;
    }
  return count;
}

// "1e999" reads as infinity, "abc" as a missing reading: such samples are
// gaps, every other sample and series plots on finite axes, in both windows.
TEST_F(RangeTest, OverflowingValuesLeaveGapsAndEverySeriesStillPlots) {
  std::string log;
  for (int i = 0; i < 20; ++i) {
    QStringList fields = QString::fromStdString(LogLine(i)).split('\t');
    if (i == 5) fields[3] = "1e999";    // TEMP. SV
    if (i == 8) fields[4] = "1e999";    // TEMP. PV, hidden below
    if (i == 12) fields[7] = "-1e999";  // HUMI. PV
    if (i == 15) fields[6] = "abc";     // HUMI. SV, no number
    log += fields.join('\t').toStdString() + "\r\n";
  }
  LoadText(log);
  ASSERT_EQ(main->ChartFX1->PointCount(), 20);
  const std::int32_t colours[6] = {0x0000FF, 0x00A000, 0xFF0000, 0xFF00FF, 0x0080FF, 0xC8C800};
  main->ChartFX1->OpenData(3, 6, 1);
  for (int s = 0; s < 6; ++s) main->ChartFX1->SetSeriesColor(s, colours[s]);
  main->ChartFX1->CloseData(3);
  main->SetSeriesShown(1, false);
  main->show();
  auto sub = OpenSub();
  sub->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(sub.get()));
  for (ChartComponent* chart : {main->ChartFX1, sub->ChartFX1}) {
    SCOPED_TRACE(chart == main->ChartFX1 ? "main window" : "range window");
    for (int axis = 0; axis < 2; ++axis) {
      EXPECT_TRUE(std::isfinite(chart->GetAxisMin(axis)) && std::isfinite(chart->GetAxisMax(axis))) << axis;
      EXPECT_LT(chart->GetAxisMax(axis) - chart->GetAxisMin(axis), 200) << axis;
    }
    QCustomPlot* plot = Plot(*chart);
    const QImage image = chart->RenderToImage(plot->width(), plot->height());
    const QRect area = plot->axisRect()->rect();
    for (int s = 0; s < 6; ++s) {
      if (s == 1)
        EXPECT_EQ(CountColour(image, area, colours[s]), 0) << "hidden series";
      else
        EXPECT_GT(CountColour(image, area, colours[s]), 30) << "series " << s;
    }
    // TEMP. SV leaves a gap at sample 5: no line to or from it.
    const int x5 = int(std::lround(plot->xAxis->coordToPixel(5)));
    EXPECT_EQ(CountColour(image, QRect(x5 - 2, area.top(), 5, area.height()), colours[0]), 0);
    // HUMI. SV's missing reading at 15: a gap in the line, and its mark, a
    // tick at the plot's bottom (an overflow is a number, not marked).
    const int x15 = int(std::lround(plot->xAxis->coordToPixel(15)));
    const int tick = MissingReadings::kTickHeight;
    EXPECT_EQ(CountColour(image, QRect(x15 - 2, area.top(), 5, area.height() - tick), colours[3]), 0)
        << "HUMI. SV at 15";
    EXPECT_EQ(CountColour(image, QRect(x15, area.bottom() - tick + 1, 1, tick), colours[3]), tick) << "its mark";
    EXPECT_EQ(CountColour(image, QRect(x5 - 2, area.bottom() - tick + 1, 5, tick), colours[0]), 0) << "no mark at 5";
  }
}

// Labels with bytes beyond ASCII read the same wherever they show: UTF-8
// when they are UTF-8, else CP949.
TEST_F(RangeTest, LabelsDecodeTheSameOnBothChartsAndInSelectRange) {
  // The literals are split before "08" because a hex escape takes in every hex digit that follows;
  // unsplit, the digits of the time would become part of the last escape.
  LoadText("1\t2026-03-02\t\xbf\xc0\xc0\xfc" "08:00:00\t1\t2\t3\t4\t5\t6\r\n"             // CP949 오전
           "2\t2026-03-02\t\xec\x98\xa4\xed\x9b\x84" "08:00:01\t1\t2\t3\t4\t5\t6\r\n");  // UTF-8 오후
  // The expected text is built from code points, so it does not depend on the decoding under test.
  const QString am = QStringLiteral("2026-03-02 ") + QChar(0xC624) + QChar(0xC804) + QStringLiteral("08:00:00");
  const QString pm = QStringLiteral("2026-03-02 ") + QChar(0xC624) + QChar(0xD6C4) + QStringLiteral("08:00:01");
  const auto axisLabels = [](ChartComponent& chart) {
    // The tick labels are made during a replot, so one is forced before they are read.
    Plot(chart)->replot();
    QStringList labels;
    // The axis may break a label over two lines; turning the break back into a blank lets one
    // expected text serve the axis, the labels and the grid.
    for (const QString& l : Plot(chart)->xAxis->tickVectorLabels()) labels << QString(l).replace('\n', ' ');
    return labels;
  };
  main->show();  // the charts' widths space the labels
  EXPECT_EQ(axisLabels(*main->ChartFX1), (QStringList{am, pm}));
  auto sub = OpenSub();
  sub->show();
  EXPECT_EQ(sub->lblDT_S->text(), am);
  EXPECT_EQ(sub->lblDT_E->text(), pm);
  EXPECT_EQ(axisLabels(*sub->ChartFX1), (QStringList{am, pm}));
  frmSelectRange dialog(sub.get());
  for (int row = 1; row <= 2; ++row) {
    dialog.sprdList->SetRow(row);
    dialog.sprdList->SetCol(1);
    EXPECT_EQ(dialog.sprdList->Text(), row == 1 ? am : pm);
  }
  EXPECT_EQ(dialog.lblDT_S->text(), am);
  EXPECT_EQ(dialog.lblDT_E->text(), pm);
}

TEST_F(RangeTest, EndNotAfterStartIsRefusedAndCancelKeepsTheRange) {
  Load(30);
  auto sub = OpenSub();
  frmSelectRange dialog(sub.get());
  // Both clicks hit row 5, so start and end are record 4. An end equal to the start is refused
  // just like an earlier one.
  emit dialog.sprdList->CellClick(1, 5);
  dialog.optSelect[1]->setChecked(true);
  emit dialog.sprdList->CellClick(1, 5);
  dialog.btnOK->click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Chaeck. (Start/End Date)");
  emit dialog.sprdList->CellClick(1, 0);  // a header row changes nothing
  EXPECT_EQ(dialog.Chosen().last, 4u);
  // Row 3 is record 2, which lies before the start at 4, so this OK brings the second message.
  emit dialog.sprdList->CellClick(1, 3);
  dialog.btnOK->click();
  EXPECT_EQ(messages.size(), 2u);
  dialog.btnCancel->click();
  // After two refusals and Cancel the range window must be as it was opened, on records 0 to 29,
  // with no re-plot waiting.
  EXPECT_FALSE(sub->tmrRefresh.isActive()) << "no plot queued";
  EXPECT_EQ(sub->Range().first, 0u);
  EXPECT_EQ(sub->Range().last, 29u);
  EXPECT_EQ(sub->ChartFX1->PointCount(), 30);
}

TEST_F(RangeTest, SingleRecordOpensWithOnePointAndNoRangeCanBeConfirmed) {
  Load(1);
  auto sub = OpenSub();
  EXPECT_EQ(sub->ChartFX1->PointCount(), 1);
  frmSelectRange dialog(sub.get());
  // The one record is both start and end, so OK meets the rule that the end must come after the
  // start and reports it.
  EXPECT_EQ(dialog.Chosen().first, 0u);
  EXPECT_EQ(dialog.Chosen().last, 0u);
  dialog.btnOK->click();
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(RangeTest, VisibilityToggleActsOnBothChartsAndTheMainRow) {
  Load(10);
  {
    auto sub = OpenSub();
    sub->sprdUseItem->SetRow(1);
    sub->sprdUseItem->SetCol(5);
    // A user's click changes the cell and raises the signal; here both are done by hand, the cell
    // first so that a handler reading it finds the new state. Column 5 is series 4.
    sub->sprdUseItem->SetText("0");
    emit sub->sprdUseItem->CheckCellClick(5, 1, 0);
    EXPECT_FALSE(sub->ChartFX1->GetSeriesVisible(4));
    EXPECT_FALSE(main->ChartFX1->GetSeriesVisible(4));
    sub->btnExit->click();
  }
  // The range window is gone by now, so the main chart and its grid must hold the change
  // themselves.
  EXPECT_FALSE(main->ChartFX1->GetSeriesVisible(4));
  main->sprdUseItem->SetRow(1);
  main->sprdUseItem->SetCol(5);
  EXPECT_EQ(main->sprdUseItem->Text(), "0");
  // A second main window built on the same folder shares no state with the first through its own
  // members, so it shows what was saved.
  frmQX770_GraphView next(exeDir.path());
  EXPECT_FALSE(next.ChartFX1->GetSeriesVisible(4)) << "UseItem.CFG follows the toggle";
}

TEST_F(RangeTest, MarginsTypedInTheRangeWindowReachItsNextOpening) {
  Load(10);
  {
    auto sub = OpenSub();
    sub->show();
    GridComponent& grid = *sub->setup->sprdMargin;
    grid.SetRow(1);
    grid.SetCol(1);
    grid.SetText("12.5");
    emit grid.LostFocus();  // leaving the grid for "&Close"
    sub->btnExit->click();
  }
  auto sub = OpenSub();
  GridComponent& grid = *sub->setup->sprdMargin;
  grid.SetRow(1);
  grid.SetCol(1);
  // The margin comes back with two decimals, however it was typed.
  EXPECT_EQ(grid.Text(), "12.50");
  // The main window read the file before: leaving its grid writes its own values back.
  emit main->setup->sprdMargin->LostFocus();
  // The last writer wins: the main window's grid still holds the 0.00 it read at the start, and
  // that replaces the 12.50 from the range window.
  auto third = OpenSub();
  third->setup->sprdMargin->SetRow(1);
  third->setup->sprdMargin->SetCol(1);
  EXPECT_EQ(third->setup->sprdMargin->Text(), "0.00");
}

// The range window's chart reads values off too: the mouse on its last
// record, then Home, with the record's time stamp and values in the box.
TEST_F(RangeTest, ReadoutShowsTheRecordsOfTheRange) {
  Load(40);
  auto sub = OpenSub();
  sub->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(sub.get()));
  auto* plot = static_cast<QCustomPlot*>(sub->ChartFX1->PlotWidget());
  // The layout must be final before coordToPixel is used, or the mouse would be sent to positions
  // from an older size.
  plot->replot(QCustomPlot::rpImmediateRefresh);
  auto* readout = sub->ChartFX1->findChild<ChartReadout*>();
  ASSERT_TRUE(readout);
  // One pixel to the left of the last record is still nearest to record 39, so the cursor is
  // expected to snap to it.
  QTest::mouseMove(plot, QPoint(int(plot->xAxis->coordToPixel(39)) - 1, plot->axisRect()->rect().center().y()));
  ASSERT_EQ(readout->Cursor(), 39u);
  QStringList lines = readout->Lines();
  EXPECT_EQ(lines.value(0), Label(39));
  EXPECT_TRUE(lines.contains(QStringLiteral("TEMP. SV: 24.5 °C"))) << lines.join('|').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("HUMI. MV: 39 %"))) << lines.join('|').toStdString();
  // The click gives the plot the keyboard focus, so that the Home key sent next finds it in the
  // state a user would leave it in.
  QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, QPoint(int(plot->xAxis->coordToPixel(39)) - 1,
                                                                  plot->axisRect()->rect().center().y()));
  QTest::keyClick(plot, Qt::Key_Home);
  ASSERT_EQ(readout->Cursor(), 0u);
  lines = readout->Lines();
  EXPECT_EQ(lines.value(0), Label(0));
  EXPECT_TRUE(lines.contains(QStringLiteral("TEMP. PV: 21.25 °C"))) << lines.join('|').toStdString();
}

// In a freshly opened range window A and B work at once, with the pointer
// over the chart and without a click on it first.
TEST_F(RangeTest, MarkerKeysWorkWithoutAClickFirst) {
  Load(40);
  auto sub = OpenSub();
  sub->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(sub.get()));
  auto* plot = static_cast<QCustomPlot*>(sub->ChartFX1->PlotWidget());
  plot->replot(QCustomPlot::rpImmediateRefresh);
  auto* readout = sub->ChartFX1->findChild<ChartReadout*>();
  // Makes sure the key below is not helped by a focus the plot already had.
  ASSERT_FALSE(plot->hasFocus());
  QTest::mouseMove(plot, QPoint(int(std::lround(plot->xAxis->coordToPixel(12))), plot->axisRect()->rect().center().y()));
  // Sends the key where a real key press would go, to the widget with the focus, or to the window
  // when there is none. The marker then has to land on the record under the pointer, 12.
  QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : sub.get();
  QTest::keyClick(focused, Qt::Key_A);
  EXPECT_EQ(readout->Marker(ChartReadout::MarkerA), 12u);
}

// "Graph Save" in the range window: its Save dialog opens in the data folder,
// the log both windows show is never replaced, and a saved picture is named
// to the user in this window.
TEST_F(RangeTest, GraphSaveOpensInTheDataFolderAndNeverReplacesTheShownLog) {
  Load(30);
  auto sub = OpenSub();
  sub->show();
  const QString log = data.filePath("log.DAT");
  // Read before the save, so the bytes can be compared once the log's own name has been offered as
  // the target.
  const std::string logBytes = ReadFile(log);
  QString openedIn;
  // The answers are set up before the click because the Save dialog holds up the code that opens
  // it. The first answer gives the log's name and prepares the second, for the dialog that returns
  // after the refusal.
  desktop::AnswerNextDialog(
      [&](QWidget* dialog) {
        openedIn = qobject_cast<QFileDialog*>(dialog)->directory().absolutePath();
        desktop::TypeFileName(dialog, log);
        desktop::AnswerNextDialog([&](QWidget* again) { desktop::TypeFileName(again, data.filePath("range.bmp")); },
                                  "QFileDialog");
      },
      "QFileDialog");
  answerYes = true;  // were it asked, the user would say Yes
  // Returns after both dialogs have been answered, so the locals that the handlers capture by
  // reference are still alive and already filled.
  QTest::mouseClick(sub->Command1, Qt::LeftButton);
  EXPECT_EQ(openedIn, QDir(data.path()).absolutePath());
  EXPECT_TRUE(questions.empty()) << (questions.empty() ? std::string() : questions.front().toStdString());
  // One message for the refusal and one for the picture saved at the second try, in that order.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0],
            QDir::toNativeSeparators(log) + " is the log shown in the chart; it is not replaced by a picture.");
  EXPECT_EQ(messages[1], "The chart was saved as " + QDir::toNativeSeparators(data.filePath("range.bmp")))
      << messages[1].toStdString();
  EXPECT_EQ(ReadFile(log), logBytes);
  EXPECT_EQ(QImage(data.filePath("range.bmp"), "BMP").size(), sub->ChartFX1->size());
}

// The main chart's comparison comes along into the range window and stays
// through a new stretch; one chosen there ("Compare with..." asks in the
// data folder) is the range window's own, the main chart keeps its.
TEST_F(RangeTest, ComparisonComesAlongAndOneChosenThereIsItsOwn) {
  Load(40);
  // The logs differ in length, 40, 30 and 20 records, so a record count tells which one a
  // comparison holds.
  WriteFile(data.filePath("B.DAT"), LogText(30));
  WriteFile(data.filePath("C.DAT"), LogText(20));
  ASSERT_TRUE(main->Comparison().CompareWith(data.filePath("B.DAT")));
  auto sub = OpenSub();
  EXPECT_EQ(sub->ChartFX1->Comparison(), main->ChartFX1->Comparison());
  // A new stretch plots the range window's chart afresh, and the comparison must survive that.
  sub->SetRange({10, 25});
  WaitForPlot(*sub);
  ASSERT_TRUE(sub->ChartFX1->Comparison());
  EXPECT_EQ(sub->ChartFX1->Comparison()->name, "B.DAT");

  QString askedIn;
  // The hook answers in place of the Open dialog and notes the folder it was asked to start in.
  SetOpenFileNameHook([&](const QString&, const QString& folder) {
    askedIn = folder;
    return std::optional<QString>(data.filePath("C.DAT"));
  });
  emit sub->ChartFX1->CompareRequested();
  // The hook refers to the local askedIn, so it is taken out before the checks, which may leave
  // the test early.
  SetOpenFileNameHook({});
  EXPECT_EQ(askedIn, data.path());
  ASSERT_TRUE(sub->ChartFX1->Comparison());
  EXPECT_EQ(sub->ChartFX1->Comparison()->name, "C.DAT");
  EXPECT_EQ(sub->ChartFX1->Comparison()->data->Count(), 20u);
  EXPECT_EQ(main->ChartFX1->Comparison()->name, "B.DAT");
  // The main chart still has B.DAT here, so the re-plot below would show it if the range window
  // took the comparison over again with each plot.
  sub->ChartFX1->RemoveComparison();
  sub->SetRange({5, 30});
  WaitForPlot(*sub);
  EXPECT_FALSE(sub->ChartFX1->Comparison()) << "removed stays removed";
}

}  // namespace
}  // namespace qx770::test
