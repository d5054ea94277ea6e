// The main window: start-up sequence, file list, loading, closing.
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "AppFixture.h"
#include "app/Settings.h"
#include "app/frmQX770_GraphView.h"
#include "components/ChartComponent.h"
#include "components/FileListComponent.h"
#include "data/mdlQX770_Common.h"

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
};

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
  ASSERT_EQ(chart.PointCount(), 300);
  for (int s = 0; s < 6; ++s) EXPECT_EQ(chart.Value(s, 299), 0.0);
  EXPECT_EQ(chart.PointLabel(0), "");
  EXPECT_EQ(chart.GetSeriesLegend(0), "TEMP. SV");
  EXPECT_EQ(chart.GetSeriesLegend(5), "HUMI. MV");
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
  for (const char* name : {"b.DAT", "a.dat", "C.Dat", "notes.txt", "x.DAT.bak"})
    WriteFile(data.filePath(name), LogText(3));
  QDir(data.path()).mkdir("sub.DAT");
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
  QTest::keyClick(w->File1->View(), Qt::Key_Down);
  EXPECT_EQ(w->ChartFX1->PointCount(), 7);
}

TEST_F(MainWindowTest, BadFilesKeepTheEarlierDataAndSayWhy) {
  WriteFile(data.filePath("good.DAT"), LogText(20));
  WriteFile(data.filePath("short.DAT"), LogText(4) + "1\t2\r\n\r\n" + LogLine(9).substr(0, 12));
  WriteFile(data.filePath("empty.DAT"), "");
  WriteFile(data.filePath("gone.DAT"), LogText(3));
  PointFolderConfigAt(data.path());
  auto w = Open();

  Choose(*w, "empty.DAT");  // nothing read yet: "Range Graph" must stay off
  EXPECT_FALSE(w->btnSubGraph->isEnabled());
  EXPECT_EQ(w->ChartFX1->PointCount(), 300);

  Choose(*w, "good.DAT");
  Choose(*w, "short.DAT");
  EXPECT_EQ(w->ChartFX1->PointCount(), 4);
  EXPECT_EQ(w->statusBar()->currentMessage(), "3 incomplete lines skipped");

  Choose(*w, "good.DAT");
  QFile::remove(data.filePath("gone.DAT"));
  Choose(*w, "gone.DAT");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].contains("gone.DAT")) << messages[0].toStdString();
  EXPECT_EQ(w->ChartFX1->PointCount(), 20);
  EXPECT_EQ(mdlQX770_Common::TrendData().Count(), 20u);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_TRUE(w->btnSubGraph->isEnabled());
}

TEST_F(MainWindowTest, ClosingAsksQuitAndNoKeepsEverything) {
  auto w = Open();
  w->show();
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
