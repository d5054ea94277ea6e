// QX770_GView: viewer for QX770 temperature and humidity controller logs.
//   QX770_GView [FILE.DAT... | FOLDER]
//   QX770_GView --report OUT.pdf [--tolerance T,H] [--rate-tolerance P] [--loops L] [--notes FILE]... LOG.DAT...
// Each start is a program of its own: a second start (say, "Open With" on
// another log) opens a second window beside the first.
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QFont>
#include <QIcon>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "app/ReportCommand.h"
#include "app/frmQX770_GraphView.h"
#include "components/DesktopPlatform.h"
#include "components/widgets/WindowParts.h"
#include "output/ExcelExport.h"

namespace {
void DescribeCommandLine(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      QStringLiteral("Viewer for QX770 controller logs (.DAT files).\n"
                     "With --report, writes the test report of a whole log (of several, joined) as a PDF and\n"
                     "ends, without a window; the exit status is 0 when it was written, else 1 with the reason\n"
                     "on stderr."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption({QStringLiteral("report"),
                    QStringLiteral("Write the test report of the log(s) given to <OUT.pdf> (exactly this name; a file "
                                   "there is replaced) and end."),
                    QStringLiteral("OUT.pdf")});
  parser.addOption({QStringLiteral("tolerance"),
                    QStringLiteral("With --report: the allowed |PV - SV| of temperature (°C) and humidity (%), "
                                   "instead of those kept in Tolerance.CFG; \".\" for decimals, e.g. 2,5 or 1.5,3."),
                    QStringLiteral("T,H")});
  parser.addOption({QStringLiteral("rate-tolerance"),
                    QStringLiteral("With --report: the allowed difference of a ramp's rate from its programmed "
                                   "rate, in % of the programmed rate, instead of the kept one (10 unless kept)."),
                    QStringLiteral("P")});
  parser.addOption({QStringLiteral("loops"),
                    QStringLiteral("With --report: the loops the verdict takes, temperature, humidity or both, "
                                   "instead of those kept in Tolerance.CFG; a loop left out is listed as such "
                                   "and never judged."),
                    QStringLiteral("L")});
  parser.addOption({QStringLiteral("field"),
                    QStringLiteral("With --report: a field of the report's header, e.g. \"Operator=J. Kim\" (Test, "
                                   "Chamber, Specimen, Operator or a name of your own), instead of the kept one; "
                                   "repeatable."),
                    QStringLiteral("NAME=VALUE")});
  parser.addOption({QStringLiteral("notes"),
                    QStringLiteral("With --report: a notes file to read besides the one beside each log (the log's "
                                   "name + \".notes\", read when there); repeatable. Their excused stretches are "
                                   "left out of the tolerance figures and the verdict, and the report lists the "
                                   "notes. A file that cannot be read or has a line that is not a note stops the "
                                   "report."),
                    QStringLiteral("FILE")});
  parser.addOption({QStringLiteral("all-steps"),
                    QStringLiteral("With --report: every step in the PDF, however many pages; otherwise a report "
                                   "too long for 20 pages holds the failed and the first and last steps, and puts "
                                   "every step in <OUT>-steps.tsv beside it.")});
  parser.addPositionalArgument(QStringLiteral("path"),
                               QStringLiteral("A .DAT log file to plot, several to plot joined as one test, "
                                              "or a folder to list (this run only); with --report, the log or "
                                              "logs to report on."),
                               QStringLiteral("[FILE.DAT... | FOLDER]"));
}

// --help and --version print and end the program here, before any display
// is needed, on every system: the answer goes where the program's output
// goes (Qt's own answer on Windows is a message box, which a command line
// does not read). Other mistakes wait until the toolkit has taken out its
// own options (-platform, -display, ...).
void AnswerHelpAndVersion(QCommandLineParser& parser, int& argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  parser.parse(arguments);
  const QStringList asked = parser.optionNames();
  const auto askedFor = [&asked](std::initializer_list<const char*> names) {
    for (const char* name : names)
      if (asked.contains(QLatin1String(name))) return true;
    return false;
  };
  if (!askedFor({"version", "v", "help", "h", "?", "help-all"})) return;
  QCoreApplication core(argc, argv);  // the usage line names the program as it was started
  if (askedFor({"version", "v"})) {
    qx770::WriteToCommandLine(qx770::CommandLineStream::Output, QCoreApplication::applicationName() +
                                                                    QLatin1Char(' ') +
                                                                    QCoreApplication::applicationVersion() +
                                                                    QLatin1Char('\n'));
    std::exit(EXIT_SUCCESS);
  }
  if (askedFor({"help", "h", "?"})) {
    qx770::WriteToCommandLine(qx770::CommandLineStream::Output, parser.helpText());
    std::exit(EXIT_SUCCESS);
  }
  parser.process(core);  // --help-all: prints, with the toolkit's own options, and exits
}

// The log files or the folder to open, if any are given; wrong usage (an
// option the program does not know) ends the program with a message. Whether
// several paths are all log files is the window's to say.
QStringList PathsToOpen(QCommandLineParser& parser, const QApplication& app) {
  parser.process(app);
  return parser.positionalArguments();
}

int Refuse(const QString& message) {
  qx770::WriteToCommandLine(qx770::CommandLineStream::Error, QStringLiteral("QX770_GView: ") + message +
                                                                  QLatin1Char('\n'));
  return 1;
}

// The toolkit's own notes (a missing runtime folder, font fall-backs) would
// stand beside the one line a report run writes; only its failures pass.
void KeepToolkitFailuresOnly(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    qx770::WriteToCommandLine(qx770::CommandLineStream::Error, text + QLatin1Char('\n'));
}

// The offscreen platform on Windows reads its fonts from QT_QPA_FONTDIR
// alone, and without one every character of the report would be a box: the
// system's own fonts, unless the variable names a folder. Before the
// application is made, which reads them.
void FindSystemFontsOffscreen(const qx770::OffscreenFonts& fonts) {
  if (!fonts.folder.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
    qputenv("QT_QPA_FONTDIR", fonts.folder.toLocal8Bit());
}
// The text starts from the system's font, as a window's does, and so do the
// chart's captions where the system lacks their font (Gulim, on a Windows
// that is not Korean); characters the font lacks (Korean) come from the
// system's fonts that have them.
void StartFromSystemFont(const qx770::OffscreenFonts& fonts) {
  if (fonts.family.isEmpty()) return;
  QApplication::setFont(QFont(fonts.family));
  for (const QString& family : qx770::CaptionFont().families()) QFont::insertSubstitution(family, fonts.family);
}

// --report: the report is written with no window, on the offscreen platform,
// so it needs no display.
int WriteReport(QCommandLineParser& parser, int& argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const qx770::OffscreenFonts fonts = qx770::SystemFontsForOffscreen();
  FindSystemFontsOffscreen(fonts);
  qInstallMessageHandler(KeepToolkitFailuresOnly);
  QApplication app(argc, argv);
  StartFromSystemFont(fonts);
  parser.process(app);
  const QStringList paths = parser.positionalArguments();
  if (paths.isEmpty()) return Refuse(QStringLiteral("--report needs a log file."));
  qx770::ReportCommand command;
  command.output = parser.value(QStringLiteral("report"));
  command.logs = paths;
  command.fields = parser.values(QStringLiteral("field"));
  command.allSteps = parser.isSet(QStringLiteral("all-steps"));
  command.notes = parser.values(QStringLiteral("notes"));
  if (parser.isSet(QStringLiteral("tolerance"))) command.tolerance = parser.value(QStringLiteral("tolerance"));
  if (parser.isSet(QStringLiteral("rate-tolerance")))
    command.rateTolerance = parser.value(QStringLiteral("rate-tolerance"));
  if (parser.isSet(QStringLiteral("loops"))) command.loops = parser.value(QStringLiteral("loops"));
  QString error;
  QString verdict;
  if (!qx770::RunReportCommand(command, QCoreApplication::applicationDirPath(), &error, &verdict)) return Refuse(error);
  qx770::WriteToCommandLine(qx770::CommandLineStream::Output, verdict + QLatin1Char('\n'));
  return 0;
}

int Run(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("QX770_GView"));
  QCoreApplication::setApplicationVersion(QStringLiteral(QX770_VERSION));
  QCommandLineParser parser;
  DescribeCommandLine(parser);
  AnswerHelpAndVersion(parser, argc, argv);
  if (parser.isSet(QStringLiteral("report"))) return WriteReport(parser, argc, argv);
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
  if (parser.isSet(QStringLiteral("tolerance")) || parser.isSet(QStringLiteral("rate-tolerance")) ||
      parser.isSet(QStringLiteral("loops")) || parser.isSet(QStringLiteral("notes")))
    return Refuse(QStringLiteral("--tolerance, --rate-tolerance, --loops and --notes go with --report."));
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
}  // namespace

// The windows and the application object are gone when Run returns.
int main(int argc, char** argv) { return qx770::EndProgram(Run(argc, argv)); }
