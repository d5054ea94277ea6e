/*
 * Lists the files of one folder and turns selection, clicks, keys and the context menu into
 * signals that carry names. User actions reach the list with its signals on, so
 * itemSelectionChanged leads to FileChosen; refills and the Show functions block those signals, so
 * they change the selection silently. Two flags link separate events: chosenByPress_ joins a mouse
 * press to the click that ends it, and currentRefused_ tells the arrow keys to move on from a file
 * that could not be shown. SetPath drops the selection, while TakeNames refreshes the same folder
 * around it.
 */
#include "components/widgets/FileListComponent.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qx770 {

FileListComponent::FileListComponent(QWidget* parent) : QWidget(parent), list_(new QListWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QWidget::customContextMenuRequested, this, &FileListComponent::ShowMenu);
  list_->setUniformItemSizes(true);
  setFocusProxy(list_);
  list_->installEventFilter(this);
  // Mouse presses are delivered to the viewport and keys to the list itself, so the filter has to
  // sit on both.
  list_->viewport()->installEventFilter(this);
  // A name is chosen when it becomes the one selected (click, arrow key,
  // Select). The list making its first row current on getting the focus
  // selects nothing; several selected wait for Join.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    // The selection changes during the press, before itemClicked. The flag set here tells that
    // handler the name was already announced, so one click does not emit FileChosen twice.
    chosenByPress_ = true;
    currentRefused_ = false;
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    if (chosen.size() == 1) emit FileChosen(chosen.front()->text());
  });
  // A click on the name that already was selected chooses it again: a file
  // that failed can be retried, a log that grew read again.
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (!chosenByPress_ && item->isSelected()) emit FileChosen(item->text());
  });
}

bool FileListComponent::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) {
    // The right button opens the context menu only: it chooses no log.
    if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) return true;
    // Cleared before the list handles the press. If the selection then stays as it was, the flag
    // is still false at itemClicked and the click counts as a repeat.
    chosenByPress_ = false;
  }
  // While nothing is selected, the first arrow key chooses the row that is
  // current (the first row once the list has the focus) instead of moving
  // past it.
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // With currentRefused_ set the key goes through to the list, which moves to the neighbouring
    // row; otherwise the refused file would be chosen again.
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && list_->selectedItems().isEmpty() && list_->currentItem() &&
        !currentRefused_) {
      list_->currentItem()->setSelected(true);
      return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !list_->selectedItems().isEmpty()) {
      emit JoinChosen(SelectedNames());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FileListComponent::SetPattern(const QString& pattern) { pattern_ = pattern; }

bool FileListComponent::SetPath(const QString& folder, QString* reason) {
  QStringList names;
  if (!ListFolder(folder, pattern_, names, reason)) return false;
  path_ = folder;
  FillUnselected(names);
  return true;
}

void FileListComponent::FillUnselected(const QStringList& names) {
  Fill(names);
  // Fill's own blocker ended when it returned, so clearing the current row needs another. Blocking
  // the list does not silence its selection model, so the view still repaints.
  const QSignalBlocker block(list_);
  list_->setCurrentRow(-1);
  list_->clearSelection();
}

bool FileListComponent::ListFolder(const QString& folder, const QString& pattern, QStringList& names,
                                   QString* reason) {
  const QFileInfo info(folder);
  // An empty name must not get as far as QDir, which takes it for the current directory. It is
  // reported as "no such folder".
  if (folder.isEmpty() || !info.isDir() || !info.isReadable()) {
    if (reason) *reason = !info.exists() ? QStringLiteral("no such folder")
                          : !info.isDir() ? QStringLiteral("not a folder")
                                          : QStringLiteral("permission denied");
    return false;
  }
  // An empty filter list makes entryList return all the files, so an empty pattern means no
  // filtering.
  const QStringList filters = pattern.isEmpty() ? QStringList() : QStringList{pattern};
  names = QDir(folder).entryList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase);
  return true;
}

