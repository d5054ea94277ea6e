// The main window follows the log it shows: records appended to the file
// appear without a click, and rewritten, vanished and new files are handled.
// The reference is always a full read of the file as it stands.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <thread>

#include "AppFixture.h"
#include "app/LogFollower.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/FileListComponent.h"
#include "data/LogReader.h"
#include "data/mdlQX770_Common.h"
#include "graph/GraphSetupControls.h"
#include "range/frmQX770_GraphSub.h"
#include "support/TestPlatform.h"

namespace qx770::test {
namespace {

// A notice from the watcher or the once-a-second poll, plus time to work.
constexpr int kFollowWaitMs = 1500;

std::string Lines(int first, int end) {
  std::string text;
  for (int i = first; i < end; ++i) text += LogLine(i) + "\r\n";
  return text;
}

class MainWindowFollowingTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    path = data.filePath("run.DAT");
    WriteFile(path, LogText(100));
    PointFolderConfigAt(data.path());
    w = std::make_unique<frmQX770_GraphView>(exeDir.path());
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->File1->Select(0);
    ASSERT_EQ(w->Chart()->PointCount(), 100);
  }
  static void Append(const QString& file, const std::string& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(bytes.data(), qint64(bytes.size()));
  }
  // The shown set and the chart hold what a full read of the file gives.
  void ExpectSameAsFullRead() {
    TrendDataSet whole;
    ASSERT_TRUE(ReadLogFile(path.toStdString(), whole).ok);
    EXPECT_EQ(Rows(mdlQX770_Common::TrendData()), Rows(whole));
    EXPECT_EQ(w->Chart()->Data(), mdlQX770_Common::TrendDataShared());
    EXPECT_EQ(std::size_t(w->Chart()->PointCount()), whole.Count());
  }
  QString StatusNote() const { return w->statusBar()->currentMessage(); }
  // A real mouse click on a listed name.
  void Click(const QString& name) {
    QListWidget* list = w->File1->View();
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
  }
  QString FollowNote() const {
    for (QLabel* label : w->statusBar()->findChildren<QLabel*>())
      if (label->text().startsWith("Following") || label->text().contains("is gone")) return label->text();
    return QString();
  }

  QString path;
  std::unique_ptr<frmQX770_GraphView> w;
};

TEST_F(MainWindowFollowingTest, AppendedRecordsAppearAndTheViewMovesOnOnlyFromTheEnd) {
  ChartComponent& chart = *w->Chart();
  EXPECT_EQ(FollowNote(), "Following run.DAT; last record 2026-03-02 08:01:39");
  Append(path, Lines(100, 150));
  QTRY_COMPARE_WITH_TIMEOUT(chart.PointCount(), 150, kFollowWaitMs);
  ExpectSameAsFullRead();
  EXPECT_DOUBLE_EQ(chart.GetXMin(), 0);
  EXPECT_DOUBLE_EQ(chart.GetXMax(), 149);
  EXPECT_EQ(FollowNote(), "Following run.DAT; last record 2026-03-02 08:02:29");
  // The value axes as a fresh load of the same file scales them.
  ChartComponent fresh;
  ChartDataArray array;
  array.AddDataSet(mdlQX770_Common::TrendDataShared());
  fresh.LoadChartData(array);
  for (int s = 3; s < kSeriesCount; ++s) fresh.SetSeriesAxis(s, 1);
  for (int axis : {0, 1}) {
    EXPECT_DOUBLE_EQ(chart.GetAxisMin(axis), fresh.GetAxisMin(axis));
    EXPECT_DOUBLE_EQ(chart.GetAxisMax(axis), fresh.GetAxisMax(axis));
  }

  chart.SetXRange(10, 60);  // zoomed back: stays
  Append(path, Lines(150, 160));
  QTRY_COMPARE_WITH_TIMEOUT(chart.PointCount(), 160, kFollowWaitMs);
  EXPECT_DOUBLE_EQ(chart.GetXMin(), 10);
  EXPECT_DOUBLE_EQ(chart.GetXMax(), 60);

  chart.SetXRange(100, 159);  // zoomed on the end: moves on
  Append(path, Lines(160, 170));
  QTRY_COMPARE_WITH_TIMEOUT(chart.PointCount(), 170, kFollowWaitMs);
  EXPECT_DOUBLE_EQ(chart.GetXMin(), 110);
  EXPECT_DOUBLE_EQ(chart.GetXMax(), 169);
  ExpectSameAsFullRead();
}

