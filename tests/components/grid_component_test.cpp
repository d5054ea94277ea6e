// GridComponent driven as the windows drive it: current cell, texts, check
// and number cells, colours, row counts, clicks, focus loss, virtual rows.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "components/Colour.h"
#include "components/grid/GridComponent.h"

using qx770::CellKind;
using qx770::GridComponent;

namespace {

// A window holding one grid and a line edit that can take the focus.
class GridWindow : public ::testing::Test {
 protected:
  // The window owns the layout and both widgets and deletes them with itself. The grid is created
  // before the line edit, and Qt's default tab order follows creation, which the Tab tests rely
  // on.
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    grid = new GridComponent(&window);
    other = new QLineEdit(&window);
    layout->addWidget(grid);
    layout->addWidget(other);
    window.resize(600, 400);
  }
  // Tests that send keys or move the focus need this first: without an active window QApplication
  // has no focus widget.
  void Show() {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Leaves one row whose columns all have the same kind. Columns count from 1 here, as in the rest
  // of the grid's calls.
  void MakeRow(int cols, CellKind kind) {
    grid->SetColCount(cols);
    grid->SetRowCount(1);
    for (int c = 1; c <= cols; ++c) grid->SetColumnKind(c, kind);
  }
  // The grid counts from 1 and the model from 0, so cell (1, 1) is model index (0, 0).
  QModelIndex Index(int row, int col) const { return grid->View()->model()->index(row - 1, col - 1); }
  // The point is in viewport coordinates, so clicks must go to the viewport and not to the view.
  QPoint Centre(int row, int col) const { return grid->View()->visualRect(Index(row, col)).center(); }
  // Moves the grid's current cell and leaves it there. Several tests rely on this and write to the
  // cell that their last At() call read.
  QString At(int row, int col) {
    grid->SetRow(row);
    grid->SetCol(col);
    return grid->Text();
  }

  QWidget window;
  GridComponent* grid = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(GridWindow, ColumnFractionsRoundHalfToEven) {
  grid->SetColCount(7);
  // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Other fractions go to the
  // nearest column.
  const struct { double in; int col; } cases[] = {{2.5, 2}, {3.5, 4}, {1.49, 1}, {6.51, 7}, {4.0, 4}};
  for (const auto& c : cases) {
    grid->SetCol(c.in);
    EXPECT_EQ(grid->Col(), c.col) << c.in;
  }
}

TEST_F(GridWindow, DoublesShowAsPlainDecimalText) {
  MakeRow(1, CellKind::Text);
  // 0.1 + 0.2 is stored as 0.30000000000000004 and must still read 0.3. Six significant digits
  // would be too few, turning 1234567.125 into 1.23457e+06.
  const struct { double value; const char* text; } cases[] = {
      {25.3, "25.3"}, {0.0, "0"}, {-1.5, "-1.5"}, {0.1 + 0.2, "0.3"},
      {1234567.125, "1234567.125"}, {100000, "100000"}, {-40.05, "-40.05"}};
  grid->SetRow(1);
  grid->SetCol(1);
  for (const auto& c : cases) {
    grid->SetText(c.value);
    EXPECT_EQ(grid->Text(), QString::fromLatin1(c.text)) << c.value;
  }
}

TEST_F(GridWindow, NumbersIgnoreTheLocale) {
  const QLocale saved;
  // German writes the decimal sign as a comma, so a grid that followed the locale would show
  // "1234,5" and read "10,5" as ten and a half.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  grid->SetColCount(2);
  grid->SetRowCount(1);
  grid->SetColumnKind(2, CellKind::Number2);
  grid->SetRow(1);
  grid->SetCol(1);
  grid->SetText(1234.5);
  const QString plain = grid->Text();
  grid->SetCol(2);
  grid->SetText(QStringLiteral("10,5"));  // "," ends the number
  const QString number2 = grid->Text();
  // Put back before the checks, so that later tests run under the former locale whatever the
  // outcome.
  QLocale::setDefault(saved);
  EXPECT_EQ(plain, "1234.5");
  EXPECT_EQ(number2, "10.00");
}

TEST_F(GridWindow, CellsOutsideTheGridReadEmptyAndIgnoreWrites) {
  MakeRow(2, CellKind::Text);
  // Row 0, a row past the end, column 0, a column past the end, and both negative.
  for (const auto& [row, col] : {std::pair{0, 1}, {2, 1}, {1, 0}, {1, 3}, {-5, -5}}) {
    grid->SetRow(row);
    grid->SetCol(col);
    grid->SetText(QStringLiteral("x"));
    grid->SetBackColor(255);
    EXPECT_EQ(grid->Text(), QString());
  }
  // The real cells must still be empty: a write outside is dropped, not moved to the nearest cell.
  EXPECT_EQ(At(1, 1), QString());
  EXPECT_EQ(At(1, 2), QString());
}

TEST_F(GridWindow, CheckCellsReadOneWhenTickedAndZeroOtherwise) {
  MakeRow(6, CellKind::Check);
  EXPECT_EQ(At(1, 4), "0");  // never set
  // The text counts as ticked when its number is 1, so " 1" and "1.0" do and "2" and "-1" do not.
  // All are written to cell (1, 4), which the At() call above made current.
  const struct { const char* written; const char* read; } cases[] = {
      {"1", "1"}, {"0", "0"}, {" 1", "1"}, {"1.0", "1"}, {"2", "0"}, {"abc", "0"}, {"", "0"}, {"-1", "0"}};
  for (const auto& c : cases) {
    grid->SetText(QString::fromLatin1(c.written));
    EXPECT_EQ(grid->Text(), QString::fromLatin1(c.read)) << c.written;
  }
  grid->SetText(1.0);
  EXPECT_EQ(grid->Text(), "1");
}

TEST_F(GridWindow, UserToggleChangesTheValueBeforeCheckCellClick) {
  MakeRow(6, CellKind::Check);
  Show();
  QStringList seen;  // the cell's text as the handler reads it
  QList<QList<int>> events;
  // The signal gives column, row and state in that order. Reading the cell inside the handler
  // shows whether the new value is already stored when the signal arrives.
  QObject::connect(grid, &GridComponent::CheckCellClick, [&](int col, int row, int state) {
    events.append({col, row, state});
    seen << At(row, col);
  });
  QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, Centre(1, 3));
  ASSERT_EQ(events.size(), 1);
  // Column 3, row 1, now ticked.
  EXPECT_EQ(events[0], (QList<int>{3, 1, 1}));
  EXPECT_EQ(seen.last(), "1");

  // Space on the current cell toggles it back.
  grid->View()->setCurrentIndex(Index(1, 3));
  QTest::keyClick(grid->View(), Qt::Key_Space);
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[1], (QList<int>{3, 1, 0}));
  EXPECT_EQ(seen.last(), "0");
  EXPECT_EQ(At(1, 3), "0");

