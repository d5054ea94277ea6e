// The main window follows the log it shows: records appended to the file
// appear without a click, and rewritten, vanished and new files are handled.
// The reference is always a full read of the file as it stands.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <utility>

#include "ShownLogFixture.h"
#include "app/FolderWatch.h"
#include "app/LogFollower.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/FileListComponent.h"
#include "data/LogReader.h"
#include "data/mdlQX770_Common.h"
#include "graph/GraphSetupControls.h"
#include "range/frmQX770_GraphSub.h"
#include "support/EventWaits.h"
#include "support/TestPlatform.h"

namespace qx770::test {
namespace {

class MainWindowFollowingTest : public ShownLogFixture {
 protected:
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
  // The follower has looked at the log as it stands now and handed on what
  // it found (a look already out is followed by one more).
  void LookedAtNow() {
    w->Follower().Look();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Follower().Busy(); }, kEventWaitMs));
  }
  // The folder has been listed again as it stands now, and found unreadable.
  void FolderListedUnreadable() {
    auto* watch = w->findChild<FolderWatch*>();
    ASSERT_NE(watch, nullptr);
    QSignalSpy unreadable(watch, &FolderWatch::Unreadable);
    watch->Look();
    ASSERT_TRUE(unreadable.wait(kEventWaitMs));
  }
  QString FollowNote() const {
    for (QLabel* label : w->statusBar()->findChildren<QLabel*>())
      if (label->text().startsWith("Following") || label->text().contains("is gone")) return label->text();
    return QString();
  }

};

TEST_F(MainWindowFollowingTest, AppendedRecordsAppearAndTheViewMovesOnOnlyFromTheEnd) {
  ChartComponent& chart = *w->Chart();
  EXPECT_EQ(FollowNote(), "Following run.DAT; last record 2026-03-02 08:01:39");
  Append(path, Lines(100, 150));
  WAIT_ASSERT_EQ(chart.PointCount(), 150, kEventWaitMs);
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
  WAIT_ASSERT_EQ(chart.PointCount(), 160, kEventWaitMs);
  EXPECT_DOUBLE_EQ(chart.GetXMin(), 10);
  EXPECT_DOUBLE_EQ(chart.GetXMax(), 60);

  chart.SetXRange(100, 159);  // zoomed on the end: moves on
  Append(path, Lines(160, 170));
  WAIT_ASSERT_EQ(chart.PointCount(), 170, kEventWaitMs);
  EXPECT_DOUBLE_EQ(chart.GetXMin(), 110);
  EXPECT_DOUBLE_EQ(chart.GetXMax(), 169);
  ExpectSameAsFullRead();
}

// Line i of the log with the value fields listed (3..8, from 0) holding no number.
std::string Unreadable(int i, std::initializer_list<int> fields) {
  QStringList parts = QString::fromStdString(LogLine(i)).split('\t');
  for (int f : fields) parts[f] = f % 2 ? QStringLiteral("abc") : QString();
  return parts.join('\t').toStdString() + "\r\n";
}

TEST_F(MainWindowFollowingTest, AnUnfinishedLineWaitsAndAppendsCountSkippedLinesAndUnreadableFields) {
  Append(path, LogLine(100));
  LookedAtNow();
  EXPECT_EQ(w->Chart()->PointCount(), 100);
  EXPECT_EQ(StatusNote(), "");
  // Each append's note, as the first read notes them.
  const struct {
    std::string lines;
    int count;  // records after it
    const char* note;
  } appends[] = {
      {"\r\n7\t2026-03-02\tcut\r\n" + Lines(101, 103), 103, "1 incomplete lines skipped"},
      {Unreadable(103, {3}) + Lines(104, 106), 106, "1 field could not be read"},
      {"8\tshort\r\n" + Unreadable(106, {4, 7}) + Lines(107, 108), 108,
       "1 incomplete lines skipped; 2 fields could not be read"},
  };
  for (const auto& a : appends) {
    SCOPED_TRACE(a.note);
    Append(path, a.lines);
    WAIT_ASSERT_EQ(w->Chart()->PointCount(), a.count, kEventWaitMs);
    EXPECT_EQ(StatusNote(), a.note);
  }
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
    WAIT_ASSERT_EQ(mdlQX770_Common::TrendData().Count(), c.name[0] == 't' ? 40u : 300u, kEventWaitMs);
    ExpectSameAsFullRead();
    EXPECT_EQ(StatusNote(), "run.DAT was rewritten; it was read again in full.");
    Append(path, Lines(300, 302));  // and followed on from there
    WAIT_ASSERT_EQ(mdlQX770_Common::TrendData().Count(), c.name[0] == 't' ? 42u : 302u, kEventWaitMs);
    ExpectSameAsFullRead();
  }
  WriteFile(path, "");  // rotated: emptied (shown empty), then written anew
  WAIT_ASSERT_EQ(w->Chart()->PointCount(), 0, kEventWaitMs);
  EXPECT_EQ(StatusNote(), "run.DAT was rewritten; it was read again in full.");
  EXPECT_FALSE(w->btnSubGraph->isEnabled());
  WriteFile(path, LogText(7));
  WAIT_ASSERT_EQ(mdlQX770_Common::TrendData().Count(), 7u, kEventWaitMs);
  ExpectSameAsFullRead();
  EXPECT_TRUE(messages.empty()) << "no message box for a read nobody asked for";
}

