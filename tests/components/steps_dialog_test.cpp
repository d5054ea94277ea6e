// "Steps": what the dialog shows and copies for a hand-made analysis, in
// time and in records, and what a click, the keyboard and its buttons do.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "components/widgets/StepsDialog.h"
#include "components/widgets/ToleranceDialog.h"
#include "support/DesktopStandIns.h"
#include "support/ControllerPrograms.h"
#include "support/FocusWalk.h"

using namespace qx770;

namespace {

// Temperature: a soak that settled, a ramp whose rate was off, a jump.
// Humidity: a soak that never settled.
StepAnalysis Analysis(bool timesUsable) {
  // Everything here is set by hand, so the strings the tests expect depend on the dialog alone and
  // not on an analyser. loops[0] is shown under "Temperature" and loops[1] under "Humidity".
  StepAnalysis a;
  a.timesUsable = timesUsable;
  Step soak;
  soak.kind = StepKind::Soak;
  // Neighbouring steps share their boundary record: this soak ends on record 30 and the ramp
  // begins on it, so one row's End equals the next row's Start, 08:30:00.
  soak.first = 0, soak.last = 30;
  soak.svFrom = soak.svTo = 25;
  // Durations are seconds when the time stamps are usable and a count of records otherwise: 1800
  // shows as 0:30:00, 30 as plain 30. settlingTime follows the same rule, 240 s giving 0:04:00 and
  // 4 records giving 4.
  soak.duration = timesUsable ? 1800 : 30;
  soak.settledAt = 4;
  soak.settlingTime = timesUsable ? 240 : 4;
  soak.overshoot = 0.75;
  soak.halfRange = 0.2;
  soak.stdDev = 0.0816;
  // 29 / 31 is 0.9355, shown as 93.5%.
  soak.shareWithin = 29.0 / 31.0;
  // The Result cell needs both flags: judged and pass give PASS, judged alone (the ramp below)
  // gives FAIL, and a step that sets neither (the jump) leaves the cell empty.
  soak.judged = soak.pass = true;
  soak.number = 1;
  Step ramp;
  ramp.kind = StepKind::Ramp;
  ramp.first = 30, ramp.last = 90;
  ramp.svFrom = 25, ramp.svTo = 85;
  // 3661 s shows as 1:01:01 although Start and End lie exactly an hour apart, so a Duration worked
  // out from the labels instead of this field would fail the test.
  ramp.duration = timesUsable ? 3600 + 61 : 60;
  // 60 / 61 is 0.9836, shown as 0.984. The achieved 0.75 falls short of it by 23.75 %, which
  // agrees with the 24 % in the reason text below; that text is fixed and has to be changed by
  // hand along with the rates.
  ramp.programmedRate = 60.0 / 61.0;
  ramp.achievedRate = 0.75;
  ramp.maxLag = 3.5;
  ramp.shareWithin = 0.5;
  ramp.judged = true;
  ramp.number = 2;
  ramp.reason = "rate off by 24 %";
  // The jump gets no number and no figures, and its row must show those cells empty rather than as
  // zeros.
  Step jump;
  jump.kind = StepKind::Jump;
  jump.first = 90, jump.last = 91;
  jump.svFrom = 85, jump.svTo = -40;
  jump.duration = timesUsable ? 60 : 1;
  a.loops[0] = {soak, ramp, jump};
  // A copy of the temperature soak, so whatever is not overwritten stays: number 1, judged, the
  // duration of 1800 (or 30) and the spread figures.
  Step wet = soak;
  wet.loop = Loop::Humidity;
  wet.first = 0, wet.last = 91;
  wet.svFrom = wet.svTo = 60;
  // With no settling record the Settling cell reads "not settled", and Stability and Std. dev.
  // must be empty even though halfRange and stdDev still hold 0.2 and 0.0816 from the copy.
  wet.settledAt.reset();
  wet.settlingTime = 0;
  wet.overshoot = 0;
  wet.shareWithin = 1.0 / 1000;
  wet.pass = false;
  wet.reason = "not settled";
  a.loops[1] = {wet};
  return a;
}

// Record i at 08:00 + i minutes.
QString Label(std::size_t i) {
  // Record 90 gives 8 + 90 / 60 = 9 and 90 % 60 = 30, so 09:30:00. The hour does not wrap, so this
  // suits only the small record numbers used here.
  return QStringLiteral("2026-03-02 %1:%2:00")
      .arg(8 + i / 60, 2, 10, QLatin1Char('0'))
      .arg(i % 60, 2, 10, QLatin1Char('0'));
}

// When seen is given, each analysis writes the tolerances it was called with there, so it holds
// those of the latest run. The pointer is kept inside the source, so its target must outlive the
// dialog. The {1, 0} goes with the decimals expected in the SV column: temperature 25.0, humidity
// 60.
StepsSource Source(bool timesUsable, StepTolerances* seen = nullptr) {
  return StepsSource{StatisticsRange{0, 91, 200},
                     [timesUsable, seen](const StepTolerances& t) {
                       if (seen) *seen = t;
                       return Analysis(timesUsable);
                     },
                     Label,
                     {1, 0},
                     std::nullopt};
}

// Mnemonic ampersands are stripped from a copy of the text, so callers pass the plain caption. The
// result is null when no button matches, and callers use it unchecked: a renamed button has to be
// renamed in the tests too.
QPushButton* Button(QWidget* dialog, const QString& text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text().remove(QLatin1Char('&')) == text) return b;
  return nullptr;
}

}  // namespace

