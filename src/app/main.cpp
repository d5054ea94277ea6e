// QX770_GView: viewer for QX770 temperature and humidity controller logs.
//   QX770_GView [FILE.DAT... | FOLDER]
// Each start is a program of its own: a second start (say, "Open With" on
// another log) opens a second window beside the first.
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QIcon>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/frmQX770_GraphView.h"
#include "components/DesktopPlatform.h"
#include "output/ExcelExport.h"

namespace {
void DescribeCommandLine(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral("Viewer for QX770 controller logs (.DAT files)."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("path"),
                               QStringLiteral("A .DAT log file to plot, several to plot joined as one test, "
                                              "or a folder to list (this run only)."),
                               QStringLiteral("[FILE.DAT... | FOLDER]"));
}

// --help and --version print and end the program here, before any display
// is needed. Other mistakes wait until the toolkit has taken out its own
// options (-platform, -display, ...).
void AnswerHelpAndVersion(QCommandLineParser& parser, int& argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  parser.parse(arguments);
  const QStringList asked = parser.optionNames();
  for (const char* name : {"help", "h", "?", "help-all", "version", "v"})
    if (asked.contains(QLatin1String(name))) {
      QCoreApplication core(argc, argv);
      parser.process(core);  // prints and exits
    }
}

// The log files or the folder to open, if any are given; wrong usage (an
// option the program does not know) ends the program with a message. Whether
// several paths are all log files is the window's to say.
QStringList PathsToOpen(QCommandLineParser& parser, const QApplication& app) {
  parser.process(app);
  return parser.positionalArguments();
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("QX770_GView"));
  QCoreApplication::setApplicationVersion(QStringLiteral(QX770_VERSION));
  QCommandLineParser parser;
  DescribeCommandLine(parser);
  AnswerHelpAndVersion(parser, argc, argv);
  // Without any display the toolkit would abort with a cryptic error; say
  // what to do instead.
  if (!qx770::HasDisplay()) {
    std::fprintf(stderr,
                 "QX770_GView needs a graphical display (DISPLAY and WAYLAND_DISPLAY are unset); "
                 "on a machine without one, run it under a virtual display: xvfb-run -a %s\n",
                 argv[0]);
    return 1;
  }
  QApplication app(argc, argv);
  const QStringList paths = PathsToOpen(parser, app);
  QGuiApplication::setDesktopFileName(QStringLiteral(QX770_APP_ID));
  QApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral(QX770_APP_ID), QIcon(QStringLiteral(":/qx770/icon.png"))));
  qx770::RemoveStaleExports(QDateTime::currentDateTime());
  qx770::frmQX770_GraphView window(QCoreApplication::applicationDirPath());
  window.show();
  // Opened once the event loop runs, so a message about it sits over the
  // window that is already on the screen.
  if (!paths.isEmpty()) QTimer::singleShot(0, &window, [&window, paths] { window.OpenPaths(paths); });
  return app.exec();
}
