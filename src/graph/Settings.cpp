#include "graph/Settings.h"

#include <QDir>

#include "components/AtomicFile.h"
#include "data/LogReader.h"

namespace qx770 {

QString SettingsFolder(const QString& exeDir) { return exeDir; }

QString SettingsFiles::PathOf(const char* name) const {
  QString dir = QDir::toNativeSeparators(folder_);
  if (!dir.endsWith(QDir::separator())) dir += QDir::separator();
  return dir + QString::fromLatin1(name);
}

QString DefaultDataFolder() {
#ifdef Q_OS_WIN
  return QStringLiteral("C:\\QX770_DATA");
#else
  return QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/QX770_DATA"));
#endif
}

std::optional<QString> SettingsFiles::ReadFolderConfig() const {
  QByteArray bytes;
  if (!ReadWholeFile(FolderConfig(), bytes, kMaxSettingsFileBytes)) return std::nullopt;
  std::optional<std::string> first;
  ForEachLogLine(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                 [&first](std::string_view line) {
                   if (!first) first = std::string(line);
                 });
  if (!first) return std::nullopt;
  return QString::fromLocal8Bit(first->data(), static_cast<qsizetype>(first->size()));
}

bool SettingsFiles::WriteFolderConfig(const QString& folder) const {
  return AtomicWriteFile(FolderConfig(), folder.toLocal8Bit() + "\r\n");
}

}  // namespace qx770
