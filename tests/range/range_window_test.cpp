// "Range Graph View" and "Select Range".
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QTest>
#include <qcustomplot.h>

#include "app/AppFixture.h"
#include "app/ChartSetup.h"
#include "app/GraphSetupControls.h"
#include "app/frmQX770_GraphView.h"
#include "components/ChartComponent.h"
#include "components/FileListComponent.h"
#include "components/GridComponent.h"
#include "data/ParseLeadingNumber.h"
#include "range/frmQX770_GraphSub.h"
#include "range/frmSelectRange.h"

namespace qx770::test {
namespace {

class RangeTest : public AppFixture {
 protected:
  void Load(int lines) {
    WriteFile(data.filePath("log.DAT"), LogText(lines));
    PointFolderConfigAt(data.path());
    main = std::make_unique<frmQX770_GraphView>(exeDir.path());
    main->File1->Select(0);
    ASSERT_EQ(main->ChartFX1->PointCount(), lines);
  }
  // Opens the range window and lets its first plot run.
  std::unique_ptr<frmQX770_GraphSub> OpenSub() {
    auto sub = std::make_unique<frmQX770_GraphSub>(main.get());
    QTest::qWait(120);
    return sub;
  }
  static QString Label(int i) { return QString::fromStdString(LogLine(i)).section('\t', 1, 2).replace('\t', ' '); }
  std::unique_ptr<frmQX770_GraphView> main;
};

TEST_F(RangeTest, OpensOnTheWholeLogWithTheMainChartsColoursAndVisibility) {
  Load(40);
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
    dialog.optSelect[1]->setChecked(true);
    emit dialog.sprdList->CellClick(1, 21);
    EXPECT_EQ(dialog.lblDT_S->text(), Label(10));
    EXPECT_EQ(dialog.lblDT_E->text(), Label(20));
    dialog.btnOK->click();
  }
  QTest::qWait(120);
  EXPECT_EQ(sub->ChartFX1->PointCount(), 11);
  EXPECT_EQ(QString::fromStdString(sub->ChartFX1->PointLabel(0)), Label(10));
  EXPECT_EQ(QString::fromStdString(sub->ChartFX1->PointLabel(10)), Label(20));
  EXPECT_EQ(sub->lblDT_S->text(), Label(10));

  frmSelectRange again(sub.get());
  EXPECT_EQ(again.lblDT_E->text(), Label(20)) << "reopening shows the new range";
  again.optSelect[1]->setChecked(true);
  emit again.sprdList->CellClick(2, 13);
  again.btnOK->click();
  QTest::qWait(120);
  EXPECT_EQ(sub->ChartFX1->PointCount(), 3);
  EXPECT_EQ(sub->RangeData().Count(), 3u);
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
  ui.txtYMin->selectAll();
  QTest::keyClicks(ui.txtYMin, "-5");
  expectBoxesShowAxes("typed");
  const double wholeMax = plot->yAxis->range().upper;
  {
    frmSelectRange dialog(sub.get());
    emit dialog.sprdList->CellClick(1, 11);
    dialog.optSelect[1]->setChecked(true);
    emit dialog.sprdList->CellClick(1, 13);
    dialog.btnOK->click();
  }
  QTest::qWait(120);
  ASSERT_EQ(sub->ChartFX1->PointCount(), 3);
  EXPECT_NE(plot->yAxis->range().upper, wholeMax) << "the re-plot scales to the stretch";
  expectBoxesShowAxes("after the re-plot");
}

TEST_F(RangeTest, EndNotAfterStartIsRefusedAndCancelKeepsTheRange) {
  Load(30);
  auto sub = OpenSub();
  frmSelectRange dialog(sub.get());
  emit dialog.sprdList->CellClick(1, 5);
  dialog.optSelect[1]->setChecked(true);
  emit dialog.sprdList->CellClick(1, 5);
  dialog.btnOK->click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Chaeck. (Start/End Date)");
  emit dialog.sprdList->CellClick(1, 0);  // a header row changes nothing
  EXPECT_EQ(dialog.lblIDX_E->text(), "4");
  emit dialog.sprdList->CellClick(1, 3);
  dialog.btnOK->click();
  EXPECT_EQ(messages.size(), 2u);
  dialog.btnCancel->click();
  QTest::qWait(120);
  EXPECT_EQ(sub->lblIDX_S->text(), "0");
  EXPECT_EQ(sub->lblIDX_E->text(), "29");
  EXPECT_EQ(sub->ChartFX1->PointCount(), 30);
}

TEST_F(RangeTest, SingleRecordOpensWithOnePointAndNoRangeCanBeConfirmed) {
  Load(1);
  auto sub = OpenSub();
  EXPECT_EQ(sub->ChartFX1->PointCount(), 1);
  frmSelectRange dialog(sub.get());
  EXPECT_EQ(dialog.lblIDX_S->text(), "0");
  EXPECT_EQ(dialog.lblIDX_E->text(), "0");
  dialog.btnOK->click();
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(RangeTest, VisibilityToggleActsOnBothChartsAndTheMainRow) {
  Load(10);
  {
    auto sub = OpenSub();
    sub->sprdUseItem->SetRow(1);
    sub->sprdUseItem->SetCol(5);
    sub->sprdUseItem->SetText("0");
    emit sub->sprdUseItem->CheckCellClick(5, 1, 0);
    EXPECT_FALSE(sub->ChartFX1->GetSeriesVisible(4));
    EXPECT_FALSE(main->ChartFX1->GetSeriesVisible(4));
    sub->btnExit->click();
  }
  EXPECT_FALSE(main->ChartFX1->GetSeriesVisible(4));
  main->sprdUseItem->SetRow(1);
  main->sprdUseItem->SetCol(5);
  EXPECT_EQ(main->sprdUseItem->Text(), "0");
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
  EXPECT_EQ(grid.Text(), "12.50");
  // The main window read the file before: leaving its grid writes its own values back.
  emit main->setup->sprdMargin->LostFocus();
  auto third = OpenSub();
  third->setup->sprdMargin->SetRow(1);
  third->setup->sprdMargin->SetCol(1);
  EXPECT_EQ(third->setup->sprdMargin->Text(), "0.00");
}

}  // namespace
}  // namespace qx770::test
