#pragma once
// FileListComponent: the names (without folder) of the files in one folder
// that match a pattern, in name order. The pattern is matched without regard
// to case, so "*.DAT" lists a.dat and B.DAT alike.
//
// A click or an arrow key selects one name and chooses it (FileChosen).
// Ctrl+click, Shift+click and Shift+arrows select several; Enter or "Join"
// in the list's menu then asks for them to be joined (JoinChosen).
// Only regular files and links to them are listed: no dot-files, FIFOs,
// sockets, devices or dangling links.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QListWidget;

namespace qx770 {

class FileListComponent : public QWidget {
  Q_OBJECT
 public:
  explicit FileListComponent(QWidget* parent = nullptr);

  void SetPattern(const QString& pattern);
  QString Pattern() const { return pattern_; }
  // Points the list at folder and reads its entries. False (and the list
  // unchanged) when folder is not a readable folder; reason says why.
  bool SetPath(const QString& folder, QString* reason = nullptr);
  QString Path() const { return path_; }
  // The names in folder that match pattern, in the list's order, into names.
  // False when folder cannot be read; reason says why. Safe on any thread.
  static bool ListFolder(const QString& folder, const QString& pattern, QStringList& names, QString* reason = nullptr);
  // Shows names (a listing of the folder), keeping the selected names
  // selected (without FileChosen) and the scroll position.
  void TakeNames(const QStringList& names);

  int Count() const;
  QString Item(int index) const;
  QString FileName() const;  // the selected name, empty when none
  QStringList SelectedNames() const;  // all the selected names, in the list's order
  // Selects names (those listed) without emitting anything; current (or else
  // the first of them) becomes the current row.
  void ShowSelectedNames(const QStringList& names, const QString& current = QString());
  void Select(int index);    // as a user would: emits FileChosen
  // Selects name without emitting FileChosen (nothing when it is not listed).
  void ShowSelected(const QString& name);
  // Nothing selected, and the arrow keys go on from name (a file that could
  // not be shown) instead of choosing it again.
  void ShowNoneSelectedAfter(const QString& name);
  QListWidget* View() const { return list_; }
  // A right-click on a name offers "Compare with <name>" when this says so
  // (the window: a log other than the one shown). A right-click chooses nothing.
  std::function<bool(const QString& name)> compareOffered;

 signals:
  // A name became selected (by mouse or keyboard), or the selected name was
  // clicked again.
  void FileChosen(const QString& name);
  // Enter or "Join" with names selected (in the list's order).
  void JoinChosen(const QStringList& names);
  // "Compare with <name>" was chosen in the list's context menu.
  void CompareWithRequested(const QString& name);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fill(const QStringList& names);
  void FillUnselected(const QStringList& names);
  void ShowMenu(const QPoint& pos);
  QListWidget* list_;
  bool chosenByPress_ = false;  // the last mouse press changed the selection
  bool currentRefused_ = false;  // the current row is a file that could not be shown
  QString pattern_;
  QString path_;
};

}  // namespace qx770
