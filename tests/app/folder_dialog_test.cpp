// "Select Folder": where it opens, OK and Cancel, and the deferred refresh.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include "AppFixture.h"
#include "components/widgets/ClickableLabel.h"
#include "components/DesktopPlatform.h"
#include "app/frmQX770_GraphView.h"
#include "app/frmSelect_Folder.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/DirListComponent.h"
#include "components/widgets/FileListComponent.h"
#include "support/EventWaits.h"

namespace qx770::test {
namespace {

// Runs the folder dialog against a real main window, with temporary folders standing in for the
// executable's folder and the data folder. SetUp lays out the logs and Folder.CFG before it builds
// the window, because the window is given only the executable's folder and has to find the data
// folder from there. The tests build a dialog on that window, move through its folder or drive
// list and press OK or Cancel. The outcome is read back from Folder.CFG, the dialog's and the
// window's labels and the file list, which follows only after the refresh timer has fired.
class FolderDialogTest : public AppFixture {
 protected:
  // The two logs differ in length, 3 lines in logs/new.DAT and 12 in old.DAT, so a test can tell
  // from the chart's point count which of them is drawn.
  void SetUp() override {
    AppFixture::SetUp();
    QDir(exeDir.path()).mkpath("logs/inner");
    WriteFile(exeDir.filePath("logs/new.DAT"), LogText(3));
    WriteFile(data.filePath("old.DAT"), LogText(12));
    PointFolderConfigAt(data.path());
    w = std::make_unique<frmQX770_GraphView>(exeDir.path());
  }
  // Gives the position of a folder in the list as it stands now, or -1 when it is not there. The
  // path is put into native separators first, as the entries are compared in that form.
  int EntryIndex(DirListComponent& list, const QString& path) {
    for (int i = 0; i < list.Count(); ++i)
      if (list.EntryPath(i) == QDir::toNativeSeparators(path)) return i;
    return -1;
  }
  // The selected folder as the label shows it, its lines put together.
  static QString Shown(const frmSelect_Folder& dialog) { return dialog.lblFolder->text().remove('\n'); }
  // Tests keep their dialogs as locals, so these are gone before the window they were built on is
  // destroyed with the fixture.
  std::unique_ptr<frmQX770_GraphView> w;
};

TEST_F(FolderDialogTest, OpensAtTheExecutableFolderAndOkWritesIt) {
  frmSelect_Folder dialog(w.get(), exeDir.path());
  EXPECT_EQ(dialog.windowTitle(), "Select Folder");
  EXPECT_EQ(Shown(dialog), QDir::toNativeSeparators(exeDir.path()));
  dialog.btnOK->click();
  // The whole file is compared, so it must hold exactly one path in native form, ended by CR LF.
  EXPECT_EQ(ReadFile(ExePath("Folder.CFG")), QDir::toNativeSeparators(exeDir.path()).toStdString() + "\r\n");
  EXPECT_EQ(w->lblFolder->text(), QDir::toNativeSeparators(exeDir.path()));
}

TEST_F(FolderDialogTest, HighlightingDoesNotSelectOpeningDoes) {
  frmSelect_Folder dialog(w.get(), exeDir.path());
  const int logs = EntryIndex(*dialog.Dir1, exeDir.filePath("logs"));
  ASSERT_GE(logs, 0);
  dialog.Dir1->Highlight(logs);
  EXPECT_EQ(Shown(dialog), QDir::toNativeSeparators(exeDir.path()));
  dialog.Dir1->OpenEntry(logs);
  EXPECT_EQ(Shown(dialog), QDir::toNativeSeparators(exeDir.filePath("logs")));
  // Looked up only now, because an index is good just for the folder that is open, and "inner"
  // lies inside "logs".
  const int inner = EntryIndex(*dialog.Dir1, exeDir.filePath("logs/inner"));
  // If highlighting counted as selecting, OK would now take logs/inner; the window must show logs
  // instead.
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
  // No event loop has run since the click, so the timer cannot have fired and the old entry must
  // still be there.
  EXPECT_EQ(w->File1->Item(0), "old.DAT") << "the list changes only when the timer fires";
  // Waiting runs the event loop, which lets the timer fire and the list be filled again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->tmrRefresh_List.isActive(); }, kEventWaitMs));
  EXPECT_EQ(w->File1->Count(), 1);
  EXPECT_EQ(w->File1->Item(0), "new.DAT");
  EXPECT_EQ(w->File1->FileName(), "");
  // The chart still holds the 12 points of old.DAT, though the list now offers only new.DAT with
  // its 3 lines and has no file chosen.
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
  dialog.Dir1->OpenEntry(0);  // the file system root, at the top of the list
  EXPECT_EQ(Shown(dialog), QDir::toNativeSeparators(QDir::rootPath()));
  dialog.btnOK->click();
  EXPECT_EQ(ReadFile(ExePath("Folder.CFG")), QDir::toNativeSeparators(QDir::rootPath()).toStdString() + "\r\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->tmrRefresh_List.isActive(); }, kEventWaitMs));
  // The root keeps its own separator and one more goes before the name, so where the root is "/"
  // the expected path is "//x.DAT".
  EXPECT_EQ(w->ChosenFilePath("x.DAT"), QDir::toNativeSeparators(QDir::rootPath()) + QDir::separator() + "x.DAT");
}

// Choosing the drive that is shown, with the keyboard, leaves the open folder.
TEST_F(FolderDialogTest, ChoosingTheShownDriveAgainKeepsTheFolder) {
  frmSelect_Folder dialog(w.get(), exeDir.path());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.Dir1->OpenEntry(EntryIndex(*dialog.Dir1, exeDir.filePath("logs")));
  const QString logs = QDir::toNativeSeparators(exeDir.filePath("logs"));
  ASSERT_EQ(dialog.Dir1->Path(), logs);
  const int shownDrive = dialog.Drive1->currentIndex();
  dialog.Drive1->setFocus();
  QTest::keyClick(dialog.Drive1, Qt::Key_F4);  // opens the list
  ASSERT_TRUE(dialog.Drive1->view()->isVisible());
  // The open list takes the keys, so Return goes to its view. A combo box reports a pick even when
  // the index stays the same, so a handler that jumped to the drive's root on each pick would lose
  // the logs folder here.
  QTest::keyClick(dialog.Drive1->view(), Qt::Key_Return);  // the entry that is shown
  EXPECT_EQ(dialog.Drive1->currentIndex(), shownDrive);
  EXPECT_EQ(dialog.Dir1->Path(), logs);
  EXPECT_EQ(Shown(dialog), logs);
}

// The label shows the whole true path: broken anywhere to fit, or with its
// middle left out when even that does not fit, the full path as tooltip.
TEST_F(FolderDialogTest, SelectedFolderLabelShowsTheWholePath) {
  const QString medium = exeDir.filePath("logs/inner/" + QString("averyveryverylongfoldername"));
  // The 200 letters are there to overflow the label even when broken into lines, while the short
  // last folder must survive the shortening.
  const QString huge = exeDir.filePath("logs/inner/" + QString("x").repeated(200) + "/end");
  ASSERT_TRUE(QDir().mkpath(medium) && QDir().mkpath(huge));
  frmSelect_Folder dialog(w.get(), exeDir.path());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Measured only after the dialog is exposed, when the layout has given the label its real size.
  const QFontMetrics metrics(dialog.lblFolder->font());
  const QRect box = dialog.lblFolder->contentsRect();
  // Checks the text against the box both ways: each line by its width, and the number of lines
  // times the line spacing by the height.
  const auto fits = [&] {
    const QStringList lines = dialog.lblFolder->text().split('\n');
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), box.width()) << line.toStdString();
    EXPECT_LE(lines.size() * metrics.lineSpacing(), box.height());
  };
  ASSERT_TRUE(dialog.Dir1->SetPath(medium));
  fits();
  EXPECT_EQ(Shown(dialog), QDir::toNativeSeparators(medium));
  EXPECT_EQ(dialog.lblFolder->toolTip(), QDir::toNativeSeparators(medium));

