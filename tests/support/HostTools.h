#pragma once
// The tests read back what the program writes with tools of the machine that
// runs them: poppler (pdfinfo, pdftotext, pdftoppm, pdffonts) and python3
// with openpyxl. RunHostTool runs one and gives its exit code and output;
// HostPath gives it a file's path as the tool knows it.
//
// Cross-built for Windows, the tests run under wine. There the tests name
// their files by drive letter (C:/users/.../Temp/...), which a Linux tool
// does not know: wine's winepath translates them (once per folder). And a
// Linux program that wine starts runs apart from the Windows process that
// started it: its output does not come back and nothing waits for its end.
// So there the tool runs in a shell script that writes its output and, last,
// its exit code into files, which the test waits for. On Linux, and on a
// Windows without wine, paths stay as they are and the tool runs directly.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

namespace qx770::test {

inline bool TestsRunOnWindows() { return QSysInfo::kernelType() == QLatin1String("winnt"); }

// winepath's answer for a path: "-u" its Linux path, "-w" its Windows path;
// empty when there is none (no wine). Only answers are kept: on a loaded
// machine a first winepath can take long, and a wait that ran out kept as
// "no wine" sent every later host tool of the program to Windows' PATH.
inline QString Winepath(const QString& option, const QString& path) {
  static QHash<QString, QString> known;
  const QString key = option + QLatin1Char(' ') + path;
  auto found = known.constFind(key);
  if (found != known.constEnd()) return *found;
  QProcess winepath;
  winepath.start(QStringLiteral("winepath"), {option, path});
  if (!winepath.waitForStarted()) return *known.insert(key, QString());  // no winepath: not under wine
  const bool ran = winepath.waitForFinished(-1) && winepath.exitStatus() == QProcess::NormalExit &&
                   winepath.exitCode() == 0;
  if (!ran) return QString();
  return *known.insert(key, QString::fromUtf8(winepath.readAllStandardOutput()).trimmed());
}

inline bool UnderWine() { return TestsRunOnWindows() && Winepath(QStringLiteral("-w"), QStringLiteral("/")) != ""; }

inline QString HostPath(const QString& path) {
  if (!UnderWine()) return path;
  const QFileInfo file(path);
  const QString folder = Winepath(QStringLiteral("-u"), QDir::toNativeSeparators(file.absolutePath()));
  return folder.startsWith(QLatin1Char('/')) ? folder + QLatin1Char('/') + file.fileName() : path;
}

struct ToolRun {
  int exitCode = -1;  // -1: did not start, crashed or ran out of time
  QByteArray out, err;
};

inline QString ShellQuoted(const QString& word) {
  QString quoted = word;
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Runs program (a name on the PATH, or a Linux path) with arguments (file
// paths already through HostPath) and waits up to timeoutMs for its end.
inline ToolRun RunHostTool(const QString& program, const QStringList& arguments, int timeoutMs = 60000) {
  ToolRun run;
  if (!UnderWine()) {
    QProcess p;
    p.start(program, arguments);
    const bool ended = p.waitForFinished(timeoutMs);
    if (ended && p.exitStatus() == QProcess::NormalExit) run.exitCode = p.exitCode();
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
  }
  QTemporaryDir job;
  const QString script = job.filePath(QStringLiteral("run.sh")), code = job.filePath(QStringLiteral("code"));
  QString command = ShellQuoted(program);
  for (const QString& a : arguments) command += QLatin1Char(' ') + ShellQuoted(a);
  QFile file(script);
  if (!file.open(QIODevice::WriteOnly)) return run;
  file.write(QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin LC_ALL=C.UTF-8; export PATH LC_ALL\n"
                            "%1 >%2 2>%3\n"
                            "echo $? >%4.part && mv %4.part %4\n")
                 .arg(command, ShellQuoted(HostPath(job.filePath(QStringLiteral("out")))),
                      ShellQuoted(HostPath(job.filePath(QStringLiteral("err")))), ShellQuoted(HostPath(code)))
                 .toUtf8());
  file.close();
  const QString shell = QDir::fromNativeSeparators(Winepath(QStringLiteral("-w"), QStringLiteral("/bin/sh")));
  if (!QProcess::startDetached(shell, {HostPath(script)})) return run;
  QElapsedTimer clock;
  clock.start();
  while (!QFileInfo::exists(code) && clock.elapsed() < timeoutMs) QThread::msleep(20);
  QFile answer(code), out(job.filePath(QStringLiteral("out"))), err(job.filePath(QStringLiteral("err")));
  if (answer.open(QIODevice::ReadOnly)) run.exitCode = answer.readAll().trimmed().toInt();
  if (out.open(QIODevice::ReadOnly)) run.out = out.readAll();
  if (err.open(QIODevice::ReadOnly)) run.err = err.readAll();
  return run;
}

}  // namespace qx770::test
