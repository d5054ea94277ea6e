/*
 * Puts complete files under their target name by way of a part file in the same folder:
 * MakePartFile reserves a name, the caller fills it, and MoveIntoPlace renames it over the target.
 * CopyIntoPlace runs the whole sequence for a file that already exists elsewhere. The error
 * pointer may be null throughout.
 */
#include "output/OutputFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <filesystem>
#include <system_error>

namespace qx770 {

QString MakePartFile(const QString& target, QString* error) {
  // Made with the ordinary permissions (the user's umask), which the final
  // file keeps; a temporary file's owner-only mode would carry over.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The number is padded to eight hex digits: 0x1A2B gives "<target>.00001a2b.part".
    const QString name =
        target + QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    QFile part(name);
    // NewOnly fails on an existing file, so a name already taken is neither opened nor emptied.
    if (part.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return name;
    // An existing name means a collision, and another is drawn. Otherwise the folder itself
    // refused, and further tries would fail alike.
    if (!QFileInfo::exists(name)) {
      if (error) *error = part.errorString();
      return QString();
    }
  }
  if (error) *error = QStringLiteral("no free temporary name");
  return QString();
}

bool MoveIntoPlace(const QString& part, const QString& target, QString* error) {
  std::error_code ec;
  // Both names lie in one folder, so no data is copied between file systems; with ec, a failure is
  // returned instead of thrown.
  std::filesystem::rename(std::filesystem::path(part.toStdU16String()),
                          std::filesystem::path(target.toStdU16String()), ec);
  if (!ec) return true;
  if (error) *error = QString::fromLocal8Bit(ec.message());
  QFile::remove(part);
  return false;
}

bool CopyIntoPlace(const QString& from, const QString& target, QString* error) {
  const QString part = MakePartFile(target, error);
  if (part.isEmpty()) return false;
  QFile::remove(part);  // QFile::copy does not overwrite
  QFile source(from);
  if (!source.copy(part)) {
    if (error) *error = source.errorString();
    QFile::remove(part);
    return false;
  }
  return MoveIntoPlace(part, target, error);
}

}  // namespace qx770
