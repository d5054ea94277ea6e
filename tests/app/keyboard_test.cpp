// Both graph windows, "Select Range" and "Select Folder" driven by the
// keyboard alone: real key events sent to the widget that has the focus.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <set>

#include "AppFixture.h"
#include "support/PopupMenus.h"
#include "app/frmQX770_GraphView.h"
#include "app/frmSelect_Folder.h"
#include "components/chart/ChartComponent.h"
#include "components/grid/GridComponent.h"
#include "components/widgets/ClickableLabel.h"
#include "components/widgets/DirListComponent.h"
#include "components/widgets/FileListComponent.h"
#include "graph/GraphSetupControls.h"
#include "range/frmQX770_GraphSub.h"
#include "range/frmSelectRange.h"
#include "support/EventWaits.h"

namespace qx770::test {
namespace {

// Pairs a control with the name used in the expected walks. The pointer is borrowed from the
// window, has to be non-null and must not outlive it.
struct Named {
  const char* name;
  QWidget* control;
};

// The control that holds the focus, by name; a grid's stop names its cell.
std::string FocusedControl(const std::vector<Named>& controls) {
  QWidget* focus = QApplication::focusWidget();
  for (const Named& c : controls) {
    // A grid or list gives the focus to a view inside it, so a control also matches when it holds
    // the focused widget. The first match wins: list an inner control before one that contains it.
    // Without any focus nothing matches and the result is "none".
    if (focus != c.control && !c.control->isAncestorOf(focus)) continue;
    // Columns count from 0 and the names from 1, so the first cell of "margins" is "margins.1". A
    // grid without a current cell would show as ".0", which no expected walk contains.
    if (auto* grid = qobject_cast<GridComponent*>(c.control))
      return std::string(c.name) + "." + std::to_string(grid->View()->currentIndex().column() + 1);
    return c.name;
  }
  // A stop that is missing from the list is reported by its class, so a failed walk shows what
  // took the focus.
  return focus ? std::string("other:") + focus->metaObject()->className() : std::string("none");
}

// The stops that Tab (or Shift+Tab) visits, pressed on the focused widget.
std::vector<std::string> Walk(const std::vector<Named>& controls, int presses, bool back) {
  std::vector<std::string> stops;
  for (int i = 0; i < presses; ++i) {
    // The key goes to whatever has the focus at that moment, as from a real keyboard, so some
    // widget has to be focused before the first press. The stop is noted after the press, which
    // leaves the starting control out of the result. Going back sends Key_Backtab with Shift, the
    // form in which Qt delivers Shift+Tab.
    QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                    back ? Qt::ShiftModifier : Qt::NoModifier);
    stops.push_back(FocusedControl(controls));
  }
  return stops;
}

std::vector<std::string> Cells(const char* grid, int cells) {
  std::vector<std::string> stops;
  // Cells("margins", 4) gives "margins.1" to "margins.4", the names FocusedControl makes for a
  // grid's stops.
  for (int c = 1; c <= cells; ++c) stops.push_back(std::string(grid) + "." + std::to_string(c));
  return stops;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  // Keeps the order of the parts, so an expected walk reads as groups of controls with the grids'
  // cells between them.
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class KeyboardTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    WriteFile(data.filePath("log.DAT"), LogText(300));
    PointFolderConfigAt(data.path());
    main = std::make_unique<frmQX770_GraphView>(exeDir.path());
    // The log is loaded before the window shows, so the range window has its 300 records to work
    // on.
    main->File1->Select(0);
    main->show();
    main->activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, and the walks
    // would then have nowhere to send their keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }
  std::unique_ptr<frmQX770_GraphSub> ShowSub() {
    // Shown without exec(), so the test goes on while the window is open. The window has main as
    // its Qt parent but belongs to the returned pointer, so a test has to let it go before main is
    // destroyed; a local variable does that.
    auto sub = std::make_unique<frmQX770_GraphSub>(main->RangeLinks(), main.get());
    sub->show();
    sub->activateWindow();
    // These are EXPECTs because gtest's ASSERT returns without a value, which a function with a
    // result cannot do. The second waits until the refresh timer has stopped, so that no refresh
    // is still due when the keys are sent.
    EXPECT_TRUE(QTest::qWaitForWindowActive(sub.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sub->tmrRefresh.isActive(); }, kEventWaitMs));
    return sub;
  }
  // Fields 1 and 2 of a log line are the date and the time; joined by a space they are the time
  // stamp the windows show.
  static QString Label(int i) { return QString::fromStdString(LogLine(i)).section('\t', 1, 2).replace('\t', ' '); }
  std::unique_ptr<frmQX770_GraphView> main;
};

