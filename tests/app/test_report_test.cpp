// The test report as a user reads it: the PDF read back by poppler (text as
// laid out, word boxes, fonts, page size, pixels) against figures worked out
// by hand on small chamber programs; and "Test Report..." in the main window:
// the Save dialog's proposal, ".pdf", the questions, the shown log, the
// status bar.
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <cstring>
#include <map>

#include "app/AppFixture.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartCodes.h"
#include "components/chart/ChartComponent.h"
#include "components/chart/NotesOverlay.h"
#include "components/widgets/FileListComponent.h"
#include "components/widgets/StepsDialog.h"
#include "components/widgets/ToleranceDialog.h"
#include "data/LogReader.h"
#include "graph/ChartSetup.h"
#include "graph/GraphSetupControls.h"
#include "graph/TestReport.h"
#include "support/ChamberLogs.h"
#include "support/ControllerPrograms.h"
#include "support/DesktopStandIns.h"
#include "support/PopupMenus.h"
#include "support/ReportPdf.h"

namespace qx770::test {
namespace {

using desktop::ReadReportPdf;
using desktop::ReportPdf;

class TestReportTest : public AppFixture {
 protected:
  // The report of every record of the log text, written by WriteTestReport.
  ReportPdf Report(const std::string& log, const QString& name, const QLocale& locale = QLocale::c(),
                   const ChartComponent* look = nullptr, StepTolerances tolerances = {}, bool allSteps = false,
                   ReportFields fields = {}, const std::function<void(std::shared_ptr<const TrendDataSet>)>& read = {}) {
    const QString dat = data.filePath(name);
    WriteFile(dat, log);
    auto set = std::make_shared<TrendDataSet>();
    EXPECT_TRUE(ReadLogFile(QFileInfo(dat).filesystemFilePath(), *set).ok);
    if (read) read(set);
    pdf = data.filePath(QFileInfo(name).completeBaseName() + "-report.pdf");
    QString error;
    const TestReportRequest request{
        MakeReportSubject({{name}, 0}, set, 0, set->Count() - 1, tolerances, "Tolerance.CFG", fields), look, locale,
        allSteps};
    EXPECT_TRUE(WriteTestReport(pdf, request, &error))
        << error.toStdString();
    return ReadReportPdf(pdf);
  }
  QString pdf;
};

// One line of the report, as laid out, that matches pattern; fails when
// there is not exactly one.
QString OneLine(const ReportPdf& report, const QString& pattern) {
  const QStringList lines = report.Lines(pattern);
  EXPECT_EQ(lines.size(), 1) << pattern.toStdString() << "\n" << report.text.join("\f").toStdString();
  return lines.value(0);
}

TEST_F(TestReportTest, PassingProgramReadsAsWorkedOutByHand) {
  const ReportPdf r = Report(ChamberLogText(SoakRampSoak(false)), "CHAMBER.DAT");
  ASSERT_GE(r.pages, 2);
  const QString first = r.text.value(0);
  // Three temperature steps and one humidity step, all within ±2 °C, ±5 %.
  EXPECT_TRUE(first.contains("PASS: 4 of 4 steps")) << first.toStdString();
  EXPECT_TRUE(first.contains(QRegularExpression(R"(First record:\s+2026-03-02 08:00:00 \(record 1\))")));
  EXPECT_TRUE(first.contains(QRegularExpression(R"(Last record:\s+2026-03-02 09:00:00 \(record 61\))")));
  EXPECT_TRUE(first.contains(QRegularExpression(R"(Records:\s+61\n)")));
  EXPECT_TRUE(first.contains(QRegularExpression(R"(Tolerances:\s+± 2 °C, ± 5 %RH, rate ± 10 %)")));

  // Statistics: SV = 11 x 25 + (27 + 29 + ... + 85) + 20 x 85 = 3655 over
  // 61 records: mean 59.918; sample deviation 24.305 (computed apart).
  OneLine(r, R"(^\s*TEMP\. SV \(°C\)\s+25\.00\s+85\.00\s+59\.92\s+24\.31\s*$)");
  OneLine(r, R"(^\s*TEMP\. PV \(°C\)\s+25\.00\s+85\.00\s+59\.92\s+24\.31\s*$)");
  OneLine(r, R"(^\s*HUMI\. SV \(%RH\)\s+50\.00\s+50\.00\s+50\.00\s+0\.00\s*$)");
  OneLine(r, R"(^\s*TEMP\. PV-SV \(°C\)\s+2\.00\s+0\.00\s+100\.0%\s+0\s*$)");

  // Steps, numbered per loop; steps meet at a record: the ramp runs from
  // 08:10 (the soak's last record) to 08:40. PV on SV throughout, so each
  // soak settles at once with no overshoot and holds ± 0.00, and the ramp,
  // within tolerance throughout, climbs (85.0 - 25.0) / 30 min = 2.000 °C a minute, as set.
  OneLine(
      r,
      R"(^\s*1\s+Soak\s+08:00:00\s+08:10:00\s+1–11\s+0:10:00\s+25\.0\s+0:00:00\s+0\.00\s+± 0\.00\s+0\.00\s+100\.0%\s+PASS\s*$)");
  OneLine(r, R"(^\s*2\s+Ramp\s+08:10:00\s+08:40:00\s+11–41\s+0:30:00\s+25\.0 → 85\.0\s+100\.0%\s+2\.000\s+2\.000\s+0\.00\s+PASS\s*$)");
  OneLine(
      r,
      R"(^\s*3\s+Soak\s+08:40:00\s+09:00:00\s+41–61\s+0:20:00\s+85\.0\s+0:00:00\s+0\.00\s+± 0\.00\s+0\.00\s+100\.0%\s+PASS\s*$)");
  // Humidity: one soak over the whole hour.
  OneLine(
      r,
      R"(^\s*1\s+Soak\s+08:00:00\s+09:00:00\s+1–61\s+1:00:00\s+50\.0\s+0:00:00\s+0\.00\s+± 0\.00\s+0\.00\s+100\.0%\s+PASS\s*$)");
  EXPECT_TRUE(r.Lines(R"(FAIL\s*$|FAIL: )").isEmpty());
  EXPECT_EQ(r.Lines(R"(^\s*2026-03-02\s*$)").size(), 2) << "each table's date, on a row of its own";
}

// A PV field "abc" is a missing reading: the statistics come from the other
// five records and the subject counts the field.
TEST_F(TestReportTest, AFieldWithoutANumberIsLeftOutAndCounted) {
  const double kGarbled = 99.9;  // written as "abc"
  std::string log = ChamberLogText({{25, 25.0, 50, 50}, {25, 24.5, 50, 50}, {25, kGarbled, 50, 50},
                                    {25, 26.0, 50, 50}, {25, 25.5, 50, 50}, {25, 25.0, 50, 50}});
  log.replace(log.find("\t99.9\t"), 6, "\tabc\t");
  const ReportPdf r = Report(log, "GARBLED.DAT");
  // PV 25.0, 24.5, 26.0, 25.5, 25.0: mean 25.2, squares of the deviations
  // 0.04 + 0.49 + 0.64 + 0.09 + 0.04 = 1.30, sample deviation sqrt(1.30 / 4) = 0.570.
  OneLine(r, R"(^\s*TEMP\. PV \(°C\)\s+24\.50\s+26\.00\s+25\.20\s+0\.57\s*$)");
  // Largest |PV - SV| 1.00 (26.0), all five compared within ± 2 °C.
  OneLine(r, R"(^\s*TEMP\. PV-SV \(°C\)\s+2\.00\s+1\.00\s+100\.0%\s+0\s*$)");
  EXPECT_TRUE(r.text.value(0).contains(QRegularExpression(R"(Unreadable fields:\s+1\n)"))) << r.text.value(0).toStdString();
}

TEST_F(TestReportTest, FailingSoakIsNamedInTheVerdictAndItsRow) {
  const ReportPdf r = Report(ChamberLogText(SoakRampSoak(true)), "CHAMBER.DAT");
  // The last temperature soak sits 3 °C below SV (band 2) from 08:41 to its
  // end: it never settles. PV came from below and stays below: no
  // overshoot. Within: 08:40 only, 1 of 21 records (4.8%).
  EXPECT_EQ(OneLine(r, R"(^\s*FAIL: )").trimmed(), "FAIL: 1 of 4 steps; first: step 3, temperature, not settled");
  OneLine(
      r,
      R"(^\s*3\s+Soak\s+08:40:00\s+09:00:00\s+41–61\s+0:20:00\s+85\.0\s+–\s+0\.00\s+4\.8%\s+FAIL\s+not settled\s*$)");
  EXPECT_EQ(r.Lines(R"(^\s*[12]\s+(Soak|Ramp)\s.*PASS\s*$)").size(), 3) << "steps 1 and 2 and humidity's 1 pass";
  // PV 3 °C off over the last 20 of 61 records: 41 within (67.2%), the
  // longest stretch outside 20 records from 08:41.
  OneLine(r, R"(^\s*TEMP\. PV-SV \(°C\)\s+2\.00\s+3\.00\s+67\.2%\s+20\s+2026-03-02 08:41:00\s*$)");
  // PV = 3655 - 20 x 3 = 3595 over 61: mean 58.934; deviation 23.294.
  OneLine(r, R"(^\s*TEMP\. PV \(°C\)\s+25\.00\s+85\.00\s+58\.93\s+23\.29\s*$)");

  // A band of ±4 °C takes the soak in.
  const ReportPdf wider = Report(ChamberLogText(SoakRampSoak(true)), "CHAMBER.DAT", QLocale::c(), nullptr,
                                 StepTolerances{{4.0, 5.0}, 10.0});
  EXPECT_TRUE(wider.text.value(0).contains("PASS: 4 of 4 steps"));
  EXPECT_TRUE(wider.text.value(0).contains("± 4 °C, ± 5 %RH"));
}

// The PDF's text reads back as written, for a script that searches reports:
// no letters joined into one glyph ("ff", "ffi"), Korean names whole.
TEST_F(TestReportTest, TextReadsBackAsWritten) {
  // The ramp's PV climbs 1.5 °C a minute where SV climbs 2.0: rate off by 25 %.
  std::vector<ChamberRecord> program = SoakRampSoak(false);
  for (int i = 11; i <= 40; ++i) program[std::size_t(i)].tempPv = 25.0 + 1.5 * (i - 10);
  for (const char* name : {"occupancy-office.DAT", "\xEC\x8B\x9C\xED\x97\x98\xEC\x8B\xA4-office.DAT"}) {
    SCOPED_TRACE(name);
    const ReportPdf r = Report(ChamberLogText(program), QString::fromUtf8(name));
    const QString all = r.text.join("\f");
    EXPECT_TRUE(all.contains("rate off by 25 %")) << all.toStdString();
    EXPECT_TRUE(all.contains("Test report: " + QString::fromUtf8(name)));
    EXPECT_FALSE(all.contains(QRegularExpression(QStringLiteral("[\uFB00-\uFB06]")))) << "a ligature";
  }
}

// The door opened for eight minutes in the last soak (PV 6 °C down at
// 08:48..08:55, band 2 °C): a FAIL, until a note excuses 08:47..08:55. Then
// the verdict passes and says so, the stretch stands under it, the notes in
// the log's records fill the table "Notes" and the one outside them is
// counted; the figures skip the nine excused records, the series keep them.
TEST_F(TestReportTest, AnExcusedStretchIsListedAndLeftOutOfTheFigures) {
  std::vector<ChamberRecord> program = SoakRampSoak(false);
  for (std::size_t i = 48; i <= 55; ++i) program[i].tempPv = 79.0;
  const std::string log = ChamberLogText(program);
  EXPECT_TRUE(Report(log, "DOOR.DAT").text.value(0).contains(
      "FAIL: 1 of 4 steps; first: step 3, temperature, out of tolerance at 08:48:00 for 0:08:00"));

  auto set = std::make_shared<TrendDataSet>();
  ASSERT_TRUE(ReadLogFile(QFileInfo(data.filePath("DOOR.DAT")).filesystemFilePath(), *set).ok);
  ReportSubject subject = MakeReportSubject({{"DOOR.DAT"}, 0}, set, 0, set->Count() - 1, {}, "Tolerance.CFG", {});
  subject.notes = ParseNotes("2026-03-02 08:20:00\t\t\tsample photo\n"
                             "2026-03-02 08:47:00\t2026-03-02 08:55:00\texcused\tdoor opened to look at the samples\n"
                             "2026-03-03 10:00:00\t\t\tafter the log\n")
                      .Notes();
  subject.notesFrom = {"DOOR.DAT.notes"};
  QString error;
  ASSERT_TRUE(WriteTestReport(pdf, {subject, nullptr, QLocale::c(), false}, &error)) << error.toStdString();
  const ReportPdf r = ReadReportPdf(pdf);
  const QString first = r.text.value(0);
  EXPECT_EQ(OneLine(r, R"(^\s*PASS: )").trimmed(), "PASS: 4 of 4 steps, 1 stretch excused (0:08:00)");
  EXPECT_TRUE(first.contains(QRegularExpression(
      R"(Excused:\s+2026-03-02 08:47:00 to 2026-03-02 08:55:00, 0:08:00: door opened to look at the samples\n)")))
      << first.toStdString();
  EXPECT_TRUE(first.contains(QRegularExpression(R"(Notes:\s+2 in the records reported \(DOOR\.DAT\.notes\); 1 outside them\n)")));
  OneLine(r, R"(^\s*Time\s+End\s+Excused\s+Text\s*$)");
  OneLine(r, R"(^\s*2026-03-02 08:20:00\s+sample photo\s*$)");
  OneLine(r, R"(^\s*2026-03-02 08:47:00\s+2026-03-02 08:55:00\s+yes\s+door opened to look at the samples\s*$)");
  EXPECT_TRUE(r.Lines("after the log").isEmpty());
  // Soak 3, records 41..61: 21, of which 47..55 (nine) excused; the other
  // twelve on SV: 100.0%, no overshoot, ± 0.00.
  OneLine(
      r,
      R"(^\s*3\s+Soak\s+08:40:00\s+09:00:00\s+41–61\s+0:20:00\s+85\.0\s+0:00:00\s+0\.00\s+± 0\.00\s+0\.00\s+100\.0%\s+PASS\s*$)");
  // The whole log: 61 - 9 = 52 records compared, all on SV. The series keep
  // the door: PV = 3655 - 8 x 6 = 3607 over 61, mean 59.131.
  OneLine(r, R"(^\s*TEMP\. PV-SV \(°C\)\s+2\.00\s+0\.00\s+100\.0%\s+0\s*$)");
  OneLine(r, R"(^\s*TEMP\. PV \(°C\)\s+25\.00\s+85\.00\s+59\.13\s+)");
}

// Landscape paper of the locale's measurement system; several pages for a
// long program, each with the log's name and "Page n of N".
TEST_F(TestReportTest, LandscapePagesOfTheLocalesPaperEachWithNameAndNumber) {
  struct Case {
    QLocale locale;
    QSizeF points;
  };
  for (const Case& c : {Case{QLocale(QLocale::German, QLocale::Germany), {841.89, 595.28}},  // A4
                        Case{QLocale(QLocale::English, QLocale::UnitedKingdom), {841.89, 595.28}},
                        Case{QLocale(QLocale::English, QLocale::UnitedStates), {792, 612}}}) {  // Letter
    SCOPED_TRACE(c.locale.name().toStdString());
    const ReportPdf r = Report(ChamberLogText(ManySteps(20)), "LONG_RUN.DAT", c.locale);
    EXPECT_NEAR(r.size.width(), c.points.width(), 1);
    EXPECT_NEAR(r.size.height(), c.points.height(), 1);
    ASSERT_GE(r.pages, 3) << "80 temperature steps fill more than one page";
    for (int p = 1; p <= r.pages; ++p) {
      SCOPED_TRACE(p);
      EXPECT_TRUE(r.text[p - 1].contains("Test report: LONG_RUN.DAT"));
      EXPECT_TRUE(r.text[p - 1].contains(QStringLiteral("Page %1 of %2").arg(p).arg(r.pages)));
    }
    // Every judged step has its row: 79 temperature steps and 1 humidity
    // step; the last ramp runs into the log's end, cut and not judged.
    EXPECT_EQ(r.Lines(R"(^\s*\d+\s+(Soak|Ramp)\s.*PASS\s*$)").size(), 80);
    EXPECT_EQ(r.Lines(R"(^\s*79\s+Soak\s)").size(), 1);
    // Page 1, the statistics and the 20 cycles, and the last page.
    EXPECT_GE(r.Lines(R"(Temperature steps \(continued\))").size(), r.pages - 4);
  }
}

// A log too long for 20 pages, its program repeating 600 times: the PDF
// holds the failed cycles and steps, the first and last cycle and their
// steps, says where every step is, and the .tsv beside it holds every step,
// each printed row cell for cell; --all-steps prints them all.
TEST_F(TestReportTest, LongCyclingLogHoldsTheFailedCyclesAndStepsWithEveryStepInTheTsv) {
  std::vector<ChamberRecord> program = ManySteps(600);  // 2,400 temperature steps, 4 a cycle
  for (std::size_t cycle : {100u, 400u})                // two soaks at 30.0 held 3 °C low: not settled
    for (std::size_t k = 0; k < 10; ++k) program[cycle * 40 + 20 + k].tempPv = 27.0;
  const ReportPdf r = Report(ChamberLogText(program), "LONG.DAT");
  const QString all = r.text.join("\f");
  // The last cycle ends in a ramp cut by the log's end: shown, not judged.
  EXPECT_TRUE(all.contains("FAIL: 2 of 599 cycles; first: cycle 101, step 3, temperature, not settled"))
      << all.toStdString();
  EXPECT_EQ(r.Lines(R"(^\s*(101|401)\s.*\bFAIL\b\s+step 3, temperature, not settled)").size(), 2u);
  EXPECT_EQ(r.Lines(R"(^\s*600\s.*not judged: cut)").size(), 1u);
  EXPECT_TRUE(all.contains("LONG-report-steps.tsv")) << "the PDF names the table";
  // Each low soak fails, and so does the ramp after it, which starts 3 °C
  // low (its reason may wrap onto a line of its own). The last ramp runs
  // into the log's end: cut, not judged.
  EXPECT_EQ(r.Lines(R"(^\s*\d+\s+(Soak|Ramp)\s.*\bFAIL\b)").size(), 4u);

  QFile tsv(data.filePath("LONG-report-steps.tsv"));
  ASSERT_TRUE(tsv.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(tsv.readAll()).split("\r\n");
  ASSERT_GE(lines.size(), 2406);
  EXPECT_EQ(lines[0], "Temperature steps");
  EXPECT_TRUE(lines[1].startsWith("No.\tStep\tStart\tEnd\tRecords\t")) << lines[1].toStdString();
  std::map<QString, QString> temperature;  // number -> the row's cells, spaced as the PDF's text
  for (int i = 2; i < lines.size() && !lines[i].isEmpty(); ++i)
    temperature[lines[i].section('\t', 0, 0)] = lines[i].split('\t').join(' ').simplified();
  EXPECT_EQ(temperature.size(), 2400u) << "every step";
  // A printed row's words (a time stamp may wrap onto a second line) come
  // in the .tsv's row in the same order.
  int compared = 0;
  for (const QString& line : r.Lines(R"(^\s*\d+\s+(Soak|Ramp)\s)")) {
    const QStringList printed = line.simplified().split(' ');
    if (printed[0] == "1" && printed.contains("1–24,000")) continue;  // humidity's one soak
    ASSERT_TRUE(line.contains(QRegularExpression(R"(\s[\d,]+–[\d,]+\s.*\b(PASS|FAIL)\b)"))) << "one line a step";
    ASSERT_TRUE(temperature.count(printed[0])) << printed[0].toStdString();
    const QStringList cells = temperature[printed[0]].split(' ');
    qsizetype at = 0;
    for (const QString& word : printed) at = cells.indexOf(word, at) + 1;
    EXPECT_GT(at, 0) << line.toStdString() << "\n" << temperature[printed[0]].toStdString();
    ++compared;
  }
  EXPECT_EQ(compared, 4 + 4 + 3) << "the failed rows, the first and the last cycle's (its last, cut, has no number)";
  EXPECT_EQ(r.Lines(R"(^\s*2399\s+Soak\s)").size(), 1) << "the last step judged";

  const ReportPdf every = Report(ChamberLogText(program), "LONG.DAT", QLocale::c(), nullptr, {}, true);
  EXPECT_GT(every.pages, r.pages);
  EXPECT_EQ(every.Lines(R"(^\s*\d+\s+(Soak|Ramp)\s.*\b(PASS|FAIL)\b)").size(), 2399u + 1u);
}

// The page budget holds however many steps fail: a program of 6,000
// temperature steps and 3,000 humidity soaks, a third of all failing, takes
// at most 20 pages on A4 and on the narrower Letter. A 10,000,000-record
// log at one record a second (115 days of the loggen chamber program) has
// about 3,300 steps: the pages depend on the steps, their rows and the
// fixed parts, not on the records, so this stands for it at a hundredth of
// the records (the benchmark reports that log's pages).
TEST_F(TestReportTest, EveryStepFailingStillFitsTwentyPages) {
  std::vector<ChamberRecord> program = ManySteps(1500);
  for (std::size_t c = 0; c < 1500; ++c) {
    program[c * 40 + 25].tempPv = 27.0;  // soak at 30.0: out of tolerance for a minute
    for (std::size_t k = 0; k < 40; ++k) program[c * 40 + k].humiSv = program[c * 40 + k].humiPv = k < 20 ? 40 : 60;
    program[c * 40 + 5].humiPv = 30.0;  // soak at 40.0: the same
  }
  for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
    SCOPED_TRACE(locale.name().toStdString());
    const ReportPdf r = Report(ChamberLogText(program), "EVERY.DAT", locale);
    EXPECT_LE(r.pages, 20);
    EXPECT_GE(r.Lines(R"(\bFAIL\b)").size(), 20u) << "failed steps fill the pages left";
    // The program repeats: 1,500 cycles of 4 temperature steps (the
    // cycling loop) and 2 humidity soaks. The last cycle ends in the ramp
    // the log's end cuts: it is not judged, and its 3 judged temperature
    // steps and 2 humidity soaks count as other steps. Each cycle's soak at
    // 30.0 °C and at 40 %RH fails, the humidity one first (08:05).
    EXPECT_TRUE(r.text.join(" ").simplified().contains(  // the line may wrap on Letter
        "FAIL: 1,499 of 1,499 cycles, 2 of 5 other steps; first: cycle 1, step 1, humidity, out of tolerance at "
        "08:05:00 for 0:01:00"));
  }
}

// A cycling log whose cycle table alone would pass 20 pages: 1,200 cycles
// of 4 temperature steps, three of them with a soak at 30.0 held 3 °C low.
// On A4 and Letter the PDF stays within 20 pages and holds the first, the
// failed and the last cycle, each run left out counted in a row that names
// the .tsv; the .tsv holds every cycle under its own title, a row each.
TEST_F(TestReportTest, LongCyclingLogShortensItsCycleTableWithinTwentyPages) {
  const std::size_t kCycles = 1200;
  const std::vector<std::size_t> failing = {150, 700, 1100};  // cycle numbers, from 1
  std::vector<ChamberRecord> program = ManySteps(int(kCycles));
  for (std::size_t cycle : failing)
    for (std::size_t k = 0; k < 10; ++k) program[(cycle - 1) * 40 + 20 + k].tempPv = 27.0;
  for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
    SCOPED_TRACE(locale.name().toStdString());
    const ReportPdf r = Report(ChamberLogText(program), "CYCLING.DAT", locale);
    EXPECT_LE(r.pages, 20);
    const QString all = r.text.join("\f");
    // The last cycle ends in the ramp the log's end cuts: not judged.
    EXPECT_TRUE(all.simplified().contains("FAIL: 3 of 1,199 cycles; first: cycle 150, step 3, temperature, not settled"));
    // Cycle rows: number, start and end times, records "first–last".
    const QRegularExpression cycleRow(R"(^\s*(\d+)\s+\d\d:\d\d:\d\d\s+\d\d:\d\d:\d\d(\s\+\d+ d)?\s+[\d,]+–[\d,]+\s.*\b(PASS|FAIL|not judged)\b)");
    std::vector<std::size_t> printed, failed;
    for (const QString& line : r.Lines(cycleRow.pattern())) {
      const auto m = cycleRow.match(line);
      printed.push_back(m.captured(1).toULongLong());
      if (m.captured(3) == "FAIL") failed.push_back(printed.back());
    }
    EXPECT_EQ(failed, failing);
    EXPECT_EQ(printed, (std::vector<std::size_t>{1, 150, 700, 1100, kCycles}));
    // The runs left out, counted by hand: 2–149, 151–699, 701–1099, 1101–1199.
    std::vector<std::size_t> leftOut;
    const QRegularExpression note(R"(… ([\d,]+) cycles not shown here: every cycle is in CYCLING-report-steps\.tsv)");
    for (auto it = note.globalMatch(all.simplified()); it.hasNext();) leftOut.push_back(it.next().captured(1).remove(',').toULongLong());
    EXPECT_EQ(leftOut, (std::vector<std::size_t>{148, 549, 399, 99}));
    // Each failed soak and the ramp after it, which starts 3 °C low.
    EXPECT_EQ(r.Lines(R"(^\s*\d+\s+(Soak|Ramp)\s.*\bFAIL\b)").size(), 2 * failing.size());
    EXPECT_TRUE(all.contains("Every cycle and every step is in")) << all.toStdString();

    QFile tsv(data.filePath("CYCLING-report-steps.tsv"));
    ASSERT_TRUE(tsv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(tsv.readAll()).split("\r\n");
    const qsizetype title = lines.indexOf("Cycles");
    ASSERT_GT(title, 0) << "the cycle table under its own title";
    EXPECT_TRUE(lines.value(title - 1).isEmpty());
    EXPECT_TRUE(lines.value(title + 1).startsWith("No.\t")) << lines.value(title + 1).toStdString();
    std::vector<std::size_t> numbers, failedInTsv;
    for (qsizetype i = title + 2; i < lines.size() && !lines[i].isEmpty(); ++i) {
      numbers.push_back(lines[i].section('\t', 0, 0).toULongLong());
      if (lines[i].split('\t').contains("FAIL")) failedInTsv.push_back(numbers.back());
    }
    ASSERT_EQ(numbers.size(), kCycles) << "every cycle generated";
    for (std::size_t k = 0; k < kCycles; ++k) EXPECT_EQ(numbers[k], k + 1);
    EXPECT_EQ(failedInTsv, failing);
  }
}

// The end of a report, for programs of 10 to 22 cycles (their last pages
// end at every height): the signature block stands on the page of the
// legend's last definition; the legend and the step tables call the share
// within the band by one name.
TEST_F(TestReportTest, SignatureStaysWithTheLegend) {
  for (int cycles = 10; cycles <= 22; ++cycles) {
    SCOPED_TRACE(cycles);
    const ReportPdf r = Report(ChamberLogText(ManySteps(cycles)), "END.DAT");
    const QString last = r.text.value(r.pages - 1);
    EXPECT_TRUE(last.contains(QRegularExpression(R"(Checked by \(name\):[^\n]*\n[\s\S]*Signature:[\s\S]*Date:)")));
    EXPECT_TRUE(last.contains(QRegularExpression(R"((^|\n)Cycles:\s)"))) << "the legend's last definition\n"
                                                                         << last.toStdString();
  }
  const ReportPdf r = Report(ChamberLogText(ManySteps(3)), "END.DAT");
  EXPECT_EQ(r.Lines(R"(^Within band:\s)").size(), 1u) << "the legend's";
  EXPECT_EQ(r.Lines(R"(\bWithin band\b)").size(), 2u) << "and the statistics' header";
  // The step tables' headers: "Within" over "band", a line or three below
  // in the text as laid out.
  std::size_t under = 0;
  for (const QString& page : r.text) {
    const QStringList lines = page.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const qsizetype within = lines[i].indexOf(QRegularExpression(R"(\bWithin\b(?! band))"));
      if (within < 0 || !lines[i].contains("Overshoot")) continue;
      for (qsizetype j = i + 1; j <= i + 3 && j < lines.size(); ++j)
        under += std::abs(lines[j].indexOf(QRegularExpression(R"(\bband\b)")) - within) <= 6;
    }
  }
  EXPECT_EQ(under, 2u) << "both loops' tables";
}

// Long reasons and field values wrap inside their cells, on A4 and on
// Letter: every word of every page lies inside the page's text area (12 mm
// margins), no two words overlap, and each value reads back whole.
TEST_F(TestReportTest, LongReasonsAndFieldsWrapInsideThePage) {
  std::vector<ChamberRecord> program = ManySteps(3);
  for (std::size_t k = 0; k < 4; ++k) program[20 + k].tempPv = 27.0;  // the soak from record 19 settles at 24
  program[65].tempPv = program[66].tempPv = 27.0;                      // out of tolerance for 0:02:00
  StepTolerances tolerances;
  tolerances.maxSettling[0] = 60;
  ReportFields fields;
  const QString test = QString("Qualification of the climate chamber for the long-term storage of specimens, "
                               "run after its repair, with every door seal replaced and the sensors calibrated ").repeated(2);
  const QString chamber = "CH-" + QString("0123456789ABCDEF").repeated(9);  // one word wider than the page
  const QString own = "Customer purchase order and contract reference number of this qualification";
  fields.Set("Test", test);
  fields.Set("Chamber", chamber);
  fields.Set("Operator", "A. Operator");
  fields.Set(own, "PO-2026-0042");
  for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
    SCOPED_TRACE(locale.name().toStdString());
    const ReportPdf r = Report(ChamberLogText(program), "WRAP.DAT", locale, nullptr, tolerances, false, fields);
    const double margin = 12 / 25.4 * 72, slack = 1;
    QString words;
    for (const desktop::PdfWord& w : r.words) {
      words += w.text;
      EXPECT_GE(w.xMin, margin - slack) << w.text.toStdString() << " on page " << w.page;
      EXPECT_LE(w.xMax, r.size.width() - margin + slack) << w.text.toStdString() << " on page " << w.page;
      EXPECT_GE(w.yMin, margin - slack) << w.text.toStdString() << " on page " << w.page;
      EXPECT_LE(w.yMax, r.size.height() - margin + slack) << w.text.toStdString() << " on page " << w.page;
    }
    for (std::size_t i = 0; i < r.words.size(); ++i)
      for (std::size_t j = i + 1; j < r.words.size() && r.words[j].page == r.words[i].page; ++j) {
        const desktop::PdfWord &a = r.words[i], &b = r.words[j];
        const bool overlap = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > slack &&
                             std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > slack;
        EXPECT_FALSE(overlap) << a.text.toStdString() << " over " << b.text.toStdString() << " on page " << a.page;
      }
    for (const QString& whole : {test, chamber, own, QString("PO-2026-0042"), QString("settled after 0:05:00, longer than 0:01:00"),
                                 QString("outside 09:05:00 for 0:02:00")})
      EXPECT_TRUE(words.contains(QString(whole).remove(' '))) << whole.toStdString();
  }
}