  ASSERT_TRUE(dialog.Dir1->SetPath(huge));
  fits();
  const QString shown = Shown(dialog);
  const QString full = QDir::toNativeSeparators(huge);
  // Qt's elision uses the single character U+2026, or three dots where the font lacks it, so
  // either is accepted and its length is taken into account below.
  const QString ellipsis = shown.contains(QChar(0x2026)) ? QString(QChar(0x2026)) : QStringLiteral("...");
  const qsizetype dots = shown.indexOf(ellipsis);
  ASSERT_GT(dots, 0) << shown.toStdString();
  // What stands before the ellipsis must be a true start of the path, and what follows it a true
  // end.
  EXPECT_TRUE(full.startsWith(shown.left(dots)) && full.endsWith(shown.mid(dots + ellipsis.size())))
      << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QDir::toNativeSeparators("/end"))) << shown.toStdString();
  EXPECT_EQ(dialog.lblFolder->toolTip(), full);
  dialog.btnOK->click();
  // The file gets the full path, not the shortened text of the label.
  EXPECT_EQ(ReadFile(ExePath("Folder.CFG")), full.toStdString() + "\r\n");
}

TEST_F(FolderDialogTest, EnterOnTheFocusedButtonPressesIt) {
  const std::string before = ReadFile(ExePath("Folder.CFG"));
  {
    frmSelect_Folder dialog(w.get(), exeDir.path());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.btnCancel->setFocus();
    QTest::keyClick(dialog.btnCancel, Qt::Key_Return);
    // A dialog's result is already Rejected before it ends, so only this check shows that the key
    // really closed it.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  EXPECT_EQ(ReadFile(ExePath("Folder.CFG")), before);
  frmSelect_Folder dialog(w.get(), exeDir.path());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.btnOK->setFocus();
  // Key_Enter is the keypad's key and Key_Return the main one; the test covers one on each button.
  QTest::keyClick(dialog.btnOK, Qt::Key_Enter);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(ReadFile(ExePath("Folder.CFG")), QDir::toNativeSeparators(exeDir.path()).toStdString() + "\r\n");
}

// The main window's folder label: a path too long for it keeps its start and
// its end with the middle left out, and its tool tip shows the whole path.
TEST_F(FolderDialogTest, LongFolderPathIsElidedInTheMiddleWithTheWholePathAsToolTip) {
  // Adds 115 characters below the data folder: 43 up to the first slash, 60 letters x and 12 for
  // the last folder.
  const QString deep = data.filePath(QStringLiteral("a_rather_long_folder_name_for_chamber_logs/") + QString(60, 'x') +
                                     QStringLiteral("/last_folder"));
  ASSERT_TRUE(QDir().mkpath(deep));
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  ASSERT_TRUE(w->OpenPath(deep));
  const QString full = QDir::toNativeSeparators(deep);
  EXPECT_EQ(w->lblFolder->text(), full) << "the label still holds the whole folder";
  const QString shown = w->lblFolder->ShownText();
  const qsizetype dots = shown.indexOf(QChar(0x2026));
  ASSERT_GT(dots, 0) << shown.toStdString();
  EXPECT_TRUE(full.startsWith(shown.left(dots))) << shown.toStdString();
  EXPECT_TRUE(full.endsWith(shown.mid(dots + 1))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("last_folder")));
  EXPECT_LE(w->lblFolder->fontMetrics().horizontalAdvance(shown), w->lblFolder->contentsRect().width());

  // The tool tip event is sent by hand, so the test needs neither a real pointer nor the usual
  // hover delay.
  QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), w->lblFolder->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(w->lblFolder, &hover);
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::text().isEmpty(); }, kEventWaitMs));
  EXPECT_EQ(QToolTip::text(), full);
}

