// "Statistics": what the dialog shows and copies for a small hand-made view,
// with the tolerance typed as a user types it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "components/widgets/StatisticsDialog.h"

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
      nullptr, "records 1 to 5 of 5",
      [&](std::array<double, 2> tol) { return ComputeViewStats(data, 0, 4, tol); },
      [&](std::size_t i) { return QString::fromStdString(std::string(data.Labels[i])); }, {2.0, 5.0});
  dialog.show();
  const QTableWidget* t = dialog.Table();
  // TEMP. PV: 25, 26, 30, 31, 25 -> mean 27.4, sample std. dev. sqrt(33.2 / 4) = 2.88.
  EXPECT_EQ(Cell(t, 1, 0), "TEMP. PV");
  EXPECT_EQ(Cell(t, 1, 1), "25.00");
  EXPECT_EQ(Cell(t, 1, 2), "31.00");
  EXPECT_EQ(Cell(t, 1, 3), "27.40");
  EXPECT_EQ(Cell(t, 1, 4), "2.88");
  EXPECT_EQ(Cell(t, 6, 1), "6.00");    // largest |PV - SV|
  EXPECT_EQ(Cell(t, 7, 1), "60.0%");   // 3 of 5 within ±2
  EXPECT_EQ(Cell(t, 8, 1), "2 records");
  EXPECT_EQ(Cell(t, 8, 2), "from 2026-03-02 08:00:30");
  EXPECT_EQ(Cell(t, 10, 1), "100.0%");  // humidity holds exactly

  // The user types a tolerance of 5.5: 4 of 5 within, the stretch is one record.
  std::array<double, 2> told{};
  QObject::connect(&dialog, &StatisticsDialog::TolerancesChanged, [&](auto tol) { told = tol; });
  auto* box = dialog.findChildren<QDoubleSpinBox*>().front();
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, "5.5");
  QTest::keyClick(box, Qt::Key_Tab);
  EXPECT_EQ(Cell(t, 7, 1), "80.0%");
  EXPECT_EQ(Cell(t, 8, 1), "1 record");
  EXPECT_EQ(Cell(t, 8, 2), "from 2026-03-02 08:00:45");
  EXPECT_EQ(told[0], 5.5);

  // "Copy": tab-separated lines, one a row, as a spreadsheet pastes them.
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text() == "Copy") QTest::mouseClick(b, Qt::LeftButton);
  const QStringList lines = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1 + t->rowCount());
  EXPECT_EQ(lines[0], "Series\tMin\tMax\tMean\tStd. dev.");
  EXPECT_EQ(lines[2], "TEMP. PV\t25.00\t31.00\t27.40\t2.88");
}
