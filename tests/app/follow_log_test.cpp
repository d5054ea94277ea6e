// The main window follows the log it shows: records appended to the file
// appear without a click, and rewritten, vanished and new files are handled.
// The reference is always a full read of the file as it stands.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <filesystem>

#include "AppFixture.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/FileListComponent.h"
#include "data/LogReader.h"
#include "data/mdlQX770_Common.h"
#include "range/frmQX770_GraphSub.h"

namespace qx770::test {
namespace {

// A notice from the watcher or the once-a-second poll, plus time to work.
constexpr int kFollowWaitMs = 1500;

// Takes a half-open range: Lines(100, 150) gives the 50 records 100 to 149, each ended by CRLF.
// Numbering on from the count already written keeps the time stamps running on as well.
std::string Lines(int first, int end) {
  std::string text;
  for (int i = first; i < end; ++i) text += LogLine(i) + "\r\n";
  return text;
}

class FollowLogTest : public AppFixture {
 protected:
  // The log and the folder setting have to exist before the window is built, because the window is
  // only given exeDir. Selecting row 0 loads run.DAT, the only log so far, so each test starts
  // with 100 plotted points.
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
  // The QFile closes when it goes out of scope, so the bytes have left its buffer once this
  // returns. A failed ASSERT leaves only this helper, not the calling test.
  static void Append(const QString& file, const std::string& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(bytes.data(), qint64(bytes.size()));
  }
  // The shown set and the chart hold what a full read of the file gives.
  void ExpectSameAsFullRead() {
    // Reads the file afresh into a set of its own, so an error in piecewise reading cannot hide in
    // both sides of the comparison. Call it only after waiting for the expected count; it does not
    // wait itself.
    TrendDataSet whole;
    ASSERT_TRUE(ReadLogFile(path.toStdString(), whole).ok);
    EXPECT_EQ(Rows(mdlQX770_Common::TrendData()), Rows(whole));
    EXPECT_EQ(w->Chart()->Data(), mdlQX770_Common::TrendDataShared());
    EXPECT_EQ(std::size_t(w->Chart()->PointCount()), whole.Count());
  }
  // The passing message of the status bar, empty when there is none. The standing text about the
  // followed log is a label and comes from FollowNote.
  QString StatusNote() const { return w->statusBar()->currentMessage(); }
  // Finds the label by its wording and gives an empty string when none matches, so a QTRY
  // comparison can keep asking until the text appears.
  QString FollowNote() const {
    for (QLabel* label : w->statusBar()->findChildren<QLabel*>())
      if (label->text().startsWith("Following") || label->text().contains("is gone")) return label->text();
    return QString();
  }