// A burst of 100,000 lines is taken in pieces of at most kPieceBytes, and
// the event loop turns between two pieces: the window keeps taking events.
TEST_F(MainWindowFollowingTest, ABurstOfLinesKeepsTheWindowResponsive) {
  const std::string burst = Lines(100, 100100);
  std::size_t shortestLine = burst.size();
  for (int i = 100; i < 100100; ++i) shortestLine = std::min(shortestLine, LogLine(i).size() + 2);
  std::size_t pieces = 0, largest = 0, pieceWithoutATurn = 0;
  bool turned = true;
  QObject scope;  // what is still queued for this test goes with it
  QObject::connect(&w->Follower(), &LogFollower::Appended, &scope, [&](std::shared_ptr<const TrendDataSet> added) {
    ++pieces;
    largest = std::max(largest, added->Count());
    if (!std::exchange(turned, false)) ++pieceWithoutATurn;
    QMetaObject::invokeMethod(
        &scope, [&] { turned = true; }, Qt::QueuedConnection);
  });
  Append(path, burst);
  WAIT_ASSERT_EQ(w->Chart()->PointCount(), 100100, kEventWaitMs);
  ExpectSameAsFullRead();
  EXPECT_GE(pieces, burst.size() / LogFollower::kPieceBytes);
  EXPECT_LE(largest, LogFollower::kPieceBytes / shortestLine) << "records in one piece";
  EXPECT_EQ(pieceWithoutATurn, 0u) << "pieces taken one after another without the event loop turning";
}

TEST_F(MainWindowFollowingTest, AVanishedLogOrFolderLeavesTheChartWithANote) {
  const int before = w->Chart()->PointCount();
  const std::vector<std::string> shown = Rows(mdlQX770_Common::TrendData());
  QFile::remove(path);
  WAIT_ASSERT_EQ(StatusNote(), QString("run.DAT is no longer there; the chart shows it as it was."), kEventWaitMs);
  EXPECT_EQ(FollowNote(), "run.DAT is gone; last record 2026-03-02 08:01:39");
  WAIT_ASSERT_EQ(w->File1->Count(), 0, kEventWaitMs);
  EXPECT_EQ(w->Chart()->PointCount(), before);
  EXPECT_EQ(Rows(mdlQX770_Common::TrendData()), shown);

  WriteFile(path, LogText(100));  // back again: listed, selected and followed
  WAIT_ASSERT_EQ(w->File1->FileName(), QString("run.DAT"), kEventWaitMs);
  WAIT_ASSERT_EQ(FollowNote(), QString("Following run.DAT; last record 2026-03-02 08:01:39"), kEventWaitMs);
  EXPECT_EQ(StatusNote(), "");
  Append(path, Lines(100, 101));
  WAIT_ASSERT_EQ(w->Chart()->PointCount(), 101, kEventWaitMs);

  // The folder goes: the list is empty and the note says why, whichever of
  // the two (folder, log) is noticed first; the chart stays.
  std::filesystem::remove_all(data.path().toStdString());
  const QString folderNote =
      QString("The folder %1 cannot be read (no such folder); the list is empty until it can.").arg(data.path());
  WAIT_ASSERT_EQ(StatusNote(), folderNote, kEventWaitMs);
  EXPECT_EQ(w->File1->Count(), 0);
  LookedAtNow();  // the log and the folder looked at again: the note stays
  FolderListedUnreadable();
  EXPECT_EQ(StatusNote(), folderNote);
  EXPECT_EQ(w->File1->Count(), 0);
  EXPECT_EQ(FollowNote(), "run.DAT is gone; last record 2026-03-02 08:01:40");
  EXPECT_EQ(w->Chart()->PointCount(), before + 1);

  ASSERT_TRUE(QDir().mkpath(data.path()));  // back, with the log: listed, selected, followed
  WriteFile(path, LogText(101));
  WAIT_ASSERT_EQ(w->File1->FileName(), QString("run.DAT"), kEventWaitMs);
  WAIT_ASSERT_EQ(StatusNote(), QString(), kEventWaitMs);
  WAIT_ASSERT_EQ(FollowNote(), QString("Following run.DAT; last record 2026-03-02 08:01:40"), kEventWaitMs);
  Append(path, Lines(101, 102));
  WAIT_ASSERT_EQ(w->Chart()->PointCount(), 102, kEventWaitMs);
}