// A generated cycling program (ten cycles, a record a minute, a door opened
// in cycle 7's hot soak): the headline counts and names the failing cycle,
// and the cycle table holds a row a cycle over the records the program wrote.
TEST_F(TestReportTest, CyclesOfAGeneratedProgramInTheHeadlineAndTheirTable) {
  using namespace qx770::programs;
  Program p;
  p.interval = 60;
  std::vector<std::size_t> starts;  // segments where each cycle begins, and the tail
  p.temperature = {{StepKind::Soak, 23, 1200}, {StepKind::Jump, 25, 0}};
  for (int k = 0; k < 10; ++k) {
    starts.push_back(p.temperature.size());
    p.temperature.insert(p.temperature.end(), {{StepKind::Soak, 25, 600}, {StepKind::Ramp, 85, 1800},
                                               {StepKind::Soak, 85, 1800}, {StepKind::Jump, 25, 0}});
  }
  starts.push_back(p.temperature.size());
  p.temperature.push_back({StepKind::Soak, 25, 900});
  p.fault = {Fault::Door, starts[6] + 2};
  const Generated g = Generate(p, 11);
  const auto set = std::make_shared<TrendDataSet>(g.data);
  pdf = data.filePath("CYCLES-report.pdf");
  QString error;
  const TestReportRequest request{
      MakeReportSubject({{"CYCLES.DAT"}, 0}, set, 0, set->Count() - 1, {}, "Tolerance.CFG", {}), nullptr,
      QLocale::c(), false};
  ASSERT_TRUE(WriteTestReport(pdf, request, &error)) << error.toStdString();
  const ReportPdf r = ReadReportPdf(pdf);
  EXPECT_TRUE(r.text.value(0).contains("FAIL: 1 of 10 cycles; first: cycle 7, step 3, temperature, " +
                                        QString::fromStdString(g.reason)))
      << r.text.value(0).toStdString();
  for (std::size_t k = 0; k < 10; ++k) {
    const std::size_t first = g.segments[0][starts[k]].first, last = g.segments[0][starts[k + 1]].first;
    const QString records = QStringLiteral("%1–%2").arg(first + 1).arg(last + 1);
    const QString row = OneLine(r, QStringLiteral(R"(^\s*%1\s+\d\d:\d\d:\d\d\s+\d\d:\d\d:\d\d\s+%2\s)").arg(k + 1).arg(records));
    EXPECT_TRUE(row.contains(k == 6 ? "FAIL" : "PASS")) << row.toStdString();
  }
  EXPECT_TRUE(OneLine(r, R"(^\s*7\s+\d\d:\d\d:\d\d.*FAIL)").contains("step 3, temperature, out"));
}

