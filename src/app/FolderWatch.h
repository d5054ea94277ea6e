#pragma once
// FolderWatch: keeps the file list up to date with its folder. It lists the
// folder when the system reports a change and once a second (folders on
// network shares report none). Every listing runs beside the event loop, so
// a folder that stalls never holds up the window; while one is out, the next
// waits for it.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>

class QFileSystemWatcher;

namespace qx770 {

class FolderWatch : public QObject {
  Q_OBJECT
 public:
  explicit FolderWatch(QObject* parent = nullptr);

  // Watches folder for names that match pattern (as the file list shows them).
  void Start(const QString& folder, const QString& pattern);
  void Stop();
  const QString& Folder() const { return folder_; }
  // Lists the folder now; while a listing is out, right after it returned.
  void Look();

 signals:
  // The names the folder holds now, in the file list's order.
  void Listed(const QStringList& names);
  // The folder cannot be listed (gone, or not readable); reason says why.
  void Unreadable(const QString& reason);

 private:
  struct Listing {
    bool ok = false;
    QStringList names;
    QString reason;
  };
  void Took(std::uint64_t generation, const Listing& listing);
  void Watch();  // where the system lets a watched folder go (else the poll alone)
  void Unwatch();

  QFileSystemWatcher* watcher_;
  QTimer poll_;
  QString folder_, pattern_;
  std::uint64_t generation_ = 0;  // a listing started for an earlier Start is dropped
  bool busy_ = false;
  bool again_ = false;
};

}  // namespace qx770