  // Writing the text is no user toggle.
  grid->SetText(QStringLiteral("1"));
  // The At() call above made (1, 3) current, so this write does change the cell from 0 to 1, and
  // still no event may follow.
  EXPECT_EQ(events.size(), 2);
}

TEST_F(GridWindow, CellClickReportsColumnAndRowForEveryColumn) {
  grid->SetColCount(7);
  grid->SetRowCount(3);
  grid->SetHeaderRows({{"Date/Time", "Temp.", "", "", "Humi.", "", ""}, {"", "SV", "PV", "MV", "SV", "PV", "MV"}});
  Show();
  QSignalSpy clicks(grid, &GridComponent::CellClick);
  // Clicks the middle of three rows, so a row number that is off by one would show up.
  for (int col = 1; col <= 7; ++col) {
    QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, Centre(2, col));
    ASSERT_EQ(clicks.size(), col);
    EXPECT_EQ(clicks.last(), (QList<QVariant>{col, 2}));
  }
  QHeaderView* header = grid->View()->horizontalHeader();
  // Sections count from 0, so this is the middle of the second column's header.
  const int x = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  EXPECT_EQ(clicks.last().at(1).toInt(), 0) << "a header click is no record row";
}

TEST_F(GridWindow, HeaderRowsStackAboveRowOneAndCanBeHidden) {
  grid->SetColCount(7);
  grid->SetHeaderRows({{"Date/Time", "Temp.", "", "", "Humi.", "", ""}, {"", "SV", "PV", "MV", "SV", "PV", "MV"}});
  Show();
  const auto header = [&](int col) {
    return grid->View()->model()->headerData(col - 1, Qt::Horizontal).toString();
  };
  // The header rows are joined by a line break, and an empty text keeps its line. That is why
  // column 7 begins with a break and its "MV" stays on the second line.
  EXPECT_EQ(header(1), "Date/Time\n");
  EXPECT_EQ(header(2), "Temp.\nSV");
  EXPECT_EQ(header(7), "\nMV");
  QHeaderView* view = grid->View()->horizontalHeader();
  // Two lines of text need at least twice the height of the font.
  EXPECT_GE(view->sizeHint().height(), 2 * view->fontMetrics().height());
  grid->SetHeaderVisible(false);
  EXPECT_FALSE(view->isVisible());
}

