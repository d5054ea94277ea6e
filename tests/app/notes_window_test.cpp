// Notes on the chart of both graph windows, as a user makes them (keys, the
// chart's menu, the note dialogs), and as a sequencer or an editor writes
// them beside the log while it is followed. The reference is the notes
// file's bytes, spelled out from the log's own records (LogLine).
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include "ShownLogFixture.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/chart/NotesOverlay.h"
#include "components/widgets/StatisticsDialog.h"
#include "components/widgets/FileListComponent.h"
#include "components/widgets/NoteDialog.h"
#include "components/widgets/NotesDialog.h"
#include "graph/NotesStore.h"
#include "range/frmQX770_GraphSub.h"
#include "graph/GraphSetupControls.h"
#include "support/DesktopStandIns.h"
#include "support/EventWaits.h"
#include "support/FocusWalk.h"
#include "support/PopupMenus.h"
#include "support/TestPlatform.h"

#include <qcustomplot.h>

namespace qx770::test {
namespace {

// Runs act on the next modal dialog of type D once it is open.
template <class D>
QTimer* WhenOpen(std::function<void(D&)> act, bool* seen) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act, seen] {
    auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    *seen = true;
    QPointer<D> open(dialog);
    act(*dialog);
    if (open && open->isVisible()) open->reject();  // a failed check leaves no dialog waiting
  });
  timer->start(10);
  return timer;
}

// The time of the test log's record i (LogLine): 08:MM:SS on 2026-03-02.
std::string At(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "2026-03-02 08:%02d:%02d", (i / 60) % 60, i % 60);
  return buf;
}

class NotesWindowTest : public ShownLogFixture {
 protected:
  // The plot focused, the read-out's cursor on record.
  void CursorOn(ChartComponent* chart, int record) {
    chart->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(chart->window()));
    QWidget* plot = chart->PlotWidget();
    plot->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plot, Qt::Key_Home);
    for (int i = 0; i < record; ++i) QTest::keyClick(plot, Qt::Key_Right);
  }
  QString Notes() const { return path + ".notes"; }
  static NotesOverlay& Flags(ChartComponent* chart) { return *chart->Overlay<NotesOverlay>(); }
  // The flag of note k of the chart's flags, laid out as shown now.
  static QPoint FlagOf(ChartComponent* chart, int k) {
    static_cast<QCustomPlot*>(chart->PlotWidget())->replot(QCustomPlot::rpImmediateRefresh);
    return Flags(chart).FlagRects()[std::size_t(k)].center();
  }
  QString StatusNote() const { return w->statusBar()->currentMessage(); }

};

// N, the text, Enter: a moment at the read-out's record; Esc leaves nothing.
// In both windows (the range window's chart starts at its first record).
TEST_F(NotesWindowTest, KeyNTextAndEnterWriteTheNoteBesideTheLog) {
  bool seen = false;
  QTimer* cancel = WhenOpen<NoteDialog>(
      [](NoteDialog& d) { QTest::keyClicks(d.txtText, "no"), QTest::keyClick(&d, Qt::Key_Escape); }, &seen);
  CursorOn(w->Chart(), 3);
  QTest::keyClick(w->Chart()->PlotWidget(), Qt::Key_N);
  if (!seen) delete cancel;
  ASSERT_TRUE(seen);
  EXPECT_EQ(ReadFile(Notes()), "<missing>");

  seen = false;
  QTimer* type = WhenOpen<NoteDialog>(
      [](NoteDialog& d) {
        EXPECT_FALSE(d.chkExcused->isVisible()) << "a moment is never excused";
        QTest::keyClicks(QApplication::focusWidget(), "door opened");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      },
      &seen);
  CursorOn(w->Chart(), 3);
  QTest::keyClick(w->Chart()->PlotWidget(), Qt::Key_N);
  if (!seen) delete type;
  ASSERT_TRUE(seen);
  EXPECT_EQ(ReadFile(Notes()), At(3) + "\t\t\tdoor opened\n");
  ASSERT_EQ(w->Notes().Notes().size(), 1u);

  frmQX770_GraphSub sub(w->RangeLinks(), w.get());
  sub.SetRange({10, 60});
  sub.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sub));
  WAIT_ASSERT_EQ(sub.ChartFX1->PointCount(), 51, kEventWaitMs);
  seen = false;
  QTimer* inSub = WhenOpen<NoteDialog>(
      [](NoteDialog& d) {
        QTest::keyClicks(QApplication::focusWidget(), "in range");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
      },
      &seen);
  CursorOn(sub.ChartFX1, 2);
  QTest::keyClick(sub.ChartFX1->PlotWidget(), Qt::Key_N);
  if (!seen) delete inSub;
  ASSERT_TRUE(seen);
  EXPECT_EQ(ReadFile(Notes()), At(3) + "\t\t\tdoor opened\n" + At(12) + "\t\t\tin range\n");
}

