// Where the settings files live: beside the executable when its folder is
// writable (a portable copy), else in the user's configuration folder (an
// installed program). Root may write anywhere, so the read-only case only
// counts for an unprivileged user; ctest runs this test as one when it can.
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include "AppFixture.h"
#include "graph/Settings.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "support/TestPlatform.h"

namespace qx770::test {
namespace {

class SettingsLocationTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_TRUE(config.isValid() && elsewhere.isValid());
    oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    appConfig = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!appConfig.startsWith(config.path())) {
      // Windows names the configuration folder itself, whatever the
      // variables say: Qt's test mode gives a folder of its own instead.
      QStandardPaths::setTestModeEnabled(true);
      appConfig = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
      ASSERT_TRUE(appConfig.contains(QStringLiteral("qttest"))) << appConfig.toStdString();
    }
    WriteFile(data.filePath("one.DAT"), LogText(3));
  }
  void TearDown() override {
    QFile::setPermissions(exeDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);  // so the folder can be removed
    qputenv("XDG_CONFIG_HOME", oldConfigHome);
    if (QStandardPaths::isTestModeEnabled()) {
      QDir(appConfig).removeRecursively();
      QStandardPaths::setTestModeEnabled(false);
    }
    AppFixture::TearDown();
  }

  QTemporaryDir config, elsewhere;
  QByteArray oldConfigHome;
  QString appConfig;
};

TEST_F(SettingsLocationTest, SettingsFollowTheExecutablesFolderUnlessItIsReadOnly) {
  const struct {
    bool exeWritable;
  } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exeWritable ? "writable executable folder" : "read-only executable folder");
    const QString used = c.exeWritable ? exeDir.path() : appConfig;
    const QString unused = c.exeWritable ? appConfig : exeDir.path();
    QDir(appConfig).removeRecursively();
    for (const char* name : {"Folder.CFG", "UseItem.CFG"}) QFile::remove(exeDir.filePath(name));
    // The place not in use names another folder: the window must not read it.
    QDir().mkpath(unused);
    WriteFile(unused + "/Folder.CFG", elsewhere.path().toStdString() + "\r\n");
    if (!c.exeWritable) {
      ASSERT_TRUE(QFile::setPermissions(exeDir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                           QFileDevice::ReadOther | QFileDevice::ExeOther |
                                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup));
      if (MayWrite(exeDir.path().toStdString()))
        GTEST_SKIP() << "this user may write into a read-only folder (root): the ctest entry "
                        "test_app_settings_unprivileged runs this test as an unprivileged user";
    }
    ASSERT_TRUE(QDir().mkpath(used));
    WriteFile(used + "/Folder.CFG", data.path().toStdString() + "\r\n");

    frmQX770_GraphView window(exeDir.path());
    EXPECT_EQ(window.lblFolder->text(), data.path()) << "Folder.CFG is read from where it is written";
    window.SetSeriesShown(2, false);
    EXPECT_NE(ReadFile(used + "/UseItem.CFG"), "<missing>") << "UseItem.CFG written where it belongs";
    EXPECT_EQ(ReadFile(unused + "/UseItem.CFG"), "<missing>");
    EXPECT_EQ(SettingsFiles(exeDir.path()).PrintMargin(),
              QDir::toNativeSeparators(used + "/PrintMargin.CFG"));

    frmQX770_GraphView again(exeDir.path());
    EXPECT_FALSE(again.ChartFX1->GetSeriesVisible(2)) << "the next start reads it back";
    EXPECT_TRUE(again.ChartFX1->GetSeriesVisible(1));
  }
}

}  // namespace
}  // namespace qx770::test

namespace qx770::test {
namespace {

// The "?" button's help: beside the executable (a build or a portable copy),
// else in the installed data folder, share/qx770-gview beside bin.
class InstalledHelpTest : public AppFixture {};

// The installed data folder is share/qx770-gview on Linux and the program's
// own folder on Windows.
TEST_F(InstalledHelpTest, HelpIsBesideTheExecutableOrInTheInstalledDataFolder) {
  const QString bin = data.filePath("usr/bin");
  const QString share = QDir::cleanPath(bin + "/" QX770_INSTALLED_DATA_DIR);
  ASSERT_TRUE(QDir().mkpath(bin));
  const struct {
    QString made;  // folder created before this case
    QString expected;
  } cases[] = {
      {QString(), bin},  // no help anywhere: where it was always looked for
      {share + "/Help", share},
      {bin + "/Help", bin},
  };
  for (const auto& c : cases) {
    if (!c.made.isEmpty()) {
      ASSERT_TRUE(QDir().mkpath(c.made));
    }
    frmQX770_GraphView window(bin);
    EXPECT_EQ(QDir::cleanPath(window.HelpFolder()), QDir::cleanPath(c.expected)) << c.made.toStdString();
  }
}

}  // namespace
}  // namespace qx770::test
