// "Statistics..." from the chart's menu in the main window, as a user gets
// it: a right-click without a drag opens the menu, a right-drag pans, and the
// dialog covers the records in view and keeps the typed tolerance. The same
// menu places the markers of the chart's read-out.
#include <qcustomplot.h>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/AppFixture.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/chart/ChartReadout.h"
#include "components/widgets/FileListComponent.h"
#include "components/widgets/StatisticsDialog.h"
#include "components/widgets/StepsDialog.h"
#include "components/widgets/ToleranceDialog.h"
#include "data/StepVerdict.h"
#include "graph/GraphSetupControls.h"
#include "graph/Settings.h"
#include "range/frmQX770_GraphSub.h"
#include "support/DesktopStandIns.h"
#include "support/LogNumbers.h"
#include "support/PopupMenus.h"
#include "support/EventWaits.h"

namespace qx770::test {
namespace {

class StatisticsWindowTest : public AppFixture {};

// In an open "Statistics" dialog: "Tolerances...", the temperature's
// tolerance typed over, Enter.
void TypeTemperatureTolerance(QWidget* statistics, const char* typed) {
  desktop::AnswerNextDialog(
      [typed](QWidget* dialog) {
        QDoubleSpinBox* box = static_cast<ToleranceDialog*>(dialog)->txtTolTemp;
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
      },
      "qx770::ToleranceDialog");
  for (QPushButton* b : statistics->findChildren<QPushButton*>())
    if (b->text().remove(QLatin1Char('&')) == "Tolerances...") QTest::mouseClick(b, Qt::LeftButton);
}

TEST_F(StatisticsWindowTest, RightClickOpensStatisticsOfTheRecordsInViewAndKeepsTheTolerance) {
  WriteFile(data.filePath("log.DAT"), LogText(120));
  PointFolderConfigAt(data.path());
  frmQX770_GraphView main(exeDir.path());
  main.show();
  main.File1->Select(0);
  ChartComponent& chart = *main.ChartFX1;
  QWidget* plot = chart.PlotWidget();
  chart.SetXRange(10, 50);

  // A right-drag pans: the view moves and no menu opens.
  const QPoint centre = plot->rect().center();
  QTest::mousePress(plot, Qt::RightButton, {}, centre);
  QTest::mouseMove(plot, centre + QPoint(60, 0));
  QTest::mouseRelease(plot, Qt::RightButton, {}, centre + QPoint(60, 0));
  EXPECT_LT(chart.GetXMin(), 10) << "the right-drag panned";
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  chart.SetXRange(10, 50);

  MenuSeen found;
  QString view;
  desktop::AnswerNextDialog([&](QWidget* dialog) {
    view = dialog->findChild<QLabel*>()->text();
    TypeTemperatureTolerance(dialog, "3");
    QTest::keyClick(dialog, Qt::Key_Escape);
  }, "qx770::StatisticsDialog");
  ChooseInNextMenu("Statistics...", &found);
  QTest::mouseClick(plot, Qt::RightButton, {}, centre);
  EXPECT_TRUE(found.chosen) << "the chart's menu offers Statistics...";
  EXPECT_EQ(view, "Records 11 to 51 of 120");
  EXPECT_EQ(ReadFile(ExePath("Tolerance.CFG")), "3\r\n5\r\n10\r\n");

  // A tolerance of 0 is typed, and the next dialog opens with it.
  double shown = -1;
  for (const char* typed : {"0", ""}) {
    desktop::AnswerNextDialog(
        [&, typed](QWidget* dialog) {
          shown = static_cast<StatisticsDialog*>(dialog)->Tolerances().band[0];
          if (*typed) TypeTemperatureTolerance(dialog, typed);
          QTest::keyClick(dialog, Qt::Key_Escape);
        },
        "qx770::StatisticsDialog");
    found = {};
    ChooseInNextMenu("Statistics...", &found);
    QTest::mouseClick(plot, Qt::RightButton, {}, centre);
    ASSERT_TRUE(found.chosen);
  }
  EXPECT_EQ(ReadFile(ExePath("Tolerance.CFG")), "0\r\n5\r\n10\r\n");
  EXPECT_EQ(shown, 0.0) << "the second dialog opened with the tolerance of 0";
}

// The cursor, read-out and markers in the main window's chart (in 3D, as the
// window starts): the first record under the mouse, marker A from the menu,
// End and B from the keyboard, and B-A worked out by hand.
TEST_F(StatisticsWindowTest, ReadoutAndMarkersInTheMainWindow) {
  WriteFile(data.filePath("log.DAT"), LogText(120));
  PointFolderConfigAt(data.path());
  frmQX770_GraphView main(exeDir.path());
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  main.File1->Select(0);
  ChartComponent& chart = *main.ChartFX1;
  ASSERT_TRUE(chart.GetChart3D());
  auto* plot = static_cast<QCustomPlot*>(chart.PlotWidget());
  plot->replot(QCustomPlot::rpImmediateRefresh);
  auto* readout = chart.findChild<ChartReadout*>();
  ASSERT_TRUE(readout);
  const QPoint first(int(plot->xAxis->coordToPixel(0)) + 1, plot->axisRect()->rect().center().y());
  QTest::mouseMove(plot, first);
  ASSERT_EQ(readout->Cursor(), 0u);
  QStringList lines = readout->Lines();
  EXPECT_EQ(lines.value(0), QStringLiteral("2026-03-02 08:00:00"));
  EXPECT_TRUE(lines.contains(QStringLiteral("TEMP. SV: 20.5 °C"))) << lines.join('|').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("HUMI. PV: 48.5 %"))) << lines.join('|').toStdString();

