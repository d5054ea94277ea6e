// The Qt layers' seam to the operating system, checked against what the
// system itself reports.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "components/DesktopPlatform.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace qx770 {
namespace {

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
  ASSERT_TRUE(QDir().mkpath(cases[1].folder));
  for (const auto& c : cases) EXPECT_EQ(CanCreateFilesIn(c.folder), c.writable) << c.what;
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"plain.txt"}) << "nothing left behind";
}

// A program that reads its command line in the ANSI code page (the help
// viewer) is handed a path that code page holds and that names the same
// file: a Korean folder on a Western Windows goes by its short form.
TEST(DesktopPlatformTest, PathsForAnsiProgramsNameTheSameFileInTheCodePage) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const QString& name : {QStringLiteral("Help/help.chm"), QStringLiteral("시험 프로그램/Help/도움말.chm"),
                              QStringLiteral("Données/help.chm")}) {
    SCOPED_TRACE(name.toStdString());
    const QString path = dir.filePath(name);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(name.toUtf8());
    f.close();
    const QString given = PathForAnsiPrograms(path);
#ifdef Q_OS_WIN
    ASSERT_FALSE(given.isEmpty());
    EXPECT_EQ(QString::fromLocal8Bit(given.toLocal8Bit()), given) << "held by the ANSI code page";
    QFile same(given);
    ASSERT_TRUE(same.open(QIODevice::ReadOnly)) << given.toStdString();
    EXPECT_EQ(same.readAll(), name.toUtf8()) << given.toStdString();
    if (QString::fromLocal8Bit(path.toLocal8Bit()) == path)
      EXPECT_EQ(given.toStdString(), QDir::toNativeSeparators(path).toStdString());
#else
    EXPECT_EQ(given, path);
#endif
  }
}

#ifdef Q_OS_WIN
// The drive list is the system's own list of drive letters.
TEST(DesktopPlatformTest, DrivesAreTheSystemsDriveLetters) {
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
  QProcess df;
  df.start(QStringLiteral("df"), {QStringLiteral("--output=target"), QDir::homePath()});
  ASSERT_TRUE(df.waitForFinished(10000));
  const QStringList lines = QString::fromUtf8(df.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << "a header and the mount point";
  QString homeVolume = lines[1].trimmed();
  if (!homeVolume.endsWith('/')) homeVolume += '/';
  const std::vector<DriveEntry> drives = ListDrives();
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives.front().root, "/");
  QStringList roots;
  for (const DriveEntry& d : drives) {
    EXPECT_EQ(d.caption, d.root);
    roots << d.root;
  }
  EXPECT_TRUE(roots.contains(homeVolume)) << roots.join(' ').toStdString();
  EXPECT_EQ(roots.removeDuplicates(), 0);
}
#endif

}  // namespace
}  // namespace qx770
