// The "Graph Setup" options acting on the chart.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "AppFixture.h"
#include "components/ClickableLabel.h"
#include "app/GraphSetupControls.h"
#include "app/frmQX770_GraphView.h"
#include "components/ChartComponent.h"
#include "components/FileListComponent.h"

namespace qx770::test {
namespace {

class GraphOptionsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    WriteFile(data.filePath("a.DAT"), LogText(50));
    PointFolderConfigAt(data.path());
    w = std::make_unique<frmQX770_GraphView>(exeDir.path());
    w->show();
  }
  std::unique_ptr<frmQX770_GraphView> w;
  GraphSetupControls& ui() { return *w->setup; }
};

TEST_F(GraphOptionsTest, CheckBoxesSwitchTheChart) {
  ChartComponent& chart = *w->ChartFX1;
  ui().chb3D->click();
  EXPECT_FALSE(chart.GetChart3D());
  ui().chbZoom->click();
  EXPECT_FALSE(chart.GetZoom());
  ui().chbBorder->click();
  EXPECT_TRUE(chart.GetBorder());
  EXPECT_EQ(ui().lblColor_Border->cursor().shape(), Qt::PointingHandCursor);
  ui().chbScroll->click();
  EXPECT_TRUE(chart.GetScrollBar());
  ui().chbScroll->click();
  EXPECT_FALSE(chart.GetScrollBar()) << "clicking Scroll Bar twice returns to no scroll bar";
}

TEST_F(GraphOptionsTest, EditShowsTheCurrentRangesAndTypingMovesTheAxes) {
  ChartComponent& chart = *w->ChartFX1;
  ui().chbYaxis->click();
  EXPECT_TRUE(ui().txtYMax->isVisible());
  ui().txtYMax->setText("120.5");
  EXPECT_EQ(chart.GetAxisMax(0), 120.5);
  ui().txtY2Min->setText("abc");
  EXPECT_EQ(chart.GetAxisMin(1), 0.0) << "letters set the limit to 0";
  ui().chbYaxis->click();
  EXPECT_FALSE(ui().txtYMax->isVisible());
  EXPECT_EQ(chart.GetAxisMax(0), 120.5) << "unticking keeps the ranges";

  chart.SetAxisMax(0, 77.25);  // the axis moved by other means
  ui().chbYaxis->click();
  EXPECT_EQ(ui().txtYMax->text(), "77.25") << "the boxes show the chart's range, not earlier text";
  EXPECT_EQ(ui().txtY2Min->text(), "0");
}

TEST_F(GraphOptionsTest, ThickActsOnlyWhenAnEntryIsChosen) {
  ChartComponent& chart = *w->ChartFX1;
  EXPECT_EQ(chart.GetLineWidth(), 1);
  ui().cmbThick->setEditText("5");
  EXPECT_EQ(chart.GetLineWidth(), 1) << "typed text waits";
  ui().cmbThick->setCurrentIndex(1);
  emit ui().cmbThick->activated(1);
  EXPECT_EQ(chart.GetLineWidth(), 2);
}

TEST_F(GraphOptionsTest, TitleFollowsTypingAndOptionsSurviveALoad) {
  ChartComponent& chart = *w->ChartFX1;
  QTest::keyClicks(ui().txtG_Title, "Soak 85C");
  EXPECT_EQ(chart.GetTitle(2), "Soak 85C");
  ui().chb3D->click();
  ui().chbScroll->click();
  ui().chbBorder->click();
  ui().cmbThick->setCurrentIndex(1);
  emit ui().cmbThick->activated(1);

  w->File1->Select(0);
  ASSERT_EQ(chart.PointCount(), 50);
  EXPECT_EQ(chart.GetTitle(2), "Soak 85C");
  EXPECT_FALSE(chart.GetChart3D());
  EXPECT_TRUE(chart.GetScrollBar());
  EXPECT_TRUE(chart.GetBorder());
  EXPECT_TRUE(chart.GetZoom());
  EXPECT_EQ(chart.GetLineWidth(), 2);

  ui().txtG_Title->clear();
  EXPECT_EQ(chart.GetTitle(2), "");
}

}  // namespace
}  // namespace qx770::test
