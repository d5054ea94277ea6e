// The workbook export, read back with an independent reader (openpyxl).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <string>

#include "components/widgets/Dialogs.h"
#include "components/widgets/GradientLabel.h"
#include "output/ExcelExport.h"
#include "output/XlsxWorkbook.h"
#include "support/DesktopStandIns.h"
#include "support/OpenerStandIn.h"
#include "support/HostTools.h"

using namespace qx770;

namespace {

// Dumps every sheet name and, for the first sheet, each row as a list of
// [kind, value] pairs (n number, d date, t time, s text) or null. Texts are
// read the way a spreadsheet reads them, with _xHHHH_ escapes undone.
const char* const kDumpScript = R"PY(
import sys, json, datetime, openpyxl
from openpyxl.utils.escape import unescape
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
def cell(c):
    v = c.value
    if v is None: return None
    if isinstance(v, datetime.datetime): return ["d", v.strftime("%Y-%m-%d"), c.number_format]
    if isinstance(v, datetime.time): return ["t", v.strftime("%H:%M:%S"), c.number_format]
    if isinstance(v, (int, float)): return ["n", float(v)]
    return ["s", unescape(v)]
rows = [[cell(c) for c in r] for r in ws.iter_rows()]
while rows and all(c is None for c in rows[-1]): rows.pop()
print(json.dumps({"sheets": wb.sheetnames, "rows": rows}))
)PY";

// One workbook as the dump script prints it: the sheet names, and the first sheet's rows as arrays
// of [kind, value] pairs or nulls. The script drops empty rows at the end but keeps those between
// filled ones, so rows.size() is the number of the last row with content, header included.
struct Sheet {
  QStringList names;
  QJsonArray rows;
  // A cell past the end of its row, or in a row past the end of the sheet, comes back as null, the
  // same value the dump gives an empty cell. Tests can therefore compare with QJsonValue() without
  // knowing how wide the dump is.
  QJsonValue At(int row, int col) const {  // 1-based, like the sheet
    const QJsonArray r = rows.at(row - 1).toArray();
    return col - 1 < r.size() ? r.at(col - 1) : QJsonValue();
  }
  // The dump pads each row with nulls to the width of the sheet, so r.size() says nothing about
  // the row itself. Nulls between filled cells still count: [n, null, s, null] gives 3, and a row
  // of nulls gives 0.
  int Width(int row) const {  // columns up to the last filled one
    const QJsonArray r = rows.at(row - 1).toArray();
    int w = 0;
    for (int c = 0; c < r.size(); ++c)
      if (!r.at(c).isNull()) w = c + 1;
    return w;
  }
};