// A read of the followed log that waits in the system (here at a FIFO, as on
// a hung network share, until the test lets it go) leaves the window
// working: the follower's next look waits, the folder is still listed and
// typing is taken; once the read comes back, its records are shown.
TEST_F(MainWindowFollowingTest, AStalledReadNeverFreezesTheWindow) {
  FifoStall stall(data.filePath("stall").toStdString());
  ASSERT_TRUE(stall.Made());
  w->Follower().SetStep(
      [wait = stall.Waiter()](const std::filesystem::path& p, LogTail& tail, TrendDataSet& added, std::size_t max) {
        wait();
        return FollowLog(p, tail, added, max);
      });
  Append(path, Lines(100, 110));
  w->Follower().Look();
  ASSERT_TRUE(QTest::qWaitFor([&] { return stall.Entered() == 1; }, kEventWaitMs));
  EXPECT_TRUE(w->Follower().Busy());
  w->Follower().Look();  // as the once-a-second look comes meanwhile: it waits
  WriteFile(data.filePath("new.DAT"), LogText(3));
  WAIT_ASSERT_EQ(w->File1->Count(), 2, kEventWaitMs);  // the folder is listed meanwhile
  QTest::keyClicks(w->setup->txtG_Title, "Run 7");     // typing is taken while the read waits
  EXPECT_EQ(w->Chart()->GetTitle(2), "Run 7");
  EXPECT_EQ(w->Chart()->PointCount(), 100);
  EXPECT_EQ(stall.Entered(), 1);

  w->Follower().SetStep(&FollowLog);
  WAIT_ASSERT_TRUE(stall.Release(), kEventWaitMs);
  WAIT_ASSERT_EQ(w->Chart()->PointCount(), 110, kEventWaitMs);
  ExpectSameAsFullRead();
}

// A file that is no log (a program, a note saved as .DAT) is said to be
// none; the log shown stays, followed, and the list goes back to it.
TEST_F(MainWindowFollowingTest, AFileThatIsNoLogIsSaidToBeNoneAndNotFollowed) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"program", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0", 24)},
      {"note", "Chamber 3 calibrated on 2 March\r\nby Kim, see the binder\r\n"},
      {"one short line", "1\t2026-03-02\t09:00:00\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(data.filePath("BINARY.DAT"), c.bytes);
    WAIT_ASSERT_EQ(w->File1->Count(), 2, kEventWaitMs);
    Click("run.DAT");
    ASSERT_EQ(w->Chart()->PointCount(), 100);
    Click("BINARY.DAT");
    EXPECT_EQ(StatusNote(), "BINARY.DAT is not a QX770 log: none of its lines has the nine fields of a record. "
                            "The chart is unchanged.");
    EXPECT_EQ(w->Chart()->PointCount(), 100);
    EXPECT_EQ(w->File1->FileName(), "run.DAT");
    EXPECT_EQ(FollowNote(), "Following run.DAT; last record 2026-03-02 08:01:39");
    EXPECT_TRUE(messages.empty());
  }
}