  MenuSeen found;
  ChooseInNextMenu(QStringLiteral("Marker A"), &found);
  QTest::mouseClick(plot, Qt::RightButton, {}, first);
  EXPECT_TRUE(found.chosen);
  QTest::mouseMove(plot, first);
  QTest::mouseClick(plot, Qt::LeftButton, {}, first);  // the chart takes the keyboard
  QTest::keyClick(plot, Qt::Key_End);
  QTest::keyClick(plot, Qt::Key_B);
  ASSERT_EQ(readout->Cursor(), 119u);
  lines = readout->Lines();
  EXPECT_EQ(lines.value(0), QStringLiteral("2026-03-02 08:01:59"));
  const qsizetype span = lines.indexOf(QStringLiteral("B\u2212A: 00:01:59 (119 intervals)"));
  ASSERT_GE(span, 0) << lines.join('|').toStdString();
  // The log writes TEMP. SV with one decimal, TEMP. PV with two.
  EXPECT_EQ(lines.value(span + 1), QStringLiteral("TEMP. SV: 0.0 °C, 0.000 °C/min"));
  EXPECT_EQ(lines.value(span + 2), QStringLiteral("TEMP. PV: 4.00 °C, 2.0168 °C/min"));  // 4 / (119 / 60)
}

// A and B with the pointer over the chart and the focus in the file list:
// the markers go to the record under the pointer, and the list's type-ahead
// does not take the key ("b" would choose b.DAT).
TEST_F(StatisticsWindowTest, MarkerKeysOverTheChartWhateverHasTheFocus) {
  WriteFile(data.filePath("a.DAT"), LogText(120));
  WriteFile(data.filePath("b.DAT"), LogText(30));
  PointFolderConfigAt(data.path());
  frmQX770_GraphView main(exeDir.path());
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  main.File1->Select(0);
  ASSERT_EQ(main.File1->FileName(), "a.DAT");
  auto* plot = static_cast<QCustomPlot*>(main.ChartFX1->PlotWidget());
  plot->replot(QCustomPlot::rpImmediateRefresh);
  auto* readout = main.ChartFX1->findChild<ChartReadout*>();
  main.File1->View()->setFocus();
  ASSERT_TRUE(main.File1->View()->hasFocus());
  const int y = plot->axisRect()->rect().center().y();
  for (const auto& [key, record] : {std::pair{Qt::Key_B, 90}, std::pair{Qt::Key_A, 30}}) {
    QTest::mouseMove(plot, QPoint(int(std::lround(plot->xAxis->coordToPixel(record))), y));
    QTest::keyClick(QApplication::focusWidget(), key);
  }
  EXPECT_EQ(main.File1->FileName(), "a.DAT");
  EXPECT_EQ(main.ChartFX1->PointCount(), 120) << "the same log stays shown";
  EXPECT_TRUE(main.File1->View()->hasFocus());
  EXPECT_EQ(readout->Marker(ChartReadout::MarkerA), 30u);
  EXPECT_EQ(readout->Marker(ChartReadout::MarkerB), 90u);
}

