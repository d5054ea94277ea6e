// "QX770_GView --report OUT.pdf LOG.DAT" as a user runs it, with no display:
// the exit status, the one line on stderr, and the PDF read back by poppler.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/ReportCommand.h"
#include "support/ChamberLogs.h"
#include "support/ReportPdf.h"

namespace qx770::test {
namespace {

// Most tests here run the built program as a separate process and judge it by what it leaves
// behind. RunProgram starts it, waits for it to end and returns a ProgramRun with the exit code
// and both output streams; desktop::ReadReportPdf then turns the written PDF into text that the
// tests search. The fixture gives each test its own temporary folder with a log in it, and tests
// add further logs, notes files or a damaged setup before the run. Only the tolerance parsing test
// calls the program's functions directly, without a process.
struct ProgramRun {
  int status = -1;
  QString out, err;
};

// The program, started without any display, and without the font folder the
// offscreen tests get on Windows: a user's system names none.
ProgramRun RunProgram(const QStringList& args) {
  QProcess p;
  // Starts from the full system environment, so that paths and locale stay as they are, and takes
  // out just the display, platform and font variables. A platform set for the test run itself
  // would otherwise be inherited by the program, and its start without a display would not be
  // tested.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_QPA_FONTDIR"}) env.remove(name);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(QX770_BINARY_DIR "/QX770_GView"), args);
  // Two minutes in place of Qt's default of 30 seconds. Both streams are read after this wait.
  p.waitForFinished(120000);
  // A crash becomes -1, which matches neither the 0 nor the 1 the tests expect. The streams are
  // decoded in the local 8-bit encoding.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
          QString::fromLocal8Bit(p.readAllStandardError())};
}

class ReportCommandTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test's body, so no test runs on a log that
  // could not be created. The file closes when f leaves scope, which puts the text on disk before
  // a program reads it.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    log = dir.filePath("CHAMBER.DAT");
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // With true, the log fails at step 3 for temperature under the default tolerances. Tests that
    // need a passing log build their own records with false.
    f.write(QByteArray::fromStdString(ChamberLogText(SoakRampSoak(true))));
  }
  // GoogleTest builds a new fixture for each test, and this folder is deleted with it, so no
  // report is left over from another test.
  QTemporaryDir dir;
  QString log;
};

TEST(ToleranceTextTest, TakesPlainDecimalsOnly) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // An empty {} stands for refused text. Several refused entries, such as "1e3", "inf" and " 2",
  // are ones a general number parser would take, so replacing the function with a plain conversion
  // would fail here. "1,5" is refused because the comma separates two tolerances and is no decimal
  // sign.
  for (const Case& c : std::initializer_list<Case>{{"2", 2.0},
                                                   {"1.5", 1.5},
                                                   {"0", 0.0},
                                                   {".5", 0.5},
                                                   {"10.", 10.0},
                                                   {"-1", {}},
                                                   {"+1", {}},
                                                   {"1,5", {}},
                                                   {"abc", {}},
                                                   {"", {}},
                                                   {" 2", {}},
                                                   {"2 ", {}},
                                                   {"1e3", {}},
                                                   {"inf", {}},
                                                   {"nan", {}},
                                                   {"1.2.3", {}},
                                                   {".", {}},
                                                   {"2%", {}},
                                                   {"0x10", {}}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseToleranceText(QString::fromUtf8(c.text)), c.value);
  }
  using Band = std::optional<std::array<double, 2>>;
  // The text is split at the comma into temperature and humidity: "2,5" is 2.0 and 5.0, not two
  // and a half.
  EXPECT_EQ(ParseBandTolerances("2,5"), Band({2.0, 5.0}));
  EXPECT_EQ(ParseBandTolerances("1.5,0"), Band({1.5, 0.0}));
  // One bad half refuses the pair: a missing side, a third value, another separator, a sign or a
  // space gives an empty result, never a half-filled one.
  for (const char* bad : {"2", "2,", ",5", "2,5,1", "2;5", "-2,5", "2,-5", "2, 5", "a,b", ""})
    EXPECT_EQ(ParseBandTolerances(QString::fromUtf8(bad)), Band()) << bad;
}