// Markers A and B, "Add note from A to B..." from the menu by keys, the text,
// Alt+X for "Excuse from verdict", Enter.
TEST_F(NotesWindowTest, AStretchFromAToBExcusedByItsMnemonic) {
  CursorOn(w->Chart(), 40);
  QWidget* plot = w->Chart()->PlotWidget();
  QTest::keyClick(plot, Qt::Key_A);
  for (int i = 0; i < 5; ++i) QTest::keyClick(plot, Qt::Key_Left);
  QTest::keyClick(plot, Qt::Key_B);
  bool seen = false;
  QTimer* type = WhenOpen<NoteDialog>(
      [](NoteDialog& d) {
        ExpectEveryControlReachedByTab(d);
        d.txtText->setFocus();
        QTest::keyClicks(d.txtText, "defrost");
        QTest::keyClick(d.txtText, Qt::Key_X, Qt::AltModifier);
        // A mnemonic clicks its box once its pressed look was shown.
        WAIT_ASSERT_TRUE(d.chkExcused->isChecked(), kEventWaitMs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      },
      &seen);
  MenuSeen menu;
  QTimer* choose = ChooseInNextMenu("Add note from A to B...", &menu);
  QTest::keyClick(plot, Qt::Key_F10, Qt::ShiftModifier);
  if (!menu.shown) delete choose;
  if (!seen) delete type;
  ASSERT_TRUE(menu.chosen);
  ASSERT_TRUE(seen);
  EXPECT_EQ(ReadFile(Notes()), At(35) + "\t" + At(40) + "\texcused\tdefrost\n");
}

// "Notes..." lists every note; choosing a row centres the chart on it;
// "Edit..." and "Delete" by their mnemonics change the file, the lines it
// did not understand kept.
TEST_F(NotesWindowTest, TheListEditsAndDeletesAndCentresTheChart) {
  const std::string kept = "# by the sequencer\r\nnot a note\r\n";
  WriteFile(Notes(), kept + At(10) + "\t\t\tfirst\r\n" + At(80) + "\t" + At(90) + "\t\tsecond\r\n");
  w->Notes().Look();
  ASSERT_EQ(w->Notes().Notes().size(), 2u);
  EXPECT_TRUE(StatusNote().contains("line 2")) << StatusNote().toStdString();
  w->Chart()->ShowRecords(0, 20);
  bool seen = false;
  QTimer* list = WhenOpen<NotesDialog>(
      [&](NotesDialog& d) {
        ExpectEveryControlReachedByTab(d);
        ASSERT_EQ(d.tblNotes->rowCount(), 2);
        EXPECT_EQ(d.tblNotes->item(1, 3)->text(), "second");
        d.tblNotes->setFocus();
        QTest::keyClick(d.tblNotes, Qt::Key_Down);
        const auto view = w->Chart()->RecordsInView();
        ASSERT_TRUE(view);
        EXPECT_LE(view->first, 80u);
        EXPECT_GE(view->second, 90u);
        bool edited = false;
        QTimer* edit = WhenOpen<NoteDialog>(
            [](NoteDialog& e) {
              e.txtText->selectAll();
              QTest::keyClicks(e.txtText, "second, edited");
              QTest::keyClick(e.txtText, Qt::Key_Return);
            },
            &edited);
        QTest::keyClick(&d, Qt::Key_E, Qt::AltModifier);
        if (!QTest::qWaitFor([&] { return edited; }, kEventWaitMs)) delete edit;
        ASSERT_TRUE(edited);
        EXPECT_EQ(d.tblNotes->item(1, 3)->text(), "second, edited");
        d.tblNotes->setCurrentCell(0, 0);
        d.activateWindow();  // back from the note's dialog
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::keyClick(&d, Qt::Key_D, Qt::AltModifier);
        WAIT_ASSERT_EQ(d.tblNotes->rowCount(), 1, kEventWaitMs);
        QTest::keyClick(&d, Qt::Key_Escape);
      },
      &seen);
  MenuSeen menu;
  QTimer* choose = ChooseInNextMenu("Notes...", &menu);
  CursorOn(w->Chart(), 5);
  QTest::keyClick(w->Chart()->PlotWidget(), Qt::Key_F10, Qt::ShiftModifier);
  if (!menu.shown) delete choose;
  if (!seen) delete list;
  ASSERT_TRUE(seen);
  EXPECT_EQ(ReadFile(Notes()), kept + At(80) + "\t" + At(90) + "\t\tsecond, edited\r\n");
}

// Notes written beside the followed log by another writer (a sequencer) and
// then by hand come in without a click.
TEST_F(NotesWindowTest, NotesWrittenWhileFollowedComeIn) {
  {
    QFile sequencer(Notes());
    ASSERT_TRUE(sequencer.open(QIODevice::WriteOnly));
    sequencer.write((At(20) + "\t\t\tsoak started\n").c_str());
  }
  WAIT_ASSERT_EQ(w->Notes().Notes().size(), 1u, kEventWaitMs);
  EXPECT_EQ(w->Notes().Notes()[0].note.text, "soak started");
  {
    QFile editor(Notes());
    ASSERT_TRUE(editor.open(QIODevice::Append));
    editor.write((At(30) + "\t" + At(50) + "\texcused\tdoor open\n").c_str());
  }
  WAIT_ASSERT_EQ(w->Notes().Notes().size(), 2u, kEventWaitMs);
  EXPECT_TRUE(w->Notes().Notes()[1].note.excused);
}

// A log in a folder that refuses writes: its notes go to the settings
// folder, under the log's name, and the status bar says so; they are read
// from there the next time.
TEST_F(NotesWindowTest, AReadOnlyFolderKeepsTheNotesInTheSettingsFolder) {
  ASSERT_TRUE(QFile::setPermissions(data.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  if (MayWrite(data.path().toStdString())) {
    QFile::setPermissions(data.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    GTEST_SKIP() << "this user may write into a read-only folder (root): the ctest entry "
                    "test_app_settings_unprivileged runs this test as an unprivileged user";
  }
  const auto data = w->Chart()->Data();
  ASSERT_TRUE(w->Notes().Add(*data, 7, 7, false, false, "kept aside"));
  const QString kept = exeDir.filePath("run.DAT.notes");
  EXPECT_EQ(ReadFile(kept), At(7) + "\t\t\tkept aside\n");
  EXPECT_EQ(ReadFile(Notes()), "<missing>");
  EXPECT_TRUE(StatusNote().contains(QDir::toNativeSeparators(kept))) << StatusNote().toStdString();
  w->Notes().Show({path});
  ASSERT_EQ(w->Notes().Notes().size(), 1u);
  EXPECT_EQ(w->Notes().NotesPath(0), kept);
  QFile::setPermissions(this->data.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The store's notes reach both charts' flags in the records of the set each
// shows (the range window's set starts at its first record; a note outside
// it has no flag), and follow a change of the file and a grown log. A
// flag's double-click and its "Delete note" change that note's line: the
// flags' order is not the file's when a note has no flag.
TEST_F(NotesWindowTest, FlagsShowTheNotesAndEditAndDeleteTheirOwn) {
  const std::string before = "2026-03-01 07:00:00\t2026-03-01 07:10:00\t\tthe day before\n";
  WriteFile(Notes(), before + At(5) + "\t\t\tloaded\n" + At(20) + "\t" + At(30) + "\texcused\tdoor\n" + At(40) +
                         "\t\t\tsoak\n" + At(110) + "\t\t\tlater\n");
  w->Notes().Look();
  using N = ChartNote;
  const std::vector<N> flags{{5, 5, false, "loaded"}, {20, 30, true, "door", true}, {40, 40, false, "soak"}};
  EXPECT_EQ(Flags(w->Chart()).Notes(), flags);
  {
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::Append));
    for (int i = 100; i < 120; ++i) log.write((LogLine(i) + "\r\n").c_str());
  }
  WAIT_ASSERT_EQ(w->Chart()->PointCount(), 120, kEventWaitMs);
  ASSERT_EQ(Flags(w->Chart()).Notes().size(), 4u) << "the grown log's record 110 has its flag";
  EXPECT_EQ(Flags(w->Chart()).Notes()[3], (N{110, 110, false, "later"}));

  frmQX770_GraphSub sub(w->RangeLinks(), w.get());
  sub.SetRange({10, 60});
  sub.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sub));
  WAIT_ASSERT_EQ(sub.ChartFX1->PointCount(), 51, kEventWaitMs);
  EXPECT_EQ(Flags(sub.ChartFX1).Notes(), Flags(w->Chart()).Notes());
  EXPECT_TRUE(Flags(sub.ChartFX1).FlagRects()[0].isEmpty()) << "record 5 lies before the range";

  bool seen = false;
  QTimer* edit = WhenOpen<NoteDialog>(
      [](NoteDialog& d) {
        EXPECT_EQ(d.txtText->text(), "soak");
        d.txtText->selectAll();
        QTest::keyClicks(d.txtText, "soak, 40 C");
        QTest::keyClick(d.txtText, Qt::Key_Return);
      },
      &seen);
  QTest::mouseDClick(sub.ChartFX1->PlotWidget(), Qt::LeftButton, {}, FlagOf(sub.ChartFX1, 2));
  if (!QTest::qWaitFor([&] { return seen; }, kEventWaitMs)) delete edit;
  ASSERT_TRUE(seen);
  EXPECT_EQ(ReadFile(Notes()), before + At(5) + "\t\t\tloaded\n" + At(20) + "\t" + At(30) + "\texcused\tdoor\n" +
                                   At(40) + "\t\t\tsoak, 40 C\n" + At(110) + "\t\t\tlater\n");

  MenuSeen menu;
  QTimer* choose = ChooseInNextMenu("Delete note", &menu);
  QTest::mouseClick(sub.ChartFX1->PlotWidget(), Qt::RightButton, {}, FlagOf(sub.ChartFX1, 1));
  if (!QTest::qWaitFor([&] { return menu.shown; }, kEventWaitMs)) delete choose;
  ASSERT_TRUE(menu.chosen);
  EXPECT_EQ(ReadFile(Notes()),
            before + At(5) + "\t\t\tloaded\n" + At(40) + "\t\t\tsoak, 40 C\n" + At(110) + "\t\t\tlater\n");
  EXPECT_EQ(Flags(sub.ChartFX1).Notes()[1], (N{40, 40, false, "soak, 40 C"}));
  EXPECT_EQ(Flags(w->Chart()).Notes(), Flags(sub.ChartFX1).Notes()) << "the main window's flags follow";
}

// N with the pointer over the chart, whatever has the focus: a note at the
// pointer's record; a text box keeps its N.
TEST_F(NotesWindowTest, KeyNOverTheChartWhateverHasTheFocus) {
  auto* plot = static_cast<QCustomPlot*>(w->Chart()->PlotWidget());
  plot->replot(QCustomPlot::rpImmediateRefresh);
  const QPoint at(int(std::lround(plot->xAxis->coordToPixel(30))), plot->axisRect()->center().y());
  struct Case {
    QWidget* focus;
    bool note;
  };
  for (const Case& c : {Case{w->File1->View(), true}, Case{w->setup->txtG_Title, false}}) {
    w->activateWindow();  // back from the note's dialog
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    c.focus->setFocus();
    ASSERT_TRUE(c.focus->hasFocus());
    QTest::mouseClick(w->statusBar(), Qt::LeftButton);  // the pointer into the window, then over the chart
    QTest::mouseMove(plot, at);
    WAIT_ASSERT_TRUE(plot->underMouse(), kEventWaitMs);
    bool seen = false;
    QTimer* type = WhenOpen<NoteDialog>(
        [](NoteDialog& d) {
          QTest::keyClicks(d.txtText, "pointed");
          QTest::keyClick(d.txtText, Qt::Key_Return);
        },
        &seen);
    QTest::keyClick(c.focus, Qt::Key_N);
    if (!seen) delete type;
    EXPECT_EQ(seen, c.note) << c.focus->metaObject()->className();
  }
  EXPECT_EQ(ReadFile(Notes()), At(30) + "\t\t\tpointed\n");
  EXPECT_EQ(w->File1->FileName(), "run.DAT") << "the list's type-ahead did not take N";
  EXPECT_TRUE(w->setup->txtG_Title->text().endsWith("n")) << "the title box kept its letter";
}

// The range window's Statistics leave the excused stretches out as the main
// window's do: a stretch excusing every record of the range leaves no share
// within tolerance to show.
TEST_F(NotesWindowTest, RangeStatisticsLeaveTheExcusedOut) {
  frmQX770_GraphSub sub(w->RangeLinks(), w.get());
  sub.SetRange({10, 60});
  sub.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sub));
  WAIT_ASSERT_EQ(sub.ChartFX1->PointCount(), 51, kEventWaitMs);
  for (const bool excused : {false, true}) {
    if (excused) {
      WriteFile(Notes(), At(5) + "\t" + At(70) + "\texcused\tdefrost\n");
      w->Notes().Look();
    }
    QString share = "<none>";
    desktop::AnswerNextDialog(
        [&](QWidget* dialog) {
          const QTableWidget* loops = static_cast<StatisticsDialog*>(dialog)->LoopTable();
          const QTableWidgetItem* cell = loops->item(0, 3);
          share = cell ? cell->text() : QString();
          QTest::keyClick(dialog, Qt::Key_Escape);
        },
        "qx770::StatisticsDialog");
    MenuSeen menu;
    QTimer* choose = ChooseInNextMenu("Statistics...", &menu);
    QTest::mouseClick(sub.ChartFX1->PlotWidget(), Qt::RightButton, {}, sub.ChartFX1->PlotWidget()->rect().center());
    if (!menu.shown) delete choose;
    ASSERT_TRUE(menu.chosen);
    EXPECT_EQ(share.isEmpty(), excused) << share.toStdString();
  }
}

}  // namespace
}  // namespace qx770::test