// In the main window as designed, in 2D (the plot reaches up under the
// boxes) with "Edit" ticked: the read-out box never lies under "Range Graph"
// or a Y-range box, wherever the pointer is along the top of the chart, and
// no Y-range box covers a legend entry.
TEST_F(StatisticsWindowTest, ReadoutAndLegendKeepClearOfTheWindowsBoxes) {
  WriteFile(data.filePath("log.DAT"), LogText(120));
  PointFolderConfigAt(data.path());
  frmQX770_GraphView main(exeDir.path());
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  main.File1->Select(0);
  QTest::mouseClick(main.setup->chb3D, Qt::LeftButton);
  ASSERT_FALSE(main.ChartFX1->GetChart3D());
  QTest::mouseClick(main.setup->chbYaxis, Qt::LeftButton);
  ASSERT_TRUE(main.setup->txtYMin->isVisible());
  auto* plot = static_cast<QCustomPlot*>(main.ChartFX1->PlotWidget());
  plot->replot(QCustomPlot::rpImmediateRefresh);
  auto* readout = main.ChartFX1->findChild<ChartReadout*>();
  auto inPlot = [&](QWidget* w) { return QRect(plot->mapFromGlobal(w->mapToGlobal(QPoint(0, 0))), w->size()); };
  const QWidget* covers[] = {main.btnSubGraph, main.setup->txtYMax, main.setup->txtY2Max};
  const QRect area = plot->axisRect()->rect();
  for (int x = area.left(); x <= area.right(); x += 23) {
    QTest::mouseMove(plot, QPoint(x, area.top() + 30));
    ASSERT_FALSE(readout->BoxRect().isEmpty()) << x;
    for (const QWidget* w : covers)
      EXPECT_FALSE(readout->BoxRect().intersects(inPlot(const_cast<QWidget*>(w)))) << x << " " << w->objectName().toStdString();
  }
  for (int i = 0; i < plot->legend->itemCount(); ++i)
    for (QWidget* box : {main.setup->txtYMin, main.setup->txtY2Min})
      EXPECT_FALSE(plot->legend->item(i)->outerRect().intersects(inPlot(box))) << "legend entry " << i;
}

// "Tolerance band" from the chart's menu: ticked in the main window, the
// range window opens with it; cleared there, the main window follows once
// the range window closes; ticked again from the keyboard, the next start
// shows it.
TEST_F(StatisticsWindowTest, ToleranceBandFromTheMenuInBothWindowsIsRemembered) {
  WriteFile(data.filePath("log.DAT"), LogText(120));
  PointFolderConfigAt(data.path());
  {
    frmQX770_GraphView main(exeDir.path());
    main.show();
    main.File1->Select(0);
    ChartComponent& chart = *main.ChartFX1;
    QWidget* plot = chart.PlotWidget();
    EXPECT_FALSE(chart.GetToleranceBand()) << "off without a ToleranceBand.CFG";
    MenuSeen found;
    ChooseInNextMenu("Tolerance band", &found);
    QTest::mouseClick(plot, Qt::RightButton, {}, plot->rect().center());
    ASSERT_TRUE(found.chosen);
    EXPECT_TRUE(chart.GetToleranceBand());
    EXPECT_EQ(ReadFile(ExePath("ToleranceBand.CFG")), "1\r\n");

    bool inRange = false, clearedThere = true;
    desktop::AnswerNextDialog(
        [&](QWidget* window) {
          auto* sub = static_cast<frmQX770_GraphSub*>(window);
          EXPECT_TRUE(QTest::qWaitFor([&] { return !sub->tmrRefresh.isActive(); }, kEventWaitMs)) << "the range window plots";
          inRange = sub->ChartFX1->GetToleranceBand();
          MenuSeen cleared;
          ChooseInNextMenu("Tolerance band", &cleared);
          QWidget* subPlot = sub->ChartFX1->PlotWidget();
          QTest::mouseClick(subPlot, Qt::RightButton, {}, subPlot->rect().center());
          clearedThere = cleared.chosen && !sub->ChartFX1->GetToleranceBand();
          sub->close();
        },
        "qx770::frmQX770_GraphSub");
    main.btnSubGraph_Click();
    EXPECT_TRUE(inRange) << "the range window opens with the band";
    EXPECT_TRUE(clearedThere);
    EXPECT_EQ(ReadFile(ExePath("ToleranceBand.CFG")), "0\r\n");
    EXPECT_FALSE(chart.GetToleranceBand()) << "the main window follows";
    // Ticked again from the keyboard: the menu key with the chart focused.
    found = {};
    ChooseInNextMenu("Tolerance band", &found);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), plot->mapToGlobal(QPoint()));
    QApplication::sendEvent(plot, &menuKey);
    ASSERT_TRUE(found.chosen);
  }
  frmQX770_GraphView again(exeDir.path());
  EXPECT_TRUE(again.ChartFX1->GetToleranceBand());
}

