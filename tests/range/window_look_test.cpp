// What both graph windows look like once shown: whole grid cells and
// headings, solid button faces, the place on the screen, and small screens.
#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include "app/AppFixture.h"
#include "graph/GraphSetupControls.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/FileListComponent.h"
#include "components/grid/GridComponent.h"
#include "components/grid/GridHeader.h"
#include "components/Twips.h"
#include "components/widgets/ClickableLabel.h"
#include "range/frmQX770_GraphSub.h"
#include "support/EventWaits.h"

namespace qx770::test {
namespace {

// Builds the main window on a 30-row log without showing it, so a test can still size the window
// before the first show. The range window is made per test, because it takes its links from a main
// window that already has data.
class WindowLookTest : public AppFixture {
 protected:
  // The log and the folder setting are written before the window is constructed, and selecting the
  // first file then loads the chart. A fatal failure here makes GoogleTest skip the test body, so
  // the tests can rely on 30 points being loaded.
  void SetUp() override {
    AppFixture::SetUp();
    WriteFile(data.filePath("log.DAT"), LogText(30));
    PointFolderConfigAt(data.path());
    main = std::make_unique<frmQX770_GraphView>(exeDir.path());
    main->File1->Select(0);
    ASSERT_EQ(main->ChartFX1->PointCount(), 30);
  }
  // A failed ASSERT leaves just this helper, not the calling test, which then carries on and may
  // report follow-up failures.
  void ShowMain() {
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  }
  // The range window shown without its modal loop.
  std::unique_ptr<frmQX770_GraphSub> ShowSub() {
    // The caller owns the window. Held as a local in the test body, it is destroyed before main,
    // whose links and pointer it was given.
    auto sub = std::make_unique<frmQX770_GraphSub>(main->RangeLinks(), main.get());
    sub->show();
    // EXPECT is used here because ASSERT needs a function returning void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sub.get()));
    // Wait until the refresh timer has stopped, so that measurements and grabs are not taken while
    // a refresh is still due.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sub->tmrRefresh.isActive(); }, kEventWaitMs));
    return sub;
  }
  std::unique_ptr<frmQX770_GraphView> main;
};

// Every cell of the grid lies wholly inside what the grid shows and is tall
// enough for its text or check box; every heading fits its column.
void ExpectWholeCells(GridComponent* grid, const char* name) {
  QTableView* view = grid->View();
  // The viewport leaves out the headings and the frame, and visualRect() answers in viewport
  // coordinates, so the two rectangles compare directly.
  const QRect shown = view->viewport()->rect();
  // The needed heights come from the view's own font and style instead of fixed pixel numbers,
  // which lets the same check hold at any DPI.
  const int textHeight = QFontMetrics(view->font()).height();
  const int boxHeight = view->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, view);
  for (int r = 0; r < view->model()->rowCount(); ++r) {
    for (int c = 0; c < view->model()->columnCount(); ++c) {
      const QModelIndex cell = view->model()->index(r, c);
      const QRect rect = view->visualRect(cell);
      // A hidden row or column yields a null rectangle, which contains() rejects, so hiding a cell
      // fails here as much as clipping one. The message counts columns from 1.
      EXPECT_TRUE(shown.contains(rect)) << name << " cell " << c + 1 << ": " << rect.x() << "+" << rect.width() << " x "
                                        << rect.y() << "+" << rect.height() << " in " << shown.width() << " x "
                                        << shown.height();
      const bool check = cell.flags().testFlag(Qt::ItemIsUserCheckable);
      EXPECT_GE(rect.height(), check ? boxHeight : textHeight) << name << " cell " << c + 1;
    }
  }
  QHeaderView* header = view->horizontalHeader();
  // isHidden() is true for a header hidden on purpose, and such a grid has no headings to measure.
  // Otherwise the header must really be on screen, which isVisible() tells, since it also takes
  // the parents into account.
  if (header->isHidden()) return;
  EXPECT_TRUE(header->isVisible()) << name;
  const QFontMetrics fm(header->font());
  for (int c = 0; c < header->count(); ++c) {
    // Measure the text as the header shows it, line breaks included, not the raw model text. The
    // cast is unchecked, so a grid passed in here must use a GridHeader as its horizontal header.
    const QString text = static_cast<GridHeader*>(header)->ShownText(view->model()->headerData(c, Qt::Horizontal).toString());
    // One line break means two lines, so a heading "A\nB" needs twice the font height.
    EXPECT_GE(header->height(), fm.height() * (text.count('\n') + 1)) << name;
    // Lines are measured one by one, since the widest line decides whether the column is wide
    // enough; the margin counts once on the left and once on the right.
    for (const QString& line : text.split('\n'))
      EXPECT_LE(fm.horizontalAdvance(line) + 2 * GridHeader::kTextMargin, header->sectionSize(c))
          << name << " heading \"" << line.toStdString() << "\" " << header->font().pointSizeF() << " w" << grid->width();
  }
}

TEST_F(WindowLookTest, GridsShowWholeCellsAndHeadingsAnyDpi) {
  ShowMain();
  ExpectWholeCells(main->sprdUseItem, "main visibility");
  ExpectWholeCells(main->setup->sprdMargin, "main margins");
  ExpectWholeCells(main->sprdColor_Graph, "main colours");
  auto sub = ShowSub();
  ExpectWholeCells(sub->sprdUseItem, "range visibility");
  ExpectWholeCells(sub->setup->sprdMargin, "range margins");
}

TEST_F(WindowLookTest, ButtonFacesShowTheDesignedColoursAnyDpi) {
  ShowMain();
  auto sub = ShowSub();
  // Colours are written as 0xRRGGBB without alpha, so a grabbed pixel has to be masked before it
  // is compared.
  const struct {
    QPushButton* button;
    QRgb face;
  } cases[] = {{main->Command2, 0xC0C0FF},      {main->Command1, 0xC0C0FF}, {main->btnToExcel, 0xC0C0FF},
               {main->btnExit, 0xC0C0FF},       {main->btnSubGraph, 0xFFC0C0}, {main->setup->btnPrint, 0xFFC0FF},
               {sub->Command1, 0xC0C0FF},       {sub->btnExit, 0xC0C0FF},   {sub->setup->btnPrint, 0xFFC0FF}};
  for (const auto& c : cases) {
    const QImage face = c.button->grab().toImage();
    // Sample points come from the image's own size, which can differ from the button's size on a
    // scaled display. An image 81 wide and 25 high is read at (3,12), (77,12) and (40,2).
    const int mid = face.height() / 2;
    // Left and right of the caption, clear of the frame.
    for (const QPoint at : {QPoint(3, mid), QPoint(face.width() - 4, mid), QPoint(face.width() / 2, 2)}) {
      // pixel() returns the alpha in the top byte; the mask drops it.
      EXPECT_EQ(face.pixel(at) & 0xFFFFFF, c.face)
          << c.button->text().toStdString() << " at " << at.x() << "," << at.y() << ": " << std::hex
          << (face.pixel(at) & 0xFFFFFF);
    }
  }
  // Pressed, the face changes, so a click shows.
  QPushButton* exit = sub->btnExit;
  QTest::mousePress(exit, Qt::LeftButton);
  // The grab has to happen between press and release, while the button is still down.
  EXPECT_NE(exit->grab().toImage().pixel(4, exit->height() / 2) & 0xFFFFFF, 0xC0C0FFu);
  QTest::mouseRelease(exit, Qt::LeftButton, {}, QPoint(-5, -5));  // released off the button: no close
}

TEST_F(WindowLookTest, WindowsOpenCentredOnTheScreen) {
  ShowMain();
  // The available area leaves out task bars and docks, and frameGeometry() below includes the
  // title bar and borders, so it is the whole window that must be centred.
  const QRect area = main->screen()->availableGeometry();
  EXPECT_EQ(main->centralWidget(), main->Client()) << "a desktop screen needs no scroll area";
  const QRect frame = main->frameGeometry();
  // One pixel of tolerance covers integer rounding. In an area 1920 wide, with its centre at 959,
  // a frame 1001 wide may start at 459 or 460, giving a centre of 959 or 960.
  EXPECT_NEAR(frame.center().x(), area.center().x(), 1);
  EXPECT_NEAR(frame.center().y(), area.center().y(), 1);
  auto sub = ShowSub();
  const QRect subFrame = sub->frameGeometry();
  EXPECT_NEAR(subFrame.center().x(), area.center().x(), 1);
  EXPECT_NEAR(subFrame.center().y(), area.center().y(), 1);
}

// The controls a user works with inside a window's client.
std::vector<QWidget*> Controls(QWidget* client) {
  std::vector<QWidget*> controls;
  for (QWidget* w : client->findChildren<QWidget*>()) {
    // The line edit inside an editable combo box is left out, because the combo box itself already
    // stands for it.
    const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<GridComponent*>(w) || qobject_cast<ChartComponent*>(w) ||
                         qobject_cast<FileListComponent*>(w) ||
                         (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()));
    // isVisibleTo() asks whether the widget would show if the client did. Controls merely scrolled
    // out of view therefore stay in the list, while hidden ones drop out.
    if (control && w->isVisibleTo(client)) controls.push_back(w);
  }
  return controls;
}

