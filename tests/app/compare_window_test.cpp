// Comparing the shown log with another run from the main window: the file
// list's "Compare with <name>", the chart's menu, what takes the comparison
// away, and a compared log that changes on disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

#include "app/AppFixture.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/chart/CompareOverlay.h"
#include "components/widgets/FileListComponent.h"
#include "components/widgets/StepsDialog.h"
#include "graph/ChartComparison.h"
#include "graph/GraphSetupControls.h"
#include "support/ChamberLogs.h"
#include "support/DesktopStandIns.h"
#include "support/EventWaits.h"
#include "support/PopupMenus.h"
#include "support/PrintedPage.h"

namespace qx770::test {
namespace {

// n records `interval` seconds apart from 08:00:00; the temperature SV moves
// from 25.0 to 60.0 at record `start`.
std::string Log(int n, int interval, int start) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    const int t = 8 * 3600 + i * interval;
    char line[128];
    std::snprintf(line, sizeof line, "%d\t2026-03-02\t%02d:%02d:%02d\t%s\t%d.5\t40.0\t50.0\t48.0\t30.0\r\n", i + 1,
                  t / 3600, t / 60 % 60, t % 60, i < start ? "25.0" : "60.0", 20 + i % 9);
    text += line;
  }
  return text;
}

class CompareWindowTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    WriteFile(data.filePath("A.DAT"), Log(60, 1, 10));
    WriteFile(data.filePath("B.DAT"), Log(40, 2, 20));
    WriteFile(data.filePath("C.DAT"), Log(30, 1, 5));
    PointFolderConfigAt(data.path());
    w = std::make_unique<frmQX770_GraphView>(exeDir.path());
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    Choose("A.DAT");
  }
  void TearDown() override {
    w.reset();
    SetOpenFileNameHook({});
    SetSessionAlignMode(AlignMode::ElapsedTime);
    AppFixture::TearDown();
  }
  void Choose(const QString& name) {
    for (int i = 0; i < w->File1->Count(); ++i)
      if (w->File1->Item(i) == name) w->File1->Select(i);
  }
  // A right-click on a name of the file list, choosing text in the menu.
  MenuSeen RightClickListed(const QString& name, const QString& text) {
    QListWidget* view = w->File1->View();
    const QPoint at = view->visualItemRect(view->findItems(name, Qt::MatchExactly).value(0)).center();
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
    MenuSeen seen;
    QTimer* watch = ChooseInNextMenu(text, &seen);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    if (!seen.shown) delete watch;
    return seen;
  }
  MenuSeen ChooseInChartMenu(const QString& text) {
    QWidget* plot = w->ChartFX1->PlotWidget();
    MenuSeen seen;
    QTimer* watch = ChooseInNextMenu(text, &seen);
    QTest::mouseClick(plot, Qt::RightButton, {}, plot->rect().center());
    if (!seen.shown) delete watch;
    return seen;
  }
  QString Compared() const {
    const auto run = w->ChartFX1->Comparison();
    return run ? run->name : QString();
  }
  QString Note() const { return w->statusBar()->currentMessage(); }

  std::unique_ptr<frmQX770_GraphView> w;
};

// The shown log offers only "Join"; another log also offers "Compare with <name>",
// which overlays it without choosing it. The shown log read again keeps the
// comparison; another log takes it away.
TEST_F(CompareWindowTest, FileListComparesAndLoadsTakeItAway) {
  EXPECT_EQ(RightClickListed("A.DAT", "").entries, (std::map<QString, bool>{{"Join", true}}))
      << "no comparison offered on the shown log";
  const MenuSeen seen = RightClickListed("B.DAT", "Compare with B.DAT");
  EXPECT_EQ(seen.entries, (std::map<QString, bool>{{"Join", true}, {"Compare with B.DAT", true}}));
  EXPECT_EQ(Compared(), "B.DAT");
  EXPECT_EQ(w->File1->FileName(), "A.DAT") << "a right-click chooses no log";
  EXPECT_EQ(w->ChartFX1->PointCount(), 60);
  EXPECT_EQ(Note(), "Comparing with B.DAT, aligned by elapsed time.");

  w->File1_Click("A.DAT");  // read again
  EXPECT_EQ(Compared(), "B.DAT");
  EXPECT_EQ(w->ChartFX1->Comparison()->alignedTo.lock(), w->ChartFX1->Data());
  Choose("C.DAT");
  EXPECT_EQ(w->ChartFX1->PointCount(), 30);
  EXPECT_EQ(Compared(), "");
}

