// "Statistics..." and "Steps..." open on a followed log: lines appended to
// the file, or the file rewritten, reach the open dialog (its range, its
// tables) without moving the focus or the current row; another log shown
// meanwhile is said in one line and the dialog keeps what it showed. The
// reference is the lines the test wrote.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>

#include "ShownLogFixture.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/FileListComponent.h"
#include "components/widgets/StatisticsDialog.h"
#include "components/widgets/StepsDialog.h"
#include "support/DesktopStandIns.h"
#include "support/EventWaits.h"
#include "support/PopupMenus.h"

namespace qx770::test {
namespace {

// The time stamp LogLine(i) writes.
QString LabelOf(int i) { return QStringLiteral("2026-03-02 08:%1:%2").arg(i / 60 % 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')); }

QString FirstLabel(QWidget* dialog) { return dialog->findChild<QLabel*>()->text(); }

QStringList Labels(QWidget* dialog) {
  QStringList texts;
  for (const QLabel* label : dialog->findChildren<QLabel*>())
    if (label->isVisible()) texts << label->text();
  return texts;
}

QString Cell(const QTableWidget* table, const QString& rowName, int column) {
  for (int r = 0; r < table->rowCount(); ++r)
    if (table->item(r, 0) && table->item(r, 0)->text() == rowName)
      return table->item(r, column) ? table->item(r, column)->text() : QString();
  return QStringLiteral("<no row %1>").arg(rowName);
}

class FollowingDialogsTest : public ShownLogFixture {
 protected:
  // Opens entry from the chart's menu and runs inside on the dialog of
  // class kind; the dialog is closed after it, whatever inside found.
  void InDialog(const char* entry, const char* kind, std::function<void(QDialog*)> inside) {
    bool ran = false;
    desktop::AnswerNextDialog(
        [&](QWidget* window) {
          auto* dialog = static_cast<QDialog*>(window);
          struct Closes {
            QDialog* d;
            ~Closes() { d->reject(); }
          } closes{dialog};
          ran = true;
          inside(dialog);
        },
        kind);
    MenuSeen found;
    ChooseInNextMenu(QString::fromLatin1(entry), &found);
    QWidget* plot = w->Chart()->PlotWidget();
    QTest::mouseClick(plot, Qt::RightButton, {}, plot->rect().center());
    ASSERT_TRUE(found.chosen) << entry;
    ASSERT_TRUE(ran) << kind;
  }

};

// Appends while the dialog is open: the whole log stays the whole log, a
// zoom keeps its records and its "of" grows; the figures are worked out
// again over the records covered, and the focus stays where the user put it.
TEST_F(FollowingDialogsTest, AnOpenStatisticsDialogTakesAppendedLines) {
  struct Case {
    const char* name;
    double zoomFrom, zoomTo;  // a negative zoomFrom: the whole log
    QString before, after;
    int meanFrom, meanCount;  // the records the mean covers after the append
  };
  const Case cases[] = {
      {"whole log", -1, 0, "Records 1 to 100 of 100", "Records 1 to 130 of 130", 0, 130},
      {"zoomed", 10, 50, "Records 11 to 51 of 130", "Records 11 to 51 of 160", 10, 41},
  };
  int written = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.zoomFrom >= 0) w->Chart()->SetXRange(c.zoomFrom, c.zoomTo);
    InDialog("Statistics...", "qx770::StatisticsDialog", [&](QDialog* window) {
      auto* dialog = static_cast<StatisticsDialog*>(window);
      EXPECT_EQ(FirstLabel(dialog), c.before);
      QPushButton* copy = nullptr;
      for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text().remove('&') == "Copy") copy = b;
      ASSERT_TRUE(copy);
      copy->setFocus();
      Append(path, Lines(written, written + 30));
      written += 30;
      WAIT_ASSERT_EQ(FirstLabel(dialog), c.after, kEventWaitMs);
      EXPECT_EQ(QApplication::focusWidget(), copy);
      long long sum = 0;
      for (int i = c.meanFrom; i < c.meanFrom + c.meanCount; ++i) sum += i % 100;
      const long long hundredths = (sum * 200 + c.meanCount) / (2 * c.meanCount);
      EXPECT_EQ(Cell(dialog->Table(), "TEMP. MV", 3),
                QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QChar('0')));
      EXPECT_TRUE(dialog->TableText().contains("Records\t" + QString::number(c.meanCount)));
    });
  }
}

