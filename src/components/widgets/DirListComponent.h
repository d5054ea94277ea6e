#pragma once
// DirListComponent: the open folder, the folders above it and its subfolders.
// Double-clicking (or Enter on) an entry opens it; highlighting alone does not.
// Enter on the open folder's own entry does nothing: it never chooses the
// folder for the window.
#include <QString>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

namespace qx770 {

class DirListComponent : public QWidget {
  Q_OBJECT
 public:
  explicit DirListComponent(QWidget* parent = nullptr);

  // Opens folder; false (nothing changed) when it is not a readable folder.
  bool SetPath(const QString& folder, QString* reason = nullptr);
  // The open folder's full path, native separators; a root keeps its separator.
  QString Path() const { return path_; }
  int Count() const;
  QString EntryPath(int index) const;
  void Highlight(int index);
  void OpenEntry(int index);  // as a double-click on the entry
  QListWidget* View() const { return list_; }

 signals:
  void Change(const QString& path);
  // An entry the user opened could not be opened; the list stays as it was.
  void OpenFailed(const QString& folder, const QString& reason);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Open(QListWidgetItem* item);
  QListWidget* list_;
  QString path_;
};

}  // namespace qx770
