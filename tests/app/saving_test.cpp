// What the main window tells about files it writes: a saved picture in the
// status bar, never cut at its end and ahead of the follow text; "Excel"
// without a chosen log; a settings file that could not be written.
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "app/AppFixture.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/grid/GridComponent.h"
#include "components/widgets/FileListComponent.h"
#include "components/widgets/StatusNoteBar.h"
#include "support/DesktopStandIns.h"
#include "support/OpenerStandIn.h"

namespace qx770::test {
namespace {

class SavingTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    WriteFile(data.filePath("CHAMBER_FOLLOWED.DAT"), LogText(60));
    PointFolderConfigAt(data.path());
    main = std::make_unique<frmQX770_GraphView>(exeDir.path());
    main->show();
    main->File1->Select(0);
    ASSERT_EQ(main->ChartFX1->PointCount(), 60);
  }
  StatusNoteBar* Bar() const { return qobject_cast<StatusNoteBar*>(main->statusBar()); }
  QLabel* FollowText() const { return Bar()->StandingLabel(); }

  // "Graph Save" clicked, name typed into the Save dialog; where it opened is kept.
  void GraphSaveAs(const QString& name) {
    bool typed = false;
    desktop::AnswerNextDialog(
        [&](QWidget* dialog) {
          openedIn = qobject_cast<QFileDialog*>(dialog)->directory().absolutePath();
          desktop::TypeFileName(dialog, name);
          typed = true;
        },
        "QFileDialog");
    QTest::mouseClick(main->Command1, Qt::LeftButton);
    ASSERT_TRUE(typed) << "no Save dialog appeared";
    // The save is over when the click returns; the bar's new layout, asked
    // for by the message, and the resizes and repaints it posts in turn
    // (several rounds on Windows) are done here.
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }

  std::unique_ptr<frmQX770_GraphView> main;
  QString openedIn;
};

// A saved picture's path: whole while the bar holds it, the follow text giving
// way; in the middle elided (the file's name still shown) only when the bar
// is narrower than the path, the whole path then in the tool tip.
TEST_F(SavingTest, SavedPathIsNeverCutAtItsEndAndComesBeforeTheFollowText) {
  ASSERT_TRUE(FollowText()->text().startsWith("Following CHAMBER_FOLLOWED.DAT")) << FollowText()->text().toStdString();
  const QString deep = data.filePath("a_folder_for_the_pictures_of_the_long_soak_test_in_chamber_7");
  ASSERT_TRUE(QDir().mkpath(deep));
  const struct {
    const char* stem;
    int repeat;  // times the stem repeats in the file's name
    bool elided;
  } cases[] = {{"chart_", 1, false}, {"chart_of_the_soak_test_", 8, true}};
  for (const auto& c : cases) {
    const QString name = deep + "/" + QString::fromLatin1(c.stem).repeated(c.repeat) + "end.bmp";
    GraphSaveAs(name);
    EXPECT_EQ(openedIn, QDir(data.path()).absolutePath()) << "the Save dialog opens in the data folder";
    ASSERT_TRUE(QFileInfo(name).isFile());
    const QString message = "The chart was saved as " + QDir::toNativeSeparators(name);
    EXPECT_EQ(main->statusBar()->currentMessage(), message);
    const QString shown = Bar()->ShownMessage();
    EXPECT_TRUE(shown.endsWith("end.bmp")) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("The chart was saved as ")) << shown.toStdString();
    EXPECT_EQ(shown == message, !c.elided) << shown.toStdString();
    const QFontMetrics fm(FollowText()->font());
    if (!c.elided) {
      EXPECT_LT(FollowText()->width(), fm.horizontalAdvance(FollowText()->text())) << "the follow text gives way";
    }
    // The tool tip holds the whole path exactly when the bar shows less.
    main->statusBar()->grab();  // painted once at its size
    const QLabel* note = nullptr;
    for (QLabel* l : Bar()->findChildren<QLabel*>())
      if (l != FollowText()) note = l;
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->toolTip(), c.elided ? message : QString());
  }
}

TEST_F(SavingTest, ExcelWithNoLogChosenOpensTheHeaderOnlyWorkbookWithoutAMessage) {
  desktop::FakeOpener opener({});
  qputenv("XDG_CACHE_HOME", home.filePath("cache").toLocal8Bit());
  main->File1->ShowSelected(QString());  // nothing chosen in the list
  ASSERT_TRUE(main->File1->FileName().isEmpty());
  QTest::mouseClick(main->btnToExcel, Qt::LeftButton);
  ASSERT_TRUE(desktop::WaitFor([&] { return opener.Answered(1); }));
  EXPECT_EQ(opener.Opened().size(), 1);
  EXPECT_TRUE(opener.Opened().value(0).endsWith("/Graph Data.xlsx")) << opener.Opened().join(' ').toStdString();
  EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
  qunsetenv("XDG_CACHE_HOME");
}

// A folder where a settings file should be: no system lets the file be
// written, root included. The status bar names the file and the reason.
TEST_F(SavingTest, ASettingsFileThatCannotBeWrittenIsNotedInTheStatusBar) {
  const struct {
    const char* file;
    std::function<void(frmQX770_GraphView&)> change;
  } cases[] = {
      {"ChartColor.CFG",
       [](frmQX770_GraphView& w) {
         SetPickColorHook([](std::int32_t) { return std::optional<std::int32_t>(65280); });
         emit w.sprdColor_Graph->CellClick(2, 1);
       }},
      {"UseItem.CFG", [](frmQX770_GraphView& w) { w.SetSeriesShown(1, false); }},
      {"PrintMargin.CFG", [](frmQX770_GraphView& w) { emit w.setup->sprdMargin->LostFocus(); }},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(QDir(exeDir.path()).mkdir(c.file));
    main->statusBar()->clearMessage();
    c.change(*main);
    const QString note = main->statusBar()->currentMessage();
    EXPECT_TRUE(
        note.startsWith("The setting could not be saved in " + QDir::toNativeSeparators(ExePath(c.file)) + ": "))
        << note.toStdString();
    EXPECT_TRUE(note.endsWith("is a folder")) << note.toStdString();
  }
}

}  // namespace
}  // namespace qx770::test
