// Test entry point: a QApplication exists for every test program so that
// widget tests can create real windows. The offscreen platform is the default;
// the real-display entries ask for xcb, which falls back to offscreen (where
// those tests skip) when no X display is reachable.
//
// Offscreen runs get one desktop-sized screen (1920 x 1200), so the fixed-size
// windows fit as they do on a desktop; QX770_TEST_DPI gives its logical dots
// per inch (96 unless set).
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

namespace {
QByteArray OffscreenWithDesktopScreen(QTemporaryFile& config) {
  const int dpi = qEnvironmentVariableIsSet("QX770_TEST_DPI") ? qEnvironmentVariableIntValue("QX770_TEST_DPI") : 96;
  if (!config.open()) return "offscreen";
  config.write(QStringLiteral(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, )"
                              R"("height": 1200, "logicalDpi": %1, "logicalBaseDpi": %1}]})")
                   .arg(dpi)
                   .toUtf8());
  config.close();
  return "offscreen:configfile=" + QDir::current().relativeFilePath(config.fileName()).toLocal8Bit();
}

// The platform's options are separated by ':', so the file's name must not
// hold one: on Windows (a drive letter) it is made in the working folder and
// named relative to it.
QString ScreenConfigTemplate() {
#ifdef Q_OS_WIN
  return QStringLiteral("qx770-test-screen-XXXXXX.json");
#else
  return QDir::tempPath() + QStringLiteral("/qx770-test-screen-XXXXXX.json");
#endif
}
}  // namespace

int main(int argc, char** argv) {
#ifndef Q_OS_WIN
  // Each test program keeps Qt's own settings (the file dialogs' history in
  // QtProject.conf) in a folder of its own: programs run side by side would
  // otherwise queue on that file's lock at every file dialog closed, long
  // enough under load to stall a test. (On Windows they live in the registry.)
  QTemporaryDir configHome;
  if (configHome.isValid()) qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
#endif
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  QTemporaryFile config(ScreenConfigTemplate());
  if (platform.isEmpty() || platform == "offscreen" || (platform == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY")))
    qputenv("QT_QPA_PLATFORM", OffscreenWithDesktopScreen(config));
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("QX770_GView"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
