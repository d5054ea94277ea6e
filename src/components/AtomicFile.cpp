#include "components/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qx770 {

namespace {
bool Fail(QString* error, const QString& reason) {
  if (error) *error = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
  return false;
}

// Ends a write: the reason of the first failure, or the commit's own.
bool Finish(QSaveFile& file, bool written, QString* error) {
  if (!written) {
    const QString reason = file.errorString();
    file.cancelWriting();  // the part file goes with the object
    return Fail(error, reason);
  }
  if (!file.commit()) return Fail(error, file.errorString());  // flush, sync, rename
  return true;
}
}  // namespace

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
  return Finish(file, file.write(bytes.data(), bytes.size()) == bytes.size(), error);
}

bool CopyIntoPlace(const QString& from, const QString& target, QString* error) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) return Fail(error, source.errorString());
  QSaveFile file(target);
  if (!OpenForReplacing(file, error)) return false;
  constexpr qint64 kPiece = qint64(1) << 20;
  bool written = true;
  while (written && !source.atEnd()) {
    const QByteArray piece = source.read(kPiece);
    if (source.error() != QFileDevice::NoError) {
      file.cancelWriting();
      return Fail(error, source.errorString());
    }
    written = file.write(piece) == piece.size();
  }
  return Finish(file, written, error);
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