// Each row has 16 tab-separated cells, and empty ones keep their tabs, so a value in the wrong
// column fails. The empty string between the tables is a blank line; the one at the end comes from
// the closing line break.
TEST(StepsDialogTest, CopiesBothTablesWithTheirHeaders) {
  const struct {
    bool times;
    QStringList want;
  } cases[] = {
      {true,
       {"Temperature",
        "No.\tStep\tStart\tEnd\tDuration\tSV (°C)\tSettling\tOvershoot (°C)\tStability ± (°C)\tStd. dev. (°C)\tWithin "
        "tolerance\tProgrammed rate (°C/min)\tAchieved rate (°C/min)\tMax. lag (°C)\tResult\tNotes",
        "1\tSoak\t2026-03-02 08:00:00\t2026-03-02 08:30:00\t0:30:00\t25.0\t0:04:00\t0.75\t± "
        "0.20\t0.08\t93.5%\t\t\t\tPASS\t",
        "2\tRamp\t2026-03-02 08:30:00\t2026-03-02 09:30:00\t1:01:01\t25.0 → "
        "85.0\t\t\t\t\t50.0%\t0.984\t0.750\t3.50\tFAIL\t"
        "rate off by 24 %",
        "\tJump\t2026-03-02 09:30:00\t2026-03-02 09:31:00\t0:01:00\t85.0 → -40.0\t\t\t\t\t\t\t\t\t\t", "", "Humidity",
        "No.\tStep\tStart\tEnd\tDuration\tSV (%RH)\tSettling\tOvershoot (%RH)\tStability ± (%RH)\tStd. dev. (%RH)\tWithin "
        "tolerance\tProgrammed rate (%RH/min)\tAchieved rate (%RH/min)\tMax. lag (%RH)\tResult\tNotes",
        "1\tSoak\t2026-03-02 08:00:00\t2026-03-02 09:31:00\t0:30:00\t60\tnot settled\t0.00\t\t\t0.1%\t\t\t\tFAIL\tnot "
        "settled",
        ""}},
      {false,
       {"Temperature",
        "No.\tStep\tStart\tEnd\tDuration (records)\tSV (°C)\tSettling (records)\tOvershoot (°C)\tStability ± (°C)\tStd. "
        "dev. (°C)\tWithin tolerance\tProgrammed rate (°C/record)\tAchieved rate (°C/record)\tMax. lag (°C)\tResult\tNotes",
        "1\tSoak\t2026-03-02 08:00:00\t2026-03-02 08:30:00\t30\t25.0\t4\t0.75\t± 0.20\t0.08\t93.5%\t\t\t\tPASS\t",
        "2\tRamp\t2026-03-02 08:30:00\t2026-03-02 09:30:00\t60\t25.0 → "
        "85.0\t\t\t\t\t50.0%\t0.984\t0.750\t3.50\tFAIL\trate off "
        "by 24 %",
        "\tJump\t2026-03-02 09:30:00\t2026-03-02 09:31:00\t1\t85.0 → -40.0\t\t\t\t\t\t\t\t\t\t", "", "Humidity",
        "No.\tStep\tStart\tEnd\tDuration (records)\tSV (%RH)\tSettling (records)\tOvershoot (%RH)\tStability ± (%RH)\tStd. "
        "dev. (%RH)\tWithin tolerance\tProgrammed rate (%RH/record)\tAchieved rate (%RH/record)\tMax. lag (%RH)\tResult\t"
        "Notes",
        "1\tSoak\t2026-03-02 08:00:00\t2026-03-02 09:31:00\t30\t60\tnot settled\t0.00\t\t\t0.1%\t\t\t\tFAIL\tnot settled",
        ""}},
  };
  for (const auto& c : cases) {
    StepsDialog dialog(nullptr, Source(c.times), StepTolerances{});
    dialog.show();
    // The clipboard outlives each dialog. Were the second Copy to do nothing, the first case's
    // text would still be there and fail on the headers, which differ between time and records.
    QTest::mouseClick(Button(&dialog, "Copy"), Qt::LeftButton);
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
    // Must stop the test on a mismatch, since the loop below indexes the expected list by the
    // copied line count.
    ASSERT_EQ(lines.size(), c.want.size()) << QGuiApplication::clipboard()->text().toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i], c.want[i]) << "times " << c.times << ", line " << i;
    // The line above the tables says when the figures are in records.
    bool said = false;
    for (const QLabel* l : dialog.findChildren<QLabel*>())
      said = said || (l->isVisible() && l->text().contains("no usable time stamps"));
    // Checked both ways: the remark must be visible without usable times and absent with them.
    EXPECT_EQ(said, !c.times);
  }
}

