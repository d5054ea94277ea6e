// Bad log files chosen in the main window's list: files cut short, binary,
// huge, vanished, unreadable, or not logs at all. After each the window is
// usable again, the shared data set is whole, the user is told what happened
// where the click did not plot anything, and no settings file changes.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "components/chart/ChartComponent.h"
#include "components/widgets/FileListComponent.h"
#include "data/mdlQX770_Common.h"
#include "range/frmQX770_GraphSub.h"
#include "reliability/ReliabilityFixture.h"
#include "support/TestPlatform.h"
#include "support/EventWaits.h"

namespace qx770::test {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

constexpr int kGoodRecords = 10;

enum class Outcome {
  Plots,      // the file is read and plotted
  NoRecords,  // read, but not one complete record: shown empty and followed, the status bar says so
  Refused,    // cannot be read: a message names the file, the earlier data stay
  NotALog,    // its few complete lines are plotted; the status bar counts the skipped ones
};

struct BadLogCase {
  const char* name;
  const char* file;
  // Writes the file before the list is read.
  std::function<void(const QString& path)> make;
  Outcome outcome;
  std::size_t records = 0;
  // Runs after the list was read, just before the click (may be empty).
  std::function<void(const QString& path)> beforeClick = {};
  const char* status = "";  // Plots: what the status bar says
};

void Write(const QString& path, const std::string& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

std::string Fields(int count) {
  std::string line = "1\t2026-03-02\t08:00:00";
  for (int f = 3; f < count; ++f) line.append("\t").append(std::to_string(f)).append(".5");
  return line;
}

const BadLogCase kCases[] = {
    {"TruncatedMidLine",
     "cut.DAT",
     [](const QString& p) { Write(p, LogText(5) + "6\t2026-03-02\t08:00:05\t25.3\t2"); },
     Outcome::Plots,
     5,
     {},
     "1 incomplete lines skipped"},
    {"TruncatedInsideTheLabel",
     "cut2.DAT",
     [](const QString& p) { Write(p, LogText(5) + "6\t2026-03"); },
     Outcome::Plots,
     5,
     {},
     "1 incomplete lines skipped"},
    {"NulBytesAndInvalidUtf8", "nulbytes.DAT",  // not "nul": a device on Windows
     [](const QString& p) {
       Write(p, "1\t2026\xff\xfe-03\t08:00\0:00\t25.3\0x\t\xc3\x28\t1\t2\t3\t4\r\n"s +
                    "\0\0\0\t\0\t\0\t\0\t\0\t\0\t\0\t\0\t\0\r\n"s);
     },
     Outcome::Plots, 2, {}, "7 fields could not be read"},
    {"HundredMegabytesWithoutLineEnd", "huge.DAT",
     [](const QString& p) {
       QFile f(p);
       ASSERT_TRUE(f.open(QIODevice::WriteOnly));
       const std::string block(1 << 20, '7');
       for (int i = 0; i < 100; ++i) ASSERT_EQ(f.write(block.data(), qint64(block.size())), qint64(block.size()));
     },
     Outcome::NoRecords},
    {"FileReplacedByAFolder", "folder.DAT", [](const QString& p) { Write(p, LogText(3)); }, Outcome::Refused, 0,
     [](const QString& p) {
       ASSERT_TRUE(QFile::remove(p));
       ASSERT_TRUE(QDir().mkdir(p));
     }},
    {"NoReadPermission", "locked.DAT",
     [](const QString& p) {
       Write(p, LogText(3));
       QFile::setPermissions(p, QFileDevice::Permissions());
     },
     Outcome::Refused},
    {"ReadError", "eio.DAT",
     // Reading /proc/self/mem from its start fails with an I/O error, as a
     // bad sector of a USB stick would, even for root.
     [](const QString& p) { ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), p)); }, Outcome::Refused},
    {"DeletedBetweenListingAndClick", "gone.DAT", [](const QString& p) { Write(p, LogText(3)); }, Outcome::Refused, 0,
     [](const QString& p) { ASSERT_TRUE(QFile::remove(p)); }},
    {"JpegPicture", "photo.DAT",
     [](const QString& p) {
       Write(p, std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01", 12) + RandomBytes(256 * 1024, 7) + "\xFF\xD9");
     },
     Outcome::NotALog},
    {"NumbersOverflowADouble", "inf.DAT",
     [](const QString& p) {
       Write(p, "1\t2026-03-02\t08:00:00\t1e999\t-1e999\t25.3\t1e308\t-1e308\t1e-999\r\n" +
                    std::string("2\t2026-03-02\t08:00:01\t1e999\t-1e999\t24\t50\t1D999\t0\r\n"));
     },
     Outcome::Plots, 2, {}, "5 fields could not be read"},
    {"ThousandFieldsPerLine", "wide.DAT",
     [](const QString& p) { Write(p, Fields(1000) + "\r\n" + Fields(1000) + "\r\n" + Fields(1000)); }, Outcome::Plots,
     3},
};

