#pragma once
// Every file the program writes (settings, pictures, printed PDFs, workbooks)
// is replaced in one step through QSaveFile: the bytes go to a part file
// beside the target (an unnamed one where the system offers it), are flushed
// and synced to disk, and the part file is renamed over the target. A crash,
// a full disk or a folder that refuses the file leaves the old file whole. A
// failed write removes its part file; a killed one can leave it, named, when
// the kill falls between naming and renaming (ReplaceOwnFile cleans up).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QSaveFile;

namespace qx770 {
// False, with the reason in error, when the file could not be replaced.
bool AtomicWriteFile(const QString& path, QByteArrayView bytes, QString* error = nullptr);
// Copies the file from over target the same way; false with the reason otherwise.
bool CopyIntoPlace(const QString& from, const QString& target, QString* error = nullptr);
// Opens file (a QSaveFile on the target) for a writer that streams into it;
// the writer ends with commit() or cancelWriting(). False with the reason.
bool OpenForReplacing(QSaveFile& file, QString* error = nullptr);
// Ends such a write: flushes, then puts the file in place of the target.
// False with the system's reason ("No space left on device"), the target
// left as it was; QSaveFile::commit alone can lose a failed last flush.
bool CommitReplacing(QSaveFile& file, QString* error = nullptr);

// Files the program itself rewrites again and again (the settings): written
// like AtomicWriteFile while this copy of the program holds its folder's
// write lock, after removing the part files that killed writes of this very
// file left behind. A write killed at the wrong moment (between the part
// file getting its name and its rename) leaves one; the next write or start
// takes it away.
bool ReplaceOwnFile(const QString& path, QByteArrayView bytes, QString* error = nullptr);
// Removes the part files that killed writes of paths (files of one folder)
// left beside them: the regular files named path + "." + six letters, as the
// writer names them; one look through the folder for all. Does nothing while
// another running copy holds the folder's write lock, since one of them may
// be the part it is writing now.
void RemoveKilledWriteParts(const QStringList& paths);

// The write lock of a folder, held from construction to destruction when
// Held(). One running copy of the program (one object) holds it at a time;
// the system lets go of it when its holder ends, however it ends, so a
// killed writer never keeps it. Waits a little for a holder to finish, and
// then gives up rather than hang on a copy that is stuck.
class FolderWriteLock {
 public:
  explicit FolderWriteLock(const QString& folder);
  ~FolderWriteLock();
  FolderWriteLock(const FolderWriteLock&) = delete;
  FolderWriteLock& operator=(const FolderWriteLock&) = delete;
  bool Held() const { return held_; }

 private:
  bool held_ = false;
  qintptr handle_ = -1;  // the folder's descriptor (POSIX) or the named mutex (Windows)
};

// Reads a whole file (up to maxBytes); false when it cannot be opened or read,
// is a folder, or is larger than maxBytes. out is left alone on failure.
bool ReadWholeFile(const QString& path, QByteArray& out, qint64 maxBytes, QString* error = nullptr);
}  // namespace qx770
