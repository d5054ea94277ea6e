#pragma once
// NotesStore: the notes of the logs shown (data/LogNotes.h), one notes file
// per log: RUN1.DAT.notes beside RUN1.DAT. A joined chart shows the notes of
// every joined log; a note made on it goes to the log whose records it
// starts on. Writes replace the file in one step (ReplaceOwnFile); where the
// log's folder refuses them, the log's notes are kept in the settings folder
// under the same name, and read from there from then on. A line the program
// does not understand is kept as it is and named in the status bar.
//
// The files are looked at again on every change the system reports and once
// a second, so notes that a test sequencer or an editor writes while the log
// is followed come in (Changed).
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstddef>
#include <optional>
#include <vector>

#include "data/LogNotes.h"
#include "graph/Settings.h"

class QFileSystemWatcher;

namespace qx770 {

class NotesStore : public QObject {
  Q_OBJECT
 public:
  explicit NotesStore(SettingsFiles settings, QObject* parent = nullptr);

  // The logs shown, in the set's order (one path for a single log, none for
  // nothing shown): their notes are read now, and followed.
  void Show(const QStringList& logPaths);
  const QStringList& Logs() const { return logs_; }

  struct Entry {
    std::size_t log = 0;    // index into Logs()
    std::size_t index = 0;  // among that log's notes, in file order
    LogNote note;
  };
  // Every note, log by log, in file order.
  const std::vector<Entry>& Notes() const { return entries_; }
  // The file log k's notes are read from and written to.
  QString NotesPath(std::size_t log) const;

  // A note on records first..last of data (the set shown; a moment when
  // !stretch, at first), in the notes of the log whose part holds first.
  // False, with a note in the status bar, when it could not be written.
  bool Add(const TrendDataSet& data, std::size_t first, std::size_t last, bool stretch, bool excused,
           const QString& text);
  // Changes or removes Notes()[entry]; false when it is no longer there (the
  // file changed meanwhile) or could not be written.
  bool Replace(std::size_t entry, const LogNote& note);
  bool Remove(std::size_t entry);

  // Reads every notes file again now; Changed when one changed.
  void Look();

 signals:
  void Changed();
  // For the status bar: lines kept that are not notes, notes kept in the
  // settings folder, a file that could not be written.
  void Note(const QString& text);

 private:
  struct LogFile {
    QString log;  // the log's path
    NotesFile file;
    std::optional<QByteArray> bytes;  // as last read or written; nothing when there was no file
    bool inSettings = false;          // kept in the settings folder
  };
  QString BesidePath(const LogFile& f) const;
  QString SettingsPath(const LogFile& f) const;
  bool Read(LogFile& f);  // true when the file's bytes changed
  bool Write(LogFile& f);
  bool Change(std::size_t entry, const std::optional<LogNote>& note);
  void Rebuild();
  void Watch();

  SettingsFiles settings_;
  QStringList logs_;
  std::vector<LogFile> files_;
  std::vector<Entry> entries_;
  QFileSystemWatcher* watcher_;
  QTimer poll_;
};

}  // namespace qx770
