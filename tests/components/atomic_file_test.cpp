#include "components/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include "support/TestPlatform.h"

namespace qx770::test {
namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  QString PathOf(const QString& name) const { return dir.filePath(name); }
  // Returns the full path; the local QFile closes on return, so the bytes are flushed before a
  // test reads them.
  QString WriteFile(const QString& name, const QByteArray& bytes) const {
    QFile f(PathOf(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
  // The marker text keeps a file that can't be opened distinct from an empty one, which reads as
  // "".
  static QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  }
  // Names in the folder other than keep: what a failed write left behind.
  QStringList Leftovers(const QString& keep) const {
    // Hidden entries count too, so a temporary file with a dot name would show up.
    QStringList names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.removeAll(keep);
    return names;
  }
  QTemporaryDir dir;
};

TEST_F(AtomicFileTest, CreatesAndReplacesTheWholeFile) {
  // A non-ASCII folder name: the path goes to the system as a QString.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("설정")));
  const QString path = PathOf(QStringLiteral("설정/Folder.CFG"));
  QString error;
  ASSERT_TRUE(AtomicWriteFile(path, "C:\\QX770_DATA and a long first text\r\n", &error)) << error.toStdString();
  // Shorter than the first text, so writing over it without truncating would leave a tail.
  ASSERT_TRUE(AtomicWriteFile(path, "D:\\LOGS\r\n", &error)) << error.toStdString();
  EXPECT_EQ(ReadFile(path), "D:\\LOGS\r\n");
  EXPECT_EQ(QDir(dir.filePath(QStringLiteral("설정"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("Folder.CFG")});
  ASSERT_TRUE(AtomicWriteFile(path, "", &error)) << error.toStdString();
  EXPECT_EQ(ReadFile(path), "");
}

TEST_F(AtomicFileTest, KeepsTheOldFileWhenTheFolderIsNotWritable) {
  if (ReadOnlyFoldersTakeWrites())
    GTEST_SKIP() << "this user (root, or anyone on Windows) writes into read-only folders";
  const QString path = WriteFile(QStringLiteral("PrintMargin.CFG"), "old");
  // Without write permission no entry can be created in the folder, though its files can still be
  // read.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  QString error;
  EXPECT_FALSE(AtomicWriteFile(path, "new", &error));
  // Restored before the checks, so that a failing one can't leave a folder that QTemporaryDir is
  // unable to empty.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_TRUE(Leftovers(QStringLiteral("PrintMargin.CFG")).isEmpty());
}

TEST_F(AtomicFileTest, LeavesAFolderInThePlaceOfTheFileAlone) {
  const QString path = PathOf(QStringLiteral("ChartColor.CFG"));
  // Makes ChartColor.CFG itself a folder, and not an empty one.
  ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
  QString error;
  EXPECT_FALSE(AtomicWriteFile(path, "new", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(QFileInfo(path + QStringLiteral("/inside")).isDir());
  EXPECT_TRUE(Leftovers(QStringLiteral("ChartColor.CFG")).isEmpty());
}

TEST_F(AtomicFileTest, FailsInAMissingFolder) {
  QString error;
  EXPECT_FALSE(AtomicWriteFile(PathOf(QStringLiteral("no/such/Folder.CFG")), "x", &error));
  EXPECT_FALSE(error.isEmpty());
}

#ifdef Q_OS_LINUX
// A small file system of its own (tmpfs, mounted only where this user may
// mount): every write that does not fit names the system's reason, and the
// old file stays whole. A few bytes fail only when they are flushed at the
// end; many fail in the middle of the write; a copy fails either way.
TEST_F(AtomicFileTest, AFullDiskNamesTheSystemsReason) {
  const QString mount = PathOf(QStringLiteral("small"));
  ASSERT_TRUE(QDir().mkpath(mount));
  const QByteArray where = QFile::encodeName(mount);
  if (std::system(("mount -t tmpfs -o size=64k tmpfs '" + where + "' 2>/dev/null").constData()) != 0)
    GTEST_SKIP() << "this user may not mount a small file system";
  struct Unmount {
    QByteArray at;
    ~Unmount() { (void)std::system(("umount '" + at + "'").constData()); }
  } unmount{where};
  const QString target = mount + QStringLiteral("/Graph.png");
  {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  QFile filler(mount + QStringLiteral("/filler"));
  ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  const QByteArray block(4096, 'f');
  while (filler.write(block) == block.size()) {}
  filler.close();
  const QString big = WriteFile(QStringLiteral("big.pdf"), QByteArray(200 * 1024, 'b'));
  // The words the program's English messages give the system's ENOSPC,
  // whatever the locale's own (strerror is German under de_DE).
  const QString expected = QStringLiteral("No space left on device");
  for (const auto& [what, write] :
       std::initializer_list<std::pair<const char*, std::function<bool(QString*)>>>{
           {"a few bytes", [&](QString* e) { return AtomicWriteFile(target, QByteArray(100, 'x'), e); }},
           {"many bytes", [&](QString* e) { return AtomicWriteFile(target, QByteArray(300 * 1024, 'x'), e); }},
           {"a copy", [&](QString* e) { return CopyIntoPlace(big, target, e); }}}) {
    QString error;
    EXPECT_FALSE(write(&error)) << what;
    EXPECT_EQ(error.toStdString(), expected.toStdString()) << what;
    EXPECT_EQ(ReadFile(target), "old") << what;
    EXPECT_EQ(QDir(mount).entryList(QDir::Files | QDir::Hidden).size(), 2) << what << ": no part file is left";
  }
}
#endif

TEST_F(AtomicFileTest, ReadWholeFileReadsUpToItsLimit) {
  // The length is given because the text holds a zero byte; without it the array would end after
  // "ab".
  const QString path = WriteFile(QStringLiteral("a.CFG"), QByteArray("ab\0c\r\n", 6));
  QByteArray out = "before";
  QString error;
  ASSERT_TRUE(ReadWholeFile(path, out, 6, &error)) << error.toStdString();
  EXPECT_EQ(out, QByteArray("ab\0c\r\n", 6));
  const QString big = WriteFile(QStringLiteral("big.CFG"), QByteArray(200000, 'z'));
  ASSERT_TRUE(ReadWholeFile(big, out, 200000));
  EXPECT_EQ(out.size(), 200000);

  // The first two limits are one byte short of the sizes read successfully above, 6 and 200000.
  const struct {
    QString path;
    qint64 limit;
  } failures[] = {{path, 5}, {big, 199999}, {PathOf(QStringLiteral("missing.CFG")), 100}, {dir.path(), 100}};
  for (const auto& f : failures) {
    out = "kept";
    error.clear();
    EXPECT_FALSE(ReadWholeFile(f.path, out, f.limit, &error)) << f.path.toStdString();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(out, "kept");
  }
}

// The part files a killed write of a settings file leaves (its name, a dot,
// six letters) go at the next write of that file and at RemoveKilledWriteParts;
// nothing else does, and nothing while another copy holds the folder's lock.
TEST_F(AtomicFileTest, ReplaceOwnFileRemovesOnlyThePartsKilledWritesLeft) {
  const QString target = WriteFile(QStringLiteral("ChartColor.CFG"), "old");
  const QStringList parts = {QStringLiteral("ChartColor.CFG.aBcDeF"), QStringLiteral("ChartColor.CFG.QwErTy")};
  const QStringList others = {
      QStringLiteral("ChartColor.CFG.bak"),     QStringLiteral("ChartColor.CFG.abcdefg"),
      QStringLiteral("ChartColor.CFG.ab1def"),  QStringLiteral("ChartColor.CFG-abcdef"),
      QStringLiteral("UseItem.CFG.abcdef"),     QStringLiteral("chartcolor.cfgabcdef"),
      QStringLiteral("ChartColor.CFG.abcdé1"),  QStringLiteral("ChartColor.CFG")  // (the target)
  };
  const auto makeAll = [&] {
    for (const QString& name : parts + others)
      if (name != QLatin1String("ChartColor.CFG")) WriteFile(name, "x");
  };
  const auto present = [&](const QString& name) { return QFileInfo::exists(PathOf(name)); };

  makeAll();
  QString error;
  ASSERT_TRUE(ReplaceOwnFile(target, "new", &error)) << error.toStdString();
  EXPECT_EQ(ReadFile(target), "new");
  for (const QString& name : parts) EXPECT_FALSE(present(name)) << name.toStdString() << " was left";
  for (const QString& name : others) EXPECT_TRUE(present(name)) << name.toStdString() << " was removed";

  makeAll();
  RemoveKilledWriteParts({target});
  for (const QString& name : parts) EXPECT_FALSE(present(name)) << name.toStdString() << " was left";
  for (const QString& name : others) EXPECT_TRUE(present(name)) << name.toStdString() << " was removed";
}

TEST_F(AtomicFileTest, APartIsKeptWhileAnotherCopyHoldsTheFolderLock) {
  const QString target = WriteFile(QStringLiteral("Folder.CFG"), "old");
  const QString part = WriteFile(QStringLiteral("Folder.CFG.AbCdEf"), "being written");
  // Another copy stands in as a thread that takes the lock and keeps it
  // until told to let go.
  std::promise<void> taken, release;
  std::thread other([&] {
    const FolderWriteLock lock(dir.path());
    EXPECT_TRUE(lock.Held());
    taken.set_value();
    release.get_future().wait();
  });
  taken.get_future().wait();
  QString error;
  EXPECT_TRUE(ReplaceOwnFile(target, "new", &error)) << "the write goes on without the lock: " << error.toStdString();
  RemoveKilledWriteParts({target});
  EXPECT_TRUE(QFileInfo::exists(part)) << "the part another copy may be writing was removed";
  release.set_value();
  other.join();
  EXPECT_EQ(ReadFile(target), "new");
  RemoveKilledWriteParts({target});
  EXPECT_FALSE(QFileInfo::exists(part));
}

}  // namespace
}  // namespace qx770::test