TEST_F(GridWindow, NumberCellsHoldTwoDecimalsWithinTheirRange) {
  MakeRow(4, CellKind::Number2);
  EXPECT_EQ(At(1, 2), "0.00");  // designed content
  // The leading number counts and the rest is dropped, so "7mm" gives 7.00 and "abc" gives 0.00. A
  // result that rounds to zero loses its minus sign. Values beyond 99999999.99 either way stop at
  // the limit, even 1e999, which is too large for a double.
  const struct { const char* written; const char* read; } cases[] = {
      {"10", "10.00"}, {"25.4", "25.40"}, {"abc", "0.00"}, {"", "0.00"}, {"7mm", "7.00"},
      {"-3", "-3.00"}, {"-0.001", "0.00"}, {"99999999.99", "99999999.99"},
      {"1e20", "99999999.99"}, {"-1e20", "-99999999.99"}, {"1e999", "99999999.99"}};
  for (const auto& c : cases) {
    grid->SetText(QString::fromLatin1(c.written));
    EXPECT_EQ(grid->Text(), QString::fromLatin1(c.read)) << c.written;
    // What the view paints must be the same text that Text() returns.
    EXPECT_EQ(grid->View()->model()->data(Index(1, 2)).toString(), QString::fromLatin1(c.read));
  }
}

TEST_F(GridWindow, TypedNumberIsCommittedBeforeLostFocus) {
  MakeRow(4, CellKind::Number2);
  grid->SetHeaderRows({{"Top", "Bottom", "Left", "Right"}});
  Show();
  QStringList textAtLoss;
  // Reads the cell at the moment the signal arrives, which is how the test sees whether the typed
  // number was stored first.
  QObject::connect(grid, &GridComponent::LostFocus, [&] { textAtLoss << At(1, 2); });

  grid->View()->setFocus();
  grid->View()->setCurrentIndex(Index(1, 2));
  grid->View()->edit(Index(1, 2));
  // Lets pending events run, so the editor is open and focused before the focus widget is read.
  QApplication::processEvents();
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, grid->View());
  ASSERT_TRUE(grid->isAncestorOf(editor)) << "the cell editor has the focus";
  QTest::keyClicks(editor, QStringLiteral("12.5"));
  EXPECT_TRUE(textAtLoss.isEmpty()) << "opening and typing into the editor keeps the focus inside";

  other->setFocus();
  QApplication::processEvents();
  // Exactly one: the focus went from the view to its editor earlier, and that must not have
  // counted as leaving the grid.
  ASSERT_EQ(textAtLoss.size(), 1);
  EXPECT_EQ(textAtLoss[0], "12.50");

  // Back into the grid and out again: one more LostFocus, value unchanged.
  grid->View()->setFocus();
  other->setFocus();
  ASSERT_EQ(textAtLoss.size(), 2);
  EXPECT_EQ(textAtLoss[1], "12.50");
}

TEST_F(GridWindow, BackColorReadsWhatWasWritten) {
  MakeRow(6, CellKind::Text);
  grid->SetRow(1);
  grid->SetCol(3);
  // Ties go to the even number, so 255.5 gives 256 and 254.5 gives 254. Numbers above 24 bits and
  // negative ones read back as written, and 1e12 stops at the largest 32-bit value.
  const struct { double written; std::int32_t read; } cases[] = {
      {0, 0}, {0xFFFFFF, 0xFFFFFF}, {65280, 65280}, {0x1000005, 0x1000005}, {-1, -1},
      {255.5, 256}, {254.5, 254}, {1e12, INT32_MAX}};
  for (const auto& c : cases) {
    grid->SetBackColor(c.written);
    EXPECT_EQ(grid->BackColor(), c.read) << c.written;
  }
  grid->SetBackColor(0x1000005);  // shown modulo 2^24
  // 0x1000005 modulo 2^24 is 5, and the low byte is red.
  EXPECT_EQ(grid->View()->model()->data(Index(1, 3), Qt::BackgroundRole).value<QColor>(), QColor(5, 0, 0));
  grid->SetCol(4);
  // A cell without a colour of its own reads as the view's base colour.
  EXPECT_EQ(grid->BackColor(), qx770::FromQColor(grid->View()->palette().color(QPalette::Base)));
}

