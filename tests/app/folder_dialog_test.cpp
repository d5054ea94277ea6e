// "Select Folder": where it opens, OK and Cancel, and the deferred refresh.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "AppFixture.h"
#include "components/ClickableLabel.h"
#include "app/frmQX770_GraphView.h"
#include "app/frmSelect_Folder.h"
#include "components/ChartComponent.h"
#include "components/DirListComponent.h"
#include "components/FileListComponent.h"

namespace qx770::test {
namespace {

class FolderDialogTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    QDir(exeDir.path()).mkpath("logs/inner");
    WriteFile(exeDir.filePath("logs/new.DAT"), LogText(3));
    WriteFile(data.filePath("old.DAT"), LogText(12));
    PointFolderConfigAt(data.path());
    w = std::make_unique<frmQX770_GraphView>(exeDir.path());
  }
  int EntryIndex(DirListComponent& list, const QString& path) {
    for (int i = 0; i < list.Count(); ++i)
      if (list.EntryPath(i) == QDir::toNativeSeparators(path)) return i;
    return -1;
  }
  std::unique_ptr<frmQX770_GraphView> w;
};

TEST_F(FolderDialogTest, OpensAtTheExecutableFolderAndOkWritesIt) {
  frmSelect_Folder dialog(w.get(), exeDir.path());
  EXPECT_EQ(dialog.windowTitle(), "Select Folder");
  EXPECT_EQ(dialog.lblFolder->text(), QDir::toNativeSeparators(exeDir.path()));
  dialog.btnOK->click();
  EXPECT_EQ(ReadFile(ExePath("Folder.CFG")), QDir::toNativeSeparators(exeDir.path()).toStdString() + "\r\n");
  EXPECT_EQ(w->lblFolder->text(), QDir::toNativeSeparators(exeDir.path()));
}

TEST_F(FolderDialogTest, HighlightingDoesNotSelectOpeningDoes) {
  frmSelect_Folder dialog(w.get(), exeDir.path());
  const int logs = EntryIndex(*dialog.Dir1, exeDir.filePath("logs"));
  ASSERT_GE(logs, 0);
  dialog.Dir1->Highlight(logs);
  EXPECT_EQ(dialog.lblFolder->text(), QDir::toNativeSeparators(exeDir.path()));
  dialog.Dir1->OpenEntry(logs);
  EXPECT_EQ(dialog.lblFolder->text(), QDir::toNativeSeparators(exeDir.filePath("logs")));
  const int inner = EntryIndex(*dialog.Dir1, exeDir.filePath("logs/inner"));
  dialog.Dir1->Highlight(inner);
  dialog.btnOK->click();
  EXPECT_EQ(w->lblFolder->text(), QDir::toNativeSeparators(exeDir.filePath("logs")));
}

TEST_F(FolderDialogTest, OkRefreshesTheListLaterAndKeepsTheChart) {
  w->File1->Select(0);
  ASSERT_EQ(w->ChartFX1->PointCount(), 12);
  frmSelect_Folder dialog(w.get(), exeDir.path());
  dialog.Dir1->OpenEntry(EntryIndex(*dialog.Dir1, exeDir.filePath("logs")));
  dialog.btnOK->click();
  EXPECT_EQ(w->File1->Item(0), "old.DAT") << "the list changes only when the timer fires";
  QTest::qWait(200);
  EXPECT_EQ(w->File1->Count(), 1);
  EXPECT_EQ(w->File1->Item(0), "new.DAT");
  EXPECT_EQ(w->File1->FileName(), "");
  EXPECT_EQ(w->ChartFX1->PointCount(), 12);
  EXPECT_TRUE(w->btnSubGraph->isEnabled());
}

TEST_F(FolderDialogTest, CancelChangesNothingAndRootKeepsItsSeparator) {
  const std::string before = ReadFile(ExePath("Folder.CFG"));
  {
    frmSelect_Folder dialog(w.get(), exeDir.path());
    dialog.Dir1->OpenEntry(EntryIndex(*dialog.Dir1, exeDir.filePath("logs")));
    dialog.btnCancel->click();
  }
  EXPECT_EQ(ReadFile(ExePath("Folder.CFG")), before);
  EXPECT_EQ(w->lblFolder->text(), data.path());

  frmSelect_Folder dialog(w.get(), exeDir.path());
  ASSERT_GT(dialog.Drive1->count(), 0);
  dialog.Drive1_Change(0);  // the file system root
  EXPECT_EQ(dialog.lblFolder->text(), QDir::toNativeSeparators(QDir::rootPath()));
  dialog.btnOK->click();
  EXPECT_EQ(ReadFile(ExePath("Folder.CFG")), QDir::toNativeSeparators(QDir::rootPath()).toStdString() + "\r\n");
  QTest::qWait(200);
  EXPECT_EQ(w->ChosenFilePath("x.DAT"), QDir::rootPath() + QDir::separator() + "x.DAT");
}

}  // namespace
}  // namespace qx770::test
