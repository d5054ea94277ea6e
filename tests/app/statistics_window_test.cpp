// "Statistics..." from the chart's menu in the main window, as a user gets
// it: a right-click without a drag opens the menu, a right-drag pans, and the
// dialog covers the records in view and keeps the typed tolerance.
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "app/AppFixture.h"
#include "app/frmQX770_GraphView.h"
#include "components/ChartComponent.h"
#include "components/FileListComponent.h"
#include "components/StatisticsDialog.h"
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

}  // namespace
}  // namespace qx770::test