// "Steps..." from the chart's menu over a program of a soak at 25.0, a ramp
// to 35.0 and a soak there (a record each 10 s): a click on the ramp's row
// zooms the chart to its records, Down and Enter to the last soak's; the
// rate's tolerance set there is kept as the third line of Tolerance.CFG.
TEST_F(StatisticsWindowTest, StepsFromTheMenuZoomToTheStepChosen) {
  std::string log;
  for (int i = 0; i < 80; ++i) {
    const double sv = i < 30 ? 25.0 : i < 50 ? 25.0 + 0.5 * (i - 29) : 35.0;
    char line[160];
    std::snprintf(line, sizeof line, "%d\t2026-03-02\t08:%02d:%02d\t%s\t%s\t40.0\t50.0\t50.0\t60.0\r\n", i + 1, i / 6,
                  i % 6 * 10, Fixed(sv, 1).c_str(), Fixed(sv, 1).c_str());
    log += line;
  }
  WriteFile(data.filePath("log.DAT"), log);
  PointFolderConfigAt(data.path());
  frmQX770_GraphView main(exeDir.path());
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  main.File1->Select(0);
  ChartComponent& chart = *main.ChartFX1;
  QWidget* plot = chart.PlotWidget();
  std::vector<QStringList> kinds(2);
  std::pair<double, double> afterClick;
  desktop::AnswerNextDialog(
      [&](QWidget* window) {
        auto* dialog = static_cast<StepsDialog*>(window);
        for (Loop loop : {Loop::Temperature, Loop::Humidity}) {
          const QTableWidget* t = dialog->Table(loop);
          for (int r = 0; r < t->rowCount(); ++r) kinds[int(loop)] << t->item(r, 1)->text();
        }
        QTableWidget* temp = dialog->Table(Loop::Temperature);
        QTest::mouseClick(temp->viewport(), Qt::LeftButton, {}, temp->visualRect(temp->model()->index(1, 2)).center());
        afterClick = {chart.GetXMin(), chart.GetXMax()};
        QTest::keyClick(temp, Qt::Key_Down);
        QTest::keyClick(temp, Qt::Key_Return);
        desktop::AnswerNextDialog(
            [](QWidget* tolerances) {
              QDoubleSpinBox* box = static_cast<ToleranceDialog*>(tolerances)->txtTolRate;
              box->setFocus();
              box->selectAll();
              QTest::keyClicks(box, "20");
              QTest::keyClick(box, Qt::Key_Return);
            },
            "qx770::ToleranceDialog");
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
          if (b->text().remove(QLatin1Char('&')) == "Tolerances...") QTest::mouseClick(b, Qt::LeftButton);
        QTest::keyClick(dialog, Qt::Key_Escape);
      },
      "qx770::StepsDialog");
  MenuSeen found;
  ChooseInNextMenu("Steps...", &found);
  QTest::mouseClick(plot, Qt::RightButton, {}, plot->rect().center());
  ASSERT_TRUE(found.chosen);
  EXPECT_EQ(kinds[0], (QStringList{"Soak", "Ramp", "Soak"}));
  EXPECT_EQ(kinds[1], (QStringList{"Soak"}));
  EXPECT_EQ(afterClick, (std::pair<double, double>{29, 49}));
  EXPECT_EQ(chart.GetXMin(), 49);
  EXPECT_EQ(chart.GetXMax(), 79);
  EXPECT_EQ(ReadFile(ExePath("Tolerance.CFG")), "2\r\n5\r\n20\r\n");
}