// Each step on one line of the page, on A4 and on the narrower Letter: the
// date on a row of its own where it changes and atop each page, start and
// end as times, an end on the next day with "+1 d"; the .tsv keeps whole
// time stamps.
TEST_F(TestReportTest, StepRowsTakeOneLineWithTheDateWhereItChanges) {
  for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
    SCOPED_TRACE(locale.name().toStdString());
    // 120 steps of ten minutes from 08:00 to 04:00 the next day; the soak
    // at 30.0 of cycle 24 (23:59 to 00:09) crosses midnight.
    std::vector<ChamberRecord> program = ManySteps(30);
    for (std::size_t k = 0; k < 10; ++k) program[5 * 40 + 20 + k].tempPv = 27.0;  // a failed soak, with its reason
    const ReportPdf r = Report(ChamberLogText(program), "NIGHT.DAT", locale);
    const QString time = R"(\d\d:\d\d:\d\d)";
    const QStringList rows = r.Lines(R"(^\s*\d+\s+(Soak|Ramp)\s+)" + time + R"(\s+)" + time +
                                     R"((\s\+1 d)?\s+[\d,]+–[\d,]+\s.*\b(PASS|FAIL)\b)");
    EXPECT_EQ(rows.size(), 119u + 1u) << "every judged step and humidity's soak, each on one line\n"
                                      << r.text.join("\f").toStdString();
    EXPECT_EQ(OneLine(r, R"(^\s*\d+\s+Soak\s+23:59:00\s+00:09:00 \+1 d\s)").simplified().section(' ', 0, 0), "97");
    EXPECT_TRUE(OneLine(r, R"(\bFAIL\s+not settled\s*$)").contains(QRegularExpression(R"(^\s*23\s+Soak\s+11:39:00)")));
    EXPECT_EQ(OneLine(r, R"(^\s*\d+\s+Ramp\s+00:09:00\s)").simplified().section(' ', 0, 0), "98");
    const QString all = r.text.join("\f");
    const auto dateRow = [&all](const char* date) {
      return all.count(QRegularExpression(QStringLiteral(R"((^|\n)\s*%1\s*\n)").arg(date)));
    };
    EXPECT_GE(dateRow("2026-03-02"), 2) << "each table's first date";
    EXPECT_GE(dateRow("2026-03-03"), 1) << "the next day's date before its first step";
    for (int page = 2; page <= r.pages; ++page) {
      const QString text = r.text.value(page - 1);
      if (!text.contains("steps (continued)")) continue;
      EXPECT_TRUE(text.contains(QRegularExpression(R"(\n\s*2026-03-0[23]\s*\n)"))) << "page " << page << " names its date";
    }
    // No header line holds a unit alone.
    EXPECT_TRUE(r.Lines(R"(^\s*\(%?\)?\s*$|^\s*%\s*$)").isEmpty());
  }
  QFile tsv(data.filePath("NIGHT-report-steps.tsv"));
  EXPECT_FALSE(tsv.exists()) << "every step is in the PDF";
}

