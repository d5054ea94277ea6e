// The main window: start-up sequence, file list, loading, closing.
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "AppFixture.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/FileListComponent.h"
#include "data/ParallelWork.h"
#include "data/mdlQX770_Common.h"
#include "graph/Settings.h"
#include "support/EventWaits.h"
#include "support/TestPlatform.h"

#include <atomic>
#include <thread>

namespace qx770::test {
namespace {

class MainWindowTest : public AppFixture {
 protected:
  std::unique_ptr<frmQX770_GraphView> Open() { return std::make_unique<frmQX770_GraphView>(exeDir.path()); }
  QStringList Listed(const frmQX770_GraphView& w) {
    QStringList names;
    for (int i = 0; i < w.File1->Count(); ++i) names << w.File1->Item(i);
    return names;
  }
  // Chooses a file as a click would.
  void Choose(frmQX770_GraphView& w, const QString& name) {
    const int index = Listed(w).indexOf(name);
    ASSERT_GE(index, 0) << name.toStdString();
    w.File1->Select(index);
  }
  // A real mouse click on a listed name.
  void Click(frmQX770_GraphView& w, const QString& name) {
    const int index = Listed(w).indexOf(name);
    ASSERT_GE(index, 0) << name.toStdString();
    QListWidget* list = w.File1->View();
    const QRect rect = list->visualItemRect(list->item(index));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }
  std::unique_ptr<frmQX770_GraphView> OpenShown() {
    auto w = Open();
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->File1->setFocus();
    return w;
  }
};

// Until it is stopped the watchdog keeps looking, every 100 ms, for a reader
// waiting at the FIFO; it lets such a reader go (by opening the FIFO for
// writing and closing it at once) and counts it as a hang. A read that waited
// there has been counted once it is over and the watchdog stopped.
class FifoWatchdog {
 public:
  explicit FifoWatchdog(std::string path)
      : path_(std::move(path)), thread_([this](std::stop_token stop) {
          while (!stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (ReleaseFifoReader(path_)) ++hangs;
          }
        }) {}
  // Stops looking and gives the readers let go.
  int Stop() {
    thread_.request_stop();
    thread_.join();
    return hangs;
  }