// A log of a joined set chosen alone is another run, whichever it is: the
// comparison goes. The same logs joined again keep it.
TEST_F(CompareWindowTest, APartOfAJoinedSetChosenAloneTakesTheComparisonAway) {
  const QStringList joined{data.filePath("A.DAT"), data.filePath("C.DAT")};
  for (const char* part : {"A.DAT", "C.DAT"}) {
    SCOPED_TRACE(part);
    ASSERT_TRUE(w->JoinLogFiles(joined));
    ASSERT_TRUE(w->Comparison().CompareWith(data.filePath("B.DAT")));
    ASSERT_TRUE(w->JoinLogFiles(joined));
    EXPECT_EQ(Compared(), "B.DAT") << "joined again";
    w->File1_Click(part);
    EXPECT_EQ(w->ChartFX1->PointCount(), part[0] == 'A' ? 60 : 30);
    EXPECT_EQ(Compared(), "");
  }
}

// "Compare with..." asks in the data folder; the alignment is chosen in the
// menu and holds for the next comparison; "Remove comparison" takes it away.
// A's program starts at record 10 (10 s), B's at record 20 (40 s).
TEST_F(CompareWindowTest, ChartMenuComparesAlignsAndRemoves) {
  QString askedIn;
  SetOpenFileNameHook([&](const QString&, const QString& folder) {
    askedIn = folder;
    return std::optional<QString>(data.filePath("B.DAT"));
  });
  MenuSeen seen = ChooseInChartMenu("Compare with...");
  EXPECT_EQ(seen.entries.at("Remove comparison"), false);
  EXPECT_EQ(askedIn, data.path());
  EXPECT_EQ(Compared(), "B.DAT");

  seen = ChooseInChartMenu("Align at program start");
  EXPECT_EQ(seen.entries.at("Remove comparison"), true);
  EXPECT_EQ(Note(), "Comparing with B.DAT, aligned at program start (first temperature SV change; offset 00:00:30).");
  EXPECT_DOUBLE_EQ(w->ChartFX1->Comparison()->alignment.offset, 30.0);

  ChooseInChartMenu("Remove comparison");
  EXPECT_EQ(Compared(), "");
  EXPECT_EQ(Note(), "The comparison with B.DAT was removed.");
  ChooseInChartMenu("Compare with...");
  EXPECT_EQ(w->ChartFX1->Comparison()->alignment.mode, AlignMode::ProgramStart) << "the choice holds";
}

// "Steps..." with a comparison: each numbered step beside the compared run's
// step of that number. The two runs hold one program; the compared one's
// last soak stays 3 °C below SV (figures as worked out for the test report).
TEST_F(CompareWindowTest, StepsShowTheComparedRunsStepOfEachNumber) {
  WriteFile(data.filePath("RUN1.DAT"), ChamberLogText(SoakRampSoak(false)));
  WriteFile(data.filePath("RUN2.DAT"), ChamberLogText(SoakRampSoak(true)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->File1->View()->findItems("RUN2.DAT", Qt::MatchExactly).isEmpty(); }, kEventWaitMs))
      << "the list shows the new logs";
  w->File1_Click("RUN1.DAT");
  ASSERT_TRUE(RightClickListed("RUN2.DAT", "Compare with RUN2.DAT").shown);
  ASSERT_EQ(Compared(), "RUN2.DAT");
  std::vector<QStringList> column(2);
  QString copied;
  desktop::AnswerNextDialog(
      [&](QWidget* window) {
        auto* dialog = static_cast<StepsDialog*>(window);
        for (Loop loop : {Loop::Temperature, Loop::Humidity}) {
          const QTableWidget* t = dialog->Table(loop);
          column[int(loop)] << t->horizontalHeaderItem(t->columnCount() - 1)->text();
          for (int r = 0; r < t->rowCount(); ++r) column[int(loop)] << t->item(r, t->columnCount() - 1)->text();
        }
        copied = dialog->TableText();
        QTest::keyClick(dialog, Qt::Key_Escape);
      },
      "qx770::StepsDialog");
  ASSERT_TRUE(ChooseInChartMenu("Steps...").shown);
  EXPECT_EQ(column[0], (QStringList{"Compared:\nRUN2.DAT", "Soak 25.0: settling 0:00:00, overshoot 0.00, PASS",
                                    "Ramp 25.0 → 85.0: rate 2.000, lag 0.00, PASS",
                                    "Soak 85.0: not settled, overshoot 0.00, FAIL"}));
  EXPECT_EQ(column[1], (QStringList{"Compared:\nRUN2.DAT", "Soak 50.0: settling 0:00:00, overshoot 0.00, PASS"}));
  EXPECT_TRUE(copied.contains("\tResult\tNotes\tCompared: RUN2.DAT\n")) << copied.toStdString();
}

