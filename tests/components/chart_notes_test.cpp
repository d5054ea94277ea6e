// The notes over the chart: flags at their first records, shaded stretches,
// stacking, keeping clear of the read-out and of the widgets over the plot,
// on the screen, in pictures and in print, and what a click on a flag does.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "components/chart/ChartReadout.h"
#include "components/chart/NotesOverlay.h"
#include "components/chart_support.h"
#include "support/EventWaits.h"
#include "support/PopupMenus.h"

namespace qx770 {
namespace {

using test::Load;
using test::Plot;

class ChartNotesTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->addWidget(chart);
    window.resize(900, 560);
    window.show();
    chart->SetChart3D(GetParam());
    chart->SetZoom(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void LoadTrend(std::size_t n) {
    Load(*chart, test::MakeTrend(n));
    Replot();
  }
  void Replot() { plot()->replot(QCustomPlot::rpImmediateRefresh); }
  void HideSeries() {
    for (int s = 0; s < kSeriesCount; ++s) chart->SetSeriesVisible(s, false);
  }
  QCustomPlot* plot() { return Plot(*chart); }
  NotesOverlay* notes() { return chart->Overlay<NotesOverlay>(); }
  QRect Area() { return plot()->axisRect()->rect(); }
  // The column of a record (the chart shows all of its set), worked out from
  // the axis range and the plot area as a linear axis maps them.
  int ColumnOf(double record) {
    const QCPRange r = plot()->xAxis->range();
    return int(std::lround(Area().left() + (record - r.lower) / (r.upper - r.lower) * Area().width()));
  }
  QImage Picture() { return chart->RenderToImage(plot()->width(), plot()->height()); }
  // A flag drawn as the notes promise: staff and pennant at (x, y).
  static void DrawFlag(QPainter& p, int x, int y, bool excused = false) {
    p.fillRect(QRect(x, y, 1, NotesOverlay::kFlagHeight), NotesOverlay::StaffColour());
    p.fillRect(QRect(x + 1, y, NotesOverlay::kFlagWidth - 1, NotesOverlay::kPennantHeight),
               NotesOverlay::FlagColour(excused));
  }
  static int Count(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
  }

  QWidget window;
  ChartComponent* chart = new ChartComponent(&window);
};

// A moment and a stretch (excused) on a chart without series: the picture
// with the notes is the one without them plus the flags and the band drawn
// at the columns the axis range gives, pixel for pixel; nothing else changes.
TEST_P(ChartNotesTest, PictureIsThePlainOnePlusFlagsAndBand) {
  LoadTrend(101);
  HideSeries();
  chart->SetXRange(10, 90);
  Replot();
  const QImage plain = Picture();
  notes()->SetNotes({{20, 20, false, QStringLiteral("door opened"), false},
                     {50, 70, true, QStringLiteral("power cut"), true}});
  Replot();
  const QImage shown = Picture();

  QImage expected = plain.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  {
    QPainter p(&expected);
    p.fillRect(QRect(QPoint(ColumnOf(50), Area().top()), QPoint(ColumnOf(70), Area().bottom())),
               NotesOverlay::BandColour(true));
    DrawFlag(p, ColumnOf(20), Area().top() + 1);
    DrawFlag(p, ColumnOf(50), Area().top() + 1, true);
  }
  ASSERT_EQ(shown.size(), expected.size());
  // The axes (lines and ticks, black) are drawn over the band.
  const QRgb axes = qRgb(0, 0, 0);
  int differ = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      differ += shown.pixel(x, y) != (plain.pixel(x, y) == axes ? axes : expected.pixel(x, y));
  EXPECT_EQ(differ, 0);
}

// Two notes on records one pixel column apart: the second flag stands in
// the next row, whole; on screen, in the picture and in print alike.
TEST_P(ChartNotesTest, CrowdedFlagsStack) {
  LoadTrend(3001);  // several records a column
  HideSeries();
  const std::size_t a = 1000;
  std::size_t b = a;
  while (ColumnOf(double(b)) == ColumnOf(double(a))) ++b;
  ASSERT_EQ(ColumnOf(double(b)), ColumnOf(double(a)) + 1);
  notes()->SetNotes({{b, b, false, QStringLiteral("second"), false}, {a, a, false, QStringLiteral("first"), false}});
  Replot();
  const std::vector<QRect> flags = notes()->FlagRects();
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_EQ(flags[1].topLeft(), QPoint(ColumnOf(double(a)), Area().top() + 1)) << "the earlier record keeps row one";
  EXPECT_EQ(flags[0].topLeft(), QPoint(ColumnOf(double(b)), Area().top() + 1 + NotesOverlay::kRowHeight));
  const QRgb amber = NotesOverlay::FlagColour(false).rgb();
  const int pennants = 2 * (NotesOverlay::kFlagWidth - 1) * NotesOverlay::kPennantHeight;
  EXPECT_EQ(Count(plot()->grab().toImage(), amber), pennants) << "screen";
  EXPECT_EQ(Count(Picture(), amber), pennants) << "picture";
}

// A button over the plot's top left, where the flag would stand: on the
// screen the flag moves down below it and the read-out's box, placed beside
// a cursor at the flag, covers no flag; a print has no button and shows the
// flag in the top row.
TEST_P(ChartNotesTest, FlagsKeepClearOfTheReadoutAndOfWidgetsOverThePlot) {
  LoadTrend(300);
  const std::size_t record = 30;
  auto* button = new QPushButton(QStringLiteral("Range Graph"), &window);
  const QPoint origin = plot()->mapTo(&window, QPoint(0, 0));
  const int x = ColumnOf(double(record));
  button->setGeometry(QRect(origin + QPoint(x - 20, Area().top() - 5), QSize(105, 25)));
  button->show();
  const QRect buttonRect(plot()->mapFrom(&window, button->pos()), button->size());
  std::vector<ChartNote> list;
  for (std::size_t r : {record, record + 12, record + 24}) list.push_back({r, r, false, QStringLiteral("note"), false});
  notes()->SetNotes(list);
  Replot();
  const std::vector<QRect> flags = notes()->FlagRects();
  for (const QRect& f : flags) {
    ASSERT_FALSE(f.isEmpty());
    EXPECT_FALSE(f.intersects(buttonRect)) << f.x();
    EXPECT_GT(f.top(), buttonRect.bottom());
  }
  for (std::size_t r = record - 3; r < record + 30; r += 2) {
    QTest::mouseMove(plot(), QPoint(ColumnOf(double(r)), Area().center().y()));
    QApplication::processEvents();
    const QRect box = chart->findChild<ChartReadout*>()->BoxRect();
    ASSERT_FALSE(box.isEmpty());
    for (const QRect& f : flags) EXPECT_FALSE(box.intersects(f)) << "cursor at record " << r;
  }

  QImage page(plot()->size(), QImage::Format_ARGB32_Premultiplied);
  page.setDotsPerMeterX(int(std::lround(chart->PrintResolution() / 0.0254)));
  page.setDotsPerMeterY(page.dotsPerMeterX());
  page.fill(Qt::white);
  {
    PrintPainter painter(&page);
    ASSERT_TRUE(painter.IsActive());
    chart->PrintInto(painter, QRect(QPoint(0, 0), page.size()));
  }
  EXPECT_EQ(page.pixel(x + 1, Area().top() + 1), NotesOverlay::FlagColour(false).rgb()) << "printed in the top row";
  EXPECT_EQ(notes()->FlagRects(), flags) << "the screen's flags after the print";
}

// Over a flag: its text as the tool tip; a double-click asks to edit the
// note (the view stays zoomed); its menu edits or deletes it. Elsewhere the
// chart's menu opens and tells the record at its place.
TEST_P(ChartNotesTest, FlagsAnswerTheMouse) {
  LoadTrend(300);
  chart->SetXRange(50, 250);
  notes()->SetNotes({{60, 60, false, QStringLiteral("first"), false}, {120, 140, true, QStringLiteral("cut"), false}});
  Replot();
  const QRect flag = notes()->FlagRects()[1];
  const QPoint on = flag.center(), off(ColumnOf(200), Area().center().y());

  QHelpEvent help(QEvent::ToolTip, on, plot()->mapToGlobal(on));
  QApplication::sendEvent(plot(), &help);
  WAIT_ASSERT_TRUE(QToolTip::isVisible(), test::kEventWaitMs);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("cut"));
  QToolTip::hideText();

