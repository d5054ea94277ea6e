#include "output/DesktopOpen.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QUrl>

#include "components/DesktopPlatform.h"

namespace qx770 {

namespace {

QString ExitReason(int exitCode) {
  // xdg-open's documented exit codes.
  switch (exitCode) {
    case 2: return QStringLiteral("the file was not found");
    case 3: return QStringLiteral("no program on this desktop can open it");
    case 4: return QStringLiteral("the program meant to open it failed");
    default: return QStringLiteral("the desktop's opener failed (exit code %1)").arg(exitCode);
  }
}

int& Running() {
  static int running = 0;  // GUI thread only
  return running;
}

}  // namespace

int OpenersRunning() { return Running(); }

void OpenWithDesktop(const QString& file, QObject* context, OpenFailed onFailure) {
  if (!QFileInfo(file).isFile()) {
    onFailure(QStringLiteral("the file was not found"));
    return;
  }
  const QString opener = DesktopOpenerProgram();
  if (opener.isEmpty()) {
    // The shell's own answer (Windows: no program associated with the file).
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
      onFailure(QStringLiteral("no program on this desktop can open it"));
    return;
  }
  // No parent: the process object is dropped when the opener ends, and one
  // still running at the program's end (the application it waits for) is
  // left running rather than killed.
  auto* process = new QProcess;
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QPointer<QObject> guard(context);
  auto report = [guard, onFailure, clock](const QString& why) {
    if (guard && clock->elapsed() < kOpenerVerdictMs) onFailure(why);
  };
  QObject::connect(process, &QProcess::finished, process, [process, report](int exitCode, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit)
      report(QStringLiteral("the desktop's opener crashed"));
    else if (exitCode != 0)
      report(ExitReason(exitCode));
    --Running();
    process->deleteLater();
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    report(QStringLiteral("the desktop's opener could not be started"));
    --Running();
    process->deleteLater();
  });
  ++Running();
  process->start(opener, {file});
}

}  // namespace qx770
