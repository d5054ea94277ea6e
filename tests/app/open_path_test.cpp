// Ways in besides the folder dialog: a log file or folder named on the
// command line or dropped onto the main window opens for this run only.
#include <QPushButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "AppFixture.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/FileListComponent.h"
#include "data/mdlQX770_Common.h"

namespace qx770::test {
namespace {

// Each test starts from a shown main window whose configured folder holds one log, then opens
// something from a second temporary folder, through OpenPath or through drag events sent to the
// chart. SetUp keeps two baselines, the bytes of Folder.CFG and a picture of the chart with no log
// plotted, and later checks compare against them. Folder label, file list, chart and messages are
// then read back from the window or the fixture.
class OpenPathTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_TRUE(other.isValid());
    // The configured folder holds one log; the folder we open holds two.
    WriteFile(data.filePath("configured.DAT"), LogText(3));
    WriteFile(other.filePath("a.DAT"), LogText(12));
    WriteFile(other.filePath("b.dat"), LogText(7));
    WriteFile(other.filePath("notes.txt"), "not a log\r\n");
    PointFolderConfigAt(data.path());
    // Read before the window exists, so a write during its construction or by a later open would
    // show up as a difference.
    folderConfig = ReadFile(ExePath("Folder.CFG"));
    window = std::make_unique<frmQX770_GraphView>(exeDir.path());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    emptyChart = ChartOnScreen();
  }
  // The chart's pixels as the window shows them once pending paints are done
  // (the chart's replot is a posted call).
  QImage ChartOnScreen() const {
    QCoreApplication::sendPostedEvents();
    return window->ChartFX1->grab().toImage();
  }
  QStringList Listed() const {
    QStringList names;
    for (int i = 0; i < window->File1->Count(); ++i) names << window->File1->Item(i);
    return names;
  }
  // A drag of path entering the chart and, when accepted, dropped there, as
  // the desktop's drag and drop delivers it.
  bool Drop(const QString& path) {
    // On the stack because sendEvent returns only after delivery and the events don't take
    // ownership, so it outlives both.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QWidget* target = window->ChartFX1;
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A refusal at the enter event ends the drag: no drop is sent, as on a real desktop.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
  }
  // Expects name to be a log in the second folder and records its length, from 1 to 60: the last
  // label is built from seconds alone, so 7 records must end at 08:00:06.
  void ExpectLogShown(const char* name, int records) {
    EXPECT_EQ(window->lblFolder->text(), QDir::toNativeSeparators(other.path()));
    EXPECT_EQ(Listed(), (QStringList{"a.DAT", "b.dat"}));
    EXPECT_EQ(window->File1->FileName(), QString::fromLatin1(name)) << "the log is the list's selection";
    EXPECT_EQ(window->ChartFX1->PointCount(), records);
    EXPECT_EQ(window->ChartFX1->PointLabel(records - 1),
              QString::asprintf("2026-03-02 08:00:%02d", records - 1).toStdString());
    EXPECT_NE(ChartOnScreen(), emptyChart) << "the chart on the screen shows the log";
    EXPECT_TRUE(window->btnSubGraph->isEnabled());
    EXPECT_EQ(ReadFile(ExePath("Folder.CFG")), folderConfig) << "for this run only";
  }

  QTemporaryDir other;
  std::string folderConfig;
  // Declared after the folder it shows, so it is destroyed first, while that folder still exists.
  std::unique_ptr<frmQX770_GraphView> window;
  QImage emptyChart;
};

TEST_F(OpenPathTest, ALogFileShowsItsFolderWithTheLogChosenAndPlotted) {
  // Pins the starting list, so the later one can only come from the open.
  ASSERT_EQ(Listed(), QStringList{"configured.DAT"});
  EXPECT_TRUE(window->OpenPath(other.filePath("b.dat")));
  ExpectLogShown("b.dat", 7);
  EXPECT_TRUE(messages.empty());
}

TEST_F(OpenPathTest, AFolderBecomesTheDataFolderWithNothingChosen) {
  // The trailing slash must not reach the folder label, which is compared with the plain path.
  EXPECT_TRUE(window->OpenPath(other.path() + "/"));
  EXPECT_EQ(window->lblFolder->text(), QDir::toNativeSeparators(other.path()));
  EXPECT_EQ(Listed(), (QStringList{"a.DAT", "b.dat"}));
  EXPECT_EQ(window->File1->FileName(), QString());
  EXPECT_EQ(ChartOnScreen(), emptyChart) << "the chart is left as it was";
  EXPECT_EQ(ReadFile(ExePath("Folder.CFG")), folderConfig);
  EXPECT_TRUE(messages.empty());
}

TEST_F(OpenPathTest, APathThatIsNoLogNorFolderGivesAMessageNamingItAndChangesNothing) {
  // The first has a log's extension but does not exist; the second exists but is no log.
  const QString cases[] = {other.filePath("missing.DAT"), other.filePath("notes.txt"), QStringLiteral("")};
  for (const QString& path : cases) {
    // Cleared for each case, so the count of one below belongs to this path alone.
    messages.clear();
    EXPECT_FALSE(window->OpenPath(path)) << path.toStdString();
    ASSERT_EQ(messages.size(), 1u) << path.toStdString();
    // The added space makes the message name the whole path and then go on.
    EXPECT_TRUE(messages[0].startsWith(QDir::toNativeSeparators(path) + " ")) << messages[0].toStdString();
    EXPECT_EQ(window->lblFolder->text(), data.path());
    EXPECT_EQ(Listed(), QStringList{"configured.DAT"});
  }
}

// A folder and a log named in Korean list, open and plot like any other.
TEST_F(OpenPathTest, NonAsciiFolderAndLogNamesListOpenAndPlot) {
  const QString folder = other.filePath(QStringLiteral("시험 데이터"));
  ASSERT_TRUE(QDir().mkpath(folder));
  WriteFile(folder + QStringLiteral("/온도.DAT"), LogText(9));
  EXPECT_TRUE(window->OpenPath(folder + QStringLiteral("/온도.DAT")));
  EXPECT_EQ(window->lblFolder->text(), QDir::toNativeSeparators(folder));
  EXPECT_EQ(Listed(), QStringList{QStringLiteral("온도.DAT")});
  EXPECT_EQ(window->File1->FileName(), QStringLiteral("온도.DAT"));
  EXPECT_EQ(window->ChartFX1->PointCount(), 9);
  EXPECT_EQ(window->ChartFX1->PointLabel(8), "2026-03-02 08:00:08");
  EXPECT_NE(ChartOnScreen(), emptyChart);
  EXPECT_TRUE(messages.empty());
}

TEST_F(OpenPathTest, ALogDroppedOntoTheWindowOpensAsOnTheCommandLine) {
  EXPECT_FALSE(Drop(other.filePath("notes.txt"))) << "only logs and folders are taken";
  // A refused drag stays silent, whereas OpenPath answers the same kind of file with a message.
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(Drop(other.filePath("a.DAT")));
  ExpectLogShown("a.DAT", 12);
  // Dropped while a.DAT is plotted: the list goes back to the configured folder, but the 12
  // records stay on the chart.
  EXPECT_TRUE(Drop(data.path()));
  EXPECT_EQ(Listed(), QStringList{"configured.DAT"});
  EXPECT_EQ(window->ChartFX1->PointCount(), 12) << "a folder leaves the chart as it was";
}

}  // namespace
}  // namespace qx770::test