// Shown within area, the window fits it, and scrolling brings each control
// wholly into view (or fills the view with it, when it is larger).
void ExpectEveryControlReachable(QWidget* window, QWidget* client, QRect area) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_LE(window->frameGeometry().width(), area.width());
  EXPECT_LE(window->frameGeometry().height(), area.height());
  // A scroll area's content is a child of its viewport, which is a child of the scroll area, hence
  // two steps up. Without a scroll area the cast gives null and the next check stops the helper.
  auto* scroll = qobject_cast<QScrollArea*>(client->parentWidget()->parentWidget());
  ASSERT_NE(scroll, nullptr) << "the client sits in a scroll area";
  const QRect view = scroll->viewport()->rect();
  // The viewport must itself lie inside the window; otherwise a control could be in the viewport
  // and still be cut off by the window's edge.
  EXPECT_TRUE(window->rect().contains(QRect(scroll->viewport()->mapTo(window, QPoint()), view.size())));
  const std::vector<QWidget*> controls = Controls(client);
  // Guards against an empty or short list, with which the loop below would pass while checking
  // little or nothing.
  EXPECT_GE(controls.size(), 12u);
  for (QWidget* w : controls) {
    scroll->ensureWidgetVisible(w, 0, 0);
    // Taken after scrolling, since the position relative to the viewport changes with it.
    const QRect at(w->mapTo(scroll->viewport(), QPoint()), w->size());
    // With a view of 780 x 500, a button of 81 x 25 must show all of its 81 x 25, while a chart of
    // 1001 x 545 must fill the full 780 x 500.
    EXPECT_EQ(view.intersected(at).size(), at.size().boundedTo(view.size()))
        << w->metaObject()->className() << " at " << at.x() << "," << at.y() << " size " << at.width() << "x"
        << at.height();
  }
}