TEST_F(MainWindowFollowingTest, AnUnfinishedLineWaitsAndAShortLineIsSkippedWithANote) {
  Append(path, LogLine(100));
  QTest::qWait(kFollowWaitMs);
  EXPECT_EQ(w->Chart()->PointCount(), 100);
  EXPECT_EQ(StatusNote(), "");
  Append(path, "\r\n7\t2026-03-02\tcut\r\n" + Lines(101, 103));
  QTRY_COMPARE_WITH_TIMEOUT(w->Chart()->PointCount(), 103, kFollowWaitMs);
  EXPECT_EQ(StatusNote(), "1 incomplete lines skipped");
  ExpectSameAsFullRead();
}

TEST_F(MainWindowFollowingTest, ARewrittenLogIsReadAgainInFull) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string otherStart = LogText(300);
  otherStart[0] = '9';
  const std::vector<Case> cases = {{"truncated", LogText(40)}, {"replaced by another log", otherStart}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, c.bytes);
    QTRY_COMPARE_WITH_TIMEOUT(mdlQX770_Common::TrendData().Count(), c.name[0] == 't' ? 40u : 300u, kFollowWaitMs);
    ExpectSameAsFullRead();
    EXPECT_EQ(StatusNote(), "run.DAT was rewritten; it was read again in full.");
    Append(path, Lines(300, 302));  // and followed on from there
    QTRY_COMPARE_WITH_TIMEOUT(mdlQX770_Common::TrendData().Count(), c.name[0] == 't' ? 42u : 302u, kFollowWaitMs);
    ExpectSameAsFullRead();
  }
  WriteFile(path, "");  // rotated: emptied (shown empty), then written anew
  QTRY_COMPARE_WITH_TIMEOUT(w->Chart()->PointCount(), 0, kFollowWaitMs);
  EXPECT_EQ(StatusNote(), "run.DAT was rewritten; it was read again in full.");
  EXPECT_FALSE(w->btnSubGraph->isEnabled());
  WriteFile(path, LogText(7));
  QTRY_COMPARE_WITH_TIMEOUT(mdlQX770_Common::TrendData().Count(), 7u, kFollowWaitMs);
  ExpectSameAsFullRead();
  EXPECT_TRUE(messages.empty()) << "no message box for a read nobody asked for";
}

// A burst of 100,000 lines is taken in pieces: the event loop keeps turning.
TEST_F(MainWindowFollowingTest, ABurstOfLinesKeepsTheWindowResponsive) {
  QElapsedTimer clock;
  qint64 last = 0, longest = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longest = std::max(longest, clock.elapsed() - last);
    last = clock.elapsed();
  });
  Append(path, Lines(100, 100100));
  clock.start();
  tick.start(5);
  QTRY_COMPARE_WITH_TIMEOUT(w->Chart()->PointCount(), 100100, 10000);
  ExpectSameAsFullRead();
  EXPECT_LT(longest, 1000) << "the window stood still for " << longest << " ms";
}

