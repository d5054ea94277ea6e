// "Statistics..." from the chart's menu in the main window, as a user gets
// it: a right-click without a drag opens the menu, a right-drag pans, and the
// dialog covers the records in view and keeps the typed tolerance. The same
// menu places the markers of the chart's read-out.
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <qcustomplot.h>

#include "app/AppFixture.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/chart/ChartReadout.h"
#include "components/widgets/FileListComponent.h"
#include "components/widgets/StatisticsDialog.h"
#include "support/DesktopStandIns.h"

namespace qx770::test {
namespace {

class StatisticsWindowTest : public AppFixture {};

// Chooses the entry text of the next popup menu with the keyboard.
void ChooseInNextMenu(const QString& text, bool* found) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, text, found] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    timer->stop();
    timer->deleteLater();
    for (QAction* a : menu->actions())
      if (a->text() == text && a->isEnabled()) {
        *found = true;
        menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
        return;
      }
    QTest::keyClick(menu, Qt::Key_Escape);
  });
  timer->start(10);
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

  bool found = false;
  QString view;
  desktop::AnswerNextDialog([&](QWidget* dialog) {
    view = dialog->findChild<QLabel*>()->text();
    auto* box = dialog->findChildren<QDoubleSpinBox*>().front();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "3");
    QTest::keyClick(box, Qt::Key_Tab);
    QTest::keyClick(dialog, Qt::Key_Escape);
  }, "qx770::StatisticsDialog");
  ChooseInNextMenu("Statistics...", &found);
  QTest::mouseClick(plot, Qt::RightButton, {}, centre);
  EXPECT_TRUE(found) << "the chart's menu offers Statistics...";
  EXPECT_EQ(view, "Records 11 to 51 of 120");
  EXPECT_EQ(ReadFile(ExePath("Tolerance.CFG")), "3\r\n5\r\n");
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

  bool found = false;
  ChooseInNextMenu(QStringLiteral("Marker A"), &found);
  QTest::mouseClick(plot, Qt::RightButton, {}, first);
  EXPECT_TRUE(found);
  QTest::mouseMove(plot, first);
  QTest::mouseClick(plot, Qt::LeftButton, {}, first);  // the chart takes the keyboard
  QTest::keyClick(plot, Qt::Key_End);
  QTest::keyClick(plot, Qt::Key_B);
  ASSERT_EQ(readout->Cursor(), 119u);
  lines = readout->Lines();
  EXPECT_EQ(lines.value(0), QStringLiteral("2026-03-02 08:01:59"));
  const qsizetype span = lines.indexOf(QStringLiteral("B\u2212A: 00:01:59 (119 records)"));
  ASSERT_GE(span, 0) << lines.join('|').toStdString();
  EXPECT_EQ(lines.value(span + 1), QStringLiteral("TEMP. SV: 0 °C, 0 °C/min"));
  EXPECT_EQ(lines.value(span + 2), QStringLiteral("TEMP. PV: 4 °C, 2.01681 °C/min"));  // 4 / (119 / 60)
}

}  // namespace
}  // namespace qx770::test
