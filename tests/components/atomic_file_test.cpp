/*
 * Checks AtomicWriteFile and ReadWholeFile against real files in a temporary folder that each test
 * gets for itself. Tests put a file or folder in place with the fixture's helpers, make the call,
 * then read the disk back independently through QFile and QDir. A failed write has to return
 * false, fill the error text, leave what was there as it was and add no stray entry to the folder.
 * A failed read likewise has to leave the caller's buffer untouched.
 */
#include "components/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qx770::test