 private:
  std::atomic<int> hangs{0};
  std::string path_;
  // Must stay the last member. It is destroyed first, and the jthread destructor asks the loop to
  // stop and joins it, so path_ and hangs outlive their last use. The join can take up to one 100
  // ms sleep.
  std::jthread thread_;
};

// With no Folder.CFG the window falls back to QX770_DATA under the home folder and creates it, yet
// writes no configuration of its own.
TEST_F(MainWindowTest, FirstStartCreatesTheDefaultFolderAndShowsAnEmptyChart) {
  auto w = Open();
  const QString folder = QDir::toNativeSeparators(home.filePath("QX770_DATA"));
  EXPECT_EQ(w->lblFolder->text(), folder);
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(w->File1->Count(), 0);
  EXPECT_FALSE(QFile::exists(ExePath("Folder.CFG")));
  EXPECT_FALSE(w->btnSubGraph->isEnabled());
  EXPECT_EQ(w->windowTitle(), "QX770 - Graph Viwer V1.1.0");

  ChartComponent& chart = *w->ChartFX1;
  // The empty chart still has 300 points, all zero and without labels. ASSERT, because the loop
  // below reads the last one, index 299.
  ASSERT_EQ(chart.PointCount(), 300);
  for (int s = 0; s < 6; ++s) EXPECT_EQ(chart.Value(s, 299), 0.0);
  EXPECT_EQ(chart.PointLabel(0), "");
  EXPECT_EQ(chart.GetSeriesLegend(0), "TEMP. SV");
  EXPECT_EQ(chart.GetSeriesLegend(5), "HUMI. MV");
  // Series 0 to 2 are temperature on axis 0 and 3 to 5 humidity on axis 1; checking 2 and 3 pins
  // both sides of that border.
  EXPECT_EQ(chart.GetSeriesAxis(2), 0);
  EXPECT_EQ(chart.GetSeriesAxis(3), 1);
  EXPECT_EQ(chart.GetTitle(0), QStringLiteral("TEMP.(°C)"));
  EXPECT_EQ(chart.GetTitle(1), "HUMI.");
  EXPECT_EQ(chart.GetTitle(3), "TIME");
  EXPECT_TRUE(chart.GetZoom());
  EXPECT_TRUE(chart.GetChart3D());
  EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, FolderConfigFirstLineOnlyAndListFilter) {
  // The extension matches in any case but must come last: x.DAT.bak is left out, and so is the
  // folder sub.DAT made below. The expected order a, b, C shows sorting that ignores case.
  for (const char* name : {"b.DAT", "a.dat", "C.Dat", "notes.txt", "x.DAT.bak"})
    WriteFile(data.filePath(name), LogText(3));
  QDir(data.path()).mkdir("sub.DAT");
  // The second line must be ignored, and the CR of the first must not end up in the folder name.
  WriteFile(ExePath("Folder.CFG"), data.path().toStdString() + "\r\n/elsewhere\r\n");
  auto w = Open();
  EXPECT_EQ(w->lblFolder->text(), data.path());
  EXPECT_EQ(Listed(*w), (QStringList{"a.dat", "b.DAT", "C.Dat"}));
}

TEST_F(MainWindowTest, DeletedOrWrongFolderFallsBackToTheExecutableFolder) {
  const std::string gone = data.path().toStdString() + "/deleted\r\n";
  WriteFile(ExePath("Folder.CFG"), gone);
  WriteFile(ExePath("log.DAT"), LogText(2));
  auto w = Open();
  EXPECT_EQ(w->lblFolder->text(), QDir::toNativeSeparators(exeDir.path()));
  EXPECT_EQ(Listed(*w), QStringList{"log.DAT"});
  EXPECT_EQ(ReadFile(ExePath("Folder.CFG")), gone) << "Folder.CFG must not be rewritten";
  const QString note = w->statusBar()->currentMessage();
  EXPECT_TRUE(note.contains(QDir::toNativeSeparators(data.path() + "/deleted"))) << note.toStdString();
  EXPECT_TRUE(note.contains(QDir::toNativeSeparators(exeDir.path()))) << note.toStdString();
  EXPECT_TRUE(messages.empty());

  // A file where the folder should be: told, then the executable's folder.
  WriteFile(data.filePath("plain.txt"), "x");
  PointFolderConfigAt(data.filePath("plain.txt"));
  auto w2 = Open();
  EXPECT_EQ(w2->lblFolder->text(), QDir::toNativeSeparators(exeDir.path()));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].contains("plain.txt"));
}

TEST_F(MainWindowTest, LoadingPlotsTheFileAndAShorterFileReplacesIt) {
  WriteFile(data.filePath("long.DAT"), LogText(1000));
  WriteFile(data.filePath("short.DAT"), LogText(10));
  PointFolderConfigAt(data.path());
  auto w = Open();
  Choose(*w, "long.DAT");
  EXPECT_EQ(w->ChartFX1->PointCount(), 1000);
  EXPECT_TRUE(w->btnSubGraph->isEnabled());
  EXPECT_TRUE(w->isEnabled());
  Choose(*w, "short.DAT");
  // The data set is reached through a static call, not through the window, so it is checked apart
  // from the chart. Going from 1000 records to 10 shows that all six series shrink and no tail of
  // the longer file stays behind.
  const TrendDataSet& set = mdlQX770_Common::TrendData();
  EXPECT_EQ(set.Count(), 10u);
  for (int s = 0; s < 6; ++s) EXPECT_EQ(set.Series(s).size(), 10u);
  EXPECT_EQ(w->ChartFX1->PointCount(), 10);
  EXPECT_EQ(w->ChartFX1->PointLabel(9), "2026-03-02 08:00:09");
  EXPECT_EQ(w->ChartFX1->Value(0, 1), 21.5);
  EXPECT_EQ(w->ChartFX1->GetSeriesLegend(3), "HUMI. SV");
}

