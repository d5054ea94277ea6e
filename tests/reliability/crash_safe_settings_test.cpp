// Settings survive a crash: a child process writes one settings file over
// and over through the program's own writer, alternating two contents, and
// is killed with SIGKILL at a random moment. Afterwards the file always holds
// exactly one of the two contents, never a mix, a part or nothing. Each of
// the four settings files goes through 50 kills. What the killed writes left
// beside the file is gone after the next start, and after the next write.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "graph/GraphSetupControls.h"
#include "app/SeriesColorSettings.h"
#include "graph/Settings.h"
#include "components/grid/GridComponent.h"
#include "reliability/ReliabilityFixture.h"
#include "support/TestPlatform.h"

namespace qx770::test {
namespace {

constexpr int kKillsPerFile = 50;

struct Writer {
  const char* file;
  // Puts the window in state 0 or 1 and writes the file through the program's writer.
  std::function<void(frmQX770_GraphView&, int state)> write;
};

void WriteMargins(frmQX770_GraphView& w, int state) {
  GridComponent& grid = *w.setup->sprdMargin;
  grid.SetRow(1);
  for (int c = 1; c <= 4; ++c) {
    grid.SetCol(c);
    grid.SetText(QString::number(state ? 10 * c + 0.25 : c));
  }
  w.setup->sprdMargin_LostFocus();
}

void WriteColours(frmQX770_GraphView& w, int state) {
  w.sprdColor_Graph->SetRow(1);
  for (int c = 1; c <= 6; ++c) {
    w.sprdColor_Graph->SetCol(c);
    w.sprdColor_Graph->SetBackColor(state ? 0x0000FF * c : 0x010203 * c);
  }
  SaveChartColors(SettingsFiles(w.ExeDir()).ChartColor(), *w.sprdColor_Graph);
}

const Writer kWriters[] = {
    {"Folder.CFG",
     [](frmQX770_GraphView& w, int state) {
       SettingsFiles(w.ExeDir()).WriteFolderConfig(state ? QStringLiteral("/data/second/folder/with/a/longer/name")
                                           : QStringLiteral("/data/first"));
     }},
    {"ChartColor.CFG", WriteColours},
    {"UseItem.CFG",
     [](frmQX770_GraphView& w, int state) {
       GridComponent& grid = *w.UseItemGrid();
       grid.SetRow(1);
       for (int c = 1; c <= 6; ++c) {
         grid.SetCol(c);
         grid.SetText(state == 1 || c % 2 == 1 ? QStringLiteral("1") : QStringLiteral("0"));
       }
       grid.SaveGridFile(SettingsFiles(w.ExeDir()).UseItem(), false);
     }},
    {"PrintMargin.CFG", WriteMargins},
};

class CrashSafeSettingsTest : public ReliabilityFixture, public ::testing::WithParamInterface<Writer> {};

// Writes on and on (bounded, in case the parent is gone).
void WriteUntilKilled(frmQX770_GraphView& w, const Writer& writer) {
  for (int i = 0; i < 200000; ++i) writer.write(w, i % 2 == 0 ? 1 : 0);
}

TEST_P(CrashSafeSettingsTest, FileIsOldOrNewAfterEveryKill) {
  const Writer& writer = GetParam();
  const QString path = ExePath(writer.file);
  auto w = Open();
  writer.write(*w, 1);
  const std::string second = ReadFile(path);
  writer.write(*w, 0);
  const std::string first = ReadFile(path);
  ASSERT_NE(first, second);
  ASSERT_FALSE(first.empty());

  std::mt19937 gen(1234);
  std::uniform_int_distribution<int> delayUs(0, 4000);
  int sawFirst = 0, sawSecond = 0;
  for (int kill = 0; kill < kKillsPerFile; ++kill) {
    const ChildEnd end = RunAndKill([&] { WriteUntilKilled(*w, writer); }, std::chrono::microseconds(delayUs(gen)));
    ASSERT_EQ(end, ChildEnd::Killed) << "the writer ended by itself, or no child could be made";
    const std::string now = ReadFile(path);
    ASSERT_TRUE(now == first || now == second)
        << writer.file << " after kill " << kill << " holds " << now.size() << " bytes: neither old nor new";
    (now == first ? sawFirst : sawSecond)++;
  }
  // Anything beside the file that starts with its name and a dot is a part
  // file a killed write left. However many the kills left, the next start
  // removes them all, and so does the next write of the file.
  const auto leftovers = [&] {
    return int(QDir(exeDir.path()).entryList({QString::fromLatin1(writer.file) + ".?*"}, QDir::Files | QDir::Hidden).size());
  };
  const int leftByKills = leftovers();
  // Kills seldom land in the moment a part file has its name, so two such
  // parts are added as a killed write names them: the start is tried on
  // leftovers every time.
  for (const char* letters : {"QxZbTr", "mKwPaE"}) {
    QFile part(path + '.' + QLatin1String(letters));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(first.data(), qint64(first.size() / 2));
  }
  Open();
  EXPECT_EQ(leftovers(), 0) << "a start must remove the part files of killed writes";
  for (int kill = 0; kill < kKillsPerFile / 5; ++kill)
    RunAndKill([&] { WriteUntilKilled(*w, writer); }, std::chrono::microseconds(delayUs(gen)));
  writer.write(*w, 1);
  EXPECT_EQ(ReadFile(path), second);
  EXPECT_EQ(leftovers(), 0) << "a write must remove the part files of killed writes of its file";
  std::printf("%s: %d kills, old content %d times, new content %d times, %d part files left before the next start\n",
              writer.file, kKillsPerFile, sawFirst, sawSecond, leftByKills);
}

INSTANTIATE_TEST_SUITE_P(SettingsFiles, CrashSafeSettingsTest, ::testing::ValuesIn(kWriters), [](const auto& info) {
  std::string name = info.param.file;
  return name.substr(0, name.find('.'));
});

}  // namespace
}  // namespace qx770::test
