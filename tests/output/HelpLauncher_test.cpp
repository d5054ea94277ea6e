// The "?" button's launcher: the default opener first, the chooser only when
// it fails, the path handed on intact; and the compiled help file itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "output/HelpLauncher.h"

using namespace qx770;

namespace {
// Records in calls which opener RunApp reaches and in what order, each entry tagged "open:" or
// "choose:" and followed by the path as it was handed over.
class HelpLauncherTest : public ::testing::Test {
 protected:
  void TearDown() override { SetHelpOpenersForTest({}, {}); }
  void Launch(bool opens, const QString& file) {
    SetHelpOpenersForTest(
        [=, this](const QString& f) {
          calls << "open:" + f;
          return opens;
        },
        [this](const QString& f) { calls << "choose:" + f; });
    RunApp("OPEN", file, QString(), QFileInfo(file).path(), 10);
  }
  QStringList calls;
};
}  // namespace

TEST(HelpFilePathTest, HelpFolderUnderTheExecutablesFolder) {
  EXPECT_EQ(HelpFilePath("/opt/QX770 GView"), "/opt/QX770 GView/Help/QX770_GView_ENG.chm");
}

TEST_F(HelpLauncherTest, ChooserOnlyWhenTheOpenerFails) {
  const QString file = HelpFilePath("/opt/QX770 GView");
  Launch(true, file);
  EXPECT_EQ(calls, QStringList{"open:" + file});
  // Emptied so that the second launch is judged by its own calls alone.
  calls.clear();
  Launch(false, file);
  EXPECT_EQ(calls, (QStringList{"open:" + file, "choose:" + file}));
}

TEST(HelpFileTest, CompiledHelpListsItsPages) {
  const QString chm = QStringLiteral(QX770_BINARY_DIR "/Help/QX770_GView_ENG.chm");
  const QString chmls = QStandardPaths::findExecutable("chmls");
  if (chmls.isEmpty()) GTEST_SKIP() << "chmls is not installed";
  ASSERT_TRUE(QFileInfo(chm).isFile()) << chm.toStdString();
  QProcess list;
  list.start(chmls, {"-n", "-p", "list", chm});
  ASSERT_TRUE(list.waitForFinished(30000));
  const QString names = QString::fromUtf8(list.readAllStandardOutput());
  const QStringList pages =
      QDir(QStringLiteral(QX770_SOURCE_DIR "/docs/help")).entryList({"*.html"}, QDir::Files);
  // An empty page list would let the loop below pass without checking one name.
  ASSERT_FALSE(pages.isEmpty());
  // The slash ties the match to the start of a file name: "/a.html" is not found in "/data.html".
  for (const QString& page : pages) EXPECT_TRUE(names.contains("/" + page)) << page.toStdString();
  EXPECT_TRUE(names.contains("#SYSTEM")) << names.toStdString();
}
