// The "&Print" sequence: margins from the grid to the chart in inches,
// landscape, and a real printout to PDF checked on the PDF itself.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include "components/chart/ChartComponent.h"
#include "components/grid/GridComponent.h"
#include "components/widgets/Dialogs.h"
#include "output/PrintMargins.h"
#include "support/HostTools.h"

using namespace qx770;

namespace {

// The fixture stands in for the user and the printer: hooks collect the messages and choose a PDF
// file as the target, so a test can look at what was reported, what the chart held when printing
// began, and the finished page.
class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetupMarginGrid(grid);
    chart.resize(900, 450);
    // This grey has a lightness of 192, below the 250 that the page scan takes as paper, so the
    // chart's whole background counts as drawn and its edges can be measured.
    chart.SetBackColor(0xC0C0C0);
    SetMessageHooks({{}, [this](const QString& text, const QString&) { messages << text; }, {}});
  }
  // Both hooks capture this and are stored outside the fixture, so they must be cleared before it
  // is destroyed.
  void TearDown() override {
    SetPrintTargetHook({});
    SetMessageHooks({});
  }
  // Needs four texts, in the order top, bottom, left, right. Grid columns count from 1 and the
  // list from 0, so texts[0] goes to column 1.
  void TypeMargins(const QStringList& texts) {
    grid.SetRow(1);
    for (int c = 0; c < 4; ++c) {
      grid.SetCol(c + 1);
      grid.SetText(texts[c]);
    }
  }
  // Prints to pdf, recording the chart's margins at the moment of printing.
  void PrintTo(const QString& pdf) {
    // The path is captured by value because the hook stays installed after this method returns.
    // Returning true lets the printing go on; false is the user's cancel.
    SetPrintTargetHook([this, pdf](QPrinter& printer) {
      for (PrintSide side : {PrintSide::Top, PrintSide::Bottom, PrintSide::Left, PrintSide::Right})
        marginsAtPrint.push_back(chart.GetPrintMargin(side));
      orientationAtPrint = chart.GetPrintOrientation();
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      return true;
    });
    PrintChartWithMargins(nullptr, chart, grid);
  }

  QTemporaryDir dir;
  GridComponent grid;
  ChartComponent chart;
  QStringList messages;
  // Stays empty when the target was not asked for, which is how a test can tell that printing
  // stopped earlier.
  std::vector<double> marginsAtPrint;
  int orientationAtPrint = 0;
};

int RunTool(const QString& program, const QStringList& args) { return test::RunHostTool(program, args).exitCode; }

}  // namespace

TEST(MillimetresToInchesTest, UsesTheFactor003937Unrounded) {
  // 25.4 mm gives 25.4 * 0.03937 = 0.999998 and not 1, which tells this factor from an exact
  // division by 25.4. Negative lengths pass through with their sign.
  const struct {
    double mm, inches;
  } cases[] = {{10, 0.3937}, {20, 0.7874}, {30, 1.1811}, {40, 1.5748}, {25.4, 0.999998}, {0, 0}, {-5, -0.19685}};
  for (const auto& c : cases) EXPECT_NEAR(MillimetresToInches(c.mm), c.inches, 1e-12) << c.mm;
}

TEST_F(PrintTest, GridStartsWithFourZeroMargins) {
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.ColCount(), 4);
  grid.SetRow(1);
  for (int c = 1; c <= 4; ++c) {
    grid.SetCol(c);
    EXPECT_EQ(grid.Text(), "0.00") << c;
  }
}

