#include "components/widgets/HelpBrowser.h"

#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace qx770 {

void ShowHelpWindow(QWidget* parent, const QString& indexHtml) {
  static QPointer<QDialog> window;
  if (!window) {
    window = new QDialog(parent, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("HelpWindow"));
    window->setWindowTitle(QStringLiteral("QX770_GView Help"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QTextBrowser(window);
    view->setOpenExternalLinks(true);
    layout->addWidget(view);
    window->resize(720, 600);
  }
  auto* view = window->findChild<QTextBrowser*>();
  view->setSearchPaths({QFileInfo(indexHtml).absolutePath()});
  view->setSource(QUrl::fromLocalFile(indexHtml));
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace qx770
