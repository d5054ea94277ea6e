// The "Graph Setup" options acting on the chart.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>
#include <gmock/gmock.h>
#include <qcustomplot.h>

#include "AppFixture.h"
#include "components/widgets/ClickableLabel.h"
#include "graph/GraphSetupControls.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/FileListComponent.h"
#include "data/NumberFormat.h"
#include "data/ParseLeadingNumber.h"
#include "support/EventWaits.h"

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
  const auto enter = [](QLineEdit* box, const char* text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
  };
  enter(ui().txtYMax, "120.5");
  EXPECT_EQ(chart.GetAxisMax(0), 120.5);
  enter(ui().txtY2Max, "50");
  enter(ui().txtY2Min, "abc");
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
  QComboBox* thick = ui().cmbThick;
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  EXPECT_EQ(chart.GetLineWidth(), 1);
  // Typed text that matches an entry, ended by Enter, Return or Tab, waits.
  for (const Qt::Key end : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab}) {
    thick->setFocus();
    ASSERT_TRUE(thick->hasFocus());
    thick->lineEdit()->selectAll();
    QTest::keyClicks(thick, "2");
    QTest::keyClick(thick, end);
    // The box shows the width in force again once the typed text has ended.
    WAIT_ASSERT_EQ(thick->currentText(), "1", kEventWaitMs);
    EXPECT_EQ(chart.GetLineWidth(), 1) << "typed text ended by key " << end;
  }
  // An entry chosen in the opened list applies, as does moving through the
  // entries with the arrow keys.
  // The list opened, and the moment its taking the focus began is over (the
  // end of such a moment is a posted call), as before any key a user presses.
  auto openList = [&] {
    thick->showPopup();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(thick->view()->window()));
    QCoreApplication::sendPostedEvents();
  };
  thick->setFocus();
  openList();
  QTest::keyClick(thick->view(), Qt::Key_Up);
  QTest::keyClick(thick->view(), Qt::Key_Return);
  WAIT_ASSERT_TRUE(!thick->view()->isVisible(), kEventWaitMs);
  EXPECT_EQ(thick->currentText(), "1");
  openList();
  QTest::keyClick(thick->view(), Qt::Key_Down);
  QTest::keyClick(thick->view(), Qt::Key_Enter);
  WAIT_ASSERT_TRUE(!thick->view()->isVisible(), kEventWaitMs);
  EXPECT_EQ(chart.GetLineWidth(), 2) << "\"2\" chosen in the list";
  QTest::keyClick(thick, Qt::Key_Up);
  EXPECT_EQ(chart.GetLineWidth(), 1) << "\"1\" chosen with the arrow key";
}

// The boxes against the range the chart really draws on each value axis.
void ExpectBoxesShowTheAxes(GraphSetupControls& ui, ChartComponent& chart, const char* when) {
  auto* plot = static_cast<QCustomPlot*>(chart.PlotWidget());
  const struct { QLineEdit* box; double drawn; } cases[] = {
      {ui.txtYMax, plot->yAxis->range().upper}, {ui.txtYMin, plot->yAxis->range().lower},
      {ui.txtY2Max, plot->yAxis2->range().upper}, {ui.txtY2Min, plot->yAxis2->range().lower}};
  for (const auto& c : cases) {
    const double shown = ParseLeadingNumber(c.box->text().toStdString());
    EXPECT_NEAR(shown, c.drawn, 1e-9 * std::max(1.0, std::abs(c.drawn))) << when << ": " << c.box->text().toStdString();
  }
}

TEST_F(GraphOptionsTest, RangeBoxesShowTheLimitsInForceAfterEachLoad) {
  std::string big;
  for (int i = 0; i < 20; ++i) big += std::to_string(i + 1) + "\t2026-03-02\t09:00:0" + std::to_string(i % 10) +
                                      "\t" + std::to_string(300 + i) + "\t310\t50\t900\t950\t10\r\n";
  WriteFile(data.filePath("b.DAT"), big);
  w->RefreshFileList();
  ChartComponent& chart = *w->ChartFX1;
  w->File1->Select(0);
  ASSERT_EQ(chart.PointCount(), 50);
  ui().chbYaxis->click();
  ExpectBoxesShowTheAxes(ui(), chart, "ticked");

  // Enter applies what was typed.
  ui().txtYMax->setFocus();
  ui().txtYMax->selectAll();
  QTest::keyClicks(ui().txtYMax, "150.50");
  QTest::keyClick(ui().txtYMax, Qt::Key_Return);
  EXPECT_EQ(ui().txtYMax->text(), "150.5");
  ExpectBoxesShowTheAxes(ui(), chart, "typed");
  ui().chb3D->click();
  ui().cmbThick->setCurrentIndex(1);
  emit ui().cmbThick->activated(1);
  EXPECT_EQ(static_cast<QCustomPlot*>(chart.PlotWidget())->yAxis->range().upper, 150.5) << "a typed limit is kept";

  w->File1->Select(1);  // each load scales the axes to the new log
  ASSERT_EQ(chart.PointCount(), 20);
  EXPECT_GT(chart.GetAxisMax(1), 950.0);
  ExpectBoxesShowTheAxes(ui(), chart, "after a load");

  ui().chbYaxis->click();  // unticked: the boxes wait hidden, as they were
  w->File1->Select(0);
  ui().chbYaxis->click();
  ExpectBoxesShowTheAxes(ui(), chart, "ticked again");
}