// The first Tab stop shows that it has the focus, and Enter there (or on the
// open folder's own entry) chooses nothing: only "OK" takes a folder.
TEST_F(FolderDialogTest, TheFirstStopShowsTheFocusAndEnterThereChoosesNothing) {
  const std::string before = ReadFile(ExePath("Folder.CFG"));
  frmSelect_Folder dialog(w.get(), exeDir.path());
  dialog.show();
  // Without an active window there is no focus widget to ask for.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QWidget* first = QApplication::focusWidget();
  ASSERT_NE(first, nullptr);
  // One picture is taken with the focus and one after it has moved to Cancel; if they were equal,
  // a user could not see where the focus is.
  const QImage focused = first->grab().toImage();
  dialog.btnCancel->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !first->hasFocus(); }));
  EXPECT_NE(first->grab().toImage(), focused) << "the focus shows on " << first->metaObject()->className();
  for (QWidget* stop : {static_cast<QWidget*>(dialog.Drive1), static_cast<QWidget*>(dialog.Dir1->View())}) {
    stop->setFocus();
    QTest::keyClick(stop, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << stop->metaObject()->className();
  }
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(ReadFile(ExePath("Folder.CFG")), before);
}

// Arrow keys on the drive list only highlight a drive: the folder changes when
// the user picks one, with Enter or with "OK".
TEST_F(FolderDialogTest, ArrowKeysOnTheDriveListChangeNothingUntilADriveIsPicked) {
  QTemporaryDir shm(QStringLiteral("/dev/shm/qx770-XXXXXX"));  // a second volume, as the home folder's
  if (!shm.isValid()) GTEST_SKIP() << "no /dev/shm here";
  // Set before the dialog is built, since its drive list is already counted on the next lines.
  qputenv("HOME", shm.path().toLocal8Bit());
  frmSelect_Folder dialog(w.get(), exeDir.path());
  if (dialog.Drive1->count() < 2) GTEST_SKIP() << "one volume only";
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  const QString start = QDir::toNativeSeparators(exeDir.path());
  const int shown = dialog.Drive1->currentIndex();
  dialog.Drive1->setFocus();
  // Moves towards a neighbour that exists: down from the first entry, otherwise up.
  QTest::keyClick(dialog.Drive1, shown == 0 ? Qt::Key_Down : Qt::Key_Up);
  const int other = dialog.Drive1->currentIndex();
  ASSERT_NE(other, shown);
  EXPECT_EQ(dialog.Dir1->Path(), start);
  EXPECT_EQ(Shown(dialog), start);
  QTest::keyClick(dialog.Drive1, Qt::Key_Return);
  // The list shows captions ("C:" on Windows); the folder is the drive's root.
  const std::vector<DriveEntry> drives = ListDrives();
  // The index in the combo box is used to look up the drive's root, which holds only if both lists
  // have the same length and order.
  ASSERT_EQ(int(drives.size()), dialog.Drive1->count());
  const QString otherRoot = drives[std::size_t(other)].root;
  EXPECT_EQ(dialog.Dir1->Path(), otherRoot);
  EXPECT_TRUE(dialog.isVisible());

  // Goes back to the first drive without Enter, so the open folder stays at the other root until
  // OK is pressed.
  QTest::keyClick(dialog.Drive1, shown == 0 ? Qt::Key_Up : Qt::Key_Down);
  EXPECT_EQ(dialog.Dir1->Path(), otherRoot);
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  const QString shownRoot = drives[std::size_t(shown)].root;
  // OK takes the drive that is merely highlighted, and the file gets that drive's root, neither
  // the other root nor the folder the dialog started in.
  EXPECT_EQ(ReadFile(ExePath("Folder.CFG")), shownRoot.toStdString() + "\r\n");
}

}  // namespace
}  // namespace qx770::test
