// The settings both graph windows share (ViewSettings): each value checked
// by its one rule before it is held, its file written by the program's own
// writer, every window told by signal; the files read once, at the start;
// a write that fails noted and the value held for the run.
#include <QDir>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <cmath>
#include <limits>

#include "app/AppFixture.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/FileListComponent.h"
#include "components/widgets/StepsDialog.h"
#include "components/widgets/ToleranceDialog.h"
#include "graph/ViewSettings.h"
#include "range/frmQX770_GraphSub.h"
#include "support/DesktopStandIns.h"
#include "support/EventWaits.h"
#include "support/PopupMenus.h"

namespace qx770::test {
namespace {

class SharedSettingsTest : public AppFixture {
 protected:
  SettingsFiles Files() const { return SettingsFiles(exeDir.path()); }
};

StepTolerances With(void (*change)(StepTolerances&)) {
  StepTolerances t;
  change(t);
  return t;
}

// A value is held only when Tolerance.CFG keeps it as it is: what the file
// would read back otherwise (a default, no limit) is refused before it is
// held, written or told.
TEST_F(SharedSettingsTest, TolerancesAreHeldOnlyWhenTheirFileKeepsThem) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    StepTolerances value;
    const char* file;  // nullptr: refused
  } cases[] = {
      {"decimals", With([](StepTolerances& t) { t.band = {2.5, 0.125}; }), "2.5\r\n0.125\r\n10\r\n"},
      {"the largest", With([](StepTolerances& t) { t.ratePercent = 1000; }), "2\r\n5\r\n1000\r\n"},
      {"none allowed", With([](StepTolerances& t) { t.band[0] = 0; }), "0\r\n5\r\n10\r\n"},
      {"a settling limit", With([](StepTolerances& t) { t.maxSettling[0] = 90 * 60; }),
       "2\r\n5\r\n10\r\nboth\r\n90\r\n\r\n"},
      {"a loop left out", With([](StepTolerances& t) { t.judged[1] = false; }), "2\r\n5\r\n10\r\ntemperature\r\n"},
      {"negative", With([](StepTolerances& t) { t.band[0] = -1; }), nullptr},
      {"above the largest", With([](StepTolerances& t) { t.band[1] = 1000.5; }), nullptr},
      {"four decimals", With([](StepTolerances& t) { t.band[1] = 0.1234; }), nullptr},
      {"not a number", With([](StepTolerances& t) { t.ratePercent = kNaN; }), nullptr},
      {"infinite", With([](StepTolerances& t) { t.ratePercent = kInf; }), nullptr},
      {"a settling limit of 0, read back as none", With([](StepTolerances& t) { t.maxSettling[1] = 0; }), nullptr},
      {"a settling limit above 10000 minutes", With([](StepTolerances& t) { t.maxSettling[0] = 10001.0 * 60; }),
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(Files().Tolerance());
    ViewSettings settings(Files());
    QSignalSpy told(&settings, &ViewSettings::TolerancesChanged);
    const SettingChange change = settings.SetTolerances(c.value);
    EXPECT_EQ(change.taken, c.file != nullptr);
    EXPECT_TRUE(change.notSaved.isEmpty());
    EXPECT_EQ(settings.Tolerances(), c.file ? c.value : StepTolerances{});
    EXPECT_EQ(told.count(), c.file ? 1 : 0);
    EXPECT_EQ(ReadFile(Files().Tolerance()), c.file ? c.file : "<missing>");
    if (c.file) {
      EXPECT_EQ(ViewSettings(Files()).Tolerances(), c.value) << "the next start reads it back";
    }
  }
}

TEST_F(SharedSettingsTest, ReportFieldsAreHeldOnlyWhenTheirFileKeepsThem) {
  const struct {
    QString name, value;
    const char* file;  // nullptr: refused
  } cases[] = {
      {"Operator", "J. Kim", "Operator=J. Kim\r\n"},
      {"Lab", "Bay = 3", "Lab=Bay = 3\r\n"},
      {"Rig=2", "x", nullptr},
      {" ", "x", nullptr},
      {"Test", "two\nlines", nullptr},
      {"Test\r", "x", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString() + "=" + c.value.toStdString());
    QFile::remove(Files().ReportFieldsFile());
    ViewSettings settings(Files());
    QSignalSpy told(&settings, &ViewSettings::ReportFieldsChanged);
    ReportFields fields;
    fields.values = {{c.name, c.value}};
    EXPECT_EQ(settings.SetFields(fields).taken, c.file != nullptr);
    EXPECT_EQ(settings.Fields(), c.file ? fields : ReportFields{});
    EXPECT_EQ(told.count(), c.file ? 1 : 0);
    EXPECT_EQ(ReadFile(Files().ReportFieldsFile()), c.file ? c.file : "<missing>");
  }
}

// A write that fails (a folder in the file's place) keeps the value for the
// run, tells the windows all the same, and names the file in its note.
TEST_F(SharedSettingsTest, AFailedWriteHoldsTheValueAndSaysSo) {
  for (const char* name : {SettingsFiles::kTolerance, SettingsFiles::kReportFields, SettingsFiles::kToleranceBand})
    ASSERT_TRUE(QDir(exeDir.path()).mkdir(QString::fromLatin1(name)));
  ViewSettings settings(Files());
  QSignalSpy tolerancesTold(&settings, &ViewSettings::TolerancesChanged);
  QSignalSpy fieldsTold(&settings, &ViewSettings::ReportFieldsChanged);
  QSignalSpy bandTold(&settings, &ViewSettings::ToleranceBandChanged);
  const StepTolerances tolerances = With([](StepTolerances& t) { t.band = {1, 3}; });
  ReportFields fields;
  fields.Set("Operator", "Lee");
  const std::pair<SettingChange, const char*> changes[] = {{settings.SetTolerances(tolerances), "Tolerance.CFG"},
                                                           {settings.SetFields(fields), "ReportFields.CFG"},
                                                           {settings.SetToleranceBand(true), "ToleranceBand.CFG"}};
  for (const auto& [change, file] : changes) {
    EXPECT_TRUE(change.taken) << file;
    EXPECT_TRUE(change.notSaved.startsWith("The setting could not be saved in ")) << change.notSaved.toStdString();
    EXPECT_TRUE(change.notSaved.contains(QDir::toNativeSeparators(ExePath(file)))) << change.notSaved.toStdString();
  }
  EXPECT_EQ(settings.Tolerances(), tolerances);
  EXPECT_EQ(settings.Fields(), fields);
  EXPECT_TRUE(settings.ToleranceBand());
  EXPECT_EQ(tolerancesTold.count() + fieldsTold.count() + bandTold.count(), 3);
}

class SharedSettingsWindowTest : public SharedSettingsTest {
 protected:
  void OpenLog(frmQX770_GraphView& main) {
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.File1->Select(0);
  }
  // Opens the range window from main, waits for its plot, runs inRange in it and closes it.
  static void InRangeWindow(frmQX770_GraphView& main, const std::function<void(frmQX770_GraphSub&)>& inRange) {
    bool ran = false;
    desktop::AnswerNextDialog(
        [&](QWidget* window) {
          auto* sub = static_cast<frmQX770_GraphSub*>(window);
          EXPECT_TRUE(QTest::qWaitFor([&] { return !sub->tmrRefresh.isActive(); }, kEventWaitMs));
          inRange(*sub);
          ran = true;
          sub->close();
        },
        "qx770::frmQX770_GraphSub");
    main.btnSubGraph_Click();
    EXPECT_TRUE(ran) << "no range window";
  }
  static bool ChooseInChartMenu(ChartComponent& chart, const char* entry) {
    MenuSeen seen;
    ChooseInNextMenu(entry, &seen);
    QWidget* plot = chart.PlotWidget();
    QTest::mouseClick(plot, Qt::RightButton, {}, plot->rect().center());
    return seen.chosen;
  }
};

// The band ticked and the tolerances set in the range window show on the
// main window's chart while the range window is still open, and each file
// holds what was set.
TEST_F(SharedSettingsWindowTest, AChangeInTheRangeWindowReachesTheMainWindowAtOnce) {
  WriteFile(data.filePath("log.DAT"), LogText(120));
  PointFolderConfigAt(data.path());
  frmQX770_GraphView main(exeDir.path());
  OpenLog(main);
  ChartComponent& mainChart = *main.ChartFX1;
  ASSERT_FALSE(mainChart.GetToleranceBand());
  bool bandAtOnce = false;
  std::array<double, 2> bandTolerancesAtOnce{};
  InRangeWindow(main, [&](frmQX770_GraphSub& sub) {
    ASSERT_TRUE(ChooseInChartMenu(*sub.ChartFX1, "Tolerance band"));
    bandAtOnce = mainChart.GetToleranceBand();
    desktop::AnswerNextDialog(
        [&](QWidget* steps) {
          desktop::AnswerNextDialog(
              [](QWidget* tolerances) {
                QDoubleSpinBox* box = static_cast<ToleranceDialog*>(tolerances)->txtTolTemp;
                box->setFocus();
                box->selectAll();
                QTest::keyClicks(box, "3");
                QTest::keyClick(box, Qt::Key_Return);
              },
              "qx770::ToleranceDialog");
          for (QPushButton* b : steps->findChildren<QPushButton*>())
            if (b->text().remove(QLatin1Char('&')) == "Tolerances...") QTest::mouseClick(b, Qt::LeftButton);
          bandTolerancesAtOnce = mainChart.GetBandTolerances();
          QTest::keyClick(steps, Qt::Key_Escape);
        },
        "qx770::StepsDialog");
    ASSERT_TRUE(ChooseInChartMenu(*sub.ChartFX1, "Steps..."));
  });
  EXPECT_TRUE(bandAtOnce) << "the main chart shows the band ticked in the range window";
  EXPECT_EQ(bandTolerancesAtOnce, (std::array<double, 2>{3, 5})) << "and the tolerances set there";
  EXPECT_EQ(ReadFile(ExePath("ToleranceBand.CFG")), "1\r\n");
  EXPECT_EQ(ReadFile(ExePath("Tolerance.CFG")), "3\r\n5\r\n10\r\n");
  EXPECT_TRUE(main.statusBar()->currentMessage().isEmpty()) << main.statusBar()->currentMessage().toStdString();
}

// The settings files are read once, at the start: a file another program
// rewrites while this one runs changes neither window (the user's settings
// do not change behind their back, and both windows keep one picture); the
// next change made here is written over it.
TEST_F(SharedSettingsWindowTest, AFileRewrittenWhileRunningIsNotReadAgain) {
  WriteFile(data.filePath("log.DAT"), LogText(120));
  WriteFile(ExePath("ToleranceBand.CFG"), "1\r\n");
  WriteFile(ExePath("Tolerance.CFG"), "1\r\n4\r\n10\r\n");
  PointFolderConfigAt(data.path());
  frmQX770_GraphView main(exeDir.path());
  OpenLog(main);
  WriteFile(ExePath("ToleranceBand.CFG"), "0\r\n");
  WriteFile(ExePath("Tolerance.CFG"), "7\r\n8\r\n10\r\n");
  bool band = false;
  std::array<double, 2> tolerances{};
  InRangeWindow(main, [&](frmQX770_GraphSub& sub) {
    band = sub.ChartFX1->GetToleranceBand();
    tolerances = sub.ChartFX1->GetBandTolerances();
  });
  EXPECT_TRUE(band);
  EXPECT_EQ(tolerances, (std::array<double, 2>{1, 4}));
  EXPECT_TRUE(main.ChartFX1->GetToleranceBand());
  EXPECT_EQ(main.ChartFX1->GetBandTolerances(), (std::array<double, 2>{1, 4}));
  ASSERT_TRUE(ChooseInChartMenu(*main.ChartFX1, "Tolerance band"));
  EXPECT_FALSE(main.ChartFX1->GetToleranceBand());
  EXPECT_EQ(ReadFile(ExePath("ToleranceBand.CFG")), "0\r\n");
  ASSERT_TRUE(ChooseInChartMenu(*main.ChartFX1, "Tolerance band"));
  EXPECT_EQ(ReadFile(ExePath("ToleranceBand.CFG")), "1\r\n") << "the change made here replaces the file";
}

// ToleranceBand.CFG cannot be written (a folder has its name): the band
// ticked in the main window is noted there and stays on in both windows for
// the run; cleared in the range window, it is noted again and the main
// window follows.
TEST_F(SharedSettingsWindowTest, AFailedWriteIsNotedAndTheBandHoldsForTheRun) {
  WriteFile(data.filePath("log.DAT"), LogText(120));
  PointFolderConfigAt(data.path());
  ASSERT_TRUE(QDir(exeDir.path()).mkdir("ToleranceBand.CFG"));
  frmQX770_GraphView main(exeDir.path());
  OpenLog(main);
  const QString notSaved = QStringLiteral("The setting could not be saved in %1")
                               .arg(QDir::toNativeSeparators(ExePath("ToleranceBand.CFG")));
  ASSERT_TRUE(ChooseInChartMenu(*main.ChartFX1, "Tolerance band"));
  EXPECT_TRUE(main.statusBar()->currentMessage().startsWith(notSaved))
      << main.statusBar()->currentMessage().toStdString();
  EXPECT_TRUE(main.ChartFX1->GetToleranceBand());
  bool inRange = false, mainFollows = true;
  QString noteOfRange;
  InRangeWindow(main, [&](frmQX770_GraphSub& sub) {
    inRange = sub.ChartFX1->GetToleranceBand();
    main.statusBar()->clearMessage();
    ASSERT_TRUE(ChooseInChartMenu(*sub.ChartFX1, "Tolerance band"));
    noteOfRange = main.statusBar()->currentMessage();
    mainFollows = main.ChartFX1->GetToleranceBand();
  });
  EXPECT_TRUE(inRange) << "the band held for the run opens in the range window";
  EXPECT_TRUE(noteOfRange.startsWith(notSaved)) << noteOfRange.toStdString();
  EXPECT_FALSE(mainFollows);
  EXPECT_TRUE(QFileInfo(ExePath("ToleranceBand.CFG")).isDir());
}

}  // namespace
}  // namespace qx770::test