TEST_F(ReportCommandTest, WritesTheReportWithoutADisplayAndTakesTheTolerancesGiven) {
  // Both rounds write to this one path, so the second also shows that an existing report is
  // replaced.
  const QString out = dir.filePath("out.pdf");
  // The last soak sits 3 °C off: it fails within ±2 °C and passes within ±4 °C.
  for (const auto& [tolerance, verdict] :
       {std::pair{"2,5", "FAIL: 1 of 4 steps; first: step 3, temperature, not settled"}, {"4,5", "PASS: 4 of 4 steps"}}) {
    SCOPED_TRACE(tolerance);
    const ProgramRun run = RunProgram({"--report", out, "--tolerance", tolerance, "--rate-tolerance", "12.5", log});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.trimmed(), verdict) << "the command line prints the verdict line";
    // The text is read with value(0), which gives an empty string when there is none, so a missing
    // or unreadable PDF fails the expectations and does not crash the test.
    const desktop::ReportPdf r = desktop::ReadReportPdf(out);
    EXPECT_TRUE(r.text.value(0).contains(verdict)) << r.text.value(0).toStdString();
    // The expected temperature is the first character of the option's text: "4,5" gives "± 4 °C".
    // This works only while the temperatures in the table have one digit and humidity stays at 5.
    EXPECT_TRUE(
        r.text.value(0).contains(QStringLiteral("± %1 °C, ± 5 %RH, rate ± 12.5 %").arg(QLatin1Char(tolerance[0]))));
    EXPECT_TRUE(r.text.value(0).contains("Test report: CHAMBER.DAT"));
  }
}

// --loops: a loop left out is listed as such and never in the verdict; the
// temperature soak 3 °C off fails only while temperature is judged.
TEST_F(ReportCommandTest, LoopsGivenTakeTheVerdictAndTheOtherIsListedAsLeftOut) {
  const QString out = dir.filePath("out.pdf");
  struct LoopsCase {
    const char* loops;
    const char* verdict;
    const char* summary;  // after the tolerances
    int leftOut;          // tables listing their loop as left out
  };
  // The log has four steps, three of temperature and one of humidity. Judging one loop therefore
  // leaves 3 or 1 in the count, and the humidity step alone passes. The capital in "Temperature"
  // checks that the option's value is taken in that spelling too.
  for (const LoopsCase& c : {LoopsCase{"both", "FAIL: 1 of 4 steps; first: step 3, temperature, not settled", "", 0},
                             LoopsCase{"Temperature", "FAIL: 1 of 3 steps; first: step 3, temperature, not settled",
                                       "; loops judged: temperature", 1},
                             LoopsCase{"humidity", "PASS: 1 of 1 step", "; loops judged: humidity", 1}}) {
    SCOPED_TRACE(c.loops);
    const ProgramRun run = RunProgram({"--report", out, "--loops", c.loops, log});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const desktop::ReportPdf r = desktop::ReadReportPdf(out);
    const QString first = r.text.value(0);
    EXPECT_TRUE(first.contains(c.verdict)) << first.toStdString();
    // No tolerance is given in these runs, so this also pins the default rate tolerance of 10 %.
    // The loops text must follow it directly.
    EXPECT_TRUE(first.contains(QStringLiteral("rate ± 10 %") + c.summary)) << first.toStdString();
    // The two phrases differ only in the case of the first letter: the capital one stands in the
    // loop's table, the other in the note with the subject. Each is counted by itself, so the
    // search must stay case-sensitive.
    EXPECT_EQ(r.Lines("Not judged: left out by the user").size(), c.leftOut) << r.text.join("\f").toStdString();
    EXPECT_EQ(r.Lines("not judged: left out by the user").size(), c.leftOut) << "the subject's note";
  }
  const ProgramRun bad = RunProgram({"--report", out, "--loops", "none", log});
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(bad.err.contains("Bad --loops \"none\": give temperature, humidity or both.")) << bad.err.toStdString();
}

// The text is real text in the system's fonts, a Korean log name included.
TEST_F(ReportCommandTest, TheReportsTextReadsBackInTheSystemsFonts) {
  const QString korean = dir.filePath(QStringLiteral("온도.DAT")), out = dir.filePath("out.pdf");
  // Only the name differs from the fixture's log, so the verdict expected below is the same as for
  // CHAMBER.DAT.
  ASSERT_TRUE(QFile::copy(log, korean));
  const ProgramRun run = RunProgram({"--report", out, korean});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const desktop::ReportPdf r = desktop::ReadReportPdf(out);
  EXPECT_FALSE(r.fonts.isEmpty());
  // (Where the font changes, for the Korean letters, poppler may read a space.)
  EXPECT_TRUE(r.text.value(0).contains(QRegularExpression(QStringLiteral(R"(Test report: 온도 ?\.DAT)"))))
      << r.text.value(0).toStdString();
  // On this line the name must read back unbroken; only the gap after the label may vary.
  EXPECT_TRUE(r.text.value(0).contains(QRegularExpression(QStringLiteral(R"(Log:\s+온도\.DAT)"))));
  EXPECT_TRUE(r.text.value(0).contains("FAIL: 1 of 4 steps; first: step 3, temperature, not settled"));
}

