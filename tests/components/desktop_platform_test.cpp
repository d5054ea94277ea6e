// The Qt layers' seam to the operating system, checked against what the
// system itself reports.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "components/DesktopPlatform.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace qx770 {
namespace {

// CanCreateFilesIn and ListDrives are compared with the real system instead of fixed answers.
// Folders in a temporary directory serve the first; the drive letter mask or df's mount point
// serves the second. Q_OS_WIN decides which of the two drive tests is built.
TEST(DesktopPlatformTest, FilesCanBeCreatedOnlyInAnExistingFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("plain.txt"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const struct {
    const char* what;
    QString folder;
    bool writable;
  } cases[] = {
      {"a fresh folder", dir.path(), true},
      {"a folder with a Korean name", dir.filePath(QStringLiteral("시험 데이터")), true},
      {"a missing folder", dir.filePath(QStringLiteral("missing")), false},
      {"a plain file", file, false},
  };
  // Creates the Korean folder only; the missing one has to stay missing for its case to mean
  // anything.
  ASSERT_TRUE(QDir().mkpath(cases[1].folder));
  for (const auto& c : cases) EXPECT_EQ(CanCreateFilesIn(c.folder), c.writable) << c.what;
  // Whatever the probing writes into the folder must be gone again, leaving just the file made
  // above.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"plain.txt"}) << "nothing left behind";
}

#ifdef Q_OS_WIN
// The drive list is the system's own list of drive letters.
TEST(DesktopPlatformTest, DrivesAreTheSystemsDriveLetters) {
  // Bit 0 stands for A, so a mask with bits 2 and 3 set gives "C:" and "D:".
  const DWORD mask = ::GetLogicalDrives();
  QStringList expected;
  for (int i = 0; i < 26; ++i)
    if (mask & (DWORD{1} << i)) expected << QString(QChar('A' + i)) + QLatin1Char(':');
  QStringList captions, roots;
  for (const DriveEntry& d : ListDrives()) {
    captions << d.caption;
    roots << d.root;
  }
  EXPECT_EQ(captions, expected);
  for (QString& e : expected) e += QLatin1Char('\\');
  EXPECT_EQ(roots, expected);
}
#else
// The list starts at the root and holds the home folder's volume, as df
// names it.
TEST(DesktopPlatformTest, DrivesStartAtTheRootAndHoldTheHomeVolume) {
  // Given a path, df reports the file system that holds it, even when the path is no mount point.
  QProcess df;
  df.start(QStringLiteral("df"), {QStringLiteral("--output=target"), QDir::homePath()});
  ASSERT_TRUE(df.waitForFinished(10000));
  const QStringList lines = QString::fromUtf8(df.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << "a header and the mount point";
  QString homeVolume = lines[1].trimmed();
  // The list's roots end in a slash: "/home" becomes "/home/", while "/" stays as it is.
  if (!homeVolume.endsWith('/')) homeVolume += '/';
  const std::vector<DriveEntry> drives = ListDrives();
  // Calling front() on an empty vector is undefined, so an empty list ends the test.
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives.front().root, "/");
  QStringList roots;
  for (const DriveEntry& d : drives) {
    EXPECT_EQ(d.caption, d.root);
    roots << d.root;
  }
  EXPECT_TRUE(roots.contains(homeVolume)) << roots.join(' ').toStdString();
  // removeDuplicates returns how many entries it dropped, so 0 means that no root is listed twice.
  EXPECT_EQ(roots.removeDuplicates(), 0);
}
#endif

}  // namespace
}  // namespace qx770