TEST_F(PrintTest, PrintsLandscapeInsideTheTypedMargins) {
  TypeMargins({"10", "20", "30", "40"});
  const QString pdf = dir.filePath("chart.pdf");
  PrintTo(pdf);
  ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  // Four entries prove that the target hook ran once, and make the indexing below valid.
  ASSERT_EQ(marginsAtPrint.size(), 4u);
  const double expected[] = {0.3937, 0.7874, 1.1811, 1.5748};  // top, bottom, left, right
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(marginsAtPrint[i], expected[i], 1e-12) << i;
  EXPECT_EQ(orientationAtPrint, 2);
  ASSERT_TRUE(QFileInfo(pdf).size() > 0);

  // One point per pixel: the page is wider than tall and nothing is drawn in
  // the margins, while the drawing reaches the margin on its scaled side.
  ASSERT_EQ(RunTool("pdftoppm",
                    {"-r", "72", "-singlefile", "-png", test::HostPath(pdf), test::HostPath(dir.filePath("page"))}),
            0);
  QImage page(dir.filePath("page.png"));
  ASSERT_FALSE(page.isNull());
  EXPECT_GT(page.width(), page.height());
  // Starts as a null rectangle; uniting it with each dark pixel grows it into the bounding box of
  // everything drawn.
  QRect drawn;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (page.pixelColor(x, y).lightness() < 250) drawn |= QRect(x, y, 1, 1);
  ASSERT_FALSE(drawn.isEmpty());
  // About 2.835 points per millimetre, so the 30 mm left margin is expected near pixel 85 and the
  // 10 mm top margin near pixel 28.
  const double pt = 72 * 0.03937;  // points per millimetre as converted
  EXPECT_NEAR(drawn.left(), 30 * pt, 2);
  EXPECT_NEAR(drawn.top(), 10 * pt, 2);
  EXPECT_LE(drawn.right(), page.width() - 40 * pt + 1);
  EXPECT_LE(drawn.bottom(), page.height() - 20 * pt + 1);
  // Either far margin will do: a 900 by 450 chart need not have the shape of the printable area,
  // so it may fill just one direction.
  EXPECT_TRUE(drawn.right() >= page.width() - 40 * pt - 3 || drawn.bottom() >= page.height() - 20 * pt - 3);
}

TEST_F(PrintTest, BadEntriesReachTheChartAsTheNumberRuleReadsThem) {
  TypeMargins({"abc", "-5", "", "99999999.99"});
  PrintTo(dir.filePath("bad.pdf"));
  EXPECT_TRUE(marginsAtPrint.empty()) << "a page set-up the printer refuses stops before the target is chosen";
  // The hook recorded nothing here, so the margins are read from the chart itself, in the same
  // order as the hook would have used.
  for (PrintSide side : {PrintSide::Top, PrintSide::Bottom, PrintSide::Left, PrintSide::Right})
    marginsAtPrint.push_back(chart.GetPrintMargin(side));
  EXPECT_EQ(marginsAtPrint[0], 0);
  EXPECT_NEAR(marginsAtPrint[1], -0.19685, 1e-12);
  EXPECT_EQ(marginsAtPrint[2], 0);
  // The product is near 3.9 million, where neighbouring doubles lie further apart than 1e-12,
  // hence the wider tolerance.
  EXPECT_NEAR(marginsAtPrint[3], 99999999.99 * 0.03937, 1e-3);
  ASSERT_EQ(messages.size(), 1) << "a page set-up the printer cannot take is reported";
  EXPECT_TRUE(messages[0].startsWith("The chart could not be printed")) << messages[0].toStdString();
  // In the grid's unit, as typed: never inches the user did not type.
  EXPECT_TRUE(messages[0].contains("bottom -5") && messages[0].contains("right 99999999.99"))
      << messages[0].toStdString();
  // All four margins are listed, including the two that were read as 0.
  EXPECT_EQ(messages[0].count(" mm"), 4) << messages[0].toStdString();
  EXPECT_FALSE(messages[0].contains("inch")) << messages[0].toStdString();
}

TEST_F(PrintTest, UnwritableTargetIsReportedAndCancelPrintsNothing) {
  PrintTo(dir.filePath("no/such/folder/chart.pdf"));
  EXPECT_EQ(messages.size(), 1);

  // Drops the report of the unwritable file, so that the check below sees just what the cancelled
  // print adds.
  messages.clear();
  SetPrintTargetHook([](QPrinter&) { return false; });
  PrintChartWithMargins(nullptr, chart, grid);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(chart.GetPrintOrientation(), 2) << "the sequence sets the chart up before the target is chosen";
}