class BadLogFileTest : public ReliabilityFixture, public ::testing::WithParamInterface<BadLogCase> {};

TEST_P(BadLogFileTest, WindowStaysUsableAndTellsTheUser) {
  const BadLogCase& c = GetParam();
  if (c.outcome == Outcome::Refused && std::string(c.name) == "NoReadPermission" && RunningAsRoot())
    GTEST_SKIP() << "running as root, which reads any file; the read error case covers a refused read";
  PointFolderConfigAt(data.path());
  WriteFile(data.filePath("good.DAT"), LogText(kGoodRecords));
  const QString path = data.filePath(QString::fromLatin1(c.file));
  c.make(path);
  if (HasFatalFailure()) return;
  const Snapshot before = TakeSnapshot();

  auto w = Open();
  w->File1->Select(ListIndex(*w, QStringLiteral("good.DAT")));
  ASSERT_EQ(mdlQX770_Common::TrendData().Count(), std::size_t(kGoodRecords));
  const int index = ListIndex(*w, QString::fromLatin1(c.file));
  ASSERT_GE(index, 0) << "the bad file is not listed";
  if (c.beforeClick) c.beforeClick(path);
  if (HasFatalFailure()) return;

  w->File1->Select(index);
  w->ChartFX1->grab();  // the chart draws whatever was loaded

  const TrendDataSet& set = mdlQX770_Common::TrendData();
  for (int s = 0; s < kSeriesCount; ++s) EXPECT_EQ(set.Series(s).size(), set.Count());
  EXPECT_TRUE(w->isEnabled());
  EXPECT_EQ(w->btnSubGraph->isEnabled(), c.outcome != Outcome::NoRecords);
  switch (c.outcome) {
    case Outcome::Plots:
      EXPECT_EQ(set.Count(), c.records);
      EXPECT_EQ(w->ChartFX1->PointCount(), int(c.records));
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(w->statusBar()->currentMessage().toStdString(), c.status);
      break;
    case Outcome::NoRecords:
      EXPECT_EQ(set.Count(), 0u);
      EXPECT_EQ(w->ChartFX1->PointCount(), 0);
      EXPECT_TRUE(messages.empty());
      EXPECT_TRUE(w->statusBar()->currentMessage().contains(QStringLiteral("no complete record yet")))
          << w->statusBar()->currentMessage().toStdString();
      break;
    case Outcome::NotALog:
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(w->ChartFX1->PointCount(), int(set.Count()));
      EXPECT_TRUE(w->statusBar()->currentMessage().contains(QStringLiteral("incomplete lines skipped")))
          << w->statusBar()->currentMessage().toStdString();
      break;
    case Outcome::Refused:
      EXPECT_EQ(set.Count(), std::size_t(kGoodRecords)) << "the earlier log stays";
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_TRUE(messages[0].contains(QString::fromLatin1(c.file))) << messages[0].toStdString();
      break;
  }
  w.reset();
  ExpectIntact(before);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadLogFileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the readable bad files leave in the data set.
TEST_F(ReliabilityFixture, BadFieldsReadByTheNumberRule) {
  PointFolderConfigAt(data.path());
  kCases[2].make(data.filePath(QStringLiteral("nulbytes.DAT")));  // NUL bytes and invalid UTF-8
  kCases[9].make(data.filePath(QStringLiteral("inf.DAT")));  // 1e999
  kCases[10].make(data.filePath(QStringLiteral("wide.DAT")));  // 1,000 fields
  auto w = Open();
  w->File1->Select(ListIndex(*w, QStringLiteral("nulbytes.DAT")));
  const TrendDataSet& nul = mdlQX770_Common::TrendData();
  ASSERT_EQ(nul.Count(), 2u);
  EXPECT_EQ(nul.TempSv[0], 25.3) << "a NUL ends the number like any other character";
  EXPECT_TRUE(std::isnan(nul.TempPv[0])) << "a field without a number is a missing reading";
  EXPECT_EQ(nul.Labels[0], "2026\xff\xfe-03 08:00\0:00"sv) << "labels are kept as read";
  EXPECT_EQ(nul.Labels[1], "\0 \0"sv);

  w->File1->Select(ListIndex(*w, QStringLiteral("inf.DAT")));
  const TrendDataSet& inf = mdlQX770_Common::TrendData();
  ASSERT_EQ(inf.Count(), 2u);
  EXPECT_EQ(inf.TempSv[0], std::numeric_limits<double>::infinity());
  EXPECT_EQ(inf.TempPv[0], -std::numeric_limits<double>::infinity());
  EXPECT_EQ(inf.TempMv[0], 25.3);
  EXPECT_EQ(inf.HumiMv[0], 0.0);
  EXPECT_EQ(inf.HumiPv[1], std::numeric_limits<double>::infinity());
  // The range window plots infinite values too.
  frmQX770_GraphSub sub(w->RangeLinks(), w.get());
  sub.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sub.tmrRefresh.isActive(); }, kEventWaitMs));
  sub.ChartFX1->grab();
  EXPECT_EQ(sub.ChartFX1->PointCount(), 2);

  w->File1->Select(ListIndex(*w, QStringLiteral("wide.DAT")));
  const TrendDataSet& wide = mdlQX770_Common::TrendData();
  ASSERT_EQ(wide.Count(), 3u);
  EXPECT_EQ(wide.TempSv[2], 3.5);
  EXPECT_EQ(wide.HumiMv[2], 8.5);
}