TEST_F(GridWindow, RowCountZeroEmptiesAndOneMoreAddsAnEmptyRow) {
  grid->SetColCount(2);
  for (int r = 1; r <= 3; ++r) {
    // Grows by one row per round, and the texts of earlier rows must survive it, as "r2" shows
    // below.
    grid->SetRowCount(grid->RowCount() + 1);
    grid->SetRow(grid->RowCount());
    grid->SetCol(1);
    grid->SetText(QStringLiteral("r%1").arg(r));
    grid->SetBackColor(r);
  }
  EXPECT_EQ(grid->RowCount(), 3);
  EXPECT_EQ(At(2, 1), "r2");
  grid->SetRowCount(0);
  EXPECT_EQ(grid->RowCount(), 0);
  EXPECT_EQ(grid->View()->model()->rowCount(), 0);
  grid->SetRowCount(grid->RowCount() + 1);
  EXPECT_EQ(grid->RowCount(), 1);
  EXPECT_EQ(At(1, 1), QString()) << "an emptied grid keeps no old text";
  // An invalid variant means the cell has no colour of its own: the colour went with the old row
  // too.
  EXPECT_EQ(grid->View()->model()->data(Index(1, 1), Qt::BackgroundRole), QVariant());
}

TEST_F(GridWindow, AlternatingColoursPaintOddAndEvenRows) {
  grid->SetColCount(7);
  grid->SetRowCount(4);
  // Background and text colour for odd rows, then for even rows. 0x0000FF is red, as the low byte
  // holds red.
  grid->SetAlternatingRowColors(0xFFFFFF, 0, 0xC0FFC0, 0x0000FF);
  auto* model = grid->View()->model();
  for (int row = 1; row <= 4; ++row) {
    const bool odd = row % 2 == 1;
    EXPECT_EQ(model->data(Index(row, 5), Qt::BackgroundRole).value<QColor>(),
              odd ? QColor(255, 255, 255) : QColor(0xC0, 0xFF, 0xC0)) << row;
    EXPECT_EQ(model->data(Index(row, 5), Qt::ForegroundRole).value<QColor>(),
              odd ? QColor(0, 0, 0) : QColor(255, 0, 0)) << row;
  }
  grid->SetRow(2);
  grid->SetCol(1);
  // Without a colour of its own the cell reads the colour of its row, here the one for even rows.
  EXPECT_EQ(grid->BackColor(), 0xC0FFC0);
  grid->SetBackColor(0x0000FF);  // a cell's own colour wins over its row's
  EXPECT_EQ(model->data(Index(2, 1), Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
}

TEST_F(GridWindow, MillionVirtualRowsOpenWithoutPerRowWork) {
  constexpr int kRows = 1000000;
  int calls = 0;
  grid->SetColCount(7);
  grid->SetAlternatingRowColors(0xFFFFFF, 0, 0xC0FFC0, 0);
  grid->SetVirtualRows(kRows, [&calls](int row, int col) {
    ++calls;
    return QStringLiteral("%1:%2").arg(row).arg(col);
  });
  EXPECT_EQ(grid->RowCount(), kRows);
  // Setting the row source must not ask it for a single cell.
  EXPECT_EQ(calls, 0);
  Show();
  grid->View()->scrollToBottom();
  QApplication::processEvents();
  // 7 columns of 200 rows allow 1400 calls, far above what a window 400 pixels high can show and
  // far below the 7,000,000 cells of the grid.
  EXPECT_LT(calls, 7 * 200) << "only the visible rows are asked for";
  EXPECT_TRUE(grid->View()->viewport()->rect().intersects(grid->View()->visualRect(Index(kRows, 1))));

  auto* model = grid->View()->model();
  EXPECT_EQ(model->data(Index(kRows, 7)).toString(), "1000000:7");
  // Row 1,000,000 is even, so virtual rows take the alternating colours too.
  EXPECT_EQ(model->data(Index(kRows, 7), Qt::BackgroundRole).value<QColor>(), QColor(0xC0, 0xFF, 0xC0));
  EXPECT_EQ(At(kRows, 1), "1000000:1");
  EXPECT_EQ(At(kRows + 1, 1), QString());
  // Row heights taken from the contents would mean asking the source about rows that are not in
  // view.
  EXPECT_EQ(grid->View()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

  grid->SetRowCount(0);
  EXPECT_EQ(At(1, 1), QString()) << "emptying drops the row source";
}

}  // namespace

namespace {

// Presses key on the focused widget; the focused widget after it.
QWidget* Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // The focus widget is looked up again afterwards, because the key may have moved the focus. The
  // window has to be active, or there is no widget to send the key to.
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  return QApplication::focusWidget();
}

TEST_F(GridWindow, TabWalksTheCellsThenLeavesAndShiftTabWalksBack) {
  MakeRow(3, CellKind::Check);
  Show();
  other->setFocus();
  // The first Tab enters the grid at cell (1, 1); the next two move along the row.
  for (int col = 1; col <= 3; ++col) {
    ASSERT_EQ(Press(Qt::Key_Tab), grid->View()) << "Tab to cell " << col;
    EXPECT_EQ(grid->View()->currentIndex(), Index(1, col));
  }
  EXPECT_EQ(Press(Qt::Key_Tab), other) << "Tab after the last cell leaves the grid";
  for (int col = 3; col >= 1; --col) {
    ASSERT_EQ(Press(Qt::Key_Backtab, Qt::ShiftModifier), grid->View()) << "Shift+Tab to cell " << col;
    EXPECT_EQ(grid->View()->currentIndex(), Index(1, col));
  }
  EXPECT_EQ(Press(Qt::Key_Backtab, Qt::ShiftModifier), other) << "Shift+Tab before the first cell leaves it";

  // Space ticks the cell Tab reached.
  Press(Qt::Key_Tab);
  // The focus was on the line edit, so the first Tab reached cell 1 and this one reaches cell 2.
  Press(Qt::Key_Tab);
  Press(Qt::Key_Space);
  EXPECT_EQ(At(1, 2), "1");
  EXPECT_EQ(At(1, 1), "0");
}

TEST_F(GridWindow, TabInTheLastCellsEditorCommitsAndLeaves) {
  MakeRow(2, CellKind::Number2);
  Show();
  other->setFocus();
  Press(Qt::Key_Tab);
  Press(Qt::Key_Tab);
  ASSERT_EQ(grid->View()->currentIndex(), Index(1, 2));
  // The key opens the editor and is kept as its first character, so ".5" typed next makes 7.5,
  // stored as "7.50".
  Press(Qt::Key_7);
  ASSERT_NE(QApplication::focusWidget(), grid->View()) << "typing opened the cell's editor";
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(".5"));
  EXPECT_EQ(Press(Qt::Key_Tab), other);
  EXPECT_EQ(At(1, 2), "7.50");
}

TEST_F(GridWindow, AListIsOneTabStopAndEnterOrSpaceClickTheHighlightedRow) {
  grid->SetColCount(2);
  grid->SetVirtualRows(50, [](int row, int col) { return QStringLiteral("r%1c%2").arg(row).arg(col); });
  // With cell walking off, Tab enters and leaves the grid in one step and the arrow keys choose
  // the row.
  grid->SetTabWalksCells(false);
  Show();
  grid->ShowCell(20, 1);
  // Created after ShowCell, so the spy records just what the keys below cause.
  QSignalSpy clicks(grid, &GridComponent::CellClick);
  other->setFocus();
  ASSERT_EQ(Press(Qt::Key_Tab), grid->View());
  EXPECT_EQ(grid->View()->currentIndex(), Index(20, 1)) << "coming in keeps the highlighted row";
  EXPECT_EQ(Press(Qt::Key_Tab), other) << "one stop, not one per cell";
  Press(Qt::Key_Backtab, Qt::ShiftModifier);
  Press(Qt::Key_Down);
  Press(Qt::Key_Return);
  Press(Qt::Key_Down);
  Press(Qt::Key_Down);
  Press(Qt::Key_Space);
  ASSERT_EQ(clicks.size(), 2);
  // Row 20 was still highlighted on coming back: one Down leads to 21 and two more to 23. The
  // signal gives the column first, so the pair is column 1, row 21.
  EXPECT_EQ(clicks[0], (QList<QVariant>{1, 21}));
  EXPECT_EQ(clicks[1], (QList<QVariant>{1, 23}));
}

}  // namespace
