/*
 * Holds, for each log shown, the parsed notes and the exact bytes they came from, and flattens
 * them into one list for the windows. Reading is shared: showing logs, editing a note, and the
 * watcher or timer looks all go through Read, which parses again only when the bytes differ. An
 * edit reads the file first, changes the parsed notes, writes them out whole, then rebuilds the
 * flat list before Changed is emitted, so listeners find the new list. Entry numbers are positions
 * in that list and hold only until the next rebuild.
 */
#include "graph/NotesStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <algorithm>

#include "components/AtomicFile.h"
#include "components/DesktopPlatform.h"
#include "data/TrendDataSet.h"

namespace qx770 {

namespace {
constexpr int kLookMs = 1000;
constexpr qint64 kMaxNotesBytes = 4 << 20;

QString FileName(const QString& path) { return QFileInfo(path).fileName(); }

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// "lines 3, 7" or "line 3".
QString LineNumbers(const std::vector<std::size_t>& numbers) {
  QStringList list;
  for (std::size_t n : numbers) list << QString::number(n);
  return (numbers.size() == 1 ? QStringLiteral("line ") : QStringLiteral("lines ")) + list.join(QStringLiteral(", "));
}

// The log of a joined set whose part holds record (0 for a single log).
std::size_t LogOfRecord(const TrendDataSet& data, std::size_t record, std::size_t logs) {
  // The scan keeps the last part that starts at or before record, so it relies on parts in
  // ascending order. With parts starting at 0, 100 and 250, record 120 gives 1. The clamp keeps
  // the index valid when there are fewer logs than parts.
  std::size_t k = 0;
  for (std::size_t p = 0; p < data.Parts.size(); ++p)
    if (data.Parts[p].first <= record) k = p;
  return std::min(k, logs ? logs - 1 : 0);
}
}  // namespace

NotesStore::NotesStore(SettingsFiles settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), watcher_(new QFileSystemWatcher(this)) {
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, &NotesStore::Look);
  poll_.setInterval(kLookMs);
  connect(&poll_, &QTimer::timeout, this, &NotesStore::Look);
}

void NotesStore::Show(const QStringList& logPaths) {
  logs_ = logPaths;
  files_.clear();
  for (const QString& log : logPaths) {
    LogFile f{log, {}, std::nullopt, false};
    Read(f);
    if (f.inSettings)
      emit Note(QStringLiteral("The notes on %1 are kept in %2: its folder refuses writes.")
                    .arg(FileName(log), QDir::toNativeSeparators(SettingsPath(f))));
    // A log without a notes file is added too, which keeps indexes into files_ equal to those into
    // logs_.
    files_.push_back(std::move(f));
  }
  Rebuild();
  Watch();
  if (logs_.isEmpty())
    poll_.stop();
  else
    poll_.start();
  emit Changed();
}

QString NotesStore::BesidePath(const LogFile& f) const { return f.log + QStringLiteral(".notes"); }

QString NotesStore::SettingsPath(const LogFile& f) const {
  return QDir(settings_.Folder()).filePath(QString::fromStdString(NotesFileName(Utf8(FileName(f.log)))));
}

QString NotesStore::NotesPath(std::size_t log) const {
  if (log >= files_.size()) return {};
  return files_[log].inSettings ? SettingsPath(files_[log]) : BesidePath(files_[log]);
}

// The settings folder's copy, once there is one, holds the log's notes: it
// was made because the log's folder refused them.
bool NotesStore::Read(LogFile& f) {
  f.inSettings = QFileInfo::exists(SettingsPath(f));
  const QString path = f.inSettings ? SettingsPath(f) : BesidePath(f);
  std::optional<QByteArray> bytes;
  QByteArray read;
  if (QFileInfo(path).isFile() && ReadWholeFile(path, read, kMaxNotesBytes))
    bytes = read;
  else if (QFileInfo::exists(path))
    return false;  // there but unreadable now: keep what was read
  // Write stores the bytes it wrote, so the next look finds them equal and reports no change. A
  // missing file is nullopt, distinct from an empty one; when a file disappears, its notes go too.
  if (bytes == f.bytes) return false;
  f.bytes = bytes;
  f.file = ParseNotes(bytes ? std::string_view(bytes->constData(), std::size_t(bytes->size())) : std::string_view());
  if (const auto bad = f.file.BadLineNumbers(); !bad.empty())
    emit Note(QStringLiteral("%1: %2 not understood; kept as written.").arg(FileName(path), LineNumbers(bad)));
  return true;
}