// No word under 8 pt, on a screen of any dots per inch. The report's text is all DejaVu Sans (pdffonts), whose
// box is 1.164 em high (ascender 1901 + descender 483 of 2048 units), so an
// 8 pt word has a box 9.31 pt high.
TEST_F(TestReportTest, NoTextUnderEightPointsAnyDpi) {
  const ReportPdf r = Report(ChamberLogText(ManySteps(20)), "LONG_RUN.DAT");
  ASSERT_FALSE(r.fonts.isEmpty());
  for (const QString& font : r.fonts) EXPECT_TRUE(font.contains("DejaVuSans")) << font.toStdString();
  ASSERT_GT(r.words.size(), 500u);
  const double minimum = 8 * (1901.0 + 483.0) / 2048.0 - 0.02;
  for (const desktop::PdfWord& w : r.words)
    EXPECT_GE(w.Height(), minimum) << "\"" << w.text.toStdString() << "\" on page " << w.page;
}

// Page 1 holds the chart as it prints: the legend's texts and the colours of
// the chart whose look it takes; a hidden series draws no line (its legend
// entry stays, greyed, as on screen).
TEST_F(TestReportTest, ChartOnPageOneTakesTheLookOfTheChartGiven) {
  ChartComponent look;
  SetupSeries(look);
  look.OpenData(kColourBlock, kSeriesCount, 1);
  look.SetSeriesColor(0, 0x00A0FF);  // TEMP. SV orange (0x00BBGGRR)
  look.SetSeriesColor(3, 0xA000A0);  // HUMI. SV purple
  look.CloseData(kColourBlock);
  look.SetSeriesVisible(3, false);
  look.SetChart3D(false);
  look.SetLineWidth(3);
  const ReportPdf r = Report(ChamberLogText(SoakRampSoak(false)), "CHAMBER.DAT", QLocale::c(), &look);
  for (const char* legend : {"TEMP. SV", "TEMP. PV", "HUMI. PV", "TEMP.(°C)", "TIME"})
    EXPECT_TRUE(r.text.value(0).contains(legend)) << legend;
  // The plot lies above the X axis' title; the legend below it.
  double plotBottom = 0;
  for (const desktop::PdfWord& w : r.words)
    if (w.page == 1 && w.text == "TIME") plotBottom = w.yMin;
  ASSERT_GT(plotBottom, 0);
  const int dpi = 60;
  const QImage page = desktop::PdfPagePixels(pdf, 1, dpi);
  ASSERT_FALSE(page.isNull());
  auto countInPlot = [&](QRgb colour) {
    int n = 0;
    for (int y = 0; y < int(plotBottom * dpi / 72); ++y)
      for (int x = 0; x < page.width(); ++x) n += (page.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
  };
  EXPECT_GT(countInPlot(qRgb(0xFF, 0xA0, 0x00)), 100) << "TEMP. SV's line in the orange given";
  EXPECT_EQ(countInPlot(qRgb(0xA0, 0x00, 0xA0)), 0) << "HUMI. SV hidden";
}

// The chart reported from shows notes on the log it shows: page 1's chart
// has their flags (amber) and their shading, as the chart prints them.
TEST_F(TestReportTest, ChartOnPageOneShowsTheNotesOfTheChartGiven) {
  ChartComponent look;
  SetupSeries(look);
  look.SetChart3D(false);
  const auto amberOnPageOne = [&](bool withNotes) {
    Report(ChamberLogText(SoakRampSoak(false)), "CHAMBER.DAT", QLocale::c(), &look, {}, false, {},
           [&](std::shared_ptr<const TrendDataSet> set) {
             ChartDataArray array;
             array.AddDataSet(set);
             look.LoadChartData(array);
             std::vector<ChartNote> notes;
             if (withNotes) notes = {{10, 10, false, QStringLiteral("door"), false}, {30, 40, true, "cut", false}};
             look.Overlay<NotesOverlay>()->SetNotes(notes);
           });
    const QImage page = desktop::PdfPagePixels(pdf, 1, 144);
    EXPECT_FALSE(page.isNull());
    const QRgb amber = NotesOverlay::FlagColour(false).rgb() & 0xFFFFFF;
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) n += (page.pixel(x, y) & 0xFFFFFF) == amber;
    return n;
  };
  EXPECT_EQ(amberOnPageOne(false), 0);
  EXPECT_GT(amberOnPageOne(true), 2 * 20) << "two flags' pennants";
}