TEST_F(MainWindowTest, ArrowKeysLoadEachFileThatBecomesSelected) {
  WriteFile(data.filePath("a.DAT"), LogText(5));
  WriteFile(data.filePath("b.DAT"), LogText(7));
  PointFolderConfigAt(data.path());
  auto w = Open();
  w->show();
  Choose(*w, "a.DAT");
  EXPECT_EQ(w->ChartFX1->PointCount(), 5);
  // The key goes to the inner list view, the widget that handles arrow keys. Moving from a.DAT to
  // b.DAT must load by itself, taking the chart from 5 points to 7.
  QTest::keyClick(w->File1->View(), Qt::Key_Down);
  EXPECT_EQ(w->ChartFX1->PointCount(), 7);
}

TEST_F(MainWindowTest, BadFilesKeepTheEarlierDataAndSayWhy) {
  WriteFile(data.filePath("good.DAT"), LogText(20));
  // Four whole records, then three incomplete lines: one with two fields, an empty one, and a
  // record cut after 12 characters with no line end. The status bar must therefore count 3 and the
  // chart show 4.
  WriteFile(data.filePath("short.DAT"), LogText(4) + "1\t2\r\n\r\n" + LogLine(9).substr(0, 12));
  WriteFile(data.filePath("empty.DAT"), "");
  WriteFile(data.filePath("gone.DAT"), LogText(3));
  PointFolderConfigAt(data.path());
  auto w = Open();

  Choose(*w, "empty.DAT");  // nothing read yet: shown empty, "Range Graph" stays off
  EXPECT_FALSE(w->btnSubGraph->isEnabled());
  EXPECT_EQ(w->ChartFX1->PointCount(), 0);

  Choose(*w, "good.DAT");
  Choose(*w, "short.DAT");
  EXPECT_EQ(w->ChartFX1->PointCount(), 4);
  EXPECT_EQ(w->statusBar()->currentMessage(), "3 incomplete lines skipped");

  Choose(*w, "good.DAT");
  // Removed only after the window has listed it, and chosen at once, so the name is still there to
  // select while the file is not.
  QFile::remove(data.filePath("gone.DAT"));
  Choose(*w, "gone.DAT");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].contains("gone.DAT")) << messages[0].toStdString();
  EXPECT_EQ(w->ChartFX1->PointCount(), 20);
  // The failed load must leave the shared data alone as well as the chart, since both still belong
  // to good.DAT.
  EXPECT_EQ(mdlQX770_Common::TrendData().Count(), 20u);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_TRUE(w->btnSubGraph->isEnabled());
}

// A read that finds no thread to run on says so and leaves the log shown as
// it was, selected; the window goes on taking keys.
TEST_F(MainWindowTest, AReadThatCannotStartSaysWhyAndKeepsTheLogShown) {
  WriteFile(data.filePath("A.DAT"), LogText(20));
  WriteFile(data.filePath("CHAMBER.DAT"), LogText(7));
  PointFolderConfigAt(data.path());
  auto w = OpenShown();
  QTest::keyClick(w->File1->View(), Qt::Key_Down);
  ASSERT_EQ(w->File1->FileName(), "A.DAT");
  ASSERT_EQ(w->ChartFX1->PointCount(), 20);

  RefuseNextWorkThreadStart();
  Click(*w, "CHAMBER.DAT");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].contains("CHAMBER.DAT")) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains("no thread could be started")) << messages[0].toStdString();
  EXPECT_EQ(w->ChartFX1->PointCount(), 20);
  EXPECT_EQ(w->File1->FileName(), "A.DAT");
  EXPECT_TRUE(w->isEnabled());

  QTest::keyClick(w->File1->View(), Qt::Key_Down);  // the next try reads it
  EXPECT_EQ(w->ChartFX1->PointCount(), 7);
}