bool NotesStore::Write(LogFile& f) {
  const std::string text = WriteNotes(f.file);
  const QByteArray bytes(text.data(), qsizetype(text.size()));
  QString error;
  if (!f.inSettings && ReplaceOwnFile(BesidePath(f), bytes, &error)) {
    f.bytes = bytes;
    return true;
  }
  const QString kept = SettingsPath(f);
  if (!ReplaceOwnFile(kept, bytes, &error)) {
    emit Note(QStringLiteral("The notes on %1 could not be saved: %2").arg(FileName(f.log), error));
    return false;
  }
  if (!f.inSettings)
    emit Note(QStringLiteral("The notes on %1 are kept in %2: its folder refuses writes.")
                  .arg(FileName(f.log), QDir::toNativeSeparators(kept)));
  f.inSettings = true;
  f.bytes = bytes;
  Watch();
  return true;
}

bool NotesStore::Add(const TrendDataSet& data, std::size_t first, std::size_t last, bool stretch, bool excused,
                     const QString& text) {
  if (files_.empty() || first >= data.Count() || last >= data.Count() || last < first) return false;
  LogFile& f = files_[LogOfRecord(data, first, files_.size())];
  Read(f);  // what a sequencer wrote meanwhile stays
  // A note refers to records by their labels, not their numbers. A moment gets an empty end label
  // and is never excused, whatever the caller passed.
  f.file.Add(
      {data.Labels[first].str(), stretch ? data.Labels[last].str() : std::string(), stretch && excused, Utf8(text)});
  const bool written = Write(f);
  if (!written) Read(f);
  Rebuild();
  emit Changed();
  return written;
}

bool NotesStore::Replace(std::size_t entry, const LogNote& note) { return Change(entry, note); }
bool NotesStore::Remove(std::size_t entry) { return Change(entry, std::nullopt); }

// Changes the note of entry in its file as it is now: found again by its
// fields when the file changed meanwhile.
bool NotesStore::Change(std::size_t entry, const std::optional<LogNote>& note) {
  if (entry >= entries_.size()) return false;
  const Entry was = entries_[entry];
  LogFile& f = files_[was.log];
  Read(f);
  const std::vector<LogNote> notes = f.file.Notes();
  std::size_t at = was.index;
  // If the note was third (index 2) and a line was added above it, index 2 no longer matches and
  // the search finds it at 3. If it is gone, at equals the size: nothing is written and the result
  // is false, but the list is still rebuilt.
  if (at >= notes.size() || notes[at] != was.note)
    at = std::size_t(std::find(notes.begin(), notes.end(), was.note) - notes.begin());
  bool written = false;
  if (at < notes.size()) {
    if (note)
      f.file.Replace(at, *note);
    else
      f.file.Remove(at);
    written = Write(f);
    if (!written) Read(f);
  }
  Rebuild();
  emit Changed();
  return written;
}

void NotesStore::Look() {
  bool changed = false;
  // Read stands before the || so that each file is read even after an earlier one changed.
  for (LogFile& f : files_) changed = Read(f) || changed;
  if (!changed) return;
  Rebuild();
  // The watcher drops a file that was removed or replaced by renaming, so the paths are added
  // again.
  Watch();
  emit Changed();
}

void NotesStore::Rebuild() {
  entries_.clear();
  for (std::size_t k = 0; k < files_.size(); ++k) {
    const std::vector<LogNote> notes = files_[k].file.Notes();
    // With two notes in log 0 and three in log 1, entry 3 is log 1, index 1.
    for (std::size_t i = 0; i < notes.size(); ++i) entries_.push_back({k, i, notes[i]});
  }
}

// The files there are, where the system reports changes without holding
// their folders; elsewhere the looks once a second find them.
void NotesStore::Watch() {
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  if (!ChangeWatchesLetFoldersGo()) return;
  // Only existing files can be watched; one created later is found by the timer.
  for (std::size_t k = 0; k < files_.size(); ++k)
    if (QFileInfo::exists(NotesPath(k))) watcher_->addPath(NotesPath(k));
}

}  // namespace qx770
