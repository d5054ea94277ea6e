#include "components/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <thread>

#ifdef Q_OS_WIN
#include <QCryptographicHash>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace qx770 {

namespace {
bool Fail(QString* error, const QString& reason) {
  if (error) *error = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
  return false;
}

// The system's reason for the failure of the call just made on file. Qt's
// own text loses it for a write that fails in the middle or at the final
// flush ("Unknown error" for a full disk), while errno still holds it.
QString ReasonOf(const QFileDevice& file, int systemError) {
  if (systemError != 0) return qt_error_string(systemError);
  return file.errorString();
}

// A write of bytes into file, the system's reason kept when it fails.
bool WritePiece(QSaveFile& file, QByteArrayView bytes, QString* reason) {
  errno = 0;
  if (file.write(bytes.data(), bytes.size()) == bytes.size()) return true;
  *reason = ReasonOf(file, errno);
  return false;
}

// Ends a write: the reason of the first failure, or that of the last flush
// or of the commit. The flush comes first and on its own: a commit whose
// closing flush fails (a full disk) still renames the part file, short of
// its last bytes, over the target.
bool Finish(QSaveFile& file, const QString& failure, QString* error) {
  QString reason = failure;
  if (reason.isEmpty()) {
    errno = 0;
    if (!file.flush()) reason = ReasonOf(file, errno);
  }
  if (!reason.isEmpty()) {
    file.cancelWriting();  // the part file goes with the object
    return Fail(error, reason);
  }
  errno = 0;
  if (!file.commit()) return Fail(error, ReasonOf(file, errno));  // sync, rename
  return true;
}
}  // namespace

bool CommitReplacing(QSaveFile& file, QString* error) { return Finish(file, QString(), error); }

bool OpenForReplacing(QSaveFile& file, QString* error) {
  // Never write the target in place: a folder we may not create files in
  // keeps its old file.
  file.setDirectWriteFallback(false);
  if (QFileInfo(file.fileName()).isDir()) return Fail(error, QStringLiteral("is a folder"));
  if (!file.open(QIODevice::WriteOnly)) return Fail(error, file.errorString());
  return true;
}

bool AtomicWriteFile(const QString& path, QByteArrayView bytes, QString* error) {
  QSaveFile file(path);
  if (!OpenForReplacing(file, error)) return false;
  QString failure;
  WritePiece(file, bytes, &failure);
  return Finish(file, failure, error);
}

bool CopyIntoPlace(const QString& from, const QString& target, QString* error) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) return Fail(error, source.errorString());
  QSaveFile file(target);
  if (!OpenForReplacing(file, error)) return false;
  constexpr qint64 kPiece = qint64(1) << 20;
  QString failure;
  while (failure.isEmpty() && !source.atEnd()) {
    const QByteArray piece = source.read(kPiece);
    if (source.error() != QFileDevice::NoError) {
      file.cancelWriting();
      return Fail(error, source.errorString());
    }
    WritePiece(file, piece, &failure);
  }
  return Finish(file, failure, error);
}

namespace {
// How long a write waits for another copy's write to the same folder: a
// settings write takes milliseconds, so a holder past this is stuck.
constexpr int kLockAttempts = 200;
constexpr auto kLockPause = std::chrono::milliseconds(10);

// The name QSaveFile gives its part file: the target's name, a dot and six
// letters in place of its "XXXXXX".
bool IsPartFileName(const QString& name, const QString& targetName) {
  constexpr int kRandomLetters = 6;
  if (name.size() != targetName.size() + 1 + kRandomLetters || !name.startsWith(targetName) ||
      name[targetName.size()] != QLatin1Char('.'))
    return false;
  for (qsizetype i = targetName.size() + 1; i < name.size(); ++i) {
    const char16_t c = name[i].unicode();
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return false;
  }
  return true;
}

// With the folder's write lock held: no copy is writing these files now.
// One look through the folder for all of them (files of one folder).
void RemovePartsOf(const QStringList& paths) {
  if (paths.isEmpty()) return;
  QStringList targets;
  for (const QString& path : paths) targets << QFileInfo(path).fileName();
  // Every name is looked at here: a wildcard filter would go through a
  // regular expression for no gain.
  QDirIterator it(QFileInfo(paths.first()).absolutePath(),
                  QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    it.next();
    const QFileInfo part = it.fileInfo();
    const auto isPart = [&part](const QString& target) { return IsPartFileName(part.fileName(), target); };
    if (std::any_of(targets.cbegin(), targets.cend(), isPart) && !part.isSymLink() && part.isFile())
      QFile::remove(part.absoluteFilePath());
  }
}
}  // namespace

#ifdef Q_OS_WIN
// A named mutex per folder: Windows hands an abandoned one to the next waiter.
FolderWriteLock::FolderWriteLock(const QString& folder) {
  const QString key = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()).toLower();
  const QString name = QStringLiteral("Local\\QX770_GView-write-") +
                       QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
  HANDLE mutex = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(name.utf16()));
  if (!mutex) return;
  const DWORD waited = WaitForSingleObject(mutex, DWORD(kLockAttempts * kLockPause.count()));
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return;
  }
  handle_ = reinterpret_cast<qintptr>(mutex);
  held_ = true;
}

FolderWriteLock::~FolderWriteLock() {
  if (!held_) return;
  ReleaseMutex(reinterpret_cast<HANDLE>(handle_));
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
}
#else
// flock on the folder itself: no lock file of its own to leave behind.
FolderWriteLock::FolderWriteLock(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  for (int attempt = 0; attempt < kLockAttempts && !held_; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
    } else if (errno == EWOULDBLOCK || errno == EINTR) {
      std::this_thread::sleep_for(kLockPause);
    } else {
      break;  // a file system without locks
    }
  }
  if (!held_) {
    ::close(fd);
    return;
  }
  handle_ = fd;
}

FolderWriteLock::~FolderWriteLock() {
  if (held_) ::close(int(handle_));  // closing lets go of the lock
}
#endif

void RemoveKilledWriteParts(const QStringList& paths) {
  if (paths.isEmpty()) return;
  const FolderWriteLock lock(QFileInfo(paths.first()).absolutePath());
  if (lock.Held()) RemovePartsOf(paths);
}

bool ReplaceOwnFile(const QString& path, QByteArrayView bytes, QString* error) {
  // Without the lock (a folder on a file system without locks, a copy that
  // is stuck) the write still replaces the file in one step; the parts wait
  // for the next write.
  const FolderWriteLock lock(QFileInfo(path).absolutePath());
  if (lock.Held()) RemovePartsOf({path});
  return AtomicWriteFile(path, bytes, error);
}

bool ReadWholeFile(const QString& path, QByteArray& out, qint64 maxBytes, QString* error) {
  if (QFileInfo(path).isDir()) return Fail(error, QStringLiteral("is a folder"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Fail(error, file.errorString());
  // Read one byte past the limit, so a file that grew after any size check
  // is still refused.
  QByteArray bytes = file.read(maxBytes + 1);
  if (file.error() != QFileDevice::NoError) return Fail(error, file.errorString());
  if (bytes.size() > maxBytes) return Fail(error, QStringLiteral("larger than %1 bytes").arg(maxBytes));
  out = std::move(bytes);
  return true;
}

}  // namespace qx770