// With nothing shown, the arrow keys go on past a file that is no log: the
// next key reads the next file, not the same one again.
TEST_F(MainWindowTest, TheArrowsGoOnPastAFileThatCannotBeShown) {
  WriteFile(data.filePath("BINARY.DAT"), std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0", 12));
  WriteFile(data.filePath("CHAMBER.DAT"), LogText(7));
  PointFolderConfigAt(data.path());
  auto w = OpenShown();
  QTest::keyClick(w->File1->View(), Qt::Key_Down);
  EXPECT_TRUE(w->statusBar()->currentMessage().startsWith("BINARY.DAT is not a QX770 log"));
  EXPECT_EQ(w->File1->FileName(), "");
  QTest::keyClick(w->File1->View(), Qt::Key_Down);
  EXPECT_EQ(w->File1->FileName(), "CHAMBER.DAT");
  EXPECT_EQ(w->ChartFX1->PointCount(), 7);
}

TEST_F(MainWindowTest, ListShowsOnlyRegularFilesAndLinksToThem) {
  WriteFile(data.filePath("a.DAT"), LogText(5));
  WriteFile(data.filePath(".hidden.DAT"), LogText(5));
  ASSERT_TRUE(MakeFifo(data.filePath("fifo.DAT").toStdString()));
  ASSERT_TRUE(QFile::link(data.filePath("a.DAT"), data.filePath("link.DAT")));
  // A link whose target does not exist, so it leads to no regular file and must stay out of the
  // list, unlike link.DAT.
  ASSERT_TRUE(QFile::link(data.filePath("nowhere"), data.filePath("dangling.DAT")));
  QDir(data.path()).mkdir("folder.DAT");
  {
    BoundSocket socket(data.filePath("sock.DAT").toStdString());
    ASSERT_TRUE(socket.Bound());
    PointFolderConfigAt(data.path());
  }
  auto w = Open();
  EXPECT_EQ(Listed(*w), (QStringList{"a.DAT", "link.DAT"}));
}

// A FIFO that turns up under a listed name: clicking it must not wait for a
// writer; the window stays usable and the selection goes back to the file
// that is shown.
TEST_F(MainWindowTest, AFifoNeverHangsAndAFailedFileGivesTheSelectionBack) {
  WriteFile(data.filePath("a.DAT"), LogText(5));
  WriteFile(data.filePath("x.DAT"), LogText(3));
  PointFolderConfigAt(data.path());
  auto w = OpenShown();
  auto fresh = OpenShown();  // shows no file yet
  Click(*w, "a.DAT");
  ASSERT_EQ(w->ChartFX1->PointCount(), 5);
  ASSERT_TRUE(QFile::remove(data.filePath("x.DAT")));
  ASSERT_TRUE(MakeFifo(data.filePath("x.DAT").toStdString()));
  {
    FifoWatchdog watchdog(data.filePath("x.DAT").toStdString());
    Click(*w, "x.DAT");  // the load is over when the click returns
    EXPECT_EQ(watchdog.Stop(), 0) << "the load waited at the FIFO";
  }
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].contains("x.DAT") && messages[0].contains("not a regular file")) << messages[0].toStdString();
  EXPECT_TRUE(w->isEnabled());
  EXPECT_EQ(w->ChartFX1->PointCount(), 5);
  EXPECT_EQ(w->File1->FileName(), "a.DAT") << "the selection names the file shown";
  EXPECT_EQ(w->File1->View()->selectedItems().size(), 1);

  // A failure before any file was shown leaves nothing selected. The list
  // drops the FIFO once it notices it, so it is made again just before the click.
  ASSERT_TRUE(QFile::remove(data.filePath("x.DAT")));
  WriteFile(data.filePath("x.DAT"), LogText(3));
  WAIT_ASSERT_TRUE(Listed(*fresh).contains("x.DAT"), kEventWaitMs);
  ASSERT_TRUE(QFile::remove(data.filePath("x.DAT")));
  ASSERT_TRUE(MakeFifo(data.filePath("x.DAT").toStdString()));
  {
    FifoWatchdog watchdog(data.filePath("x.DAT").toStdString());
    Click(*fresh, "x.DAT");
    EXPECT_EQ(watchdog.Stop(), 0);
  }
  EXPECT_EQ(fresh->File1->FileName(), "");
  EXPECT_TRUE(fresh->File1->View()->selectedItems().isEmpty());
}

