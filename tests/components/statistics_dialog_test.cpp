// "Statistics": what the dialog shows and copies for a small hand-made view,
// with the tolerance typed as a user types it in "Tolerances".
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include "components/widgets/StatisticsDialog.h"
#include "support/FocusWalk.h"
#include "components/widgets/ToleranceDialog.h"
#include "support/DesktopStandIns.h"

using namespace qx770;

namespace {

// Temperature SV 25; PV 25, 26, 30, 31, 25 (deviations 0, 1, 5, 6, 0).
TrendDataSet View() {
  TrendDataSet d;
  const double pv[] = {25, 26, 30, 31, 25};
  const char* times[] = {"08:00:00", "08:00:15", "08:00:30", "08:00:45", "08:01:00"};
  for (int i = 0; i < 5; ++i) {
    d.TempSv.push_back(25);
    d.TempPv.push_back(pv[i]);
    d.TempMv.push_back(10 * i);
    d.HumiSv.push_back(50);
    d.HumiPv.push_back(50);
    d.HumiMv.push_back(0);
    d.Labels.push_back("2026-03-02", times[i]);
  }
  return d;
}

QString Cell(const QTableWidget* t, int row, int col) {
  const QTableWidgetItem* item = t->item(row, col);
  return item ? item->text() : QString();
}

}  // namespace

TEST(StatisticsDialogTest, ShowsTheViewsFiguresAndFollowsTheTypedTolerance) {
  const TrendDataSet data = View();
  StatisticsDialog dialog(
      nullptr, StatisticsRange{0, 4, 5}, [&](std::array<double, 2> tol) { return ComputeViewStats(data, 0, 4, tol); },
      [&](std::size_t i) { return QString::fromStdString(std::string(data.Labels[i])); }, StepTolerances{});
  dialog.show();
  const QTableWidget* t = dialog.Table();
  const QTableWidget* loops = dialog.LoopTable();
  // TEMP. PV: 25, 26, 30, 31, 25 -> mean 27.4, sample std. dev. sqrt(33.2 / 4) = 2.88.
  EXPECT_EQ(Cell(t, 1, 0), "TEMP. PV");
  EXPECT_EQ(Cell(t, 1, 1), "25.00");
  EXPECT_EQ(Cell(t, 1, 2), "31.00");
  EXPECT_EQ(Cell(t, 1, 3), "27.40");
  EXPECT_EQ(Cell(t, 1, 4), "2.88");
  EXPECT_EQ(Cell(loops, 0, 2), "6.00");    // largest |PV - SV|
  EXPECT_EQ(Cell(loops, 0, 3), "60.0%");   // 3 of 5 within ±2
  EXPECT_EQ(Cell(loops, 0, 4), "2");
  EXPECT_EQ(Cell(loops, 0, 5), "2026-03-02 08:00:30");
  EXPECT_EQ(Cell(loops, 1, 3), "100.0%");  // humidity holds exactly

  // The user types a tolerance of 5.5 in "Tolerances...": 4 of 5 within,
  // the stretch is one record. Cancelled, the dialog changes nothing.
  StepTolerances told;
  int changes = 0;
  QObject::connect(&dialog, &StatisticsDialog::TolerancesChanged, [&](const StepTolerances& tol) {
    told = tol;
    ++changes;
  });
  for (const Qt::Key end : {Qt::Key_Escape, Qt::Key_Return}) {
    desktop::AnswerNextDialog(
        [end](QWidget* tolerances) {
          auto* box = static_cast<ToleranceDialog*>(tolerances)->txtTolTemp;
          EXPECT_EQ(tolerances->focusWidget(), box) << "the dialog opens on the temperature's tolerance";
          box->selectAll();
          QTest::keyClicks(box, "5.5");
          QTest::keyClick(box, end);
        },
        "qx770::ToleranceDialog");
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
      if (b->text().remove(QLatin1Char('&')) == "Tolerances...") QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(changes, end == Qt::Key_Escape ? 0 : 1);
  }
  EXPECT_EQ(Cell(loops, 0, 3), "80.0%");
  EXPECT_EQ(Cell(loops, 0, 4), "1");
  EXPECT_EQ(Cell(loops, 0, 5), "2026-03-02 08:00:45");
  EXPECT_EQ(told.band[0], 5.5);
  EXPECT_EQ(told.band[1], 5.0);
  EXPECT_EQ(told.ratePercent, 10.0);

  // "Copy": the records' range, then both tables as tab-separated lines, one
  // a row, as a spreadsheet pastes them; the stretch's start under its own heading.
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text().remove(QLatin1Char('&')) == "Copy") QTest::mouseClick(b, Qt::LeftButton);
  const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
  const QStringList want = {
      "First record\t2026-03-02 08:00:00",
      "Last record\t2026-03-02 08:01:00",
      "Records\t5",
      "",
      "Series\tMin\tMax\tMean\tStd. dev.",
  };
  ASSERT_GE(lines.size(), want.size() + 9);
  for (qsizetype i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i], want[i]) << i;
  EXPECT_EQ(lines[6], "TEMP. PV\t25.00\t31.00\t27.40\t2.88");
  EXPECT_EQ(lines[11], "");
  EXPECT_EQ(lines[12],
            "Loop\tTolerance ±\tLargest deviation\tWithin tolerance\tLongest stretch outside (records)\tStretch starts");
  EXPECT_EQ(lines[13], "TEMP. PV-SV (°C)\t5.50\t6.00\t80.0%\t1\t2026-03-02 08:00:45");
}

// 2,999 of 3,000 records within is not "100.0%", 1 of 3,000 is not "0.0%";
// the count of a long stretch has its thousands separated.
// Tab and Shift+Tab leave the series table for the loop table and the
// buttons, and each button has a key of its own.
TEST(StatisticsDialogTest, TheKeyboardReachesEveryControl) {
  const TrendDataSet data = View();
  StatisticsDialog dialog(
      nullptr, StatisticsRange{0, 4, 5}, [&](std::array<double, 2> tol) { return ComputeViewStats(data, 0, 4, tol); },
      [&](std::size_t i) { return QString::fromStdString(std::string(data.Labels[i])); }, StepTolerances{});
  test::ExpectEveryControlReachedByTab(dialog);
}

TEST(StatisticsDialogTest, AShareNeverRoundsToAllOrNothing) {
  TrendDataSet data;
  for (int i = 0; i < 3000; ++i) {
    data.TempSv.push_back(25);
    data.TempPv.push_back(i == 700 ? 40 : 25);  // one record outside
    data.TempMv.push_back(0);
    data.HumiSv.push_back(50);
    data.HumiPv.push_back(i == 700 ? 50 : 80);  // one record inside
    data.HumiMv.push_back(0);
    data.Labels.push_back("2026-03-02", "08:00:00");
  }
  StatisticsDialog dialog(
      nullptr, StatisticsRange{0, 2999, 3000},
      [&](std::array<double, 2> tol) { return ComputeViewStats(data, 0, 2999, tol); },
      [&](std::size_t i) { return QString::fromStdString(std::string(data.Labels[i])); }, StepTolerances{});
  EXPECT_EQ(Cell(dialog.LoopTable(), 0, 3), "99.9%");
  EXPECT_EQ(Cell(dialog.LoopTable(), 1, 3), "0.1%");
  EXPECT_EQ(Cell(dialog.LoopTable(), 1, 4), "2,299");  // records 701 .. 2999
}
