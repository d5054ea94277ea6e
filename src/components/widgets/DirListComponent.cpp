/*
 * Shows the way from the root down to the open folder, followed by its subfolders, as one flat
 * list in which leading spaces stand for depth. Each row carries its absolute path as item data,
 * so the indented text is never read back. Activation, Enter and OpenEntry all end in Open, which
 * gives the stored path to SetPath. SetPath either rebuilds the list and emits Change, or touches
 * nothing and returns a reason that Open passes on in OpenFailed.
 */
#include "components/widgets/DirListComponent.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace qx770 {

namespace {
constexpr int kPathRole = Qt::UserRole + 1;
}

DirListComponent::DirListComponent(QWidget* parent) : QWidget(parent), list_(new QListWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  setFocusProxy(list_);
  list_->installEventFilter(this);
  connect(list_, &QListWidget::itemActivated, this, &DirListComponent::Open);
}

bool DirListComponent::eventFilter(QObject* watched, QEvent* event) {
  if (watched != list_ || event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  QListWidgetItem* item = list_->currentItem();
  // The open folder's own entry is open already: Enter there chooses nothing.
  if (item && QDir::toNativeSeparators(item->data(kPathRole).toString()) != path_) Open(item);
  // Enter is swallowed in either case, so the list view does not act on it as well and the
  // window's default button never sees it.
  return true;
}

bool DirListComponent::SetPath(const QString& folder, QString* reason) {
  QDir dir(folder);
  const QFileInfo info(folder);
  if (!info.isDir() || !info.isReadable() || !dir.isReadable()) {
    if (reason) *reason = info.exists() ? QStringLiteral("cannot be read") : QStringLiteral("does not exist");
    return false;
  }
  // Links are not resolved here: absolutePath and cleanPath work on the text of the path, so a
  // linked folder keeps the parents it was reached by.
  const QString canonical = QDir::cleanPath(dir.absolutePath());
  const QStringList children = QDir(canonical).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);

  QStringList chain;  // root first
  // For /home/lab this prepends /home/lab, /home and /, which leaves the root at index 0.
  for (QDir up(canonical);; ) {
    chain.prepend(up.absolutePath());
    if (up.isRoot() || !up.cdUp()) break;
  }
  list_->clear();
  const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
  for (int depth = 0; depth < chain.size(); ++depth) {
    // fileName() of a root is empty, so the root shows its whole path instead.
    const QString name = depth == 0 ? QDir::toNativeSeparators(chain[depth]) : QFileInfo(chain[depth]).fileName();
    auto* item = new QListWidgetItem(openIcon, QString(depth * 2, QLatin1Char(' ')) + name, list_);
    item->setData(kPathRole, chain[depth]);
  }
  const QString indent(chain.size() * 2, QLatin1Char(' '));
  for (const QString& child : children) {
    auto* item = new QListWidgetItem(closedIcon, indent + child, list_);
    item->setData(kPathRole, QDir(canonical).filePath(child));
  }
  list_->setCurrentRow(chain.size() - 1);
  path_ = QDir::toNativeSeparators(canonical);
  emit Change(path_);
  return true;
}

int DirListComponent::Count() const { return list_->count(); }

QString DirListComponent::EntryPath(int index) const {
  const QListWidgetItem* item = list_->item(index);
  return item ? QDir::toNativeSeparators(item->data(kPathRole).toString()) : QString();
}

void DirListComponent::Highlight(int index) { list_->setCurrentRow(index); }

void DirListComponent::OpenEntry(int index) { Open(list_->item(index)); }

void DirListComponent::Open(QListWidgetItem* item) {
  if (!item) return;
  // The path is copied before SetPath runs, because its clear() deletes the item.
  const QString folder = item->data(kPathRole).toString();
  QString reason;
  if (!SetPath(folder, &reason)) emit OpenFailed(QDir::toNativeSeparators(folder), reason);
}

}  // namespace qx770