// A click on a row, or Enter on the focused row, chooses that step's
// records; the arrows move between rows, Tab leaves the table.
TEST(StepsDialogTest, ARowChosenByMouseOrKeyboardGivesItsRecords) {
  StepsDialog dialog(nullptr, Source(true), StepTolerances{});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  std::vector<std::pair<std::size_t, std::size_t>> chosen;
  QObject::connect(&dialog, &StepsDialog::StepChosen, [&](std::size_t a, std::size_t b) { chosen.emplace_back(a, b); });
  QTableWidget* temp = dialog.Table(Loop::Temperature);
  QTableWidget* humi = dialog.Table(Loop::Humidity);
  // Row 1 is the ramp; column 3 is just one cell of it, as a click anywhere in the row should do.
  // visualRect gives viewport coordinates, hence the click on the viewport and not on the table.
  const QRect ramp = temp->visualRect(temp->model()->index(1, 3));
  QTest::mouseClick(temp->viewport(), Qt::LeftButton, {}, ramp.center());
  EXPECT_TRUE(temp->hasFocus());
  // Down only moves to the jump's row. Were it to choose a step by itself, the list checked below
  // would hold more than three entries.
  QTest::keyClick(temp, Qt::Key_Down);
  QTest::keyClick(temp, Qt::Key_Return);
  QTest::keyClick(temp, Qt::Key_Tab);
  EXPECT_TRUE(humi->hasFocus());
  // No arrow key comes first: the humidity table's only row must already be current when Tab
  // brings the focus. This is the keypad's Enter, where the temperature table was given Return.
  QTest::keyClick(humi, Qt::Key_Enter);
  EXPECT_EQ(chosen, (std::vector<std::pair<std::size_t, std::size_t>>{{30, 90}, {90, 91}, {0, 91}}));
  EXPECT_TRUE(dialog.isVisible()) << "Enter on a row does not close the dialog";
  QTest::keyClick(humi, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
}

// "Tolerances..." analyses again with what the user set there, and says so;
// "Test Report..." asks for the report.
// Tab goes round every control, a table taking one stop; each button has a
// key of its own.
TEST(StepsDialogTest, TheKeyboardReachesEveryControl) {
  StepsDialog dialog(nullptr, Source(true), StepTolerances{});
  test::ExpectEveryControlReachedByTab(dialog);
}

TEST(StepsDialogTest, TolerancesAndTestReportButtons) {
  // Declared before the dialog, whose source keeps a pointer to it, so that it is destroyed after
  // the dialog.
  StepTolerances seen;
  StepsDialog dialog(nullptr, Source(true, &seen), StepTolerances{});
  dialog.show();
  int reports = 0, changes = 0;
  QObject::connect(&dialog, &StepsDialog::TestReportRequested, [&] { ++reports; });
  QObject::connect(&dialog, &StepsDialog::TolerancesChanged, [&](const StepTolerances&) { ++changes; });
  // Set up before the click, because the click opens the tolerance dialog and the checks after it
  // expect that dialog to have been answered already. The class name given at the end is what the
  // static_cast inside relies on.
  desktop::AnswerNextDialog(
      [](QWidget* tolerances) {
        auto* box = static_cast<ToleranceDialog*>(tolerances)->txtTolRate;
        box->setFocus();
        // Selecting everything first makes the typed 25 replace the present value instead of being
        // inserted into it.
        box->selectAll();
        QTest::keyClicks(box, "25");
        QTest::keyClick(box, Qt::Key_Return);
      },
      "qx770::ToleranceDialog");
  QTest::mouseClick(Button(&dialog, "Tolerances..."), Qt::LeftButton);
  // The new rate reached the analysis, while the temperature band, not touched in the dialog, kept
  // its default of 2.0.
  EXPECT_EQ(seen.ratePercent, 25.0);
  EXPECT_EQ(seen.band[0], 2.0);
  EXPECT_EQ(changes, 1);
  bool shown = false;
  for (const QLabel* l : dialog.findChildren<QLabel*>())
    shown = shown || l->text() == "Tolerances: ± 2 °C, ± 5 %RH, rate ± 25 %";
  EXPECT_TRUE(shown);
  QPushButton* report = Button(&dialog, "Test Report...");
  report->setFocus();
  QTest::keyClick(report, Qt::Key_Return);
  EXPECT_EQ(reports, 1);
}

// What is not judged shows: above the tables and at the head of Copy, the
// analysis' notes; in a row, why it is not judged and its glitches.
TEST(StepsDialogTest, SaysWhatIsNotJudged) {
  StepsSource source = Source(true);
  // Only the analysis is replaced; the labels still come from Source, so record 10 reads 08:10:00.
  source.analyse = [](const StepTolerances&) {
    StepAnalysis a = Analysis(true);
    // One glitch of a single record, given as first and last, inside the soak's records 0 to 30.
    a.loops[0][0].glitches = {{10, 10}};
    Step off;
    off.loop = Loop::Humidity;
    off.kind = StepKind::Off;
    off.first = 0, off.last = 91;
    // 91 minutes in seconds, from record 0 to record 91, shown as 1:31:00.
    off.duration = 5460;
    a.loops[1] = {off};
    return a;
  };
  StepsDialog dialog(nullptr, source, StepTolerances{});
  dialog.show();
  const QStringList lines = dialog.TableText().split('\n');
  ASSERT_GE(lines.size(), 8);
  EXPECT_EQ(lines[0], "Humidity off:\t1 stretch with SV 0.0 and MV 0, not judged: 2026-03-02 08:00:00 to "
                      "2026-03-02 09:31:00");
  EXPECT_EQ(lines[1], "SV glitches:\ttemperature 1, read as the step around them and noted in it");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Temperature");
  // A glitch is only noted: the soak keeps its PASS.
  EXPECT_TRUE(lines[5].endsWith("\tPASS\tSV glitch at 2026-03-02 08:10:00")) << lines[5].toStdString();
  EXPECT_TRUE(lines.contains("\tLoop off\t2026-03-02 08:00:00\t2026-03-02 09:31:00\t1:31:00\t0\t\t\t\t\t\t\t\t\t\tnot "
                             "judged: loop off"))
      << lines.join('\n').toStdString();
  // The label has a space after "Humidity off:" where the copied text has a tab, so the two are
  // matched separately.
  bool shown = false;
  for (const QLabel* l : dialog.findChildren<QLabel*>())
    shown = shown || (l->isVisible() && l->text().contains("Humidity off: 1 stretch"));
  EXPECT_TRUE(shown);
}

// A program that repeats: the cycle table stands first, its rows and Copy
// as the program wrote the cycles, a row chosen by mouse or Enter zooms to
// the cycle's records, and Tab goes on from it to the loops' tables. A
// program without repeats has no cycle table (the tests above).
TEST(StepsDialogTest, CyclesHaveATableOfTheirOwn) {
  using namespace qx770::programs;
  // Segments are kind, SV and seconds, with a record every 60 s. After a lead-in soak at 23 and a
  // jump come three cycles of four segments, cold soak, ramp, hot soak and jump back, then a tail
  // soak. starts therefore becomes 2, 6, 10 and 14.
  Program p;
  p.interval = 60;
  std::vector<std::size_t> starts;  // segments where each cycle begins, and the tail
  p.temperature = {{StepKind::Soak, 23, 1200}, {StepKind::Jump, 25, 0}};
  for (int k = 0; k < 3; ++k) {
    starts.push_back(p.temperature.size());
    p.temperature.insert(p.temperature.end(), {{StepKind::Soak, 25, 600}, {StepKind::Ramp, 85, 1800},
                                               {StepKind::Soak, 85, 1800}, {StepKind::Jump, 25, 0}});
  }
  starts.push_back(p.temperature.size());
  p.temperature.push_back({StepKind::Soak, 25, 900});
  // Shared, because both the label function and the analysis keep using the data for as long as
  // the dialog holds the source.
  const auto g = std::make_shared<Generated>(Generate(p, 7));
  const auto label = [g](std::size_t i) { return QString::fromStdString(std::string(g->data.Labels[i])); };
  StepsSource source{StatisticsRange{0, g->data.Count() - 1, g->data.Count()},
                     [g](const StepTolerances& t) { return AnalyseSteps(g->data, 0, g->data.Count() - 1, t); },
                     label,
                     {1, 1},
                     std::nullopt};
  StepsDialog dialog(nullptr, source, StepTolerances{});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTableWidget* cycles = dialog.CycleTable();
  ASSERT_TRUE(cycles->isVisible());
  ASSERT_EQ(cycles->rowCount(), 3);
  std::vector<std::pair<std::size_t, std::size_t>> want, chosen;
  // A cycle ends on the first record of what follows it, so the third one needs the tail's start,
  // the fourth entry in starts.
  for (std::size_t k = 0; k < 3; ++k) want.emplace_back(g->segments[0][starts[k]].first, g->segments[0][starts[k + 1]].first);
  QObject::connect(&dialog, &StepsDialog::StepChosen, [&](std::size_t a, std::size_t b) { chosen.emplace_back(a, b); });
  EXPECT_TRUE(dialog.Table(Loop::Temperature)->hasFocus()) << "the focus starts where it did without cycles";
  // Row 1 is the second cycle; Down then moves to the third without choosing it, so exactly
  // want[1] and want[2] are expected.
  QTest::mouseClick(cycles->viewport(), Qt::LeftButton, {}, cycles->visualRect(cycles->model()->index(1, 2)).center());
  QTest::keyClick(cycles, Qt::Key_Down);
  QTest::keyClick(cycles, Qt::Key_Return);
  EXPECT_TRUE(cycles->hasFocus());
  EXPECT_EQ(chosen, (std::vector<std::pair<std::size_t, std::size_t>>{want[1], want[2]}));
  QTest::keyClick(cycles, Qt::Key_Tab);
  EXPECT_TRUE(dialog.Table(Loop::Temperature)->hasFocus());
  QTest::keyClick(dialog.Table(Loop::Temperature), Qt::Key_Backtab);
  EXPECT_TRUE(cycles->hasFocus());

  const QStringList lines = dialog.TableText().split('\n');
  ASSERT_GE(lines.size(), 6);
  // Outside the cycles: the lead-in soak, the tail soak and humidity's soak.
  EXPECT_EQ(lines[0], "Cycles\tPASS: 3 of 3 cycles, 3 of 3 other steps");
  EXPECT_EQ(lines[1], "No.\tStart\tEnd\tRecords\tDuration\tHot soak (85.0 °C)\tHot within\tCold soak (25.0 °C)\tCold "
                      "within\tRate up (°C/min)\tRate down (°C/min)\tResult\tNotes");
  for (std::size_t k = 0; k < 3; ++k) {
    const QStringList cells = lines[int(k) + 2].split('\t');
    ASSERT_EQ(cells.size(), 13);
    EXPECT_EQ(cells[1], label(want[k].first));
    EXPECT_EQ(cells[2], label(want[k].second));
    // Records are shown counting from 1 while the indexes count from 0, so both ends are raised by
    // one.
    EXPECT_EQ(cells[3], QStringLiteral("%1–%2").arg(want[k].first + 1).arg(want[k].second + 1));
    // The difference of the indexes is the length in minutes: a span of 70 records must read
    // 1:10:00.
    const long long minutes = (long long)(want[k].second - want[k].first);  // a record a minute
    EXPECT_EQ(cells[4], QStringLiteral("%1:%2:00").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0')));
    // Offset 2 within a cycle is the hot soak, after the cold soak and the ramp. The expected text
    // has a fixed hour of 0, so the soak must stay under an hour; 1800 s reads 0:30:00.
    const long long hot = std::llround(g->segments[0][starts[k] + 2].seconds);
    EXPECT_EQ(cells[5], QStringLiteral("0:%1:%2").arg(hot / 60, 2, 10, QLatin1Char('0')).arg(hot % 60, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(cells[11], "PASS");
  }
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "Temperature");
}