TEST_F(MainWindowTest, ClickingTheSelectedFileReadsItAgain) {
  WriteFile(data.filePath("grow.DAT"), LogText(5));
  WriteFile(data.filePath("other.DAT"), LogText(2));
  PointFolderConfigAt(data.path());
  auto w = OpenShown();
  Click(*w, "grow.DAT");
  ASSERT_EQ(w->ChartFX1->PointCount(), 5);
  WriteFile(data.filePath("grow.DAT"), LogText(8));  // the log grew
  // No pause: QTest stamps its clicks a double-click interval apart.
  Click(*w, "grow.DAT");
  EXPECT_EQ(w->ChartFX1->PointCount(), 8);
}

TEST_F(MainWindowTest, TheFirstDownKeyReachesTheFirstFile) {
  WriteFile(data.filePath("a.DAT"), LogText(5));
  WriteFile(data.filePath("b.DAT"), LogText(7));
  PointFolderConfigAt(data.path());
  auto w = OpenShown();
  ASSERT_TRUE(w->File1->View()->hasFocus());
  // Nothing is selected yet, so the first Down must land on row 0 and not step over it to b.DAT.
  QTest::keyClick(w->File1->View(), Qt::Key_Down);
  EXPECT_EQ(w->File1->FileName(), "a.DAT");
  EXPECT_EQ(w->ChartFX1->PointCount(), 5);
  QTest::keyClick(w->File1->View(), Qt::Key_Down);
  EXPECT_EQ(w->ChartFX1->PointCount(), 7);
}

TEST_F(MainWindowTest, ALogWithLfLineEndsOnlySaysSoInTheStatusBar) {
  std::string lf = LogText(4);
  // Dropping every CR leaves no CR LF in the file, so the reader finds no record end. The text
  // still begins with a full record, which is why one point is plotted; bare.DAT has too few
  // fields even for that.
  lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
  WriteFile(data.filePath("lf.DAT"), lf);
  WriteFile(data.filePath("crlf.DAT"), LogText(4));
  WriteFile(data.filePath("bare.DAT"), "1\t2\n3\n");
  PointFolderConfigAt(data.path());
  auto w = Open();
  Choose(*w, "lf.DAT");
  EXPECT_EQ(w->ChartFX1->PointCount(), 1) << "the reading rule stays: one record";
  EXPECT_EQ(w->statusBar()->currentMessage(),
            "lf.DAT uses LF line ends only; records end with CR LF, so the whole file reads as one record.");
  Choose(*w, "crlf.DAT");
  // A normal file must also clear the hint left by the file before it.
  EXPECT_EQ(w->statusBar()->currentMessage(), "");
  Choose(*w, "bare.DAT");
  EXPECT_EQ(w->statusBar()->currentMessage(),
            "bare.DAT uses LF line ends only; records end with CR LF, so the whole file reads as one incomplete "
            "line and the chart is unchanged.");
}

TEST_F(MainWindowTest, ClosingAsksQuitAndNoKeepsEverything) {
  auto w = Open();
  w->show();
  // Changes one setting before the refused quit, so that the scroll bar check below shows the
  // window kept its state.
  w->setup->chbScroll->click();
  answerYes = false;
  w->btnExit->click();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Confirm: Quit?");
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->ChartFX1->GetScrollBar());

  w->close();  // the close box takes the same road
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_TRUE(w->isVisible());

  answerYes = true;
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(w->isVisible());
}

}  // namespace
}  // namespace qx770::test