// The data folder disappears while the program runs (a USB stick pulled).
TEST_F(ReliabilityFixture, DataFolderDeletedWhileRunning) {
  const QString folder = data.filePath(QStringLiteral("stick"));
  ASSERT_TRUE(QDir().mkpath(folder));
  WriteFile(folder + QStringLiteral("/a.DAT"), LogText(4));
  WriteFile(folder + QStringLiteral("/b.DAT"), LogText(6));
  PointFolderConfigAt(QDir::toNativeSeparators(folder));  // as a user's settings hold it
  const Snapshot before = TakeSnapshot();
  auto w = Open();
  ASSERT_EQ(w->File1->Count(), 2);
  w->File1->Select(0);
  ASSERT_EQ(mdlQX770_Common::TrendData().Count(), 4u);

  ASSERT_TRUE(QDir(folder).removeRecursively());
  w->File1->Select(1);  // a click on a name still listed
  EXPECT_TRUE(w->isEnabled());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].contains(QStringLiteral("b.DAT"))) << messages[0].toStdString();
  EXPECT_EQ(mdlQX770_Common::TrendData().Count(), 4u);
  // The shown log is seen gone. (On Windows a deleted folder stays until
  // every watch on it or on a file in it lets go.)
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (QLabel* label : w->statusBar()->findChildren<QLabel*>())
      if (label->text().startsWith(QStringLiteral("a.DAT is gone"))) return true;
    return false;
  }, kEventWaitMs));

  w->RefreshFileList();  // as after choosing the folder again
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[1].contains(QDir::toNativeSeparators(folder))) << messages[1].toStdString();
  EXPECT_EQ(w->lblFolder->text(), QDir::toNativeSeparators(exeDir.path()));
  EXPECT_EQ(w->File1->Path(), QDir::toNativeSeparators(exeDir.path()));
  EXPECT_EQ(mdlQX770_Common::TrendData().Count(), 4u) << "the chart keeps the log read before";
  w.reset();
  ExpectIntact(before);
}

}  // namespace
}  // namespace qx770::test
