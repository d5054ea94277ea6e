/*
 * Lists the files of one folder that match a pattern and reports the one the user picks. SetPath
 * checks the folder and then fills the list through Refresh, while SetPattern only stores the
 * pattern, so a new one shows after the next SetPath or Refresh. A selection made by mouse,
 * keyboard or Select reaches listeners by the same signal, FileChosen.
 */
#include "components/FileListComponent.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QVBoxLayout>

namespace qx770 {

FileListComponent::FileListComponent(QWidget* parent) : QWidget(parent), list_(new QListWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setUniformItemSizes(true);
  setFocusProxy(list_);
  // A name is chosen when it becomes selected (click, arrow key, Select). The
  // list making its first row current on getting the focus selects nothing.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    if (!chosen.isEmpty()) emit FileChosen(chosen.front()->text());
  });
}

void FileListComponent::SetPattern(const QString& pattern) { pattern_ = pattern; }

bool FileListComponent::SetPath(const QString& folder, QString* reason) {
  const QFileInfo info(folder);
  if (!info.exists() || !info.isDir()) {
    if (reason) *reason = info.exists() ? QStringLiteral("not a folder") : QStringLiteral("no such folder");
    return false;
  }
  if (!info.isReadable()) {
    if (reason) *reason = QStringLiteral("permission denied");
    return false;
  }
  // Stored only after the checks, so a refused folder leaves the old path and list in place.
  path_ = folder;
  return Refresh(reason);
}

bool FileListComponent::Refresh(QString* reason) {
  QDir dir(path_);
  if (!dir.exists()) {
    if (reason) *reason = QStringLiteral("no such folder");
    return false;
  }
  // An empty filter list lets all names through.
  const QStringList filters = pattern_.isEmpty() ? QStringList() : QStringList{pattern_};
  const QStringList names =
      dir.entryList(filters, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  // Refilling must not look like a choice: with the list's signals blocked, no FileChosen goes
  // out, and afterwards FileName() is empty until something is selected.
  const QSignalBlocker block(list_);
  list_->clear();
  list_->addItems(names);
  list_->setCurrentRow(-1);
  list_->clearSelection();
  return true;
}

int FileListComponent::Count() const { return list_->count(); }

// An index outside the list gives an empty string.
QString FileListComponent::Item(int index) const {
  const QListWidgetItem* item = list_->item(index);
  return item ? item->text() : QString();
}

QString FileListComponent::FileName() const {
  const QListWidgetItem* item = list_->currentItem();
  // The current row may be unselected, as after the list merely got the focus; that does not count
  // as a chosen file.
  return item && item->isSelected() ? item->text() : QString();
}

void FileListComponent::Select(int index) { list_->setCurrentRow(index); }

}  // namespace qx770
