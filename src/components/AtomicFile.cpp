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
}  // namespace

bool AtomicWriteFile(const QString& path, QByteArrayView bytes, QString* error) {
  QSaveFile file(path);
  // Never write the target in place: a folder we may not create files in
  // keeps its old file.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return Fail(error, file.errorString());
  if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return Fail(error, reason);
  }
  if (!file.commit()) return Fail(error, file.errorString());  // flush, sync, rename
  return true;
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
