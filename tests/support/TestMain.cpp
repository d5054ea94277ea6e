// Test entry point: a QApplication exists for every test program so that
// widget tests can create real windows. The offscreen platform is the default;
// the real-display entries ask for xcb, which falls back to offscreen (where
// those tests skip) when no X display is reachable.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || (platform == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY")))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("QX770_GView"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
