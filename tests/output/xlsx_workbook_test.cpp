// The workbook package itself, checked by an independent zip and xlsx reader:
// every entry's CRC, and cells across many compressed blocks, with and without
// 64-bit zip sizes.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "output/XlsxWorkbook.h"
#include "support/HostTools.h"

using qx770::CellFormat;
using qx770::XlsxWorkbook;

namespace {

const char* const kCheckScript = R"PY(
import sys, zipfile, openpyxl
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None, "bad CRC"
ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]
rows = list(ws.iter_rows(values_only=True))
print(ws.title, len(rows), rows[0], rows[-1], sep="|")
)PY";

QString Check(const QString& xlsx) {
  const qx770::test::ToolRun py = qx770::test::RunHostTool(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral("-c"), QString::fromUtf8(kCheckScript), qx770::test::HostPath(xlsx)}, 120000);
  EXPECT_EQ(py.exitCode, 0) << py.err.toStdString();
  return QString::fromUtf8(py.out).trimmed();
}

}  // namespace

TEST(XlsxWorkbookTest, ManyBlocksReadBackWithAndWithoutZip64) {
  QTemporaryDir dir;
  for (const bool zip64 : {false, true}) {
    // A name beyond ASCII, as a user's folder may have.
    const QString path = dir.filePath(QString::fromUtf8(zip64 ? "\xed\x81\xb0 big.xlsx" : "\xec\x9e\x91 small.xlsx"));
    XlsxWorkbook book(path, "Graph Data", zip64);
    ASSERT_TRUE(book.ok()) << book.error();
    book.Text(0, 0, "No.");
    book.Text(0, 1, "T&V");
    const std::string filler(200, 'x');
    constexpr std::uint32_t kRows = 20000;  // some 5 MB of sheet: several blocks
    for (std::uint32_t r = 1; r <= kRows; ++r) {
      book.Number(r, 0, r);
      book.Number(r, 1, 0.5 * r, CellFormat::Time);
      book.Text(r, 2, filler);
    }
    ASSERT_TRUE(book.Close()) << book.error();
    EXPECT_EQ(Check(path).toStdString(),
              "Graph Data|20001|('No.', 'T&V')|(20000, datetime.datetime(1927, 5, 18, 0, 0), '" + filler + "')")
        << zip64;
  }
}

TEST(XlsxWorkbookTest, UnwritablePathFailsAndSaysSo) {
  XlsxWorkbook book(QStringLiteral("/nonexistent-folder/x.xlsx"), "Graph Data", false);
  book.Number(0, 0, 1);
  EXPECT_FALSE(book.Close());
  EXPECT_FALSE(book.error().empty());
}