// Reads the workbook through the Python script, so what is checked is what another program sees in
// it, not what our writer believes it wrote.
Sheet ReadWorkbook(const QString& xlsx) {
  const test::ToolRun py =
      test::RunHostTool(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-c"), QString::fromUtf8(kDumpScript), test::HostPath(xlsx)}, 120000);
  const QByteArray out = py.out;
  // EXPECT, because ASSERT cannot be used in a function that returns a value. When the script
  // fails its output normally holds no JSON object, the Sheet stays empty, and the caller's own
  // checks on names and rows fail after this one.
  EXPECT_EQ(py.exitCode, 0) << py.err.toStdString();
  const QJsonObject o = QJsonDocument::fromJson(out).object();
  Sheet s;
  for (const auto& n : o.value("sheets").toArray()) s.names << n.toString();
  s.rows = o.value("rows").toArray();
  return s;
}

// These four build the same pairs the script prints, so a cell matches when both kind and value
// do: the text "25.3" is not the number 25.3. Numbers are compared as doubles, without a
// tolerance.
QJsonValue Num(double v) { return QJsonArray{"n", v}; }
QJsonValue Text(const QString& v) { return QJsonArray{"s", v}; }
// The number format is part of the pair for dates and times, so a cell with the right day but
// another display format fails too.
QJsonValue Date(const QString& v) { return QJsonArray{"d", v, "yyyy-mm-dd"}; }
QJsonValue Time(const QString& v) { return QJsonArray{"t", v, "hh:mm:ss"}; }

// Each test gets its own fixture object and with it a fresh temporary folder, which holds the logs
// and, where XDG_CACHE_HOME is heeded, the exports as well. Paths from one test mean nothing in
// the next.
class ExcelExportTest : public ::testing::Test {
 protected:
  // Writes the bytes as they are, with no line end translation, since many tests depend on exact
  // CR and LF. An existing file of that name is replaced, and the file is closed on return, before
  // the export opens it.
  QString WriteLog(const QByteArray& bytes, const QString& name = "log.DAT") {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  ExportResult Export(const QString& path) { return ExportToExcel(path); }
  // The user's cache folder, where the export folder lies, is ours here.
  // Windows names that folder itself, whatever the variables say: there it
  // is Qt's test folder, emptied before and after each test.
  void SetUp() override {
    qputenv("XDG_CACHE_HOME", dir.filePath("cache").toLocal8Bit());
    // Asks for the folder after setting the variable: if the answer is not below our own folder,
    // the variable had no effect and test mode has to keep the exports away from the user's files.
    if (!ExportFolder().startsWith(dir.path())) {
      QStandardPaths::setTestModeEnabled(true);
      QDir(CacheFolder()).removeRecursively();
    }
  }
  void TearDown() override {
    if (QStandardPaths::isTestModeEnabled()) {
      // A test may have left a plain file in place of the folder, so both a file and a folder of
      // that name are removed. This must come before test mode is switched off, because from then
      // on CacheFolder() names the user's real cache.
      QFile::remove(CacheFolder());
      QDir(CacheFolder()).removeRecursively();
      QStandardPaths::setTestModeEnabled(false);
    }
    qunsetenv("XDG_CACHE_HOME");
    // The hooks may hold references to locals of the test that has just ended; left in place, the
    // next message would write into variables that are gone.
    SetMessageHooks({});
    SetSaveFileNameHook({});
  }
  // Asked anew at each call, not stored, because switching test mode changes the answer.
  static QString CacheFolder() { return QStandardPaths::writableLocation(QStandardPaths::CacheLocation); }
  // A failed ASSERT in here leaves this helper, not the test that called it, so the caller still
  // goes on to its own checks. The width check makes sure nothing stands to the right of the nine
  // names.
  void ExpectHeader(const Sheet& s) {
    ASSERT_EQ(s.names, QStringList{"Graph Data"});
    const char* header[] = {"No.", "Date", "Time", "T.SV", "T.PV", "T.MV", "H.SV", "H.PV", "H.MV"};
    for (int c = 0; c < 9; ++c) EXPECT_EQ(s.At(1, c + 1), Text(header[c])) << c;
    EXPECT_EQ(s.Width(1), 9);
  }

  QTemporaryDir dir;
};

}  // namespace

TEST(ExcelColumnNameTest, NamesColumnsInA1Notation) {
  // The cases sit at the edges where a letter is added or carried: 52 is 1*26 + 26, "AZ", and 53
  // is 2*26 + 1, "BA". 702 is 26*26 + 26, the last name made of two real letters. For 703 the
  // first place would be letter 27, and the character after 'Z' is '['; the export stops at column
  // 702.
  const struct {
    int n;
    const char* name;
  } cases[] = {{1, "A"}, {9, "I"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "[A"}};
  for (const auto& c : cases) EXPECT_EQ(ExcelColumnName(c.n), QString(c.name)) << c.n;
}

TEST_F(ExcelExportTest, ThreeLinesFillRowsTwoToFourUnderTheHeader) {
  // The last line has no line end and must still get its row.
  const QString log = WriteLog(
      "1\t2006-09-04\t13:13:28\t25.3\t25.1\t40\t60\t59.5\t30.2\r\n"
      "2\t2006-09-04\t13:13:29\t25.3\t25.2\t41\t60\t59.6\t30.1\r\n"
      "3\t2006-09-04\t13:13:30\t25.3\t25.2\t42\t60\t59.7\t30");
  const ExportResult r = Export(log);
  ASSERT_FALSE(r.xlsxPath.isEmpty()) << r.message.toStdString();
  EXPECT_TRUE(r.message.isEmpty());
  EXPECT_TRUE(QFileInfo(r.xlsxPath).isFile());

  const Sheet s = ReadWorkbook(r.xlsxPath);
  ExpectHeader(s);
  // The header and three lines. Log line n stands in sheet row n + 1, which is why the checks
  // below begin at row 2.
  ASSERT_EQ(s.rows.size(), 4);
  EXPECT_EQ(s.At(2, 1), Num(1));
  EXPECT_EQ(s.At(2, 2), Date("2006-09-04"));
  EXPECT_EQ(s.At(2, 3), Time("13:13:28"));
  EXPECT_EQ(s.At(2, 4), Num(25.3));
  EXPECT_EQ(s.At(3, 3), Time("13:13:29"));
  EXPECT_EQ(s.At(4, 1), Num(3));
  EXPECT_EQ(s.At(4, 9), Num(30));
}

TEST_F(ExcelExportTest, EveryFieldGetsItsColumnAndAnEmptyLineAnEmptyRow) {
  // Ten fields, none, and five: one more than the header has names for, an empty line, and a line
  // that breaks off early.
  const QString log = WriteLog(
      "1\t2006-09-04\t13:13:28\t1\t2\t3\t4\t5\t6\textra\r\n"
      "\r\n"
      "3\t2006-09-04\t13:13:30\t7\t8\r\n");
  const ExportResult r = Export(log);
  ASSERT_FALSE(r.xlsxPath.isEmpty());
  const Sheet s = ReadWorkbook(r.xlsxPath);
  ExpectHeader(s);
  ASSERT_EQ(s.rows.size(), 4);
  EXPECT_EQ(s.Width(2), 10);
  EXPECT_EQ(s.At(2, 10), Text("extra"));
  // The empty line keeps row 3, so the third log line stays in row 4 and sheet rows can be matched
  // to log lines by counting.
  EXPECT_EQ(s.Width(3), 0);
  EXPECT_EQ(s.Width(4), 5);
  EXPECT_EQ(s.At(4, 5), Num(8));
}

TEST_F(ExcelExportTest, CellsGetWhatASpreadsheetMakesOfTypedText) {
  // Each field is paired with the cell it must become. Some literals are cut in two, as "\xb0"
  // "C", because a hex escape takes in every hex digit that follows and would swallow the C. The
  // bytes ED B5 B5 B5 would start with a surrogate half in UTF-8, so they are read as the CP949
  // pairs ED B5 and B5 B5; the second pair is the same character that ends the case two lines
  // above.
  const struct {
    const char* field;
    QJsonValue cell;
  } cases[] = {
      {"25.3", Num(25.3)},          {" -4.5 ", Num(-4.5)},     {"+7", Num(7)},
      {".5", Num(0.5)},             {"1.", Num(1)},            {"1e3", Num(1000)},
      {"-2.5E-1", Num(-0.25)},      {"1,5", Text("1,5")},      {"12ab", Text("12ab")},
      {"1e999", Text("1e999")},     {"-1e999", Text("-1e999")},  // past a double: kept as written
      {"-", Text("-")},             {"1e", Text("1e")},        {"1.2.3", Text("1.2.3")},
      {"&H10", Text("&H10")},       {"2000-02-29", Date("2000-02-29")},
      {"1900-01-01", Date("1900-01-01")},                      {"2006-13-01", Text("2006-13-01")},
      {"2006-02-30", Text("2006-02-30")},                      {"00:00:00", Time("00:00:00")},
      {"23:59:59", Time("23:59:59")},                          {"24:00:00", Text("24:00:00")},
      {"caf\xc3\xa9", Text(QString::fromUtf8("caf\xc3\xa9"))}, {"\xb0" "C", Text(QString(QChar(0xCE9C)))},
      {"", QJsonValue()},
      // Texts that XML cannot hold as they stand must come back unchanged.
      {"a<b&c>\"'", Text("a<b&c>\"'")},   {" lead ", Text(" lead ")},
      {"_x0041_", Text("_x0041_")},          {"\x01" "ctl\x1f", Text("\x01" "ctl\x1f")},
      {"\xef\xbf\xbf", Text(QString(QChar(0xFFFF)))},
      {"\xf0\x9f\x98\x80", Text(QString::fromUtf8("\xf0\x9f\x98\x80"))},
      // Not UTF-8: read in the legacy code page, CP949 ("온도"; an overlong
      // form and a surrogate half are no UTF-8 either).
      {"\xbf\xc2\xb5\xb5", Text(QString(QChar(0xC628)) + QChar(0xB3C4))},
      {"\xc0\xaf", Text(QString(QChar(0xC720)))},
      {"\xed\xb5\xb5\xb5", Text(QString(QChar(0x7386)) + QChar(0xB3C4))},
  };
  // All cases share one line, so this also shows that the encoding is chosen field by field: the
  // UTF-8 and the CP949 texts stand side by side and neither changes how the other is read.
  QByteArray line;
  for (const auto& c : cases) line += QByteArray(c.field) + '\t';
  // Without this the TAB after the last case would add one more, empty field.
  line.chop(1);
  const ExportResult r = Export(WriteLog(line));
  ASSERT_FALSE(r.xlsxPath.isEmpty());
  const Sheet s = ReadWorkbook(r.xlsxPath);
  for (int i = 0; i < int(std::size(cases)); ++i)
    EXPECT_EQ(s.At(2, i + 1), cases[i].cell) << "field '" << cases[i].field << "'";
}

TEST_F(ExcelExportTest, LineRuleHoldsAcrossReadChunks) {
  // The first line end (CR LF) straddles the 1 MiB read boundary; a lone CR
  // ends a line, a lone LF stays inside its field.
  const int firstLineLength = (1 << 20) - 1;
  QByteArray bytes;
  // Fields of 30000 bytes stay below the 32767 characters a cell can hold. The loop stops once
  // fewer than 40000 bytes are missing: after 34 rounds of 30001 bytes there are 1020034.
  for (int f = 0; bytes.size() < firstLineLength - 40000; ++f) bytes += QByteArray(30000, 'a' + f) + '\t';
  const int fields = bytes.count('\t') + 1;
  // Fills the line up to its exact length, here with 28541 characters, which also fits in one
  // cell.
  const QString lastField(firstLineLength - bytes.size(), 'z');
  bytes += lastField.toLatin1();
  bytes += "\r\n2\r3\ta\nb\r\n";
  const ExportResult r = Export(WriteLog(bytes));
  ASSERT_FALSE(r.xlsxPath.isEmpty()) << r.message.toStdString();
  // Taking the split CR LF for two line ends would give a fourth, empty line here and push "2"
  // down from row 3.
  EXPECT_EQ(r.linesWritten, 3);
  const Sheet s = ReadWorkbook(r.xlsxPath);
  ASSERT_EQ(s.rows.size(), 4);
  EXPECT_EQ(s.Width(2), fields);
  // Compared in full, since a byte lost or doubled at the read boundary would show at the end of
  // this field.
  EXPECT_EQ(s.At(2, fields), Text(lastField));
  EXPECT_EQ(s.At(3, 1), Num(2));
  EXPECT_EQ(s.At(4, 1), Num(3));
  EXPECT_EQ(s.At(4, 2), Text("a\nb"));
}

TEST_F(ExcelExportTest, MissingLogGivesTheHeaderAloneAndNamesTheFile) {
  const QString missing = dir.filePath("gone.DAT");
  const ExportResult r = Export(missing);
  // The message shows the path with the platform's own separators, so the expected text has to be
  // converted as well.
  EXPECT_TRUE(r.message.contains(QDir::toNativeSeparators(missing))) << r.message.toStdString();
  ASSERT_FALSE(r.xlsxPath.isEmpty());
  const Sheet s = ReadWorkbook(r.xlsxPath);
  ExpectHeader(s);
  EXPECT_EQ(s.rows.size(), 1);
}

// No file chosen: the path names the folder itself. The designed result is
// the header row alone, in a workbook named after its sheet, and nothing to
// tell the user.
TEST_F(ExcelExportTest, NoLogChosenGivesTheHeaderAloneWithoutAMessage) {
  const ExportResult r = Export(dir.path() + "/");
  EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();
  EXPECT_EQ(r.xlsxPath, ExportFolder() + "/Graph Data.xlsx");
  const Sheet s = ReadWorkbook(r.xlsxPath);
  ExpectHeader(s);
  EXPECT_EQ(s.rows.size(), 1);
}

TEST_F(ExcelExportTest, EmptyPathDoesNothing) {
  // Unlike a path that names a folder, an empty path makes no workbook at all, not even one with
  // the header alone.
  const ExportResult r = Export(QString());
  EXPECT_TRUE(r.message.isEmpty());
  EXPECT_TRUE(r.xlsxPath.isEmpty());
}

TEST_F(ExcelExportTest, FieldPastColumnZZEndsTheExportThere) {
  QByteArray wide = "1";
  // Field i holds the number i, so a cell in the wrong column shows at once. The line has 703
  // fields, one more than can be sent.
  for (int i = 2; i <= 703; ++i) wide += '\t' + QByteArray::number(i);
  const ExportResult r = Export(WriteLog("0\r\n" + wide + "\r\nafter\r\n"));
  ASSERT_FALSE(r.xlsxPath.isEmpty());
  EXPECT_TRUE(r.message.contains("702")) << r.message.toStdString();
  const Sheet s = ReadWorkbook(r.xlsxPath);
  // The header, "0" and the wide line up to its column 702. The line "after" is missing because
  // the export ends at the field that does not fit instead of going on with the next line.
  ASSERT_EQ(s.rows.size(), 3);
  EXPECT_EQ(s.Width(3), 702);
  EXPECT_EQ(s.At(3, 702), Num(702));
}

TEST_F(ExcelExportTest, TextLongerThanACellEndsTheExportThere) {
  // Exactly the longest text a cell takes, and one character more, to test both sides of the
  // limit.
  const QByteArray fits(int(XlsxWorkbook::kMaxTextLength), 'b');
  const QByteArray tooLong = fits + 'b';
  const ExportResult r = Export(WriteLog("1\t" + fits + "\r\n2\t" + tooLong + "\r\nafter\r\n"));
  ASSERT_FALSE(r.xlsxPath.isEmpty()) << r.message.toStdString();
  EXPECT_TRUE(r.message.contains("Line 2 of") && r.message.contains("32767")) << r.message.toStdString();
  const Sheet s = ReadWorkbook(r.xlsxPath);
  ASSERT_EQ(s.rows.size(), 3);
  EXPECT_EQ(s.At(2, 2), Text(QString::fromLatin1(fits)));
  EXPECT_EQ(s.At(3, 1), Num(2)) << "the fields before the long one are sent";
  EXPECT_EQ(s.Width(3), 1);
}

TEST_F(ExcelExportTest, LinesPastTheLastSheetRowAreCountedAndReported) {
  // The header takes one row, so kSheetRowLimit - 1 lines fit and 5 are left over. Those are
  // counted, not just cut off, so that the message can give their number.
  const qint64 lines = kSheetRowLimit - 1 + 5;
  QByteArray bytes;
  bytes.reserve(lines * 3);
  for (qint64 i = 0; i < lines; ++i) bytes += "7\r\n";
  const ExportResult r = Export(WriteLog(bytes));
  ASSERT_FALSE(r.xlsxPath.isEmpty());
  EXPECT_EQ(r.linesWritten, kSheetRowLimit - 1);
  EXPECT_EQ(r.linesNotFitted, 5);
  EXPECT_TRUE(r.message.contains("5 lines did not fit")) << r.message.toStdString();
}

// A joined set's workbook: the header once (and "File"), the logs' lines in
// the order given, each row naming its log at the end: in column J, or after
// the last field of a longer line. A log that cannot be read is named and
// the others are sent.
TEST_F(ExcelExportTest, JoinedLogsGoUnderOneHeaderWithTheirNamesInALastColumn) {
  const QString a = WriteLog(
      "1\t2026-03-02\t08:00:00\t25\t24.8\t40\t50\t49.5\t30\r\n"
      "2\t2026-03-02\t08:01:00\t25\t24.9\t41\t50\t49.6\t31\r\n",
      "A.DAT");
  const QString b = WriteLog(
      "1\t2026-03-03\t09:00:00\t85\t84.1\t70\t85\t84.5\t60\textra\r\n"
      "\r\n"
      "3\t2026-03-03\t09:02:00\t85\t85",
      "B.DAT");
  // The later log is given first, so sorting by name or date would fail the row checks below. The
  // unreadable one stands in the middle to show that the logs after it are still sent.
  const ExportResult r = ExportJoinedToExcel({b, dir.filePath("GONE.DAT"), a}, "B-A");
  ASSERT_FALSE(r.xlsxPath.isEmpty()) << r.message.toStdString();
  EXPECT_EQ(QFileInfo(r.xlsxPath).fileName(), "B-A.xlsx");
  EXPECT_TRUE(r.message.contains("GONE.DAT could not be read")) << r.message.toStdString();
  // Three lines from B.DAT, its empty one included, and two from A.DAT.
  EXPECT_EQ(r.linesWritten, 5);
  const Sheet s = ReadWorkbook(r.xlsxPath);
  ASSERT_EQ(s.names, QStringList{"Graph Data"});
  const char* header[] = {"No.", "Date", "Time", "T.SV", "T.PV", "T.MV", "H.SV", "H.PV", "H.MV", "File"};
  for (int c = 0; c < 10; ++c) EXPECT_EQ(s.At(1, c + 1), Text(header[c])) << c;
  ASSERT_EQ(s.rows.size(), 6);
  const struct {
    int row;
    QJsonValue first, time;
    int fileColumn;
    const char* file;
  } rows[] = {{2, Num(1), Time("09:00:00"), 11, "B.DAT"},
              {3, QJsonValue(), QJsonValue(), 10, "B.DAT"},
              {4, Num(3), Time("09:02:00"), 10, "B.DAT"},
              {5, Num(1), Time("08:00:00"), 10, "A.DAT"},
              {6, Num(2), Time("08:01:00"), 10, "A.DAT"}};
  for (const auto& row : rows) {
    EXPECT_EQ(s.At(row.row, 1), row.first) << row.row;
    EXPECT_EQ(s.At(row.row, 3), row.time) << row.row;
    EXPECT_EQ(s.Width(row.row), row.fileColumn) << row.row;
    EXPECT_EQ(s.At(row.row, row.fileColumn), Text(row.file)) << row.row;
  }
  EXPECT_EQ(s.At(2, 10), Text("extra"));
  EXPECT_EQ(s.At(6, 5), Num(24.9));
}

TEST_F(ExcelExportTest, WorkbookIsNamedAfterTheLogInOurExportFolderAndReplacedWhole) {
  const QString log = WriteLog("1\t2\r\n", "CHAMBER 7.DAT");
  const ExportResult first = Export(log);
  const QString cache =  // the user's cache folder, as the fixture set it
      QStandardPaths::isTestModeEnabled() ? CacheFolder() : dir.filePath("cache/QX770_GView");
  EXPECT_EQ(first.xlsxPath, cache + "/exports/CHAMBER 7.xlsx");
  // The same name with one line more, so the second export must write to the path of the first.
  WriteLog("1\t2\r\n3\t4\r\n", "CHAMBER 7.DAT");
  const ExportResult again = Export(log);
  EXPECT_EQ(again.xlsxPath, first.xlsxPath);
  // The header and two lines: the new content has taken the place of the old, neither added to it
  // nor ignored.
  EXPECT_EQ(ReadWorkbook(again.xlsxPath).rows.size(), 3);
  EXPECT_EQ(QDir(ExportFolder()).entryList(QDir::Files), QStringList{"CHAMBER 7.xlsx"})
      << "no part files are left behind";
}

TEST_F(ExcelExportTest, ExportsOlderThanADayGoAtStartUp) {
  QDir().mkpath(ExportFolder());
  // The same instant sets the ages of the files and is handed to RemoveStaleExports, so the time
  // the test itself takes cannot move a file across the limit. Two cases lie 60 seconds to either
  // side of it.
  const QDateTime now = QDateTime::currentDateTime();
  const struct {
    const char* name;
    qint64 ageSeconds;
    bool kept;
  } cases[] = {{"fresh.xlsx", 60, true}, {"almost.xlsx", kStaleExportSeconds - 60, true},
               {"stale.xlsx", kStaleExportSeconds + 60, false}, {"old.xlsx.a1B2c3.part", 3 * 86400, false}};
  for (const auto& c : cases) {
    QFile f(ExportFolder() + "/" + c.name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The time is set while the file is open, as setFileTime requires. Nothing is written to the
    // file, so closing it does not bring the time up to date again.
    f.setFileTime(now.addSecs(-c.ageSeconds), QFileDevice::FileModificationTime);
  }
  RemoveStaleExports(now);
  for (const auto& c : cases) EXPECT_EQ(QFileInfo::exists(ExportFolder() + "/" + c.name), c.kept) << c.name;
}

TEST_F(ExcelExportTest, UnwritableCacheFolderIsReported) {
  // A plain file where the cache folder should be: nothing can be made in it.
  qputenv("XDG_CACHE_HOME", WriteLog("", "not-a-folder").toLocal8Bit());
  if (QStandardPaths::isTestModeEnabled()) {  // Windows
    // The variable has no effect here, so the plain file is put where test mode has the cache
    // folder. Its parent must exist first, and TearDown removes the file.
    QDir().mkpath(QFileInfo(CacheFolder()).path());
    QFile(CacheFolder()).open(QIODevice::WriteOnly);
  }
  // The log itself can be read, so the failure comes from the output side alone.
  const ExportResult r = Export(WriteLog("1\r\n"));
  EXPECT_TRUE(r.xlsxPath.isEmpty());
  EXPECT_TRUE(r.message.contains("No workbook could be made")) << r.message.toStdString();
}

TEST_F(ExcelExportTest, ButtonHandsTheWorkbookToTheDesktopsOpener) {
  desktop::FakeOpener opener({});
  QStringList messages;
  // Collects the texts in a list instead of showing a box, which would wait for a user.
  SetMessageHooks({{}, [&](const QString& text, const QString&) { messages << text; }, {}});
  QWidget window;
  GradientLabel banner(&window);
  window.show();
  RunExcelExport(&window, &banner, WriteLog("1\t2006-09-04\r\n", "RUN.DAT"));
  EXPECT_FALSE(banner.isVisible());
  // The opener answers after RunExcelExport has returned, so the test waits for the count before
  // it looks at the paths.
  ASSERT_TRUE(desktop::WaitFor([&] { return opener.Answered(1); }));
  EXPECT_EQ(opener.Opened(), QStringList{ExportFolder() + "/RUN.xlsx"});
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

  RunExcelExport(&window, &banner, dir.filePath("missing.DAT"));
  EXPECT_FALSE(banner.isVisible());
  // The workbook with the header alone is still opened, although a message about the log is shown
  // as well.
  ASSERT_TRUE(desktop::WaitFor([&] { return opener.Answered(2); }));
  ASSERT_GE(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("missing.DAT"));

  messages.clear();
  RunExcelExport(&window, &banner, dir.path() + "/");  // no log chosen
  ASSERT_TRUE(desktop::WaitFor([&] { return opener.Answered(3); }));
  // The opener's list keeps growing over the test, so the third path is at index 2. value() gives
  // an empty string if it is missing, where an index would be out of range.
  EXPECT_EQ(opener.Opened().value(2), ExportFolder() + "/Graph Data.xlsx");
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// A desktop with a launcher but no spreadsheet program: xdg-open exits 3.
TEST_F(ExcelExportTest, NoSpreadsheetProgramSaysSoAndOffersSaveAs) {
  desktop::FakeOpener opener({{"xlsx", 3}});
  QWidget window;
  GradientLabel banner(&window);
  window.show();
  const QString log = WriteLog("1\t2\r\n2\t3\r\n", "SOAK.DAT");

  // The user reads the message and closes it: nothing else happens.
  QString shown;
  bool answered = false;
  // Set before the export starts, so that the box is caught whenever it comes up.
  // "qt_msgbox_label" is the name Qt gives the text label inside a QMessageBox.
  desktop::AnswerNextDialog([&](QWidget* box) {
    shown = box->findChild<QLabel*>("qt_msgbox_label")->text();
    answered = desktop::ClickButton(box, "Close");
  }, "QMessageBox");
  RunExcelExport(&window, &banner, log);
  ASSERT_TRUE(desktop::WaitFor([&] { return answered; })) << "no message came";
  EXPECT_TRUE(shown.contains("SOAK.DAT") && shown.contains("no program on this desktop can open it"))
      << shown.toStdString();

  // "Save As...", a name typed without extension: the copy gets ".xlsx".
  bool typed = false;
  desktop::AnswerNextDialog([&](QWidget* box) {
    // The answer for the file dialog is prepared before the click below that brings the dialog up;
    // after the click it could be too late.
    desktop::AnswerNextDialog([&](QWidget* fileDialog) {
      // The dialog proposes the log's name with ".xlsx" in the log's own folder, not in the export
      // folder, whose files are removed after a day.
      EXPECT_EQ(qobject_cast<QFileDialog*>(fileDialog)->selectedFiles().value(0), dir.filePath("SOAK.xlsx"));
      desktop::TypeFileName(fileDialog, dir.filePath("kept"));
      typed = true;
    }, "QFileDialog");
    desktop::ClickButton(box, "Save As...");
  }, "QMessageBox");
  QString reported;
  RunExcelExport(&window, &banner, log, [&](const QString& text) { reported = text; });
  // Waits for the file as well as the typing, because the copy is made after the dialog has
  // closed.
  ASSERT_TRUE(desktop::WaitFor([&] { return typed && QFileInfo::exists(dir.filePath("kept.xlsx")); }));
  EXPECT_EQ(reported, "The workbook was saved as " + QDir::toNativeSeparators(dir.filePath("kept.xlsx")))
      << "named as a saved picture is";
  // Reads the copy itself, so a file that is there but empty or cut short would fail. Its three
  // rows are the header and the two log lines.
  const Sheet s = ReadWorkbook(dir.filePath("kept.xlsx"));
  ExpectHeader(s);
  EXPECT_EQ(s.rows.size(), 3);
}
