// Joining logs in the main window: Ctrl+click, Shift+click and Shift+arrows
// select several logs, Enter and the list's "Join" plot them as one test; the
// last log is followed; the command line and a drop open several joined; what
// cannot be joined as asked is said in the status bar. The reference is the
// files' lines split here.
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "AppFixture.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/FileListComponent.h"
#include "data/mdlQX770_Common.h"
#include "support/EventWaits.h"
#include "support/LogNumbers.h"

namespace qx770::test {
namespace {

// "<date> <time>|v1|...|v6" of every line with nine fields, split plainly.
std::vector<std::string> Split(const std::string& text) {
  // std::getline also hands out a last line that has no newline, so an unfinished record counts as
  // a row once it has nine fields.
  std::vector<std::string> rows;
  std::stringstream lines(text);
  for (std::string line; std::getline(lines, line, '\n');) {
    // In a file with CR LF line ends, a CR left on would cling to the ninth field and reach Number
    // with it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    // Shorter lines are skipped and fields past the ninth are ignored. The counter in f[0] is left
    // out of the row, so two sets compare equal even if their lines are numbered differently.
    if (f.size() < 9) continue;
    std::string row = f[1];
    row.append(" ").append(f[2]);
    // std::to_string writes six decimals, so 25.0 becomes "25.000000". The rows are compared as
    // text with those from Rows, so both sides have to write numbers the same way.
    for (int k = 3; k < 9; ++k) row.append("|").append(std::to_string(Number(f[k])));
    rows.push_back(row);
  }
  return rows;
}

// Three logs whose order by name differs from their order by time, so a join in list order shows
// up as a wrong result. Their lengths (30, 20 and 25 records) give each combination its own total:
// A+B is 50, A+C is 55, B+C is 45 and all three are 75. The point count alone therefore tells
// which logs are plotted; keep the sums distinct when changing a length.
class JoinWindowTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // By name A, B, C; by time A (01:00), C (03:00), B (05:00).
    texts = {{"A.DAT", Minutes(1, 30)}, {"B.DAT", Minutes(5, 20)}, {"C.DAT", Minutes(3, 25)}};
    // The logs and the folder setting have to be in place before the window is built, as the tests
    // click listed names straight away.
    for (const auto& [name, text] : texts) WriteFile(data.filePath(QString::fromStdString(name)), text);
    PointFolderConfigAt(data.path());
    w = std::make_unique<frmQX770_GraphView>(exeDir.path());
    w->show();
    // Clicks are aimed at item rectangles, so the window has to be on screen and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    w->File1->setFocus();
  }
  QListWidget* List() const { return w->File1->View(); }
  QPoint At(const QString& name) const {
    // The point is in the viewport's coordinates, which is why clicks go to the viewport and not
    // to the list. A name that is not listed gives a null point, which one test uses to wait until
    // a new log is listed.
    const QList<QListWidgetItem*> found = List()->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? QPoint() : List()->visualItemRect(found[0]).center();
  }
  void Click(const QString& name, Qt::KeyboardModifiers modifiers = {}) {
    // The name has to be listed: for a null point QTest clicks the middle of the widget, which may
    // hit another log.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers, At(name));
  }
  // "Join" from the list's menu, opened over name, by its keys.
  void JoinByMenu(const QString& name) {
    // Armed before the menu is opened, because a menu that runs its own event loop would keep
    // sendEvent below from returning. One Down followed by Return takes the first entry, so "Join"
    // has to stay at the top. If no popup is up after 100 ms nothing is pressed, and the caller's
    // wait for the joined records fails.
    QTimer::singleShot(100, [] {
      if (QWidget* menu = QApplication::activePopupWidget()) {
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
      }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, At(name), List()->viewport()->mapToGlobal(At(name)));
    QApplication::sendEvent(List()->viewport(), &event);
  }
  // The rows of the named logs in this order, by the plain split.
  std::vector<std::string> Reference(const std::vector<std::string>& names, const std::string& extra = {}) {
    std::vector<std::string> rows;
    // The texts come from the test's own copies, not from the disk, so a test that rewrites a log
    // has to update texts as well. What was appended to the file goes in as extra and is added to
    // the last named log before splitting, so it may also complete an unfinished line.
    for (const std::string& name : names)
      for (const std::string& row : Split(texts[name] + (name == names.back() ? extra : ""))) rows.push_back(row);
    return rows;
  }
  std::vector<std::string> Parts() const {
    // The parts come in the order they were joined. The tests take an empty list to mean that a
    // single log is plotted.
    std::vector<std::string> names;
    for (const SetPart& part : mdlQX770_Common::TrendData().Parts) names.push_back(part.name);
    return names;
  }
  QString Note() const { return w->statusBar()->currentMessage(); }
  QString Standing() const {
    // The first label with either wording wins; an empty string means that no such label stands in
    // the status bar.
    for (QLabel* label : w->statusBar()->findChildren<QLabel*>())
      if (label->text().contains("Following") || label->text().contains("joined")) return label->text();
    return QString();
  }

  std::map<std::string, std::string> texts;
  std::unique_ptr<frmQX770_GraphView> w;
};

TEST_F(JoinWindowTest, CtrlAndShiftSelectSeveralAndEnterOrTheMenuJoinsThemInTimeOrder) {
  Click("A.DAT");
  // The later checks that the chart still has 30 points mean something only if this first click
  // plotted A.
  ASSERT_EQ(w->Chart()->PointCount(), 30);
  Click("B.DAT", Qt::ControlModifier);
  EXPECT_EQ(w->File1->SelectedNames(), (QStringList{"A.DAT", "B.DAT"}));
  EXPECT_EQ(w->Chart()->PointCount(), 30) << "selecting several plots nothing yet";
  QTest::keyClick(List(), Qt::Key_Return);
  EXPECT_EQ(Parts(), (std::vector<std::string>{"A.DAT", "B.DAT"}));
  EXPECT_EQ(Rows(mdlQX770_Common::TrendData()), Reference({"A.DAT", "B.DAT"}));
  EXPECT_EQ(w->Chart()->PointCount(), 50);
  EXPECT_EQ(w->Chart()->Data(), mdlQX770_Common::TrendDataShared());
  // A has a record a minute from 01:00 to 01:29 and B starts at 05:00, which leaves a gap of
  // 03:31:00.
  EXPECT_TRUE(Note().startsWith("Joined A.DAT, B.DAT: 50 records; gap of 03:31:00 before B.DAT"))
      << Note().toStdString();
  EXPECT_EQ(Standing(), "2 logs joined, 50 records; Following B.DAT; last record 2026-03-02 05:19:00");

  // A plain click plots one log again; Shift+click and Shift+Down select
  // from there, and the menu joins them, sorted by time.
  Click("A.DAT");
  EXPECT_EQ(w->Chart()->PointCount(), 30);
  EXPECT_TRUE(mdlQX770_Common::TrendData().Parts.empty());
  Click("B.DAT", Qt::ShiftModifier);
  EXPECT_EQ(w->File1->SelectedNames(), (QStringList{"A.DAT", "B.DAT"}));
  // The Shift+click left B as the current row, so one Down extends the selection to C while A
  // stays its other end.
  QTest::keyClick(List(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(w->File1->SelectedNames(), (QStringList{"A.DAT", "B.DAT", "C.DAT"}));
  EXPECT_EQ(w->Chart()->PointCount(), 30);
  JoinByMenu("C.DAT");
  // The entry is chosen by a timer, so the join may come after JoinByMenu has returned. All three
  // logs give 30 + 25 + 20 = 75 records.
  WAIT_ASSERT_EQ(w->Chart()->PointCount(), 75, kEventWaitMs);
  EXPECT_EQ(Parts(), (std::vector<std::string>{"A.DAT", "C.DAT", "B.DAT"}));
  EXPECT_EQ(Rows(mdlQX770_Common::TrendData()), Reference({"A.DAT", "C.DAT", "B.DAT"}));
  EXPECT_TRUE(Note().contains("logs out of order: sorted by their first time stamps")) << Note().toStdString();
  EXPECT_EQ(w->File1->SelectedNames(), (QStringList{"A.DAT", "B.DAT", "C.DAT"})) << "the selection stays";
  EXPECT_TRUE(messages.empty());
}

TEST_F(JoinWindowTest, TheLastLogIsFollowed) {
  Click("A.DAT");
  Click("C.DAT", Qt::ControlModifier);
  // This is the keypad's Enter; the first test presses Key_Return. Both have to join.
  QTest::keyClick(List(), Qt::Key_Enter);
  ASSERT_EQ(w->Chart()->PointCount(), 55);
  const QString joined = Note();
  ASSERT_TRUE(joined.startsWith("Joined A.DAT, C.DAT: 55 records")) << joined.toStdString();
  const std::string more = Minutes(4, 3, 26);  // 04:00 .. 04:02
  // Opened for appending, since WriteFile would replace the bytes and count as a rewrite. Closing
  // the file flushes the lines before the wait begins.
  QFile c(data.filePath("C.DAT"));
  ASSERT_TRUE(c.open(QIODevice::Append));
  c.write(more.data(), qint64(more.size()));
  c.close();
  WAIT_ASSERT_EQ(w->Chart()->PointCount(), 58, kEventWaitMs);
  // The expected note is the earlier one with only the count changed, so the rest, such as the gap
  // before C.DAT, has to stay word for word.
  EXPECT_EQ(Note(), QString(joined).replace("55 records", "58 records")) << "the join's note counts the appends";
  EXPECT_EQ(Rows(mdlQX770_Common::TrendData()), Reference({"A.DAT", "C.DAT"}, more));
  EXPECT_EQ(Parts(), (std::vector<std::string>{"A.DAT", "C.DAT"}));
  // A fills records 0 to 29, so C starts at 30; appending to the last log must not move that
  // start.
  EXPECT_EQ(mdlQX770_Common::TrendData().Parts[1].first, 30u);
  EXPECT_EQ(Standing(), "2 logs joined, 58 records; Following C.DAT; last record 2026-03-02 04:02:00");

  // Rewritten: all the logs are read and joined again.
  texts["C.DAT"] = Minutes(3, 4);
  WriteFile(data.filePath("C.DAT"), texts["C.DAT"]);
  // A's 30 records and the 4 of the rewritten C; the three appended before are gone with the old
  // file.
  WAIT_ASSERT_EQ(w->Chart()->PointCount(), 34, kEventWaitMs);
  EXPECT_EQ(Rows(mdlQX770_Common::TrendData()), Reference({"A.DAT", "C.DAT"}));
  EXPECT_EQ(Parts(), (std::vector<std::string>{"A.DAT", "C.DAT"}));
  EXPECT_TRUE(Note().startsWith("C.DAT was rewritten; the joined logs were read again in full"))
      << Note().toStdString();
}

// Every joined log is followed: the first one rewritten or deleted reaches
// the chart and the status bar, as the last one does.
TEST_F(JoinWindowTest, AnEarlierLogRewrittenOrDeletedIsTakenUp) {
  // Joined by path here, without the list, and given in name order; the result is still sorted by
  // time.
  ASSERT_TRUE(w->JoinLogFiles({data.filePath("A.DAT"), data.filePath("B.DAT"), data.filePath("C.DAT")}));
  ASSERT_EQ(w->Chart()->PointCount(), 75);
  texts["A.DAT"] = Minutes(1, 10);
  WriteFile(data.filePath("A.DAT"), texts["A.DAT"]);
  // The new A has 10 records, so the total falls to 10 + 25 + 20 = 55. B and C have to survive the
  // new read.
  WAIT_ASSERT_EQ(w->Chart()->PointCount(), 55, kEventWaitMs);
  EXPECT_EQ(Rows(mdlQX770_Common::TrendData()), Reference({"A.DAT", "C.DAT", "B.DAT"}));
  EXPECT_TRUE(Note().startsWith("A.DAT was rewritten; the joined logs were read again in full")) << Note().toStdString();
  ASSERT_TRUE(QFile::remove(data.filePath("A.DAT")));
  WAIT_ASSERT_EQ(Note(), "A.DAT is no longer there; the chart shows it as it was.", kEventWaitMs);
  // A deletion keeps A's last known records, unlike a rewrite, which replaces them.
  EXPECT_EQ(w->Chart()->PointCount(), 55);
  EXPECT_TRUE(Standing().endsWith("; A.DAT gone")) << Standing().toStdString();
}

TEST_F(JoinWindowTest, WhatCannotBeJoinedAsAskedIsDoneAsFarAsItGoesAndSaid) {
  // One log of the selection deleted: the others are joined, it is named.
  Click("A.DAT");
  Click("B.DAT", Qt::ControlModifier);
  Click("C.DAT", Qt::ControlModifier);
  // Deleted right before the key with no wait between, so the selection still names B when the
  // join starts.
  QFile::remove(data.filePath("B.DAT"));
  QTest::keyClick(List(), Qt::Key_Return);
  EXPECT_EQ(Parts(), (std::vector<std::string>{"A.DAT", "C.DAT"}));
  // The reason is built from the system's own text for ENOENT, so the check holds whatever wording
  // or language the platform uses.
  EXPECT_TRUE(Note().contains("B.DAT could not be read (" + QString::fromLocal8Bit(std::strerror(ENOENT)) +
                              "), the others are joined"))
      << Note().toStdString();
  EXPECT_TRUE(messages.empty());

  // A single selected log: Enter plots it as a click does.
  Click("A.DAT");
  QTest::keyClick(List(), Qt::Key_Return);
  EXPECT_EQ(w->Chart()->PointCount(), 30);
  EXPECT_TRUE(mdlQX770_Common::TrendData().Parts.empty());

  // None readable: a message, and the chart stays.
  WriteFile(data.filePath("D.DAT"), Minutes(7, 5));
  w->PickUpListChanges();
  WAIT_ASSERT_TRUE(!At("D.DAT").isNull(), kEventWaitMs);
  // This plain click plots C's 25 records, the count that has to be left after the join fails.
  Click("C.DAT");
  Click("D.DAT", Qt::ControlModifier);
  QFile::remove(data.filePath("C.DAT"));
  QFile::remove(data.filePath("D.DAT"));
  QTest::keyClick(List(), Qt::Key_Return);
  // With nothing left to plot the failure comes as one message; the partial join above left its
  // note in the status bar and messages empty.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith("None of the logs could be read:")) << messages[0].toStdString();
  EXPECT_EQ(w->Chart()->PointCount(), 25);
}

TEST_F(JoinWindowTest, SeveralLogsOnTheCommandLineOrDroppedOpenJoined) {
  // The paths are given in reverse name order, yet the parts come out by time (A, C, B), while the
  // selection below reads in list order (A, B, C).
  EXPECT_TRUE(w->OpenPaths({data.filePath("C.DAT"), data.filePath("B.DAT"), data.filePath("A.DAT")}));
  EXPECT_EQ(Parts(), (std::vector<std::string>{"A.DAT", "C.DAT", "B.DAT"}));
  EXPECT_EQ(w->File1->SelectedNames(), (QStringList{"A.DAT", "B.DAT", "C.DAT"}));
  EXPECT_EQ(w->JoinedLogs(), (QStringList{data.filePath("A.DAT"), data.filePath("C.DAT"), data.filePath("B.DAT")}));
  // One path that is no log refuses the whole request: A.DAT is not opened on its own and the
  // joined chart stays.
  EXPECT_FALSE(w->OpenPaths({data.filePath("A.DAT"), data.path()}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            QDir::toNativeSeparators(data.path()) + " is not a .DAT log file; only log files can be joined.");
  EXPECT_EQ(w->Chart()->PointCount(), 75) << "the chart stays";

  // Back to a single log, so that the parts seen after the drop can only come from the drop.
  Click("A.DAT");
  QMimeData mime;
  // B is named first, so the A, B order below shows that a drop is sorted by time as well.
  mime.setUrls({QUrl::fromLocalFile(data.filePath("B.DAT")), QUrl::fromLocalFile(data.filePath("A.DAT"))});
  const QPoint at = w->ChartFX1->rect().center();
  // A real drag delivers the enter event first, and a widget that does not accept it gets no drop.
  // sendEvent returns once the event is handled, so the parts can be checked without a wait.
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w->ChartFX1, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w->ChartFX1, &drop);
  EXPECT_EQ(Parts(), (std::vector<std::string>{"A.DAT", "B.DAT"}));
}

}  // namespace
}  // namespace qx770::test