// The log cut in two at record 31, given in the wrong order: reported on as
// one test, named by both, with the whole log's figures.
TEST_F(ReportCommandTest, SeveralLogsAreReportedOnJoined) {
  const std::string whole = ChamberLogText(SoakRampSoak(true));
  std::size_t cut = 0;
  for (int line = 0; line < 31; ++line) cut = whole.find('\n', cut) + 1;
  const QString a = dir.filePath("A.DAT"), b = dir.filePath("B.DAT"), out = dir.filePath("out.pdf");
  for (const auto& [path, text] : {std::pair{a, whole.substr(0, cut)}, {b, whole.substr(cut)}}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(text));
  }
  // B is given first, yet the title and the log list below must name A first.
  const ProgramRun run = RunProgram({"--report", out, b, a});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  const QString first = desktop::ReadReportPdf(out).text.value(0);
  EXPECT_TRUE(first.contains("Test report: A.DAT, B.DAT")) << first.toStdString();
  EXPECT_TRUE(first.contains("FAIL: 1 of 4 steps; first: step 3, temperature, not settled"));
  EXPECT_TRUE(first.contains(QRegularExpression(R"(Logs:\s+A\.DAT, B\.DAT\n)")));
  // 31 records from A and 30 from B: none is lost or counted twice at the cut.
  EXPECT_TRUE(first.contains(QRegularExpression(R"(Records:\s+61\n)")));
}

// The fields given fill the header; the legend and the signature lines follow the steps.
TEST_F(ReportCommandTest, FieldsGivenAndTheLegendReadBack) {
  const QString out = dir.filePath("out.pdf");
  // "operator" is given in lower case and must read back under the label "Operator:".
  const ProgramRun run = RunProgram({"--report", out, "--field", "operator=J. Kim", "--field", "Test=Db 55 °C",
                                     "--field", "Lot=A-17", log});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  const desktop::ReportPdf r = desktop::ReadReportPdf(out);
  // All the text is joined, because the legend and the signature lines come after the tables and
  // need not be in the first entry.
  const QString all = r.text.join("\f");
  // No --field names Chamber, so its pattern checks that the label is still printed with nothing
  // after it.
  for (const char* pattern : {R"(Operator:\s+J\. Kim)", R"(Test:\s+Db 55 °C)", R"(Lot:\s+A-17)", R"(Chamber:\s*\n)",
                              R"(Definitions and pass rules)", R"(Settling:\s+from a soak's start)",
                              R"(rate off by)", R"(Signature:)", R"(Written:\s+\d{4}-\d\d-\d\d \d\d:\d\d:\d\d by QX770_GView \d)"})
    EXPECT_TRUE(all.contains(QRegularExpression(pattern))) << pattern << "\n" << all.toStdString();
  // A field with no name before the "=" is refused.
  const ProgramRun bad = RunProgram({"--report", out, "--field", "=x", log});
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(bad.err.startsWith("QX770_GView: Bad --field \"=x\"")) << bad.err.toStdString();
}

// What is not judged is named with the subject: here a humidity loop whose
// SV is 0.0 throughout is not in use, and its table is one line that says
// so, with no header.
TEST_F(ReportCommandTest, NamesALoopNotInUse) {
  std::vector<ChamberRecord> records = SoakRampSoak(false);
  for (ChamberRecord& r : records) r.humiSv = 0.0;
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(QByteArray::fromStdString(ChamberLogText(records)));
  // f stays in scope until the test ends, so it has to be closed by hand; otherwise the program
  // could read a log whose last text is still in the buffer.
  f.close();
  const QString out = dir.filePath("out.pdf");
  const ProgramRun run = RunProgram({"--report", out, log});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  const QString all = desktop::ReadReportPdf(out).text.join("\f");
  // The humidity step drops out of the count, which leaves the three temperature steps. The last
  // pattern lets only blank space stand between the table's title and its one line.
  for (const char* pattern : {R"(PASS: 3 of 3 steps)", R"(Humidity:\s+not in use \(SV 0\.0)",
                              R"(\n\s*Humidity steps\s*\n\s*Not in use, not judged\s*\n)"})
    EXPECT_TRUE(all.contains(QRegularExpression(pattern))) << pattern << "\n" << all.toStdString();
  EXPECT_FALSE(all.contains("(%RH/min)")) << "no humidity header";
}