  QString path;
  // Belongs to the derived class, so the window is destroyed before the members of AppFixture.
  std::unique_ptr<frmQX770_GraphView> w;
};

TEST_F(FollowLogTest, AppendedRecordsAppearAndTheViewMovesOnOnlyFromTheEnd) {
  ChartComponent& chart = *w->Chart();
  // The expected times show one record a second from 08:00:00: record 99 is at 08:01:39, and
  // record 149 further down at 08:02:29.
  EXPECT_EQ(FollowNote(), "Following run.DAT; last record 2026-03-02 08:01:39");
  Append(path, Lines(100, 150));
  QTRY_COMPARE_WITH_TIMEOUT(chart.PointCount(), 150, kFollowWaitMs);
  ExpectSameAsFullRead();
  // The view covered the whole log, so its left edge stays at 0 while the right edge goes to the
  // new last index, 149.
  EXPECT_DOUBLE_EQ(chart.GetXMin(), 0);
  EXPECT_DOUBLE_EQ(chart.GetXMax(), 149);
  EXPECT_EQ(FollowNote(), "Following run.DAT; last record 2026-03-02 08:02:29");
  // The value axes as a fresh load of the same file scales them.
  ChartComponent fresh;
  ChartDataArray array;
  array.AddDataSet(mdlQX770_Common::TrendDataShared());
  fresh.LoadChartData(array);
  // The axis of a series decides which values scale that axis, so series 3 and up go to axis 1
  // before the limits are compared.
  for (int s = 3; s < kSeriesCount; ++s) fresh.SetSeriesAxis(s, 1);
  for (int axis : {0, 1}) {
    EXPECT_DOUBLE_EQ(chart.GetAxisMin(axis), fresh.GetAxisMin(axis));
    EXPECT_DOUBLE_EQ(chart.GetAxisMax(axis), fresh.GetAxisMax(axis));
  }

  // The right edge, 60, lies short of the last index, 149, so the ten new records must not move
  // the view.
  chart.SetXRange(10, 60);  // zoomed back: stays
  Append(path, Lines(150, 160));
  QTRY_COMPARE_WITH_TIMEOUT(chart.PointCount(), 160, kFollowWaitMs);
  EXPECT_DOUBLE_EQ(chart.GetXMin(), 10);
  EXPECT_DOUBLE_EQ(chart.GetXMax(), 60);

  // 159 is the last index of 160 points. Ten more records shift both edges by ten, to 110 and 169,
  // and the width of 59 is kept.
  chart.SetXRange(100, 159);  // zoomed on the end: moves on
  Append(path, Lines(160, 170));
  QTRY_COMPARE_WITH_TIMEOUT(chart.PointCount(), 170, kFollowWaitMs);
  EXPECT_DOUBLE_EQ(chart.GetXMin(), 110);
  EXPECT_DOUBLE_EQ(chart.GetXMax(), 169);
  ExpectSameAsFullRead();
}

TEST_F(FollowLogTest, AnUnfinishedLineWaitsAndAShortLineIsSkippedWithANote) {
  Append(path, LogLine(100));
  // A fixed wait, because the count is 100 already and a QTRY comparison would pass at once
  // without giving the half line time to be taken in by mistake.
  QTest::qWait(kFollowWaitMs);
  EXPECT_EQ(w->Chart()->PointCount(), 100);
  EXPECT_EQ(StatusNote(), "");
  // The leading CRLF completes record 100, the three-field line is skipped, and records 101 and
  // 102 follow: 100 + 1 + 2 = 103.
  Append(path, "\r\n7\t2026-03-02\tcut\r\n" + Lines(101, 103));
  QTRY_COMPARE_WITH_TIMEOUT(w->Chart()->PointCount(), 103, kFollowWaitMs);
  EXPECT_EQ(StatusNote(), "1 incomplete lines skipped");
  ExpectSameAsFullRead();
}

TEST_F(FollowLogTest, ARewrittenLogIsReadAgainInFull) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Longer than the 42 records it replaces and different in its first byte, so the file size alone
  // would look like an append.
  std::string otherStart = LogText(300);
  otherStart[0] = '9';
  const std::vector<Case> cases = {{"truncated", LogText(40)}, {"replaced by another log", otherStart}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, c.bytes);
    // The first letter of the case name picks the count: 40 for "truncated", 300 for the other
    // log. The two records appended below make them 42 and 302.
    QTRY_COMPARE_WITH_TIMEOUT(mdlQX770_Common::TrendData().Count(), c.name[0] == 't' ? 40u : 300u, kFollowWaitMs);
    ExpectSameAsFullRead();
    EXPECT_EQ(StatusNote(), "run.DAT was rewritten; it was read again in full.");
    Append(path, Lines(300, 302));  // and followed on from there
    QTRY_COMPARE_WITH_TIMEOUT(mdlQX770_Common::TrendData().Count(), c.name[0] == 't' ? 42u : 302u, kFollowWaitMs);
    ExpectSameAsFullRead();
  }
  WriteFile(path, "");  // rotated: emptied, then written anew
  QTRY_COMPARE_WITH_TIMEOUT(StatusNote(), QString("run.DAT holds no complete line; the chart is unchanged."),
                            kFollowWaitMs);
  // 302 is what the last case of the loop left; an emptied file does not clear the chart.
  EXPECT_EQ(w->Chart()->PointCount(), 302);
  WriteFile(path, LogText(7));
  QTRY_COMPARE_WITH_TIMEOUT(mdlQX770_Common::TrendData().Count(), 7u, kFollowWaitMs);
  ExpectSameAsFullRead();
  EXPECT_TRUE(messages.empty()) << "no message box for a read nobody asked for";
}