// ---- "Test Report..." in the main window ------------------------------------

class TestReportWindowTest : public TestReportTest {
 protected:
  void SetUp() override {
    TestReportTest::SetUp();
    WriteFile(data.filePath("CHAMBER.DAT"), ChamberLogText(SoakRampSoak(false)));
    PointFolderConfigAt(data.path());
    main = std::make_unique<frmQX770_GraphView>(exeDir.path());
    main->show();
    main->File1->Select(0);
    ASSERT_EQ(main->ChartFX1->PointCount(), 61);
  }

  // "Test Report..." from the chart's menu; the Save dialog is answered by
  // typing typed + Enter, its proposal recorded. A dialog that comes back is
  // cancelled.
  void ReportAs(const QString& typed) {
    proposed.clear();
    bool answered = false, found = false;
    desktop::AnswerNextDialog(
        [&](QWidget* dialog) {
          proposed = qobject_cast<QFileDialog*>(dialog)->selectedFiles().value(0);
          desktop::TypeFileName(dialog, typed);
          answered = true;
          WatchForComeBack();
        },
        "QFileDialog");
    found = ChooseInChartMenu("Test Report...");
    comeBack_.stop();
    ASSERT_TRUE(found) << "the chart's menu offers Test Report...";
    ASSERT_TRUE(answered) << "no Save dialog appeared";
  }