  QSignalSpy edit(notes(), &NotesOverlay::NoteEditRequested), remove(notes(), &NotesOverlay::NoteDeleteRequested);
  QTest::mouseDClick(plot(), Qt::LeftButton, Qt::NoModifier, on);
  ASSERT_EQ(edit.count(), 1);
  EXPECT_EQ(edit.takeFirst().at(0).toInt(), 1);
  EXPECT_DOUBLE_EQ(chart->GetXMin(), 50) << "a double-click on a flag keeps the zoom";

  test::MenuSeen seen;
  test::ChooseInNextMenu(QStringLiteral("Delete note"), &seen);
  QTest::mouseClick(plot(), Qt::RightButton, Qt::NoModifier, on);
  WAIT_ASSERT_TRUE(seen.shown, test::kEventWaitMs);
  EXPECT_EQ(seen.entries.size(), 2u);
  EXPECT_TRUE(seen.entries.count(QStringLiteral("Edit note...")));
  ASSERT_EQ(remove.count(), 1);
  EXPECT_EQ(remove.takeFirst().at(0).toInt(), 1);

  qint64 menuRecord = -2;
  QObject::connect(chart, &ChartComponent::MenuOpening, [&](QMenu* menu, qint64 record) {
    menuRecord = record;
    menu->addAction(QStringLiteral("Add note here..."));
  });
  test::MenuSeen chartMenu;
  test::ChooseInNextMenu(QStringLiteral("Add note here..."), &chartMenu);
  QTest::mouseClick(plot(), Qt::RightButton, Qt::NoModifier, off);
  WAIT_ASSERT_TRUE(chartMenu.chosen, test::kEventWaitMs);
  EXPECT_TRUE(chartMenu.entries.count(QStringLiteral("Statistics...")));
  EXPECT_EQ(menuRecord, 200);
  EXPECT_EQ(chart->RecordAt(off), std::optional<std::size_t>(200));
  QTest::mouseDClick(plot(), Qt::LeftButton, Qt::NoModifier, off);
  EXPECT_EQ(edit.count(), 0);
  EXPECT_DOUBLE_EQ(chart->GetXMax() - chart->GetXMin(), 299) << "off the flags a double-click shows all";
}

INSTANTIATE_TEST_SUITE_P(TwoDAndThreeD, ChartNotesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ThreeD" : "TwoD"; });

}  // namespace
}  // namespace qx770