TEST_F(WindowLookTest, SmallScreenShowsEveryControlThroughAScrollArea) {
  const QRect laptop(0, 0, 1366, 728);  // 1366 x 768 less a task bar
  // The screen is passed in as a rectangle, so the result does not depend on the real display. It
  // is applied before the window is first shown.
  main->FitToScreen(laptop);
  ShowMain();
  ExpectEveryControlReachable(main.get(), main->Client(), laptop);
  const QRect tiny(0, 0, 800, 560);
  // Built by hand because ShowSub() would show the window before FitToScreen() could run.
  auto sub = std::make_unique<frmQX770_GraphSub>(main->RangeLinks(), main.get());
  sub->FitToScreen(tiny);
  sub->show();
  ExpectEveryControlReachable(sub.get(), sub->Client(), tiny);
}

// A control and its designed place, in twips.
struct DesignedPlace {
  const char* name;
  QWidget* widget;
  // Left and top count from the widget's parent, as geometry() does, so a control inside a frame
  // is placed relative to that frame.
  int left, top, width, height;
  QPoint move;  // pixels it moves in the enlarged window
  QSize grow;   // pixels it grows by there (width and height)
};

// At the designed size each control stands exactly at its designed place;
// enlarged by extra, each has moved and grown as the table says.
void ExpectPlaces(QWidget* client, QSize designed, const std::vector<DesignedPlace>& places, QSize extra) {
  // Checked first, because a client of the wrong size would make the comparisons below fail for a
  // reason that has nothing to do with the places.
  ASSERT_EQ(client->size(), designed + extra);
  for (const DesignedPlace& p : places) {
    const bool enlarged = !extra.isNull();
    // At 96 DPI, 15 twips make a pixel, so the main chart's 120, 2760, 15015, 8175 become 8, 184,
    // 1001 x 545. Moved by (0, 50) and grown by (400, 150), it is expected at 8, 234 with 1401 x
    // 695. Adjusting just the right and bottom edges changes the size and keeps the corner.
    const QRect expected = TwipsRect(p.left, p.top, p.width, p.height, client)
                               .translated(enlarged ? p.move : QPoint())
                               .adjusted(0, 0, enlarged ? p.grow.width() : 0, enlarged ? p.grow.height() : 0);
    EXPECT_EQ(p.widget->geometry(), expected) << p.name << (enlarged ? " enlarged" : " at the designed size");
  }
}

