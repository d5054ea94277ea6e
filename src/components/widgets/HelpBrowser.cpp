/*
 * Keeps one help window for the program and points its text browser at the requested page.
 * ShowHelpWindow builds the window on first use, or again once a close has destroyed it, then sets
 * search path and style sheet before it loads the page and brings the window forward.
 */
#include "components/widgets/HelpBrowser.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace qx770 {

namespace {
// The pages' own style sheet (style.css beside them), for every page shown:
// the browser does not fetch the sheet a page links to.
QString PagesStyleSheet(const QString& folder) {
  QFile css(folder + QStringLiteral("/style.css"));
  // A sheet that cannot be opened gives an empty string, and the pages then show in the browser's
  // default style.
  return css.open(QIODevice::ReadOnly) ? QString::fromUtf8(css.readAll()) : QString();
}

QDialog* MakeHelpWindow(QWidget* parent) {
  auto* window = new QDialog(parent, Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setObjectName(QStringLiteral("HelpWindow"));
  window->setWindowTitle(QStringLiteral("QX770_GView Help"));
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(6, 6, 6, 6);
  auto* back = new QPushButton(QStringLiteral("&Back"), window);
  auto* contents = new QPushButton(QStringLiteral("&Contents"), window);
  for (QPushButton* b : {back, contents}) {
    b->setCursor(Qt::PointingHandCursor);
    // Push buttons in a dialog are auto-default, so Enter could otherwise trigger Back or
    // Contents.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);
  auto* view = new QTextBrowser(window);
  view->setOpenExternalLinks(true);
  layout->addWidget(view, 1);
  // There is no history yet; from here on backwardAvailable switches the button.
  back->setEnabled(false);
  QObject::connect(back, &QPushButton::clicked, view, &QTextBrowser::backward);
  QObject::connect(view, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  QObject::connect(contents, &QPushButton::clicked, view, &QTextBrowser::home);
  window->resize(720, 600);
  return window;
}
}  // namespace

void ShowHelpWindow(QWidget* parent, const QString& indexHtml) {
  // Closing deletes the dialog (WA_DeleteOnClose), which resets this QPointer to null; a plain
  // pointer would dangle at the next call.
  static QPointer<QDialog> window;
  if (!window) window = MakeHelpWindow(parent);
  auto* view = window->findChild<QTextBrowser*>();
  const QString folder = QFileInfo(indexHtml).absolutePath();
  view->setSearchPaths({folder});
  // The default style sheet applies to HTML loaded after it is set, so this must come before
  // setSource.
  view->document()->setDefaultStyleSheet(PagesStyleSheet(folder));
  view->setSource(QUrl::fromLocalFile(indexHtml));
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace qx770
