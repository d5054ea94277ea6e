#include "output/HelpLauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include "components/DesktopPlatform.h"
#include "components/widgets/Dialogs.h"
#include "components/widgets/HelpBrowser.h"
#include "output/DesktopOpen.h"

namespace qx770 {

QString HelpFilePath(const QString& exeDir) { return exeDir + QStringLiteral("/Help/QX770_GView_ENG.chm"); }

QString HelpPagesPath(const QString& exeDir) { return exeDir + QStringLiteral("/Help/html/index.html"); }

void RunApp(const QString& verb, const QString& file, const QString& params, const QString& dir,
            int showCode, QWidget* owner, std::function<void()> onFailure) {
  Q_UNUSED(verb);
  Q_UNUSED(params);
  Q_UNUSED(dir);
  Q_UNUSED(showCode);
  // The program the desktop opens it with may take its command line in the
  // ANSI code page (Windows' help viewer does): a path it would get mangled
  // is not handed over at all, so the failure is seen and what follows runs.
  const QString openable = QFileInfo(file).isFile() ? PathForAnsiPrograms(file) : file;
  if (openable.isEmpty()) {
    onFailure();
    return;
  }
  OpenWithDesktop(openable, owner, [onFailure = std::move(onFailure)](const QString&) { onFailure(); });
}

void ShowHelpPages(QWidget* owner, const QString& indexHtml) {
  if (!QFileInfo(indexHtml).isFile()) {
    ShowMessage(owner, QStringLiteral("The help pages are missing: %1").arg(QDir::toNativeSeparators(indexHtml)));
    return;
  }
  // The failure callback can run after this function has returned; the guarded pointer turns null
  // if owner is destroyed in between.
  QPointer<QWidget> guard(owner);
  OpenWithDesktop(indexHtml, owner, [guard, indexHtml](const QString&) {
    if (guard) ShowHelpWindow(guard, indexHtml);
  });
}

}  // namespace qx770