// Leaving a range box (Tab) applies it and leaves in both boxes of its axis
// what the axis draws: typed text that is no number sets 0, a minimum that
// is not below the maximum (equal, or either one typed past the other) is
// refused with a note.
TEST_F(GraphOptionsTest, LeftRangeBoxesShowTheLimitsInForce) {
  ChartComponent& chart = *w->ChartFX1;
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  ui().chbYaxis->click();
  const auto type = [](QLineEdit* box, const char* text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
  };
  type(ui().txtYMax, "100");
  type(ui().txtYMin, "20");
  type(ui().txtY2Max, "90");
  type(ui().txtY2Min, "10");
  const struct {
    QLineEdit* box;
    const char* typed;
    const char *max, *min;  // both boxes of the axis afterwards
    bool refused;
  } cases[] = {
      {ui().txtYMin, "abc", "100", "0", false},  // no number: 0
      {ui().txtYMin, "12.5xyz", "100", "12.5", false},
      {ui().txtYMin, "150", "100", "12.5", true},   // above the maximum
      {ui().txtYMax, "7.50", "100", "12.5", true},  // below the minimum
      {ui().txtY2Min, "90", "90", "10", true},      // equal to the maximum
      {ui().txtY2Max, "  55", "55", "10", false},
  };
  for (const auto& c : cases) {
    w->statusBar()->clearMessage();
    type(c.box, c.typed);
    const bool left = c.box == ui().txtYMax || c.box == ui().txtYMin;
    QLineEdit* max = left ? ui().txtYMax : ui().txtY2Max;
    QLineEdit* min = left ? ui().txtYMin : ui().txtY2Min;
    EXPECT_EQ(max->text(), c.max) << "typed " << c.typed;
    EXPECT_EQ(min->text(), c.min) << "typed " << c.typed;
    EXPECT_EQ(w->statusBar()->currentMessage().contains("must lie below the maximum"), c.refused)
        << "typed " << c.typed << ": " << w->statusBar()->currentMessage().toStdString();
    ExpectBoxesShowTheAxes(ui(), chart, c.typed);
  }
}

// Each keystroke changes nothing: "100" typed into the right minimum while
// the maximum is 100 passes 1 and 10 on the way, and is refused as a whole.
TEST_F(GraphOptionsTest, TypedLimitsApplyOnlyWhenEntered) {
  ChartComponent& chart = *w->ChartFX1;
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  QTest::mouseClick(ui().chbYaxis, Qt::LeftButton, {}, QPoint(8, ui().chbYaxis->height() / 2));
  QLineEdit* max = ui().txtY2Max;
  QLineEdit* min = ui().txtY2Min;
  max->setFocus();
  max->selectAll();
  QTest::keyClicks(max, "100");
  QTest::keyClick(max, Qt::Key_Return);
  ASSERT_EQ(chart.GetAxisMax(1), 100.0);
  const double before = chart.GetAxisMin(1);
  min->setFocus();
  min->selectAll();
  for (const char* key : {"1", "0", "0"}) {
    QTest::keyClicks(min, key);
    EXPECT_EQ(chart.GetAxisMin(1), before) << "after typing " << min->text().toStdString();
  }
  QTest::keyClick(min, Qt::Key_Return);
  EXPECT_EQ(chart.GetAxisMin(1), before);
  EXPECT_EQ(chart.GetAxisMax(1), 100.0);
  EXPECT_EQ(min->text().toStdString(), FormatNumber(before)) << "the box shows the limit in force";
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_THAT(QToolTip::text().toStdString(), ::testing::HasSubstr("must lie below the maximum"));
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