TEST_F(KeyboardTest, TabWalksEveryControlOfTheMainWindowAndEachGridCellByCell) {
  GraphSetupControls& s = *main->setup;
  s.chbBorder->click();  // the swatch is a stop while it is clickable
  s.chbYaxis->click();   // the range boxes while they are shown
  // The order here does not matter, as it only maps widgets to names; the order under test is in
  // forward.
  const std::vector<Named> controls = {
      {"File1", main->File1}, {"lblFolder", main->lblFolder}, {"Command2", main->Command2},
      {"Command1", main->Command1}, {"btnToExcel", main->btnToExcel}, {"btnExit", main->btnExit},
      {"chb3D", s.chb3D}, {"chbScroll", s.chbScroll}, {"chbZoom", s.chbZoom}, {"colours", main->sprdColor_Graph},
      {"chbBorder", s.chbBorder}, {"swatch", s.lblColor_Border}, {"chbYaxis", s.chbYaxis},
      {"margins", s.sprdMargin}, {"btnPrint", s.btnPrint}, {"shown", main->sprdUseItem},
      {"cmbThick", s.cmbThick}, {"txtG_Title", s.txtG_Title}, {"btnSubGraph", main->btnSubGraph},
      {"chart", main->ChartFX1}, {"txtYMax", s.txtYMax}, {"txtYMin", s.txtYMin}, {"txtY2Max", s.txtY2Max},
      {"txtY2Min", s.txtY2Min}};
  // The walk starts on File1, so File1 comes last and shows that the circle closes. It has 37
  // stops: 8 controls, 6 colour cells, 3 controls, 4 margins, 1 button, 6 cells of "shown" and 9
  // more controls.
  const std::vector<std::string> forward =
      Join({{"lblFolder", "Command2", "Command1", "btnToExcel", "btnExit", "chb3D", "chbScroll", "chbZoom"},
            Cells("colours", 6),
            {"chbBorder", "swatch", "chbYaxis"},
            Cells("margins", 4),
            {"btnPrint"},
            Cells("shown", 6),
            {"cmbThick", "txtG_Title", "btnSubGraph", "chart", "txtYMax", "txtYMin", "txtY2Max", "txtY2Min", "File1"}});
  main->File1->setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(Walk(controls, int(forward.size()), false), forward);

  // Shift+Tab walks the same stops back, each grid from its last cell.
  std::vector<std::string> backward(forward.rbegin() + 1, forward.rend());
  // The forward walk ended on File1, so the way back begins one stop earlier, at txtY2Min. That is
  // why File1 is dropped from the front of the reversed list and added at its end.
  backward.push_back("File1");
  EXPECT_EQ(Walk(controls, int(backward.size()), true), backward);
}

TEST_F(KeyboardTest, RangeWindowWalksItsControlsAndItsTimeStampsOpenSelectRange) {
  auto sub = ShowSub();
  GraphSetupControls& s = *sub->setup;
  const std::vector<Named> controls = {
      {"lblDT_S", sub->lblDT_S}, {"lblDT_E", sub->lblDT_E}, {"Command1", sub->Command1},
      {"btnExit", sub->btnExit}, {"chb3D", s.chb3D}, {"chbScroll", s.chbScroll}, {"chbZoom", s.chbZoom},
      {"shown", sub->sprdUseItem}, {"chbBorder", s.chbBorder}, {"swatch", s.lblColor_Border},
      {"chbYaxis", s.chbYaxis}, {"margins", s.sprdMargin}, {"btnPrint", s.btnPrint}, {"cmbThick", s.cmbThick},
      {"txtG_Title", s.txtG_Title}, {"chart", sub->ChartFX1}};
  // Begins after lblDT_S, which gets the focus below, and ends on it: 23 stops. The swatch is
  // named in controls although it is not expected, so it would be reported by name if it became a
  // stop.
  const std::vector<std::string> forward =
      Join({{"lblDT_E", "Command1", "btnExit", "chb3D", "chbScroll", "chbZoom"},
            Cells("shown", 6),
            {"chbBorder", "chbYaxis"},  // the swatch waits for "Use"
            Cells("margins", 4),
            {"btnPrint", "cmbThick", "txtG_Title", "chart", "lblDT_S"}});
  sub->lblDT_S->setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(Walk(controls, int(forward.size()), false), forward);

  // Enter or Space on either time stamp opens "Select Range" over the window.
  for (ClickableLabel* stamp : {sub->lblDT_S, sub->lblDT_E})
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
      stamp->setFocus(Qt::OtherFocusReason);
      QString opened;
      // The key press does not return while the modal dialog is open. The timer fires inside the
      // dialog's own event loop, notes the title and rejects the dialog; without that the test
      // would hang here. No dialog leaves the title empty, and the check below fails.
      QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        opened = modal ? modal->windowTitle() : QString();
        if (modal) static_cast<QDialog*>(modal)->reject();
      });
      QTest::keyClick(stamp, key);
      EXPECT_EQ(opened, "Select Range") << "key " << key;
    }
}