// A log clicked before it holds a complete record (a test that just
// started) is shown empty and followed like any other.
TEST_F(MainWindowFollowingTest, ALogWithoutACompleteRecordIsFollowedLikeAnyOther) {
  const std::string record = "1\t2026-03-02\t09:00:00\t25.0\t24.5\t30\t60\t58.5\t40\r\n";
  for (const std::string& start : {std::string(), record.substr(0, 14)}) {
    SCOPED_TRACE(start);
    WriteFile(data.filePath("fresh.DAT"), start);
    WAIT_ASSERT_EQ(w->File1->Count(), 2, kEventWaitMs);
    Click("run.DAT");
    ASSERT_EQ(w->Chart()->PointCount(), 100);
    Click("fresh.DAT");
    EXPECT_EQ(w->File1->FileName(), "fresh.DAT");
    EXPECT_EQ(w->Chart()->PointCount(), 0);
    EXPECT_EQ(mdlQX770_Common::TrendData().Count(), 0u);
    EXPECT_FALSE(w->btnSubGraph->isEnabled());
    EXPECT_EQ(StatusNote(), "fresh.DAT holds no complete record yet; its records show as they are written.");
    EXPECT_EQ(FollowNote(), "Following fresh.DAT; no complete record yet");

    Append(data.filePath("fresh.DAT"),
           record.substr(start.size()) + "2\t2026-03-02\t09:00:01\t25.0\t24.75\t30\t60\t58\t40\r\n");
    WAIT_ASSERT_EQ(w->Chart()->PointCount(), 2, kEventWaitMs);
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
  QTest::keyClick(ui.txtYMax, Qt::Key_Return);
  ASSERT_EQ(w->Chart()->GetAxisMax(0), 55.0);
  const double min0 = w->Chart()->GetAxisMin(0);

  // TEMP PV 150 and HUMI PV 99: above every value so far (at most 99 on the
  // left, 58 on the right).
  Append(path, "101\t2026-03-02\t08:01:40\t25.0\t150\t30\t60\t99\t40\r\n");
  WAIT_ASSERT_EQ(w->Chart()->PointCount(), 101, kEventWaitMs);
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
  WAIT_ASSERT_EQ(w->File1->Count(), 3, kEventWaitMs);
  EXPECT_EQ(w->File1->Item(0), "a_new.DAT");
  EXPECT_EQ(w->File1->FileName(), "run.DAT");
  EXPECT_EQ(w->Chart()->PointCount(), 100);
  QFile::remove(data.filePath("a_new.DAT"));
  WAIT_ASSERT_EQ(w->File1->Count(), 2, kEventWaitMs);
  EXPECT_EQ(w->File1->FileName(), "run.DAT");
  // and the shown log is still followed
  Append(path, Lines(100, 101));
  WAIT_ASSERT_EQ(w->Chart()->PointCount(), 101, kEventWaitMs);
}

// The range window reads the shown set in place: records appended while it
// is open wait, and arrive once it has closed.
TEST_F(MainWindowFollowingTest, RecordsAppendedWhileTheRangeWindowIsOpenArriveAfterItCloses) {
  bool checked = false;
  QTimer::singleShot(0, [&] {
    auto* sub = qobject_cast<frmQX770_GraphSub*>(QApplication::activeModalWidget());
    ASSERT_NE(sub, nullptr);
    sub->SetRange(RecordRange{10, 50});
    WAIT_ASSERT_EQ(sub->ChartFX1->PointCount(), 41, kEventWaitMs);
    Append(path, Lines(100, 120));
    LookedAtNow();
    EXPECT_EQ(mdlQX770_Common::TrendData().Count(), 100u);
    EXPECT_EQ(w->Chart()->PointCount(), 100);
    EXPECT_EQ(sub->ChartFX1->PointCount(), 41);
    EXPECT_EQ(QString::fromStdString(sub->ChartFX1->PointLabel(40)),
              QString::fromStdString(LogLine(50)).section('\t', 1, 2).replace('\t', ' '));
    checked = true;
    sub->close();
  });
  QTest::mouseClick(w->btnSubGraph, Qt::LeftButton);
  ASSERT_TRUE(checked);
  EXPECT_EQ(w->Chart()->PointCount(), 120) << "taken in as the window closed";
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
      LookedAtNow();
      EXPECT_EQ(mdlQX770_Common::TrendData().Count(), before) << "the set changed under the modal window";
      modal->close();
    });
    c.open();
    WAIT_ASSERT_EQ(mdlQX770_Common::TrendData().Count(), c.count, kEventWaitMs);
    ExpectSameAsFullRead();
  }
  Append(path, Lines(30, 35));
  WAIT_ASSERT_EQ(mdlQX770_Common::TrendData().Count(), 35u, kEventWaitMs);
  ExpectSameAsFullRead();
}

}  // namespace
}  // namespace qx770::test
