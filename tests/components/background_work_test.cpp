// Work on our threads that touches Qt's per-thread state: listing a folder
// with a name filter and matching names run Qt's regular expressions, whose
// JIT stack is a thread_local. In the Windows build a thread that ends after
// that crashes in its exit handlers, so these rounds must never crash there.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>

#include "components/BackgroundWork.h"
#include "data/ParallelWork.h"

namespace qx770 {
namespace {

// The logs a folder listing finds, and of them those named as a day's log.
int DayLogsIn(const QString& folder) {
  static const QRegularExpression day(QStringLiteral("^\\d{8}\\.DAT$"));
  int found = 0;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.DAT")}, QDir::Files))
    if (day.match(name).hasMatch()) ++found;
  return found;
}

TEST(WorkerThreadsTest, RoundsOfFolderListingOnWorkerThreadsNeitherCrashNorAddThreads) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"20240101.DAT", "20240102.DAT", "온도.DAT", "notes.txt"}) {
    QFile f(dir.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // Each round starts once every thread waits for work, and never has more
  // than kAtOnce jobs at once: more threads than that are never needed.
  constexpr int kAtOnce = 4;
  WaitUntilWorkThreadsIdle();
  const std::size_t enough = std::max<std::size_t>(WorkThreadsStarted(), kAtOnce);
  for (int round = 0; round < 40; ++round) {
    std::atomic<int> found = 0;
    RunParts(kAtOnce, [&](std::size_t) { found += DayLogsIn(dir.path()); });
    EXPECT_EQ(found, 2 * kAtOnce) << "round " << round;
    WaitUntilWorkThreadsIdle();

    QEventLoop loop;
    int delivered = 0;
    for (int k = 0; k < kAtOnce; ++k)
      StartBesideEventLoop(
          &loop, [&dir] { return DayLogsIn(dir.path()); },
          [&](int n) {
            EXPECT_EQ(n, 2) << "round " << round;
            if (++delivered == kAtOnce) loop.quit();
          },
          [](const QString&) { return -1; });
    loop.exec();

    WaitUntilWorkThreadsIdle();
    EXPECT_LE(WorkThreadsStarted(), enough) << "round " << round;
  }
}

// Work that throws, or finds no thread, gives the caller's failure result
// with the reason in the user's words, on both ways of running it; the
// program goes on.
TEST(BackgroundWorkTest, AFailureBecomesTheCallersResultWithTheReason) {
  struct Case {
    const char* name;
    std::function<QString()> work;
    bool refuseThread;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"out of memory", [] { throw std::bad_alloc(); return QString(); }, false, "out of memory"},
      {"its own words", [] { throw std::runtime_error("the disk went away"); return QString(); }, false,
       "the disk went away"},
      {"no thread", [] { return QStringLiteral("done"); }, true,
       "no thread could be started (the system has none to spare)"},
  };
  const auto failed = [](const QString& reason) { return QStringLiteral("CHAMBER.DAT could not be read: ") + reason; };
  for (const Case& c : cases) {
    const QString expected = QStringLiteral("CHAMBER.DAT could not be read: ") + QString::fromUtf8(c.reason);
    if (c.refuseThread) RefuseNextWorkThreadStart();
    QEventLoop loop;
    QString started;
    StartBesideEventLoop(
        &loop, c.work,
        [&](const QString& result) {
          started = result;
          loop.quit();
        },
        failed);
    loop.exec();
    EXPECT_EQ(started, expected) << c.name;

    if (c.refuseThread) RefuseNextWorkThreadStart();
    const QString run = RunBesideEventLoop([&c](const WorkProgress&) { return c.work(); }, {}, failed);
    EXPECT_EQ(run, expected) << c.name;
  }
}

}  // namespace
}  // namespace qx770