// The steps of the whole log end at the last line written, on appends and
// on a rewrite of the file; the current row of the humidity table and the
// focus in it stay.
TEST_F(FollowingDialogsTest, AnOpenStepsDialogTakesAppendedAndRewrittenLines) {
  InDialog("Steps...", "qx770::StepsDialog", [&](QDialog* window) {
    auto* dialog = static_cast<StepsDialog*>(window);
    QTableWidget* temperature = dialog->Table(Loop::Temperature);
    QTableWidget* humidity = dialog->Table(Loop::Humidity);
    const auto lastEnd = [&] {
      return temperature->rowCount() ? temperature->item(temperature->rowCount() - 1, 3)->text() : QString();
    };
    EXPECT_EQ(lastEnd(), LabelOf(99));
    ASSERT_GT(humidity->rowCount(), 3);
    humidity->setFocus();
    QTest::keyClick(humidity, Qt::Key_Down);
    QTest::keyClick(humidity, Qt::Key_Down);
    const int row = humidity->currentRow();
    ASSERT_EQ(row, 2);

    struct Step {
      const char* name;
      std::function<void()> write;
      int records;
    };
    const Step steps[] = {
        {"appended", [&] { Append(path, Lines(100, 130)); }, 130},
        {"appended again", [&] { Append(path, Lines(130, 131)); }, 131},
        {"rewritten", [&] { WriteFile(path, "9" + LogText(300).substr(1)); }, 300},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(s.name);
      s.write();
      const QString range = QStringLiteral("Records 1 to %1 of %1").arg(s.records);
      WAIT_ASSERT_EQ(FirstLabel(dialog), range, kEventWaitMs);
      EXPECT_EQ(lastEnd(), LabelOf(s.records - 1));
      EXPECT_EQ(QApplication::focusWidget(), humidity);
      EXPECT_EQ(humidity->currentRow(), row);
    }
  });
}

// Another log shown while the dialog is open: one line says so, and the
// dialog keeps the records of the log before, whose later lines it no
// longer takes.
TEST_F(FollowingDialogsTest, AnotherLogShownIsSaidAndTheDialogKeepsItsRecords) {
  for (const char* entry : {"Statistics...", "Steps..."}) {
    SCOPED_TRACE(entry);
    WriteFile(data.filePath("other.DAT"), LogText(40));
    w->OpenPath(path);
    WAIT_ASSERT_EQ(w->Chart()->PointCount(), 100, kEventWaitMs);
    const char* kind = entry[1] == 't' && entry[2] == 'a' ? "qx770::StatisticsDialog" : "qx770::StepsDialog";
    InDialog(entry, kind, [&](QDialog* dialog) {
      w->OpenPath(data.filePath("other.DAT"));
      const QString said = QStringLiteral("Another log is shown now; these are the records of the one before.");
      WAIT_ASSERT_TRUE(Labels(dialog).contains(said), kEventWaitMs);
      EXPECT_EQ(w->Chart()->PointCount(), 40);
      EXPECT_EQ(FirstLabel(dialog), "Records 1 to 100 of 100");
      Append(data.filePath("other.DAT"), Lines(40, 45));
      WAIT_ASSERT_EQ(w->Chart()->PointCount(), 45, kEventWaitMs);
      EXPECT_EQ(FirstLabel(dialog), "Records 1 to 100 of 100");
    });
  }
}

}  // namespace
}  // namespace qx770::test