TEST_F(KeyboardTest, SelectRangeOpensAtTheStartAndArrowsWithEnterOrSpacePickStartAndEnd) {
  auto sub = ShowSub();
  // A start away from record 0 shows that the list opens at the range and not merely at its top.
  sub->SetRange({120, 250});
  frmSelectRange dialog(sub.get());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QApplication::setActiveWindow(&dialog);  // as the window system does for a new modal dialog
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, kEventWaitMs));
  QTableView* list = dialog.sprdList->View();
  // rowAt(0) is the row at the top edge of the visible part, so this checks the scroll position.
  EXPECT_EQ(list->rowAt(0), 120) << "record 120 heads the list";
  EXPECT_EQ(QApplication::focusWidget(), list);

  for (int i = 0; i < 3; ++i) QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  // Three rows down from record 120. The start is the option chosen at first, so the end has to
  // stay at 250.
  EXPECT_EQ(dialog.Chosen().first, 123u);
  EXPECT_EQ(dialog.lblDT_S->text(), Label(123));
  EXPECT_EQ(dialog.Chosen().last, 250u);

  // Tab leaves the list at once (no walk through its cells); back to the
  // options, where an arrow key picks "End".
  QTest::keyClick(list, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog.btnOK);
  // From "OK" back to the list, and from there back to the options: one press for each, however
  // many rows the list has.
  QTest::keyClick(dialog.btnOK, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), list);
  QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), dialog.optSelect[0]) << "the chosen option is the group's one stop";
  // In a group of radio buttons an arrow key moves the focus and the choice together.
  QTest::keyClick(dialog.optSelect[0], Qt::Key_Right);
  EXPECT_TRUE(dialog.optSelect[1]->isChecked());
  ASSERT_EQ(QApplication::focusWidget(), dialog.optSelect[1]);
  QTest::keyClick(dialog.optSelect[1], Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), list);
  // The list kept its current row while the focus was away, so ten rows down from 123 is 133.
  // Space picks it this time, where Return picked the start.
  for (int i = 0; i < 10; ++i) QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(dialog.Chosen().first, 123u);
  EXPECT_EQ(dialog.Chosen().last, 133u);
  EXPECT_EQ(dialog.lblDT_E->text(), Label(133));

  QTest::keyClick(list, Qt::Key_Tab);
  // Goes to the focused widget, which is "OK" after the Tab, as checked above.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Read from the range window and not from the dialog, so this checks that the choice was handed
  // over.
  EXPECT_EQ(sub->Range().first, 123u);
  EXPECT_EQ(sub->Range().last, 133u);
}