  // Right-clicks the chart and chooses text in its menu; false when the menu
  // has no such entry enabled.
  bool ChooseInChartMenu(const QString& text) {
    MenuSeen seen;
    ChooseInNextMenu(text, &seen);
    QWidget* plot = main->ChartFX1->PlotWidget();
    QTest::mouseClick(plot, Qt::RightButton, {}, plot->rect().center());
    return seen.chosen;
  }

  // Cancels a Save dialog that shows again, until ReportAs returns.
  void WatchForComeBack() {
    comeBack_.disconnect();
    QObject::connect(&comeBack_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible() || !modal->inherits("QFileDialog")) return;
      comeBack_.stop();
      cameBack = true;
      QTest::keyClick(modal, Qt::Key_Escape);
    });
    comeBack_.start(10);
  }
  QTimer comeBack_;

  std::unique_ptr<frmQX770_GraphView> main;
  QString proposed;
  bool cameBack = false;  // the Save dialog came back after the name typed
};

TEST_F(TestReportWindowTest, ProposesTheLogsReportAddsPdfAndNotesItInTheStatusBar) {
  ReportAs(data.filePath("first"));
  EXPECT_EQ(proposed, data.filePath("CHAMBER-report.pdf"));
  const QString written = data.filePath("first.pdf");
  const ReportPdf r = ReadReportPdf(written);
  EXPECT_TRUE(r.text.value(0).contains("PASS: 4 of 4 steps"));
  EXPECT_TRUE(r.text.value(0).contains("Test report: CHAMBER.DAT"));
  EXPECT_EQ(main->statusBar()->currentMessage(), "Test report saved as " + QDir::toNativeSeparators(written));
  EXPECT_TRUE(messages.empty());

  // The records in view are reported: 08:10 .. 08:40.
  main->ChartFX1->SetXRange(10, 40);
  ReportAs(data.filePath("view.pdf"));
  const ReportPdf view = ReadReportPdf(data.filePath("view.pdf"));
  EXPECT_TRUE(view.text.value(0).contains(QRegularExpression(R"(Records:\s+31\n)")));
  EXPECT_TRUE(view.text.value(0).contains(QRegularExpression(R"(First record:\s+2026-03-02 08:10:00 \(record 11\))")));
}

