// "&Print" as a user on a desktop without a printer gets it, from both graph
// windows: the Save dialog, the PDF it writes, and what that PDF shows when
// read back by poppler (words and their sizes, colours on the page).
#include <QCheckBox>
#include <QFileDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "app/AppFixture.h"
#include "graph/GraphSetupControls.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/grid/GridComponent.h"
#include "components/widgets/FileListComponent.h"
#include "range/frmQX770_GraphSub.h"
#include "support/DesktopStandIns.h"
#include "support/PopupMenus.h"
#include "support/PrintedPage.h"
#include "support/EventWaits.h"

#include <cmath>
#include <set>

namespace qx770::test {
namespace {

class PrintingTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
    WriteFile(data.filePath("CHAMBER.DAT"), LogText(120));
    PointFolderConfigAt(data.path());
    main = std::make_unique<frmQX770_GraphView>(exeDir.path());
    main->show();
    main->File1->Select(0);
    ASSERT_EQ(main->ChartFX1->PointCount(), 120);
  }

  // Clicks "&Print" and answers the Save dialog by typing typed + Enter; the
  // dialog's title and proposed file are recorded.
  void PrintAs(GraphSetupControls& setup, const QString& typed) {
    dialogTitle.clear();
    proposed.clear();
    bool answered = false;
    desktop::AnswerNextDialog([&](QWidget* dialog) {
      dialogTitle = dialog->windowTitle();
      proposed = qobject_cast<QFileDialog*>(dialog)->selectedFiles().value(0);
      desktop::TypeFileName(dialog, typed);
      answered = true;
    }, "QFileDialog");
    QTest::mouseClick(setup.btnPrint, Qt::LeftButton);
    ASSERT_TRUE(answered) << "no Save dialog appeared";
  }

  std::unique_ptr<frmQX770_GraphView> main;
  QString dialogTitle, proposed;
};

TEST_F(PrintingTest, PageShowsTheChartAsOnScreenFromBothWindowsIn2DAnd3D) {
  main->SetSeriesShown(2, false);  // "TEMP. MV" hidden
  const QString hiddenLegend = "MV";
  for (bool range : {false, true}) {
    for (bool threeD : {true, false}) {
      SCOPED_TRACE(std::string(range ? "range window" : "main window") + (threeD ? ", 3D" : ", 2D"));
      std::unique_ptr<frmQX770_GraphSub> sub;
      if (range) {
        sub = std::make_unique<frmQX770_GraphSub>(main->RangeLinks(), main.get());
        sub->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sub->tmrRefresh.isActive(); }, kEventWaitMs));
      }
      GraphSetupControls& setup = range ? *sub->setup : *main->setup;
      ChartComponent& chart = range ? *sub->ChartFX1 : *main->ChartFX1;
      if (setup.chb3D->isChecked() != threeD) QTest::mouseClick(setup.chb3D, Qt::LeftButton, {}, QPoint(5, 5));
      ASSERT_EQ(chart.GetChart3D(), threeD);

      const QString pdf = data.filePath(QStringLiteral("page-%1-%2.pdf").arg(range).arg(threeD));
      PrintAs(setup, pdf);
      EXPECT_TRUE(dialogTitle.contains("No printer found")) << dialogTitle.toStdString();
      EXPECT_EQ(proposed, data.filePath("CHAMBER.pdf"));
      ASSERT_TRUE(QFileInfo::exists(pdf));

      const desktop::PrintedPage page = desktop::ReadPrintedPage(pdf);
      EXPECT_GT(page.width, page.height) << "landscape";
      const desktop::PrintedWord* time = page.Find("TIME");
      ASSERT_NE(time, nullptr);
      EXPECT_LT(time->Height(), 24) << "the axis title keeps its point size";
      EXPECT_NE(page.Find("08:00:00"), nullptr) << "the first time label is printed";
      EXPECT_NE(page.Find("TEMP."), nullptr) << "the legend is printed";
      EXPECT_NE(page.Find("HUMI."), nullptr);

      // The plot lies above the time axis title; shown series' colours appear
      // there, the hidden one's does not.
      const QRect plot(0, 0, page.pixels.width(), int(time->yMin) - 1);
      for (int s = 0; s < 6; ++s) {
        const std::int32_t c = chart.GetSeriesColor(s);
        const QRgb rgb = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        EXPECT_EQ(page.HasColour(rgb, plot), s != 2) << "series " << s;
      }
    }
  }
}

// Without a printer the PDF takes the paper the test report takes: the
// locale's (A4, or Letter where it measures in US units).
TEST_F(PrintingTest, WithoutAPrinterThePdfIsOnTheLocalesPaper) {
  struct Case {
    QLocale locale;
    QSizeF points;  // landscape
  };
  const QLocale before;
  for (const Case& c : {Case{QLocale(QLocale::German, QLocale::Germany), {841.89, 595.28}},
                        Case{QLocale(QLocale::English, QLocale::UnitedStates), {792, 612}}}) {
    SCOPED_TRACE(c.locale.name().toStdString());
    QLocale::setDefault(c.locale);
    const QString pdf = data.filePath(c.locale.name() + QStringLiteral(".pdf"));
    PrintAs(*main->setup, pdf);
    const desktop::PrintedPage page = desktop::ReadPrintedPage(pdf);
    EXPECT_NEAR(page.width, c.points.width(), 1);
    EXPECT_NEAR(page.height, c.points.height(), 1);
  }
  QLocale::setDefault(before);
}

