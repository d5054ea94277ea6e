// QX770_GView: viewer for QX770 temperature and humidity controller logs.
#include <QApplication>
#include <QDateTime>
#include <cstdio>

#include "app/frmQX770_GraphView.h"
#include "output/ExcelExport.h"

namespace {
// Without any display the toolkit would abort with a cryptic error; say what
// to do instead.
bool HasDisplay() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
  return true;
#endif
}
}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "QX770_GView needs a graphical display (DISPLAY and WAYLAND_DISPLAY are unset); "
                 "on a machine without one, run it under a virtual display: xvfb-run -a %s\n",
                 argv[0]);
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("QX770_GView"));
  qx770::RemoveStaleExports(QDateTime::currentDateTime());
  qx770::frmQX770_GraphView window(QCoreApplication::applicationDirPath());
  window.show();
  return app.exec();
}