TEST_F(TestReportWindowTest, AsksBeforeReplacingAndNeverReplacesTheShownLog) {
  const QString existing = data.filePath("old.pdf");
  WriteFile(existing, "old");
  answerYes = false;  // "No": the dialog comes back, and is cancelled
  ReportAs(existing);
  EXPECT_TRUE(cameBack);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(questions[0].contains("old.pdf already exists")) << questions[0].toStdString();
  EXPECT_EQ(ReadFile(existing), "old");

  // A log named like a PDF, shown, is refused with a message.
  const QString log = data.filePath("RUN.pdf");
  WriteFile(log, ChamberLogText(SoakRampSoak(false)));
  ASSERT_TRUE(main->LoadLogFile(log));
  answerYes = true;
  cameBack = false;
  ReportAs(data.filePath("RUN"));
  EXPECT_TRUE(cameBack);
  ASSERT_FALSE(messages.empty());
  EXPECT_TRUE(messages.back().contains("is the log shown in the chart; it is not replaced"))
      << messages.back().toStdString();
  EXPECT_EQ(ReadFile(log), ChamberLogText(SoakRampSoak(false)));
}

TEST_F(TestReportWindowTest, FailureToWriteIsShownInAMessage) {
  ReportAs(data.filePath("no such folder/report.pdf"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith("The test report could not be written to " +
                                     QDir::toNativeSeparators(data.filePath("no such folder/report.pdf"))))
      << messages[0].toStdString();
  EXPECT_FALSE(main->statusBar()->currentMessage().startsWith("Test report saved"));
}

// Keys sent where the focus is, as a user's keyboard sends them.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}
void Type(const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); }

// "Tolerances..." in an open Statistics or Steps dialog, answered by act.
void InTolerances(QWidget* opener, const std::function<void(ToleranceDialog&)>& act) {
  bool shown = false;
  desktop::AnswerNextDialog(
      [&](QWidget* dialog) {
        shown = true;
        act(*static_cast<ToleranceDialog*>(dialog));
      },
      "qx770::ToleranceDialog");
  for (QPushButton* b : opener->findChildren<QPushButton*>())
    if (b->text().remove(QLatin1Char('&')) == "Tolerances...") QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_TRUE(shown) << "no Tolerances dialog";
}

