// LogFollower on its own: what it reports for a log that grows, vanishes,
// comes back and is rewritten, and that a look stalled in the system holds
// up neither the event loop nor the next log followed. Values are checked
// against the numbers written into the lines.
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/LogFollower.h"
#include "support/EventWaits.h"
#include "support/TestPlatform.h"

namespace qx770::test {
namespace {

// One record: counter, date, time, then TEMP SV/PV/MV and HUMI SV/PV/MV.
std::string Line(int i, const char* tempPv, const char* humiPv) {
  return std::to_string(i) + "\t2026-03-02\t08:00:0" + std::to_string(i) + "\t25.0\t" + tempPv + "\t30\t60\t" + humiPv +
         "\t40\r\n";
}

class LogFollowerTest : public ::testing::Test {
 protected:
  void Write(const QString& path, const std::string& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile f(path);
    ASSERT_TRUE(f.open(mode)) << path.toStdString();
    f.write(bytes.data(), qint64(bytes.size()));
  }
  void Append(const QString& path, const std::string& bytes) { Write(path, bytes, QIODevice::Append); }
  // The records of the last Appended signal in spy.
  static std::shared_ptr<const TrendDataSet> LastRecords(const QSignalSpy& spy) {
    return spy.last().at(0).value<std::shared_ptr<const TrendDataSet>>();
  }
  QTemporaryDir dir;
};

TEST_F(LogFollowerTest, TellsAppendedVanishedBackAndRewritten) {
  const QString path = dir.filePath("run.DAT");
  const std::string start = Line(0, "24.5", "58.5") + Line(1, "24.6", "58.0");
  Write(path, start);
  LogFollower follower;
  QSignalSpy appended(&follower, &LogFollower::Appended), vanished(&follower, &LogFollower::Vanished),
      back(&follower, &LogFollower::Back), rewritten(&follower, &LogFollower::Rewritten);
  ASSERT_TRUE(follower.Start(path, start.size()));
  EXPECT_EQ(follower.StatusText("2026-03-02 08:00:01"), "Following run.DAT; last record 2026-03-02 08:00:01");

  // One complete record and the start of the next: only the first comes.
  Append(path, Line(2, "24.75", "57.25") + "3\t2026-03-02\t08:00");
  ASSERT_TRUE(appended.wait(kEventWaitMs));
  std::shared_ptr<const TrendDataSet> records = LastRecords(appended);
  ASSERT_EQ(records->Count(), 1u);
  EXPECT_EQ(records->Labels[0], "2026-03-02 08:00:02");
  EXPECT_EQ(records->TempPv[0], 24.75);
  EXPECT_EQ(records->HumiPv[0], 57.25);
  EXPECT_FALSE(appended.last().at(1).toBool());  // nothing to drop
  EXPECT_EQ(appended.last().at(2).value<std::size_t>(), 0u);

  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(vanished.wait(kEventWaitMs));
  EXPECT_TRUE(follower.Gone());
  EXPECT_EQ(follower.StatusText("x"), "run.DAT is gone; last record x");

  // Back with the same bytes and the rest of record 3 and a short line.
  Write(path, start + Line(2, "24.75", "57.25") + "3\t2026-03-02\t08:00:03\t25\t23.5\t30\t60\t56\t40\r\n7\t8\r\n");
  ASSERT_TRUE(back.wait(kEventWaitMs));
  WAIT_ASSERT_EQ(appended.count(), 2, kEventWaitMs);
  records = LastRecords(appended);
  ASSERT_EQ(records->Count(), 1u);
  EXPECT_EQ(records->TempPv[0], 23.5);
  EXPECT_EQ(appended.last().at(2).value<std::size_t>(), 1u);  // "7\t8" has two fields
  EXPECT_FALSE(follower.Gone());

  Write(path, Line(0, "24.5", "58.5"));  // shorter: written anew
  ASSERT_TRUE(rewritten.wait(kEventWaitMs));
  EXPECT_EQ(appended.count(), 2);

  follower.Stop();
  EXPECT_EQ(follower.Path(), "");
  EXPECT_EQ(follower.StatusText("x"), "");
  Append(path, Line(1, "1", "1"));
  follower.Look();  // as the watcher's notice or the once-a-second look would
  EXPECT_FALSE(follower.Busy()) << "a stopped follower looks at nothing";
  QCoreApplication::processEvents();
  EXPECT_EQ(appended.count(), 2) << "a stopped follower reports nothing";
}

// The look waits at a FIFO, as a read from a hung network share waits in the
// system, until the test lets it go. Meanwhile the event loop turns, the looks
// asked for meanwhile (by the watcher or the once-a-second timer) wait for it,
// and a log followed next is followed; the stalled look's result, once it
// comes, is dropped.
TEST_F(LogFollowerTest, AStalledLookHoldsUpNeitherTheEventLoopNorTheNextLog) {
  FifoStall stall(dir.filePath("stall").toStdString());
  ASSERT_TRUE(stall.Made());
  const QString a = dir.filePath("a.DAT"), b = dir.filePath("b.DAT");
  Write(a, Line(0, "10", "20"));
  Write(b, Line(0, "30", "40"));
  LogFollower follower;
  QSignalSpy appended(&follower, &LogFollower::Appended);
  // The stand-in's copies go once the stalled look's result was handed back.
  auto inLook = std::make_shared<int>();
  const std::weak_ptr<int> stalledLook = inLook;
  follower.SetStep([wait = stall.Waiter(), inLook](const std::filesystem::path& p, LogTail& tail, TrendDataSet& added,
                                                   std::size_t max) {
    wait();
    return FollowLog(p, tail, added, max);
  });
  inLook.reset();
  ASSERT_TRUE(follower.Start(a, Line(0, "10", "20").size()));
  Append(a, Line(1, "11", "21"));

  follower.Look();  // returns while the look waits
  ASSERT_TRUE(QTest::qWaitFor([&] { return stall.Entered() == 1; }, kEventWaitMs));
  EXPECT_TRUE(follower.Busy());
  follower.Look();  // as the once-a-second look comes meanwhile: it waits
  QCoreApplication::processEvents();
  EXPECT_TRUE(follower.Busy());
  EXPECT_EQ(appended.count(), 0);

  follower.SetStep(&FollowLog);
  ASSERT_TRUE(follower.Start(b, Line(0, "30", "40").size()));
  Append(b, Line(1, "31", "41"));
  ASSERT_TRUE(appended.wait(kEventWaitMs));
  EXPECT_EQ(LastRecords(appended)->TempPv[0], 31.0);

  WAIT_ASSERT_TRUE(stall.Release(), kEventWaitMs);        // the stalled look of a.DAT ends
  WAIT_ASSERT_TRUE(stalledLook.expired(), kEventWaitMs);  // every look with the stand-in came back
  EXPECT_EQ(stall.Entered(), 1) << "a second look started while one was out";
  EXPECT_EQ(appended.count(), 1) << "a look for a log no longer followed came through";
}

}  // namespace
}  // namespace qx770::test