TEST_F(KeyboardTest, FolderDialogEnterOpensAFolderOkTakesItAndAFolderThatCannotBeOpenedSaysSo) {
  // Both folders have to exist before the dialog is built, so that its list has an entry for each.
  QDir(exeDir.path()).mkpath("logs");
  QDir(exeDir.path()).mkpath("gone");
  frmSelect_Folder dialog(main.get(), exeDir.path());
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  // Finds a folder's row by its full path, compared with native separators as the list holds it;
  // -1 if it is not listed.
  const auto entry = [&](const QString& path) {
    for (int i = 0; i < dialog.Dir1->Count(); ++i)
      if (dialog.Dir1->EntryPath(i) == QDir::toNativeSeparators(path)) return i;
    return -1;
  };
  QListWidget* list = dialog.Dir1->View();

  // A folder that vanished after it was listed: a message, the list stays.
  ASSERT_TRUE(QDir(exeDir.filePath("gone")).removeRecursively());
  list->setFocus(Qt::OtherFocusReason);
  // Highlighting only marks the row; it is the Return that tries to open the folder.
  dialog.Dir1->Highlight(entry(exeDir.filePath("gone")));
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(exeDir.filePath("gone")))) << messages[0].toStdString();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.Dir1->Path(), QDir::toNativeSeparators(exeDir.path()));

  // Enter on a folder that is not open opens it; on the open one it does
  // nothing; Enter on "OK" takes it.
  dialog.Dir1->Highlight(entry(exeDir.filePath("logs")));
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.Dir1->Path(), QDir::toNativeSeparators(exeDir.filePath("logs")));
  // The highlighted folder is now the open one. A Return here must not reach the default button
  // and close the dialog.
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  dialog.btnOK->setFocus(Qt::TabFocusReason);
  QTest::keyClick(dialog.btnOK, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The setting is compared byte for byte: the path with native separators and a CR LF at its end.
  EXPECT_EQ(ReadFile(ExePath("Folder.CFG")), QDir::toNativeSeparators(exeDir.filePath("logs")).toStdString() + "\r\n");
}

// The chart's menu opens from any control of either graph window with the
// menu key or Shift+F10; each entry has a letter of its own; "Whole log"
// goes back to the whole log from a zoom.
TEST_F(KeyboardTest, TheChartsMenuOpensFromAnywhereAndWholeLogShowsTheWholeLog) {
  ChartComponent& chart = *main->ChartFX1;
  // Taken before the first zoom, as the limits that "Whole log" has to bring back.
  const double wholeMin = chart.GetXMin(), wholeMax = chart.GetXMax();
  struct Press {
    QWidget* focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Press& p : {Press{main->setup->txtG_Title, Qt::Key_F10, Qt::ShiftModifier},
                         Press{main->setup->chb3D, Qt::Key_Menu, Qt::NoModifier},
                         Press{main->btnExit, Qt::Key_F10, Qt::ShiftModifier}}) {
    // Zoomed anew for each key, as the menu entry chosen in the round before has undone the last
    // zoom. The check that follows makes sure there is a zoom to undo.
    chart.ShowRecords(100, 150);
    ASSERT_NE(chart.GetXMin(), wholeMin);
    // A window's shortcuts answer while it is active: after the menu before
    // closed, the window gets that back by an event of its own.
    p.focus->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.focus->window()));
    p.focus->setFocus(Qt::TabFocusReason);
    MenuSeen seen;
    // Set up before the key is sent, since the open menu may keep keyClick from returning until an
    // entry is chosen.
    QTimer* watch = ChooseInNextMenu("Whole log", &seen);
    QTest::keyClick(p.focus, p.key, p.modifiers);
    // If no menu came up, the timer would go on holding the address of seen, so it has to go
    // before the ASSERT leaves this scope.
    if (!seen.shown) delete watch;
    ASSERT_TRUE(seen.shown) << p.focus->metaObject()->className();
    EXPECT_TRUE(seen.chosen);
    EXPECT_EQ(chart.GetXMin(), wholeMin);
    EXPECT_EQ(chart.GetXMax(), wholeMax);
    std::set<QChar> letters;
    for (const QString& text : seen.texts) {
      // The letter after '&' is the entry's mnemonic. A missing '&' gives -1, and one at the very
      // end has no letter after it; both fail here before text[amp + 1] is read.
      const qsizetype amp = text.indexOf('&');
      ASSERT_TRUE(amp >= 0 && amp + 1 < text.size()) << text.toStdString() << " has no mnemonic";
      // insert() reports false in second when the letter is already in the set. Letters are
      // lowered first because "&Copy" and "&close" would answer to the same key.
      EXPECT_TRUE(letters.insert(text[amp + 1].toLower()).second) << text.toStdString() << ": its letter is taken";
    }
  }
  auto sub = ShowSub();
  MenuSeen seen;
  QTimer* watch = ChooseInNextMenu("Whole log", &seen);
  // Sent to a setup control and not to the chart, so the shortcut has to work for the whole range
  // window too.
  QTest::keyClick(sub->setup->chb3D, Qt::Key_F10, Qt::ShiftModifier);
  if (!seen.shown) delete watch;
  EXPECT_TRUE(seen.chosen) << "the range window's chart menu";
}

}  // namespace
}  // namespace qx770::test