// The report's fields typed beside the tolerances by keyboard alone (the
// labels' mnemonics, Tab), from "Statistics..." and from "Steps...": kept in
// ReportFields.CFG, shown the next time, and printed on the window's report;
// Esc keeps what was there.
TEST_F(TestReportWindowTest, FieldsTypedBesideTheTolerancesAreKeptAndReported) {
  desktop::AnswerNextDialog(
      [&](QWidget* statistics) {
        InTolerances(statistics, [](ToleranceDialog& d) {
          EXPECT_EQ(QApplication::focusWidget(), d.txtTolTemp);
          Key(Qt::Key_R, Qt::AltModifier);  // &Ramp rate tolerance
          EXPECT_EQ(QApplication::focusWidget(), d.txtTolRate);
          Key(Qt::Key_Tab);
          EXPECT_EQ(QApplication::focusWidget(), d.txtMaxSettling[0]) << "then the longest settling times";
          Key(Qt::Key_Tab);
          EXPECT_EQ(QApplication::focusWidget(), d.txtMaxSettling[1]);
          Key(Qt::Key_Tab);
          EXPECT_EQ(QApplication::focusWidget(), d.chkJudged[0]) << "then the loops the verdict takes";
          Key(Qt::Key_Tab);
          EXPECT_EQ(QApplication::focusWidget(), d.chkJudged[1]);
          Key(Qt::Key_Tab);
          EXPECT_EQ(QApplication::focusWidget(), d.txtField[0]) << "Tab goes on from the tolerances to Test";
          Type("Humidity cycle 7");
          Key(Qt::Key_Tab);
          Type("Chamber 3");
          Key(Qt::Key_S, Qt::AltModifier);  // &Specimen
          EXPECT_EQ(QApplication::focusWidget(), d.txtField[2]);
          Type("Relay board");
          Key(Qt::Key_Tab);
          Type("Kim");
          Key(Qt::Key_Return);
        });
        QTest::keyClick(statistics, Qt::Key_Escape);
      },
      "qx770::StatisticsDialog");
  ASSERT_TRUE(ChooseInChartMenu("Statistics..."));
  EXPECT_EQ(ReadFile(ExePath("ReportFields.CFG")),
            "Test=Humidity cycle 7\r\nChamber=Chamber 3\r\nSpecimen=Relay board\r\nOperator=Kim\r\n");
  EXPECT_EQ(ReadFile(ExePath("Tolerance.CFG")), "<missing>") << "the tolerances were not changed, so not written";

  desktop::AnswerNextDialog(
      [&](QWidget* steps) {
        const auto operatorTyped = [](const char* name, Qt::Key close) {
          return [name, close](ToleranceDialog& d) {
            EXPECT_EQ(d.txtField[1]->text(), "Chamber 3") << "the fields kept are shown";
            Key(Qt::Key_P, Qt::AltModifier);  // O&perator
            EXPECT_EQ(QApplication::focusWidget(), d.txtField[3]);
            Key(Qt::Key_A, Qt::ControlModifier);
            Type(name);
            Key(close);
          };
        };
        InTolerances(steps, operatorTyped("Park", Qt::Key_Escape));
        InTolerances(steps, operatorTyped("Lee", Qt::Key_Return));
        QTest::keyClick(steps, Qt::Key_Escape);
      },
      "qx770::StepsDialog");
  ASSERT_TRUE(ChooseInChartMenu("Steps..."));
  EXPECT_EQ(ReadFile(ExePath("ReportFields.CFG")),
            "Test=Humidity cycle 7\r\nChamber=Chamber 3\r\nSpecimen=Relay board\r\nOperator=Lee\r\n");

  ReportAs(data.filePath("fields.pdf"));
  const QString page1 = ReadReportPdf(data.filePath("fields.pdf")).text.value(0);
  for (const char* line : {R"(Test:\s+Humidity cycle 7\n)", R"(Chamber:\s+Chamber 3\n)", R"(Specimen:\s+Relay board\n)",
                           R"(Operator:\s+Lee\n)"})
    EXPECT_TRUE(page1.contains(QRegularExpression(line))) << line << "\n" << page1.toStdString();
}

// A joined set opened in the window: its report names every log, in the
// set's order, on the "Logs:" line and at the foot of every page.
TEST_F(TestReportWindowTest, ReportOfAJoinedSetNamesEveryLog) {
  std::string later = ChamberLogText(SoakRampSoak(false));  // the same program two hours on
  for (const auto& [from, to] : {std::pair{"\t08:", "\t10:"}, std::pair{"\t09:", "\t11:"}})
    for (std::size_t at = later.find(from); at != std::string::npos; at = later.find(from, at))
      later.replace(at, std::strlen(from), to);
  WriteFile(data.filePath("LATER.DAT"), later);
  ASSERT_TRUE(main->OpenPaths({data.filePath("LATER.DAT"), data.filePath("CHAMBER.DAT")}));
  ASSERT_EQ(main->ChartFX1->PointCount(), 122);
  ReportAs(data.filePath("joined.pdf"));
  const ReportPdf r = ReadReportPdf(data.filePath("joined.pdf"));
  ASSERT_GE(r.pages, 2);
  EXPECT_TRUE(r.text[0].contains(QRegularExpression(R"(Logs:\s+CHAMBER\.DAT, LATER\.DAT\n)"))) << r.text[0].toStdString();
  for (int page = 1; page <= r.pages; ++page)
    EXPECT_TRUE(r.text[page - 1].contains(
        QRegularExpression(QStringLiteral(R"(Test report: CHAMBER\.DAT, LATER\.DAT\s+Page %1 of %2)").arg(page).arg(r.pages))))
        << "page " << page;
}

// "Test Report..." in the Steps dialog reports the records the dialog shows,
// though a step chosen there zoomed the chart in.
TEST_F(TestReportWindowTest, StepsDialogsButtonReportsTheRecordsTheDialogShows) {
  main->ChartFX1->SetXRange(5, 45);  // records 6..46: a soak's end, the ramp, a soak's start
  bool reported = false;
  desktop::AnswerNextDialog(
      [&](QWidget* dialog) {
        auto* steps = qobject_cast<StepsDialog*>(dialog);
        QTableWidget* table = steps->Table(Loop::Temperature);
        ASSERT_GT(table->rowCount(), 0);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 1)).center());
        QPushButton* button = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
          if (b->text().remove(QLatin1Char('&')) == "Test Report...") button = b;
        ASSERT_NE(button, nullptr);
        desktop::AnswerNextDialog(
            [&](QWidget* save) {
              desktop::TypeFileName(save, data.filePath("steps.pdf"));
              reported = true;
            },
            "QFileDialog");
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(dialog, Qt::Key_Escape);
      },
      "qx770::StepsDialog");
  ASSERT_TRUE(ChooseInChartMenu("Steps..."));
  ASSERT_TRUE(reported);
  EXPECT_NE(main->ChartFX1->RecordsInView(), std::make_pair(std::size_t(5), std::size_t(45))) << "a step was zoomed to";
  const ReportPdf r = ReadReportPdf(data.filePath("steps.pdf"));
  EXPECT_TRUE(r.text.value(0).contains(QRegularExpression(R"(Records:\s+41\n)")));
  EXPECT_TRUE(r.text.value(0).contains(QRegularExpression(R"(First record:\s+2026-03-02 08:05:00 \(record 6\))")));
  EXPECT_TRUE(r.text.value(0).contains("PASS: 1 of 1 step")) << "the ramp; the soaks the range cuts are not judged";
}

}  // namespace
}  // namespace qx770::test