void FileListComponent::TakeNames(const QStringList& names) {
  QStringList shown;
  for (int i = 0; i < list_->count(); ++i) shown.append(list_->item(i)->text());
  // An unchanged listing leaves the items alone, so a repeated refresh costs no rebuild.
  if (names == shown) return;
  // Selection, current name and scroll value are read before Fill, which deletes the items they
  // come from. They are kept as names because row numbers shift when files come or go.
  const QStringList selected = SelectedNames();
  const QString current = FileName();
  const int scrolled = list_->verticalScrollBar()->value();
  Fill(names);
  if (selected.size() > 1)
    ShowSelectedNames(selected, current);
  else
    ShowSelected(current);
  // Set last, since making an item current can scroll the view to it. The scroll bar limits the
  // value if the list is now shorter.
  list_->verticalScrollBar()->setValue(scrolled);
}

void FileListComponent::Fill(const QStringList& names) {
  const QSignalBlocker block(list_);
  list_->clear();
  list_->addItems(names);
}

int FileListComponent::Count() const { return list_->count(); }

QString FileListComponent::Item(int index) const {
  const QListWidgetItem* item = list_->item(index);
  return item ? item->text() : QString();
}

QString FileListComponent::FileName() const {
  const QListWidgetItem* item = list_->currentItem();
  // The current row can be unselected, for example when the list has just got the focus, so being
  // current alone does not count.
  return item && item->isSelected() ? item->text() : QString();
}

QStringList FileListComponent::SelectedNames() const {
  QStringList names;
  // Walking the rows gives the names in list order, whatever order they were selected in.
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) names << list_->item(i)->text();
  return names;
}

void FileListComponent::ShowSelectedNames(const QStringList& names, const QString& current) {
  const QSignalBlocker block(list_);
  list_->clearSelection();
  QListWidgetItem* made = nullptr;
  for (const QString& name : names)
    for (QListWidgetItem* item : list_->findItems(name, Qt::MatchExactly)) {
      // The first item found is kept until the one named current turns up. With a, b, c selected
      // and current c, made goes from a to c; if current is no longer listed, it stays a.
      if (!made || name == current) made = item;
      item->setSelected(true);
    }
  // NoUpdate moves only the current row; a plain setCurrentItem would replace the selection just
  // made.
  list_->setCurrentItem(made, QItemSelectionModel::NoUpdate);
}

// The list's menu: "Join" the selected names (at least one), and "Compare
// with <name>" for the name under the pointer when a comparison is offered.
void FileListComponent::ShowMenu(const QPoint& pos) {
  QMenu menu(this);
  QAction* join = menu.addAction(tr("Join"));
  join->setEnabled(!list_->selectedItems().isEmpty());
  connect(join, &QAction::triggered, this, [this] { emit JoinChosen(SelectedNames()); });
  const QListWidgetItem* item = list_->itemAt(pos);
  const QString name = item ? item->text() : QString();
  // compareOffered may be unset, and calling an empty std::function throws, so it is tested first.
  // The action captures the name rather than the item, because exec() runs an event loop in which
  // the list can be refilled.
  if (item && compareOffered && compareOffered(name))
    menu.addAction(tr("Compare with %1").arg(name), this, [this, name] { emit CompareWithRequested(name); });
  menu.exec(list_->viewport()->mapToGlobal(pos));
}

// FileChosen comes by way of itemSelectionChanged, so choosing the row that already is the only
// one selected emits nothing.
void FileListComponent::Select(int index) { list_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect); }

void FileListComponent::ShowNoneSelectedAfter(const QString& name) {
  ShowSelected(QString());
  const QList<QListWidgetItem*> found = list_->findItems(name, Qt::MatchExactly);
  if (found.isEmpty()) return;
  const QSignalBlocker block(list_);
  // The row becomes current without being selected. If b.dat was refused between a.dat and c.dat,
  // Down goes to c.dat; that new selection clears the flag again.
  list_->setCurrentItem(found.front(), QItemSelectionModel::NoUpdate);
  currentRefused_ = true;
}

void FileListComponent::ShowSelected(const QString& name) {
  const QSignalBlocker block(list_);
  const QList<QListWidgetItem*> found =
      name.isEmpty() ? QList<QListWidgetItem*>() : list_->findItems(name, Qt::MatchExactly);
  if (found.isEmpty()) {
    list_->setCurrentRow(-1);
    list_->clearSelection();
    return;
  }
  list_->setCurrentItem(found.front(), QItemSelectionModel::ClearAndSelect);
}

}  // namespace qx770