TEST_F(WindowLookTest, DesignedSizeIsAsDesignedAndExtraRoomGoesToTheChartAnyDpi) {
  ShowMain();
  const QSize extra(400, 200);  // a quarter of the height to the file list: 50
  GraphSetupControls& s = *main->setup;
  // The frames on top grow by 50, which pushes the chart down by 50 and leaves it 150 of the extra
  // 200. The lower axis boxes follow the chart's bottom edge, 50 + 150 = 200, and the right-hand
  // ones move the full 400 sideways.
  const std::vector<DesignedPlace> places = {
      {"lblFolder", main->lblFolder, 4560, 240, 5415, 255, {0, 0}, {0, 0}},
      {"Frame6", main->Frame6, 120, 120, 3495, 2535, {0, 0}, {0, 50}},
      {"File1", main->File1, 120, 240, 3255, 2070, {0, 0}, {0, 50}},
      {"Command2", main->Command2, 10080, 120, 495, 375, {0, 0}, {0, 0}},
      {"Command1", main->Command1, 10680, 120, 1815, 375, {0, 0}, {0, 0}},
      {"btnToExcel", main->btnToExcel, 12600, 120, 1215, 375, {0, 0}, {0, 0}},
      {"btnExit", main->btnExit, 13920, 120, 1215, 375, {0, 0}, {0, 0}},
      {"Frame1", main->Frame1, 3720, 600, 11415, 2055, {0, 0}, {0, 50}},
      {"btnSubGraph", main->btnSubGraph, 1560, 2760, 1575, 375, {0, 50}, {0, 0}},
      {"ChartFX1", main->ChartFX1, 120, 2760, 15015, 8175, {0, 50}, {400, 150}},
      {"txtYMax", s.txtYMax, 120, 2760, 855, 375, {0, 50}, {0, 0}},
      {"txtYMin", s.txtYMin, 120, 10560, 855, 375, {0, 200}, {0, 0}},
      {"txtY2Max", s.txtY2Max, 14280, 2760, 855, 375, {400, 50}, {0, 0}},
      {"txtY2Min", s.txtY2Min, 14280, 10560, 855, 375, {400, 200}, {0, 0}},
      {"btnPrint", s.btnPrint, 4080, 240, 1095, 615, {0, 0}, {0, 0}},
  };
  const QSize designed(TwipsToPixels(15240, main.get()), TwipsToPixels(11025, main.get()));
  ExpectPlaces(main->Client(), designed, places, QSize(0, 0));
  main->resize(main->size() + extra);
  // The new size reaches the client through events, so wait for it before comparing places.
  ASSERT_TRUE(QTest::qWaitFor([&] { return main->Client()->size() == designed + extra; }, kEventWaitMs));
  ExpectPlaces(main->Client(), designed, places, extra);

  auto sub = ShowSub();
  GraphSetupControls& r = *sub->setup;
  // Nothing above the chart grows in this window, so the chart keeps its top and takes the full
  // 200 of extra height; the lower axis boxes move down by the same 200.
  const std::vector<DesignedPlace> subPlaces = {
      {"Frame6", sub->Frame6, 120, 120, 3495, 975, {0, 0}, {0, 0}},
      {"Command1", sub->Command1, 120, 1320, 3495, 375, {0, 0}, {0, 0}},
      {"btnExit", sub->btnExit, 120, 1800, 3495, 375, {0, 0}, {0, 0}},
      {"Frame1", sub->Frame1, 3720, 120, 11415, 2055, {0, 0}, {0, 0}},
      {"ChartFX1", sub->ChartFX1, 120, 2280, 15015, 8175, {0, 0}, {400, 200}},
      {"txtYMax", r.txtYMax, 120, 2280, 855, 375, {0, 0}, {0, 0}},
      {"txtYMin", r.txtYMin, 120, 10080, 855, 375, {0, 200}, {0, 0}},
      {"txtY2Max", r.txtY2Max, 14280, 2280, 855, 375, {400, 0}, {0, 0}},
      {"txtY2Min", r.txtY2Min, 14280, 10080, 855, 375, {400, 200}, {0, 0}},
  };
  const QSize subDesigned(TwipsToPixels(15240, sub.get()), TwipsToPixels(10575, sub.get()));
  ExpectPlaces(sub->Client(), subDesigned, subPlaces, QSize(0, 0));
  sub->resize(sub->size() + extra);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sub->Client()->size() == subDesigned + extra; }, kEventWaitMs));
  ExpectPlaces(sub->Client(), subDesigned, subPlaces, extra);
}