// A loop left out of the verdict in "Tolerances..." by its mnemonic: the
// humidity soak that fails (PV 60.0 against SV 50.0, ± 5 %) leaves the
// verdict, the dialog lists the loop as left out, and Tolerance.CFG keeps it
// as a fourth line that the next dialog shows, with the longest settling
// time of temperature typed after Alt+G (on SV throughout, the soak
// settles at once and still passes). A file of three lines, as
// older copies write it, judges both loops.
TEST_F(StatisticsWindowTest, ALoopLeftOutInTheTolerancesLeavesTheVerdictAndIsKept) {
  std::string log;
  for (int i = 0; i < 40; ++i) {
    char line[160];
    std::snprintf(line, sizeof line, "%d\t2026-03-02\t08:%02d:%02d\t25.0\t25.0\t40.0\t50.0\t60.0\t30.0\r\n", i + 1,
                  i / 6, i % 6 * 10);
    log += line;
  }
  WriteFile(data.filePath("log.DAT"), log);
  WriteFile(ExePath("Tolerance.CFG"), "2\r\n5\r\n10\r\n");
  PointFolderConfigAt(data.path());
  frmQX770_GraphView main(exeDir.path());
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  main.File1->Select(0);
  std::string before, after;
  QString listed;
  bool ticked = false;
  desktop::AnswerNextDialog(
      [&](QWidget* window) {
        auto* dialog = static_cast<StepsDialog*>(window);
        before = JudgeSteps(dialog->Analysis()).text;
        desktop::AnswerNextDialog(
            [&](QWidget* tolerances) {
              ASSERT_TRUE(QTest::qWaitForWindowActive(tolerances));
              const QCheckBox* humidity = static_cast<ToleranceDialog*>(tolerances)->chkJudged[1];
              QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
              // A mnemonic clicks its box as a click would, once its pressed look was shown.
              ticked = !QTest::qWaitFor([&] { return !humidity->isChecked(); }, kEventWaitMs);
              QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);  // Lon&gest settling, temperature
              QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
              QTest::keyClicks(QApplication::focusWidget(), "1");
              QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            },
            "qx770::ToleranceDialog");
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
          if (b->text().remove(QLatin1Char('&')) == "Tolerances...") QTest::mouseClick(b, Qt::LeftButton);
        after = JudgeSteps(dialog->Analysis()).text;
        listed = dialog->TableText();
        QTest::keyClick(dialog, Qt::Key_Escape);
      },
      "qx770::StepsDialog");
  MenuSeen found;
  ChooseInNextMenu("Steps...", &found);
  QWidget* plot = main.ChartFX1->PlotWidget();
  QTest::mouseClick(plot, Qt::RightButton, {}, plot->rect().center());
  ASSERT_TRUE(found.chosen);
  EXPECT_EQ(before, "FAIL: step 1, humidity, not settled");
  EXPECT_FALSE(ticked) << "Alt+U unticks the humidity loop";
  EXPECT_EQ(after, "PASS: 1 of 1 step");
  EXPECT_TRUE(listed.contains("Humidity:\tnot judged: left out by the user")) << listed.toStdString();
  EXPECT_EQ(ReadFile(ExePath("Tolerance.CFG")), "2\r\n5\r\n10\r\ntemperature\r\n1\r\n\r\n");
  const ToleranceDialog next(nullptr, SettingsFiles(exeDir.path()).ReadTolerances());
  EXPECT_TRUE(next.chkJudged[0]->isChecked());
  EXPECT_FALSE(next.chkJudged[1]->isChecked());
  EXPECT_EQ(next.txtMaxSettling[0]->value(), 1.0);
  EXPECT_EQ(next.txtMaxSettling[1]->text(), "none");
}

}  // namespace
}  // namespace qx770::test
