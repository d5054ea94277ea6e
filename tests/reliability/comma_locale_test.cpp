// A comma-decimal locale in force (German): "25.3" is still 25.3 in a log, a
// grid cell, the range dialog's list, a Y-range box, and settings files get "."
// as their decimal point.
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "graph/GraphSetupControls.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/FileListComponent.h"
#include "components/grid/GridComponent.h"
#include "data/ParseLeadingNumber.h"
#include "data/mdlQX770_Common.h"
#include "range/frmQX770_GraphSub.h"
#include "range/frmSelectRange.h"
#include "reliability/ReliabilityFixture.h"

namespace qx770::test {
namespace {

class CommaLocaleTest : public ReliabilityFixture {
 protected:
  void SetUp() override {
    ReliabilityFixture::SetUp();
    oldC_ = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    oldQt_ = QLocale();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }
  void TearDown() override {
    std::setlocale(LC_ALL, oldC_.c_str());
    QLocale::setDefault(oldQt_);
    ReliabilityFixture::TearDown();
  }
  std::string oldC_;
  QLocale oldQt_;
};

double Number(const QString& text) { return ParseLeadingNumber(text.toStdString()); }

TEST_F(CommaLocaleTest, PointIsTheDecimalPointEverywhere) {
  ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
  PointFolderConfigAt(data.path());
  WriteFile(data.filePath(QStringLiteral("a.DAT")),
            "1\t2026-03-02\t08:00:00\t25.3\t-4.75\t1e2\t50\t60.5\t0.1\r\n"
            "2\t2026-03-02\t08:00:01\t25,3\t1\t2\t3\t4\t5\r\n");
  auto w = Open();
  w->File1->Select(0);
  const TrendDataSet& set = mdlQX770_Common::TrendData();
  ASSERT_EQ(set.Count(), 2u);
  EXPECT_EQ(set.TempSv[0], 25.3);
  EXPECT_EQ(set.TempPv[0], -4.75);
  EXPECT_EQ(set.HumiMv[0], 0.1);
  EXPECT_EQ(set.TempSv[1], 25.0) << "\",\" ends the number";

  // A grid cell typed as "25.3": the margin grid shows it with a point and
  // reads it back as 25.3; the saved file carries the point.
  GridComponent& margins = *w->setup->sprdMargin;
  margins.SetRow(1);
  margins.SetCol(1);
  margins.SetText(QStringLiteral("25.3"));
  EXPECT_EQ(margins.Text(), QStringLiteral("25.30"));
  EXPECT_EQ(Number(margins.Text()), 25.3);
  w->setup->sprdMargin_LostFocus();
  const std::string saved = ReadFile(ExePath("PrintMargin.CFG"));
  EXPECT_NE(saved.find("25.30"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("25,3"), std::string::npos) << saved;

  // A Y-range box: typed "25.3" sets the axis to 25.3, and the box filled
  // from the chart shows a text that reads back as the same number.
  w->setup->chbYaxis->setChecked(true);
  w->setup->chbYaxis_Click();
  w->setup->txtYMax->setFocus();
  w->setup->txtYMax->selectAll();
  QTest::keyClicks(w->setup->txtYMax, "25.3");
  QTest::keyClick(w->setup->txtYMax, Qt::Key_Return);
  EXPECT_EQ(w->ChartFX1->GetAxisMax(0), 25.3);
  w->setup->chbYaxis->setChecked(false);
  w->setup->chbYaxis_Click();
  w->setup->chbYaxis->setChecked(true);
  w->setup->chbYaxis_Click();
  EXPECT_EQ(Number(w->setup->txtYMax->text()), 25.3) << w->setup->txtYMax->text().toStdString();

  // The range dialog's list shows the values with a point.
  frmQX770_GraphSub sub(w->RangeLinks(), w.get());
  frmSelectRange dialog(&sub);
  dialog.sprdList->SetRow(1);
  dialog.sprdList->SetCol(2);
  EXPECT_EQ(dialog.sprdList->Text(), QStringLiteral("25.3"));
  dialog.sprdList->SetCol(3);
  EXPECT_EQ(Number(dialog.sprdList->Text()), -4.75);
}

}  // namespace
}  // namespace qx770::test