// The door opened for eight minutes in the last soak (PV 6 °C down at
// 08:48..08:55): the notes beside the log excuse it, and a note given with
// --notes is read too; both files are named, the verdict passes and says so.
TEST_F(ReportCommandTest, NotesBesideTheLogAndGivenExcuseAStretch) {
  std::vector<ChamberRecord> records = SoakRampSoak(false);
  // Records are a minute apart from 08:00, so the index is the minute: 48 to 55 are the eight
  // records from 08:48 to 08:55.
  for (std::size_t i = 48; i <= 55; ++i) records[i].tempPv = 79.0;
  const QString door = dir.filePath("DOOR.DAT"), extra = dir.filePath("extra.notes"), out = dir.filePath("out.pdf");
  // A note is one line of four fields parted by tabs: start, end, mark and text. An empty end
  // makes it a moment, as with the photo at 08:30, and a line starting with # is not a note. One
  // file ends its lines with CR LF and the other with LF, and both must be read.
  for (const auto& [path, text] : {std::pair{door, ChamberLogText(records)},
                                   {door + ".notes", std::string("# by the sequencer\r\n2026-03-02 08:47:00\t2026-03-02 "
                                                                 "08:55:00\texcused\tdoor opened\r\n")},
                                   {extra, std::string("2026-03-02 08:30:00\t\t\tsample photo\n")}}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(text));
  }
  // DOOR.DAT.notes is read for lying beside the log and is named here as well. The count of 2
  // expected below, one excused stretch and one photo, shows that it is not read in twice.
  const ProgramRun run = RunProgram({"--report", out, "--notes", extra, "--notes", door + ".notes", door});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  const QString all = desktop::ReadReportPdf(out).text.join("\f");
  // The excused stretch runs from 08:47 to 08:55, hence 0:08:00. It starts one record before the
  // first low value.
  for (const char* pattern : {R"(PASS: 4 of 4 steps, 1 stretch excused \(0:08:00\)\n)",
                              R"(Excused:\s+2026-03-02 08:47:00 to 2026-03-02 08:55:00, 0:08:00: door opened\n)",
                              R"(Notes:\s+2 in the records reported \(DOOR\.DAT\.notes, extra\.notes\)\n)",
                              R"(2026-03-02 08:30:00\s+sample photo\n)"})
    EXPECT_TRUE(all.contains(QRegularExpression(pattern))) << pattern << "\n" << all.toStdString();
}