// A compared log deleted or written to: the overlay stays as it was read and
// the status bar says so.
TEST_F(CompareWindowTest, ComparedLogChangingOnDiskIsNoted) {
  RightClickListed("B.DAT", "Compare with B.DAT");
  ASSERT_EQ(Compared(), "B.DAT");
  ASSERT_TRUE(QFile::remove(data.filePath("B.DAT")));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Note() == "B.DAT is no longer there; the comparison shows it as it was read."; }, kEventWaitMs))
      << Note().toStdString();
  EXPECT_EQ(w->ChartFX1->Comparison()->data->Count(), 40u);

  RightClickListed("C.DAT", "Compare with C.DAT");
  ASSERT_EQ(Compared(), "C.DAT");
  // The first look at C.DAT, as read, is over before it grows.
  w->Comparison().Look();
  WAIT_ASSERT_TRUE(!w->Comparison().Busy(), kEventWaitMs);
  QFile c(data.filePath("C.DAT"));
  ASSERT_TRUE(c.open(QIODevice::Append));
  c.write("31\t2026-03-02\t08:00:30\t60.0\t21.5\t40.0\t50.0\t48.0\t30.0\r\n");
  c.close();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Note() == "C.DAT has changed since it was read; the comparison shows it as it was read."; }, kEventWaitMs))
      << Note().toStdString();
  EXPECT_EQ(w->ChartFX1->Comparison()->data->Count(), 30u);
}

// From the keyboard: with the chart focused, the Menu key (which the system
// delivers as a context menu request from the keyboard; the end-to-end run
// presses the real key) and Shift+F10 open its menu.
TEST_F(CompareWindowTest, MenuKeyOpensTheChartsMenu) {
  SetOpenFileNameHook([&](const QString&, const QString&) { return std::optional<QString>(data.filePath("C.DAT")); });
  QWidget* plot = w->ChartFX1->PlotWidget();
  QApplication::setActiveWindow(w.get());
  plot->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return plot->hasFocus(); }, kEventWaitMs));
  const std::vector<std::pair<const char*, std::function<void()>>> presses = {
      {"Menu key",
       [&] {
         QContextMenuEvent event(QContextMenuEvent::Keyboard, plot->rect().center(),
                                 plot->mapToGlobal(plot->rect().center()));
         QApplication::sendEvent(plot, &event);
       }},
      {"Shift+F10", [&] { QTest::keyClick(w->windowHandle(), Qt::Key_F10, Qt::ShiftModifier); }}};
  for (const auto& [name, press] : presses) {
    SCOPED_TRACE(name);
    w->ChartFX1->RemoveComparison();
    MenuSeen seen;
    QTimer* watch = ChooseInNextMenu("Compare with...", &seen);
    press();
    if (!seen.shown) delete watch;
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(Compared(), "C.DAT");
  }
}

// The printed page, read back by poppler, shows the compared run: a legend
// entry naming its file per shown series, and in the plot (above the time
// axis title) the first series' red halfway to white.
TEST_F(CompareWindowTest, PrintShowsTheComparison) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  RightClickListed("B.DAT", "Compare with B.DAT");
  ASSERT_EQ(w->ChartFX1->GetSeriesColor(0), 0x0000FF);
  const QString pdf = data.filePath("compare.pdf");
  desktop::AnswerNextDialog([&](QWidget* dialog) { desktop::TypeFileName(dialog, pdf); }, "QFileDialog");
  QTest::mouseClick(w->setup->btnPrint, Qt::LeftButton);
  const desktop::PrintedPage page = desktop::ReadPrintedPage(pdf);
  int named = 0;
  for (const desktop::PrintedWord& word : page.words) named += word.text == "(B.DAT)";
  EXPECT_EQ(named, 6);
  const desktop::PrintedWord* time = page.Find("TIME");
  ASSERT_NE(time, nullptr);
  EXPECT_TRUE(page.HasColour(qRgb(255, 127, 127), QRect(0, 0, page.pixels.width(), int(time->yMin) - 1)));
}

}  // namespace
}  // namespace qx770::test
