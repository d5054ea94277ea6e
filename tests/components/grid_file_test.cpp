// SaveGridFile / LoadGridFile: round trips of the check row and the margin
// row, and a load that fails leaves the grid exactly as it was.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "components/grid/GridComponent.h"
#include "components/grid/GridFile.h"
#include "support/TestSeed.h"

using qx770::CellKind;
using qx770::GridComponent;

namespace {

// Cells count from 1, so columns run 1 to 6. A load refuses a file whose size or column kinds
// differ from the grid's, so the saving and the loading grid both go through this helper.
void MakeCheckRow(GridComponent& g) {
  g.SetColCount(6);
  g.SetRowCount(1);
  for (int c = 1; c <= 6; ++c) g.SetColumnKind(c, CellKind::Check);
  g.SetHeaderRows({{"TEMP. SV", "TEMP. PV", "TEMP. MV", "HUMI. SV", "HUMI. PV", "HUMI. MV"}});
}

// Number2 cells show two decimals: a text set as "20.5" reads back as "20.50".
void MakeMarginRow(GridComponent& g) {
  g.SetColCount(4);
  g.SetRowCount(1);
  for (int c = 1; c <= 4; ++c) g.SetColumnKind(c, CellKind::Number2);
  g.SetHeaderRows({{"Top", "Bottom", "Left", "Right"}});
}

// Every cell's text and colour, to see that a grid did not change.
QStringList Snapshot(GridComponent& g) {
  QStringList cells;
  for (int r = 1; r <= g.RowCount(); ++r) {
    for (int c = 1; c <= g.ColCount(); ++c) {
      // Text() and BackColor() read the current cell, so taking a snapshot moves it and leaves it
      // on the last row and column. A test that reads a cell afterwards has to set the position
      // again.
      g.SetRow(r);
      g.SetCol(c);
      cells << g.Text() + "|" + QString::number(g.BackColor());
    }
  }
  return cells;
}

// ASSERT_TRUE needs a function that returns void, and it leaves this helper, not the calling test.
// The file closes when f goes out of scope, so the bytes are on disk before the test loads them.
void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray Read(const QString& path) {
  QFile f(path);
  // A file that can't be opened reads as empty, which then fails the caller's comparison with the
  // expected content.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class GridFileTest : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // gtest builds a new fixture for each test, so each has its own folder, deleted with the
  // fixture; file names can't clash between tests.
  QTemporaryDir dir;
};

TEST_F(GridFileTest, CheckRowComesBackTickForTick) {
  GridComponent saved;
  MakeCheckRow(saved);
  saved.SetRow(1);
  for (int c : {1, 3, 6}) {
    saved.SetCol(c);
    saved.SetText(QStringLiteral("1"));
  }
  saved.SetCol(2);
  saved.SetText(QStringLiteral("0"));
  // The value needs 25 bits, one more than plain RGB, and sits on an unticked cell, so the
  // snapshots compare colour apart from ticks.
  saved.SetBackColor(0x1234567);
  ASSERT_TRUE(saved.SaveGridFile(Path("UseItem.CFG"), false));

  const QByteArray bytes = Read(Path("UseItem.CFG"));
  EXPECT_TRUE(bytes.startsWith("QX770GRID 1\r\n"));
  EXPECT_TRUE(bytes.endsWith("end\r\n"));
  // A bare LF would raise the right-hand count alone.
  EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n')) << "every line ends with CR LF";

  GridComponent loaded;
  MakeCheckRow(loaded);
  loaded.SetRow(1);
  loaded.SetCol(5);
  loaded.SetText(QStringLiteral("1"));  // the file's state replaces it
  ASSERT_TRUE(loaded.LoadGridFile(Path("UseItem.CFG")));
  EXPECT_EQ(Snapshot(loaded), Snapshot(saved));
  // The snapshot left the current row at 1, the single row, so setting the column is enough.
  loaded.SetCol(3);
  EXPECT_EQ(loaded.Text(), "1");
  loaded.SetCol(5);
  EXPECT_EQ(loaded.Text(), "0");
}

TEST_F(GridFileTest, MarginRowComesBackWithAndWithoutLayout) {
  // Both forms of the file must load into a grid that already has the layout. The second pass
  // saves over the first one's file.
  for (const bool dataOnly : {false, true}) {
    GridComponent saved;
    MakeMarginRow(saved);
    saved.SetRow(1);
    // A negative, a missing decimal and a ten-digit value; a single-precision float could not
    // carry 99999999.99.
    const char* values[] = {"10", "20.5", "-3", "99999999.99"};
    for (int c = 1; c <= 4; ++c) {
      saved.SetCol(c);
      saved.SetText(QString::fromLatin1(values[c - 1]));
    }
    ASSERT_TRUE(saved.SaveGridFile(Path("PrintMargin.CFG"), dataOnly));
    GridComponent loaded;
    MakeMarginRow(loaded);
    ASSERT_TRUE(loaded.LoadGridFile(Path("PrintMargin.CFG"))) << dataOnly;
    EXPECT_EQ(Snapshot(loaded), Snapshot(saved));
    loaded.SetRow(1);
    loaded.SetCol(2);
    EXPECT_EQ(loaded.Text(), "20.50");
    loaded.SetCol(4);
    EXPECT_EQ(loaded.Text(), "99999999.99");
  }
}

TEST_F(GridFileTest, TextsWithControlCharactersSurvive) {
  GridComponent saved;
  saved.SetColCount(2);
  saved.SetRowCount(2);
  saved.SetRow(2);
  saved.SetCol(2);
  // Tab and CR LF separate the file's own fields and lines, and the backslash starts an escape, so
  // none can be written as it stands. The degree sign and the Hangul take two and three bytes in
  // UTF-8.
  saved.SetText(QStringLiteral("a\tb\r\nc\\d \u00b0C \uad74\ub9bc"));
  ASSERT_TRUE(saved.SaveGridFile(Path("t.grid"), false));
  GridComponent loaded;
  loaded.SetColCount(2);
  loaded.SetRowCount(2);
  ASSERT_TRUE(loaded.LoadGridFile(Path("t.grid")));
  EXPECT_EQ(Snapshot(loaded), Snapshot(saved));
}

// A valid margin file, the base of the damaged ones below.
QByteArray ValidMarginFile() {
  // Headers and cells may be left out: one of four headers and two of four cells are given. A cell
  // line has row, column, text and colour, and an empty colour still needs its tab, as after 5.00.
  return "QX770GRID 1\r\nsize\t1\t4\r\nkind\t1\tnumber2\r\nkind\t2\tnumber2\r\n"
         "kind\t3\tnumber2\r\nkind\t4\tnumber2\r\nheaderrows\t1\r\nheader\t1\t1\tTop\r\n"
         "cell\t1\t1\t5.00\t\r\ncell\t1\t3\t7.25\t255\r\nend\r\n";
}

TEST_F(GridFileTest, BadFilesFailAndLeaveTheGridUnchanged) {
  // The seed goes into the trace of each failure, so the same random bytes can be made again.
  const std::uint32_t seed = qx770::test::TestSeed();
  QRandomGenerator random(seed);
  QByteArray binary(4096, '\0');
  for (int i = 0; i < binary.size(); ++i) binary[i] = char(random.bounded(256));
  SCOPED_TRACE("seed " + std::to_string(seed));
  // Lines are added until the size first exceeds the limit, so the file is too big by little more
  // than one line.
  QByteArray huge = "QX770GRID 1\r\nsize\t1\t4\r\n";
  while (huge.size() <= int(qx770::kGridFileMaxBytes)) huge += "cell\t1\t1\t1.00\t\r\n";
  huge += "end\r\n";
  QByteArray base = ValidMarginFile();
  // replace() edits in place and changes all matches, hence the copy of base and search texts that
  // occur once in it. A text that no longer matched would leave the file valid, and its case would
  // fail.
  const auto with = [&](const char* from, const char* to) { return QByteArray(base).replace(from, to); };
  // Each entry breaks one rule. For example, "repeated cell" moves the second cell line to 1,1,
  // which already holds 5.00; 4294967296 is 2^32, one above the largest unsigned 32-bit value;
  // \xff never occurs in UTF-8; and \xc2 opens a two-byte character that the CR after it can't
  // complete.
  const struct { const char* name; QByteArray bytes; } cases[] = {
      {"empty", ""},
      {"binary", binary},
      {"huge", huge},
      {"foreign text", "1,255\r\n2,65280\r\n"},
      {"LF line ends", QByteArray(base).replace("\r\n", "\n")},
      {"no end line", QByteArray(base).replace("end\r\n", "")},
      {"wrong magic", with("QX770GRID 1", "QX770GRID 2")},
      {"wider grid", with("size\t1\t4", "size\t1\t6")},
      {"more rows", with("size\t1\t4", "size\t2\t4")},
      {"other cell kind", with("kind\t2\tnumber2", "kind\t2\tcheck")},
      {"missing kind", with("kind\t2\tnumber2\r\n", "")},
      {"cell outside", with("cell\t1\t3", "cell\t1\t5")},
      {"row zero", with("cell\t1\t3", "cell\t0\t3")},
      {"repeated cell", with("cell\t1\t3", "cell\t1\t1")},
      {"letters in number cell", with("7.25", "abc")},
      {"number out of range", with("7.25", "1e20")},
      {"colour not a number", with("\t255", "\tred")},
      {"colour beyond 32 bits", with("\t255", "\t4294967296")},
      {"plus sign", with("\t255", "\t+255")},
      {"bad escape", with("Top", "T\\op")},
      {"invalid UTF-8", with("Top", "T\xff\xfe")},
      {"UTF-8 cut off at the text's end", with("Top", "Top\xc2")},
      {"too few fields", with("\t255", "")},
      {"unknown line", with("end\r\n", "frobnicate\r\nend\r\n")},
      {"size twice", with("headerrows", "size\t1\t4\r\nheaderrows")},
  };
  for (const auto& c : cases) {
    GridComponent grid;
    MakeMarginRow(grid);
    grid.SetRow(1);
    grid.SetCol(2);
    // The base file has no line for column 2, so a loader that cleared the grid before it had
    // checked the whole file would lose this 42.
    grid.SetText(QStringLiteral("42"));
    const QStringList before = Snapshot(grid);
    Write(Path("bad.CFG"), c.bytes);
    EXPECT_FALSE(grid.LoadGridFile(Path("bad.CFG"))) << c.name;
    EXPECT_EQ(Snapshot(grid), before) << c.name;
  }
  // Without this check, a mistake in the base could make all the cases above fail for the wrong
  // reason.
  Write(Path("good.CFG"), base);
  GridComponent grid;
  MakeMarginRow(grid);
  EXPECT_TRUE(grid.LoadGridFile(Path("good.CFG"))) << "the base of the bad files is valid";
}

TEST_F(GridFileTest, EveryCutOfAFileFails) {
  const QByteArray base = ValidMarginFile();
  GridComponent grid;
  MakeMarginRow(grid);
  const QStringList before = Snapshot(grid);
  // n stops one short of the full size. The last cut drops just the final LF, and even "end"
  // followed by a lone CR must be refused.
  for (int n = 0; n < base.size(); ++n) {
    Write(Path("cut.CFG"), base.left(n));
    ASSERT_FALSE(grid.LoadGridFile(Path("cut.CFG"))) << "cut after " << n << " bytes";
  }
  EXPECT_EQ(Snapshot(grid), before);
}

TEST_F(GridFileTest, MissingFilesAndFoldersFail) {
  GridComponent grid;
  MakeCheckRow(grid);
  const QStringList before = Snapshot(grid);
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.CFG")));
  // No file, a folder in its place, an empty path and a missing parent folder.
  for (const QString& path : {Path("missing.CFG"), Path("folder.CFG"), QString(), Path("no/such/dir.CFG")}) {
    EXPECT_FALSE(grid.LoadGridFile(path)) << path.toStdString();
  }
  EXPECT_EQ(Snapshot(grid), before);
}

TEST_F(GridFileTest, FailedSaveKeepsTheOldFile) {
  GridComponent grid;
  MakeCheckRow(grid);
  // "plain" is a file, so a path below it can't exist. The next save shows that a missing folder
  // isn't created.
  Write(Path("plain"), "not a folder");
  EXPECT_FALSE(grid.SaveGridFile(Path("plain") + "/UseItem.CFG", false));
  EXPECT_FALSE(grid.SaveGridFile(Path("missing") + "/UseItem.CFG", false));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.CFG")));
  EXPECT_FALSE(grid.SaveGridFile(Path("folder.CFG"), false));
  // The failed save must not have put a file in the folder's place.
  EXPECT_TRUE(QFileInfo(Path("folder.CFG")).isDir());

  // A folder that takes no new files (not enforceable for root).
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
  const QString target = Path("locked") + "/UseItem.CFG";
  Write(target, "old content");
  // The old file itself stays writable, so a save that wrote straight into it would succeed. The
  // failure expected below means that saving has to create a new file in the folder. Read and
  // execute rights stay, so the old content can still be read.
  QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::ExeOwner);
  QFile probe(Path("locked") + "/probe");
  if (probe.open(QIODevice::WriteOnly)) {
    probe.remove();
    GTEST_SKIP() << "running with rights that ignore folder permissions";
  }
  EXPECT_FALSE(grid.SaveGridFile(target, false));
  EXPECT_EQ(Read(target), "old content");
  // The folder needs its write right back before the fixture can delete what is in it.
  QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Damaged copies of a valid file (byte flips, deletions, duplications) go
// through the parser without a crash; whatever it accepts is consistent.
TEST(GridFileParse, DamagedFilesNeverCrash) {
  const QByteArray base = ValidMarginFile();
  const std::uint32_t seed = qx770::test::TestSeed();
  // One generator runs through all the copies, so damaged copy i comes back by starting again from
  // the seed, not from i alone.
  QRandomGenerator random(seed);
  auto* rng = &random;
  for (int i = 0; i < 20000; ++i) {
    QByteArray bytes = base;
    for (int edits = 1 + int(rng->bounded(4)); edits > 0; --edits) {
      // bounded() needs a size above zero. Four edits remove at most 32 bytes, far fewer than the
      // base has, so bytes never runs empty.
      const int at = int(rng->bounded(bytes.size()));
      switch (rng->bounded(3)) {
        case 0: bytes[at] = char(rng->bounded(256)); break;
        case 1: bytes.remove(at, 1 + int(rng->bounded(8))); break;
        // Copies 0 to 15 bytes and puts them in front of themselves; mid() stops at the end of the
        // data.
        default: bytes.insert(at, bytes.mid(at, int(rng->bounded(16)))); break;
      }
    }
    // The length is passed because damage can put NUL bytes in the text. The view points into
    // bytes, which must live through the call.
    const auto content = qx770::ParseGridFile(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!content) continue;
    for (const auto& cell : content->cells) {
      // The limits are the parsed size, not a fixed 1 by 4, since a damaged size line may still be
      // readable.
      ASSERT_TRUE(cell.row >= 1 && cell.row <= content->rows && cell.col >= 1 && cell.col <= content->cols)
          << "damaged copy " << i << " of seed " << seed;
    }
  }
}

}  // namespace