TEST_F(ReportCommandTest, RefusesWithOneLineAndStatusOne) {
  // A plain file that a path below uses as if it were a folder, so the report cannot be created
  // there whatever rights the user has.
  QFile blocker(dir.filePath("a file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString bad = dir.filePath("bad.notes"), badOne = dir.filePath("one.notes");
  for (const auto& [path, text] : {std::pair{bad, "2026-03-02 08:30:00\t\t\tfine\nnot a note\n"
                                                 "2026-03-02 08:30:00\t\texcused\ta moment cannot be excused\n"},
                                   {badOne, "2026-03-02 08:40:00\t2026-03-02 08:30:00\t\tends before it starts\n"}}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  const QString out = dir.filePath("out.pdf");
  struct Case {
    QStringList args;
    QString message;  // the start of the line after "QX770_GView: "
  };
  // Entries that end in ": " leave out the reason that follows, and the notes entries stop at the
  // opening bracket. The last one gives a good log and then a missing one: one unreadable log
  // refuses the whole run.
  const std::vector<Case> cases = {
      {{"--report", out, dir.filePath("NONE.DAT")},
       "Cannot read the log " + QDir::toNativeSeparators(dir.filePath("NONE.DAT")) + ": there is no such file."},
      {{"--report", dir.filePath("a file/out.pdf"), log},
       "Cannot write the report " + QDir::toNativeSeparators(dir.filePath("a file/out.pdf")) + ": "},
      {{"--report", dir.filePath("no folder/out.pdf"), log},
       "Cannot write the report " + QDir::toNativeSeparators(dir.filePath("no folder/out.pdf")) + ": "},
      {{"--report", out, "--tolerance", "2", log}, "Bad --tolerance \"2\": "},
      {{"--report", out, "--tolerance", "-1,5", log}, "Bad --tolerance \"-1,5\": "},
      {{"--report", out, "--tolerance", "2,x", log}, "Bad --tolerance \"2,x\": "},
      {{"--report", out, "--rate-tolerance", "-5", log}, "Bad --rate-tolerance \"-5\": "},
      {{"--report", out, "--rate-tolerance", "ten", log}, "Bad --rate-tolerance \"ten\": "},
      {{"--report", out, dir.path()}, "Cannot read the log " + QDir::toNativeSeparators(dir.path()) + ": "},
      {{"--report", log, log}, "Cannot write the report " + QDir::toNativeSeparators(log) + ": it is the log itself."},
      {{"--report", out}, "--report needs a log file."},
      {{"--report", out, "--notes", dir.filePath("none.notes"), log},
       "Cannot read the notes file " + QDir::toNativeSeparators(dir.filePath("none.notes")) + ": there is no such file."},
      {{"--report", out, "--notes", bad, log},
       "The notes file " + QDir::toNativeSeparators(bad) + " has lines that are no note: 2, 3 ("},
      {{"--report", out, "--notes", badOne, log},
       "The notes file " + QDir::toNativeSeparators(badOne) + " has a line that is no note: 1 ("},
      {{"--report", out, "--notes", dir.path(), log},
       "Cannot read the notes file " + QDir::toNativeSeparators(dir.path()) + ": "},
      {{"--report", out, log, dir.filePath("NONE.DAT")},
       "Cannot read the log " + QDir::toNativeSeparators(dir.filePath("NONE.DAT")) + ": there is no such file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const ProgramRun run = RunProgram(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.startsWith("QX770_GView: " + c.message)) << run.err.toStdString();
    // Ending in a line break and holding just one means exactly one line, so a stray warning from
    // a library on stderr would fail here too.
    EXPECT_TRUE(run.err.endsWith('\n'));
    EXPECT_EQ(run.err.count('\n'), 1) << "one line";
    // The folder is shared by all the rounds, so a report written by one refused run would also
    // fail the rounds after it.
    EXPECT_FALSE(QFileInfo::exists(out)) << "nothing written";
  }
  // One case names the log as its own report, which would overwrite it if accepted. Only the size
  // is compared.
  EXPECT_EQ(QFileInfo(log).size(), qint64(ChamberLogText(SoakRampSoak(true)).size())) << "the log untouched";
}

// Needs no log, so it runs without the fixture. The help is expected on standard output with
// status 0, unlike the refusals, which go to stderr.
TEST(ReportCommandHelpTest, HelpNamesTheReportAndItsOptions) {
  const ProgramRun run = RunProgram({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* text :
       {"--report <OUT.pdf>", "--tolerance <T,H>", "--rate-tolerance <P>", "--notes <FILE>", "test report"})
    EXPECT_TRUE(run.out.contains(text)) << text << "\n" << run.out.toStdString();
}

// The bundled cycling sample (five cycles and a tail soak, read from its SV
// column: see tests/data/cycles_test.cpp): the command line and the PDF's
// headline give the one verdict line, and the PDF a row a cycle from the
// first record at 25.0 of each (rows 1, 751, 1561, 2371, 3181).
TEST_F(ReportCommandTest, ACyclingLogIsJudgedPerCycle) {
  const QString out = dir.filePath("cycles.pdf");
  const ProgramRun run = RunProgram({"--report", out, QStringLiteral(QX770_SOURCE_DIR "/samples/cycle_test.dat")});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.out.trimmed(), "PASS: 5 of 5 cycles, 1 of 1 other step");
  const desktop::ReportPdf r = desktop::ReadReportPdf(out);
  EXPECT_TRUE(r.text.value(0).contains("PASS: 5 of 5 cycles, 1 of 1 other step")) << r.text.value(0).toStdString();
  // A row is recognised by a one-digit cycle number, two times of day and PASS, which is enough
  // for five cycles; a sample with ten would need a wider pattern.
  const QStringList rows = r.Lines(R"(^\s*\d\s+\d\d:\d\d:\d\d\s+\d\d:\d\d:\d\d.*\bPASS\b)");
  // Has to stop the test on a mismatch, since the loop below indexes rows 0 to 4.
  ASSERT_EQ(rows.size(), 5) << r.text.join("\f").toStdString();
  // Neighbouring cycles share a record: 751 ends the first and starts the second. Numbers carry a
  // thousands comma, and the range uses an en dash, not a hyphen.
  const QStringList records{"1–751", "751–1,561", "1,561–2,371", "2,371–3,181", "3,181–3,991"};
  // The spaces on both sides keep a range from matching inside a longer number.
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(rows[k].contains(" " + records[k] + " ")) << rows[k].toStdString();
}

}  // namespace
}  // namespace qx770::test