TEST_F(PrintingTest, NameWithoutPdfGetsItAndAnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
  const QString log = data.filePath("CHAMBER.DAT");
  const std::string logBytes = ReadFile(log);

  // "CHAMBER.DAT" typed: the print goes to "CHAMBER.DAT.pdf", never the log.
  PrintAs(*main->setup, log);
  EXPECT_EQ(ReadFile(log), logBytes);
  EXPECT_TRUE(QFileInfo(log + ".pdf").size() > 0);
  EXPECT_TRUE(main->statusBar()->currentMessage().contains(QDir::toNativeSeparators(log + ".pdf")))
      << main->statusBar()->currentMessage().toStdString();

  // The same name again: the question comes; No keeps the file as it was.
  const std::string earlier = ReadFile(log + ".pdf");
  answerYes = false;
  bool cancelled = false;
  desktop::AnswerNextDialog([&](QWidget* dialog) {
    desktop::TypeFileName(dialog, log);
    // No goes back to the dialog; the user then cancels it.
    desktop::AnswerNextDialog([&](QWidget* again) {
      cancelled = true;
      QTest::keyClick(again, Qt::Key_Escape);
    }, "QFileDialog");
  }, "QFileDialog");
  QTest::mouseClick(main->setup->btnPrint, Qt::LeftButton);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(questions[0].contains("already exists")) << questions[0].toStdString();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(ReadFile(log + ".pdf"), earlier);

  // Yes replaces it.
  answerYes = true;
  WriteFile(log + ".pdf", "old");
  PrintAs(*main->setup, log + ".pdf");
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_EQ(ReadFile(log + ".pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(QDir(data.path()).entryList({"*.part"}, QDir::Files), QStringList()) << "no part file is left";
}

// The legend's six entries keep to the printable width: in one row on a
// full page, in a second row as well when wide margins leave a narrow one.
TEST_F(PrintingTest, LegendWrapsToASecondRowOnANarrowPage) {
  const struct {
    const char* side;  // left and right margin, mm
    int rows;
  } cases[] = {{"0", 1}, {"100", 2}};
  // On A4, whatever the system's locale (Letter is narrower by 18 mm).
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    GridComponent& grid = *main->setup->sprdMargin;
    grid.SetRow(1);
    for (int col : {3, 4}) {
      grid.SetCol(col);
      grid.SetText(QString::fromLatin1(c.side));
    }
    const QString pdf = data.filePath(QStringLiteral("legend-%1.pdf").arg(c.side));
    PrintAs(*main->setup, pdf);
    const desktop::PrintedPage page = desktop::ReadPrintedPage(pdf);
    const double margin = QString::fromLatin1(c.side).toDouble() / 25.4 * 72;  // points
    // A legend entry: "TEMP." or "HUMI." and then "SV", "PV" or "MV" on its line.
    std::set<int> rows;
    int entries = 0;
    const auto& words = page.words;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      const desktop::PrintedWord& loop = words[i];
      const desktop::PrintedWord& value = words[i + 1];
      if ((loop.text != "TEMP." && loop.text != "HUMI.") || !QStringList{"SV", "PV", "MV"}.contains(value.text) ||
          std::abs(loop.yMin - value.yMin) > 1)
        continue;
      ++entries;
      rows.insert(int(std::lround(loop.yMin)));
      EXPECT_GE(loop.xMin, margin - 2) << loop.text.toStdString();
      EXPECT_LE(value.xMax, page.width - margin + 2) << value.text.toStdString();
    }
    EXPECT_EQ(entries, 6);
    EXPECT_EQ(int(rows.size()), c.rows);
  }
  QLocale::setDefault(before);
}

// Markers A and B, set from the chart's menu, are printed where the screen
// shows them: their tags in the plot, A left of B as on screen.
TEST_F(PrintingTest, MarkersAAndBArePrintedAsOnScreen) {
  const QString before = data.filePath("no-markers.pdf");
  PrintAs(*main->setup, before);
  const desktop::PrintedPage plain = desktop::ReadPrintedPage(before);
  ASSERT_NE(plain.Find("TIME"), nullptr);
  EXPECT_EQ(plain.Find("A"), nullptr);
  EXPECT_EQ(plain.Find("B"), nullptr);

  QWidget* plot = main->ChartFX1->PlotWidget();
  for (const auto& [entry, share] : {std::pair{"Marker A", 0.3}, std::pair{"Marker B", 0.7}}) {
    MenuSeen seen;
    QTimer* watch = ChooseInNextMenu(entry, &seen);
    QTest::mouseClick(plot, Qt::RightButton, {}, QPoint(int(plot->width() * share), plot->height() / 2));
    if (!seen.shown) delete watch;
    ASSERT_TRUE(seen.chosen) << entry;
  }
  const QString pdf = data.filePath("markers.pdf");
  PrintAs(*main->setup, pdf);
  const desktop::PrintedPage page = desktop::ReadPrintedPage(pdf);
  const desktop::PrintedWord* time = page.Find("TIME");
  const desktop::PrintedWord* a = page.Find("A");
  const desktop::PrintedWord* b = page.Find("B");
  ASSERT_TRUE(time && a && b) << "the markers' tags are printed";
  EXPECT_LT(a->xMax, b->xMin);
  EXPECT_LT(a->yMax, time->yMin) << "in the plot, above the time axis title";
  EXPECT_NEAR((a->xMin + a->xMax) / 2 / page.width, 0.3, 0.1);
  EXPECT_NEAR((b->xMin + b->xMax) / 2 / page.width, 0.7, 0.1);
}

}  // namespace
}  // namespace qx770::test