// Every control that reacts to a click shows the hand pointer over it.
TEST_F(WindowLookTest, ClickableControlsShowTheHandPointer) {
  ShowMain();
  auto sub = ShowSub();
  // A widget without a cursor of its own reports its parent's, so this tests the pointer the user
  // sees, whichever widget set it.
  const auto hand = [](QWidget* w) { return w->cursor().shape() == Qt::PointingHandCursor; };
  for (QWidget* client : {main->Client(), sub->Client()})
    for (QWidget* w : Controls(client)) {
      if (qobject_cast<QLineEdit*>(w) || qobject_cast<ChartComponent*>(w)) continue;  // text and the chart's own
      EXPECT_TRUE(hand(w)) << w->metaObject()->className() << " " << w->objectName().toStdString()
                           << (qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text().toStdString() : "");
    }
  for (QWidget* stamp : {static_cast<QWidget*>(main->lblFolder), static_cast<QWidget*>(sub->lblDT_S),
                         static_cast<QWidget*>(sub->lblDT_E)})
    EXPECT_TRUE(hand(stamp));
}

// "Print" is captioned like the buttons around it, and the range window's
// visibility headings are set as the main window's.
TEST_F(WindowLookTest, PrintAndTheVisibilityHeadingsUseTheWindowsFonts) {
  ShowMain();
  auto sub = ShowSub();
  for (QWidget* window : {static_cast<QWidget*>(main.get()), static_cast<QWidget*>(sub.get())}) {
    QPushButton* print = window == main.get() ? main->setup->btnPrint : sub->setup->btnPrint;
    QPushButton* exit = window == main.get() ? main->btnExit : sub->btnExit;
    // QFontInfo describes the font actually used after matching, so two different requests that
    // resolve to the same look count as equal.
    EXPECT_EQ(QFontInfo(print->font()).weight(), QFontInfo(exit->font()).weight());
    EXPECT_EQ(QFontInfo(print->font()).pointSize(), QFontInfo(exit->font()).pointSize());
  }
  const QFont mainHeads = main->sprdUseItem->View()->horizontalHeader()->font();
  const QFont subHeads = sub->sprdUseItem->View()->horizontalHeader()->font();
  EXPECT_EQ(QFontInfo(subHeads).family(), QFontInfo(mainHeads).family());
  EXPECT_EQ(QFontInfo(subHeads).weight(), QFontInfo(mainHeads).weight());
  EXPECT_EQ(subHeads.pointSizeF(), mainHeads.pointSizeF());
  EXPECT_EQ(subHeads.stretch(), mainHeads.stretch());
}

}  // namespace
}  // namespace qx770::test