// A burst of 100,000 lines is taken in pieces: the event loop keeps turning.
TEST_F(FollowLogTest, ABurstOfLinesKeepsTheWindowResponsive) {
  QElapsedTimer clock;
  qint64 last = 0, longest = 0;
  QTimer tick;
  // Measures the longest gap between two ticks. The timer fires only when the event loop turns, so
  // a long gap is time the window could not react.
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longest = std::max(longest, clock.elapsed() - last);
    last = clock.elapsed();
  });
  // Written before the clock starts, so the time for writing the file is not counted. The clock in
  // turn starts before the timer, since the tick reads it.
  Append(path, Lines(100, 100100));
  clock.start();
  tick.start(5);
  QTRY_COMPARE_WITH_TIMEOUT(w->Chart()->PointCount(), 100100, 10000);
  ExpectSameAsFullRead();
  EXPECT_LT(longest, 1000) << "the window stood still for " << longest << " ms";
}

TEST_F(FollowLogTest, AVanishedLogOrFolderLeavesTheChartWithANote) {
  const int before = w->Chart()->PointCount();
  // Copied out as rows, because the shown set itself could change after the file is gone.
  const std::vector<std::string> shown = Rows(mdlQX770_Common::TrendData());
  QFile::remove(path);
  QTRY_COMPARE_WITH_TIMEOUT(StatusNote(), QString("run.DAT is no longer there; the chart shows it as it was."),
                            kFollowWaitMs);
  EXPECT_EQ(FollowNote(), "run.DAT is gone; last record 2026-03-02 08:01:39");
  QTRY_COMPARE_WITH_TIMEOUT(w->File1->Count(), 0, kFollowWaitMs);
  EXPECT_EQ(w->Chart()->PointCount(), before);
  EXPECT_EQ(Rows(mdlQX770_Common::TrendData()), shown);

  WriteFile(path, LogText(100));  // back again: listed, selected and followed
  // The file returns under its old name with the same 100 records and is selected again without a
  // click.
  QTRY_COMPARE_WITH_TIMEOUT(w->File1->FileName(), QString("run.DAT"), kFollowWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(FollowNote(), QString("Following run.DAT; last record 2026-03-02 08:01:39"), kFollowWaitMs);
  EXPECT_EQ(StatusNote(), "");
  Append(path, Lines(100, 101));
  QTRY_COMPARE_WITH_TIMEOUT(w->Chart()->PointCount(), 101, kFollowWaitMs);

  std::filesystem::remove_all(data.path().toStdString());
  QTRY_VERIFY_WITH_TIMEOUT(StatusNote().startsWith("The folder"), kFollowWaitMs);
  EXPECT_EQ(StatusNote(), QString("The folder %1 cannot be reached; the file list stays as it was.").arg(data.path()));
  // Gives later polls time to run, so a chart cleared only after the note would be caught. The
  // expected count is before + 1, for the record appended above.
  QTest::qWait(kFollowWaitMs);
  EXPECT_EQ(w->Chart()->PointCount(), before + 1);
}

TEST_F(FollowLogTest, TheFileListTakesInNewLogsAndKeepsTheSelection) {
  // Sorts before run.DAT and pushes it from row 0 to row 1, so a selection kept by row number
  // would land on the wrong log. Removing it later moves run.DAT back.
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
TEST_F(FollowLogTest, RecordsAppendedWhileTheRangeWindowIsOpenArriveAfterItCloses) {
  {
    // Lives in a block of its own: leaving the block destroys the range window, and only then may
    // the waiting records arrive.
    frmQX770_GraphSub sub(w->RangeLinks(), w.get());
    sub.show();
    // Both ends count, so 10 to 50 gives 41 points, and point 40 is record 50. Its label is the
    // date and time fields of that line with a space for the tab.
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

}  // namespace
}  // namespace qx770::test