TEST_F(MainWindowFollowingTest, AVanishedLogOrFolderLeavesTheChartWithANote) {
  const int before = w->Chart()->PointCount();
  const std::vector<std::string> shown = Rows(mdlQX770_Common::TrendData());
  QFile::remove(path);
  QTRY_COMPARE_WITH_TIMEOUT(StatusNote(), QString("run.DAT is no longer there; the chart shows it as it was."),
                            kFollowWaitMs);
  EXPECT_EQ(FollowNote(), "run.DAT is gone; last record 2026-03-02 08:01:39");
  QTRY_COMPARE_WITH_TIMEOUT(w->File1->Count(), 0, kFollowWaitMs);
  EXPECT_EQ(w->Chart()->PointCount(), before);
  EXPECT_EQ(Rows(mdlQX770_Common::TrendData()), shown);

  WriteFile(path, LogText(100));  // back again: listed, selected and followed
  QTRY_COMPARE_WITH_TIMEOUT(w->File1->FileName(), QString("run.DAT"), kFollowWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(FollowNote(), QString("Following run.DAT; last record 2026-03-02 08:01:39"), kFollowWaitMs);
  EXPECT_EQ(StatusNote(), "");
  Append(path, Lines(100, 101));
  QTRY_COMPARE_WITH_TIMEOUT(w->Chart()->PointCount(), 101, kFollowWaitMs);

  // The folder goes: the list is empty and the note says why, whichever of
  // the two (folder, log) is noticed first; the chart stays.
  std::filesystem::remove_all(data.path().toStdString());
  const QString folderNote =
      QString("The folder %1 cannot be read (no such folder); the list is empty until it can.").arg(data.path());
  QTRY_COMPARE_WITH_TIMEOUT(StatusNote(), folderNote, kFollowWaitMs);
  EXPECT_EQ(w->File1->Count(), 0);
  QTest::qWait(kFollowWaitMs);
  EXPECT_EQ(StatusNote(), folderNote);
  EXPECT_EQ(w->File1->Count(), 0);
  EXPECT_EQ(FollowNote(), "run.DAT is gone; last record 2026-03-02 08:01:40");
  EXPECT_EQ(w->Chart()->PointCount(), before + 1);

  ASSERT_TRUE(QDir().mkpath(data.path()));  // back, with the log: listed, selected, followed
  WriteFile(path, LogText(101));
  QTRY_COMPARE_WITH_TIMEOUT(w->File1->FileName(), QString("run.DAT"), kFollowWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(StatusNote(), QString(), kFollowWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(FollowNote(), QString("Following run.DAT; last record 2026-03-02 08:01:40"), kFollowWaitMs);
  Append(path, Lines(101, 102));
  QTRY_COMPARE_WITH_TIMEOUT(w->Chart()->PointCount(), 102, kFollowWaitMs);
}

// A read of the followed log that waits in the system (here at a FIFO, as on
// a hung network share) leaves the window working: timers keep firing; once
// the read comes back, its records are shown.
TEST_F(MainWindowFollowingTest, AStalledReadNeverFreezesTheWindow) {
  const std::string fifo = data.filePath("stall").toStdString();
  ASSERT_TRUE(MakeFifo(fifo));
  std::jthread rescue([fifo](std::stop_token stop) {  // should the window be stuck
    for (int i = 0; i < 40 && !stop.stop_requested(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    while (!stop.stop_requested() && !ReleaseFifoReader(fifo)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  w->Follower().SetStep([fifo](const std::filesystem::path& p, LogTail& tail, TrendDataSet& added, std::size_t max) {
    WaitAtFifo(fifo);
    return FollowLog(p, tail, added, max);
  });
  Append(path, Lines(100, 110));
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0, longest = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longest = std::max(longest, clock.elapsed() - last);
    last = clock.elapsed();
  });
  tick.start(10);
  QTRY_VERIFY_WITH_TIMEOUT(w->Follower().Busy(), kFollowWaitMs);
  QTest::qWait(1200);  // a once-a-second look and a listing of the folder fall in here
  EXPECT_LT(longest, 1000) << "the window stood still for " << longest << " ms";
  EXPECT_LT(clock.elapsed(), 3500);
  QTest::keyClicks(w->setup->txtG_Title, "Run 7");  // typing is taken while the read waits
  EXPECT_EQ(w->Chart()->GetTitle(2), "Run 7");
  EXPECT_EQ(w->Chart()->PointCount(), 100);

  w->Follower().SetStep(&FollowLog);
  ASSERT_TRUE(ReleaseFifoReader(fifo));
  QTRY_COMPARE_WITH_TIMEOUT(w->Chart()->PointCount(), 110, kFollowWaitMs);
  ExpectSameAsFullRead();
  rescue.request_stop();
}

// A log clicked before it holds a complete record (a test that just
// started) is shown empty and followed like any other.
TEST_F(MainWindowFollowingTest, ALogWithoutACompleteRecordIsFollowedLikeAnyOther) {
  const std::string record = "1\t2026-03-02\t09:00:00\t25.0\t24.5\t30\t60\t58.5\t40\r\n";
  for (const std::string& start : {std::string(), record.substr(0, 14)}) {
    SCOPED_TRACE(start);
    WriteFile(data.filePath("fresh.DAT"), start);
    QTRY_COMPARE_WITH_TIMEOUT(w->File1->Count(), 2, kFollowWaitMs);
    Click("run.DAT");
    ASSERT_EQ(w->Chart()->PointCount(), 100);
    Click("fresh.DAT");
    EXPECT_EQ(w->File1->FileName(), "fresh.DAT");
    EXPECT_EQ(w->Chart()->PointCount(), 0);
    EXPECT_EQ(mdlQX770_Common::TrendData().Count(), 0u);
    EXPECT_FALSE(w->btnSubGraph->isEnabled());
    EXPECT_EQ(StatusNote(), "fresh.DAT holds no complete record yet; its records show as they are written.");
    EXPECT_EQ(FollowNote(), "Following fresh.DAT; no complete record yet");

    Append(data.filePath("fresh.DAT"), record.substr(start.size()) + "2\t2026-03-02\t09:00:01\t25.0\t24.75\t30\t60\t58\t40\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(w->Chart()->PointCount(), 2, kFollowWaitMs);
    EXPECT_EQ(w->Chart()->Value(1, 0), 24.5);
    EXPECT_EQ(w->Chart()->Value(1, 1), 24.75);
    EXPECT_EQ(w->Chart()->PointLabel(1), "2026-03-02 09:00:01");
    EXPECT_TRUE(w->btnSubGraph->isEnabled());
    EXPECT_EQ(FollowNote(), "Following fresh.DAT; last record 2026-03-02 09:00:01");
    EXPECT_EQ(StatusNote(), "");
    EXPECT_TRUE(messages.empty());
  }
}

// Limits typed with "Edit" stay while records come in; the other axis goes
// on scaling to the data, and a fresh load scales both again.
TEST_F(MainWindowFollowingTest, TypedYLimitsStayWhileFollowing) {
  GraphSetupControls& ui = *w->setup;
  QTest::mouseClick(ui.chbYaxis, Qt::LeftButton, {}, QPoint(8, ui.chbYaxis->height() / 2));
  ASSERT_TRUE(ui.txtYMax->isVisible());
  ui.txtYMax->setFocus();
  QTest::keyClick(ui.txtYMax, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(ui.txtYMax, "55");
  ASSERT_EQ(w->Chart()->GetAxisMax(0), 55.0);
  const double min0 = w->Chart()->GetAxisMin(0);

  // TEMP PV 150 and HUMI PV 99: above every value so far (at most 99 on the
  // left, 58 on the right).
  Append(path, "101\t2026-03-02\t08:01:40\t25.0\t150\t30\t60\t99\t40\r\n");
  QTRY_COMPARE_WITH_TIMEOUT(w->Chart()->PointCount(), 101, kFollowWaitMs);
  EXPECT_EQ(w->Chart()->GetAxisMax(0), 55.0);
  EXPECT_EQ(w->Chart()->GetAxisMin(0), min0);
  EXPECT_EQ(ui.txtYMax->text(), "55");
  EXPECT_GE(w->Chart()->GetAxisMax(1), 99.0) << "the untouched axis takes in the new value";

  Click("run.DAT");  // read again: both axes fit the data, which reaches 150 on the left
  EXPECT_GE(w->Chart()->GetAxisMax(0), 150.0);
}

TEST_F(MainWindowFollowingTest, TheFileListTakesInNewLogsAndKeepsTheSelection) {
  WriteFile(data.filePath("a_new.DAT"), LogText(5));
  WriteFile(data.filePath("z_new.DAT"), LogText(5));
  QTRY_COMPARE_WITH_TIMEOUT(w->File1->Count(), 3, kFollowWaitMs);
  EXPECT_EQ(w->File1->Item(0), "a_new.DAT");
  EXPECT_EQ(w->File1->FileName(), "run.DAT");
  EXPECT_EQ(w->Chart()->PointCount(), 100);
  QFile::remove(data.filePath("a_new.DAT"));
  QTRY_COMPARE_WITH_TIMEOUT(w->File1->Count(), 2, kFollowWaitMs);
  EXPECT_EQ(w->File1->FileName(), "run.DAT");
  // and the shown log is still followed
  Append(path, Lines(100, 101));
  QTRY_COMPARE_WITH_TIMEOUT(w->Chart()->PointCount(), 101, kFollowWaitMs);
}

// The range window reads the shown set in place: records appended while it
// is open wait, and arrive once it has closed.
TEST_F(MainWindowFollowingTest, RecordsAppendedWhileTheRangeWindowIsOpenArriveAfterItCloses) {
  {
    frmQX770_GraphSub sub(w->RangeLinks(), w.get());
    sub.show();
    sub.SetRange(RecordRange{10, 50});
    QTRY_COMPARE_WITH_TIMEOUT(sub.ChartFX1->PointCount(), 41, kFollowWaitMs);
    Append(path, Lines(100, 120));
    QTest::qWait(2 * kFollowWaitMs);
    EXPECT_EQ(mdlQX770_Common::TrendData().Count(), 100u);
    EXPECT_EQ(w->Chart()->PointCount(), 100);
    EXPECT_EQ(sub.ChartFX1->PointCount(), 41);
    EXPECT_EQ(QString::fromStdString(sub.ChartFX1->PointLabel(40)),
              QString::fromStdString(LogLine(50)).section('\t', 1, 2).replace('\t', ' '));
  }
  QTRY_COMPARE_WITH_TIMEOUT(w->Chart()->PointCount(), 120, kFollowWaitMs);
  ExpectSameAsFullRead();
}

// Records appended and a rewrite that come while a modal window is open (the
// range window, which reads the set in place, or any dialog) reach the chart
// once it has closed, and the log is followed on from there.
TEST_F(MainWindowFollowingTest, WhatComesWhileAModalWindowIsOpenIsTakenInWhenItCloses) {
  QDialog dialog(w.get());
  const std::function<void()> rangeGraph = [&] { QTest::mouseClick(w->btnSubGraph, Qt::LeftButton); };
  const std::function<void()> anyDialog = [&] { dialog.exec(); };
  struct Case {
    const char* name;
    const std::function<void()>& open;
    std::function<void()> change;
    std::size_t count;  // records once the window has closed
  };
  const Case cases[] = {{"appended, Range Graph", rangeGraph, [&] { Append(path, Lines(100, 120)); }, 120u},
                        {"rewritten, Range Graph", rangeGraph, [&] { WriteFile(path, LogText(40)); }, 40u},
                        {"rewritten, a dialog", anyDialog, [&] { WriteFile(path, LogText(30)); }, 30u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = mdlQX770_Common::TrendData().Count();
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      c.change();
      QTest::qWait(2 * kFollowWaitMs);
      EXPECT_EQ(mdlQX770_Common::TrendData().Count(), before) << "the set changed under the modal window";
      modal->close();
    });
    c.open();
    QTRY_COMPARE_WITH_TIMEOUT(mdlQX770_Common::TrendData().Count(), c.count, 3 * kFollowWaitMs);
    ExpectSameAsFullRead();
  }
  Append(path, Lines(30, 35));
  QTRY_COMPARE_WITH_TIMEOUT(mdlQX770_Common::TrendData().Count(), 35u, kFollowWaitMs);
  ExpectSameAsFullRead();
}

}  // namespace
}  // namespace qx770::test
