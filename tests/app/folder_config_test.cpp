// Folder.CFG keeps the data folder across starts on every code page: in the
// local 8-bit code page where that holds the path (as older copies wrote and
// read it), otherwise in a form that holds any path.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "graph/Settings.h"

namespace qx770 {
namespace {

const QString kPaths[] = {
    QStringLiteral("C:\\QX770_DATA"),
    QStringLiteral("C:\\QX770_DATA\\시험 자료"),
    QStringLiteral("D:\\Données\\온도 2024"),
    QStringLiteral("/home/user/Données"),
    QStringLiteral("\\\\server\\share\\로그"),
};

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A Western code page as Windows converts to it: a character it lacks
// becomes "?".
const LocalCodePage kLatin1{[](const QString& text) {
                              QByteArray out;
                              for (QChar c : text) out += c.unicode() < 0x100 ? char(c.unicode()) : '?';
                              return out;
                            },
                            [](QByteArrayView bytes) { return QString::fromLatin1(bytes); }};

TEST(FolderConfigTest, EveryPathComesBackOnThisSystemsCodePage) {
  QTemporaryDir exeDir;
  const SettingsFiles settings(exeDir.path());
  for (const QString& path : kPaths) {
    SCOPED_TRACE(path.toStdString());
    ASSERT_TRUE(settings.WriteFolderConfig(path));
    EXPECT_EQ(settings.ReadFolderConfig(), path);
    const QByteArray local = path.toLocal8Bit();
    if (QString::fromLocal8Bit(local) == path) {
      EXPECT_EQ(Bytes(settings.FolderConfig()), local + "\r\n") << "what an older copy writes and reads";
    }
  }
}

TEST(FolderConfigTest, APathTheCodePageLacksIsWrittenInAFormThatHoldsIt) {
  const struct {
    QString path;
    QByteArray bytes;
  } cases[] = {
      {QStringLiteral("C:\\QX770_DATA"), "C:\\QX770_DATA"},
      {QStringLiteral("D:\\Données"), "D:\\Donn\xE9" "es"},
      {QStringLiteral("C:\\시험"), "\xEF\xBB\xBF" "C:\\\xEC\x8B\x9C\xED\x97\x98"},
      {QStringLiteral("D:\\Données\\시험"), "\xEF\xBB\xBF" "D:\\Donn\xC3\xA9" "es\\\xEC\x8B\x9C\xED\x97\x98"},
      {QStringLiteral("\xEF\xBB\xBF" "x"), "\xEF\xBB\xBF\xC3\xAF\xC2\xBB\xC2\xBF" "x"},  // looks like the mark
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const QByteArray written = EncodeSettingsText(c.path, kLatin1);
    EXPECT_EQ(written, c.bytes);
    EXPECT_EQ(DecodeSettingsText(written, kLatin1), c.path);
  }
}

TEST(FolderConfigTest, AFileOfAnOlderCopyStillReads) {
  QTemporaryDir exeDir;
  const SettingsFiles settings(exeDir.path());
  for (const QString& path : kPaths) {
    const QByteArray local = path.toLocal8Bit();
    if (QString::fromLocal8Bit(local) != path) continue;  // an older copy could not keep it
    QFile f(settings.FolderConfig());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(local + "\r\nsecond line\r\n");
    f.close();
    EXPECT_EQ(settings.ReadFolderConfig(), path);
  }
  EXPECT_EQ(DecodeSettingsText("D:\\Donn\xE9" "es", kLatin1), QStringLiteral("D:\\Données"));
}

}  // namespace
}  // namespace qx770
