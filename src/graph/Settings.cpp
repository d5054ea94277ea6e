#include "graph/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "components/AtomicFile.h"
#include "components/DesktopPlatform.h"
#include "data/ParseLeadingNumber.h"
#include "data/LogReader.h"

namespace qx770 {

QString SettingsFolder(const QString& exeDir) {
  if (CanCreateFilesIn(exeDir)) return exeDir;
  const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QDir().mkpath(config);
  return config;
}

QString SettingsFiles::PathOf(const char* name) const {
  QString dir = QDir::toNativeSeparators(folder_);
  if (!dir.endsWith(QDir::separator())) dir += QDir::separator();
  return dir + QString::fromLatin1(name);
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

std::array<double, 2> SettingsFiles::ReadTolerances() const {
  std::array<double, 2> tolerances = kDefaultTolerances;
  QByteArray bytes;
  if (!ReadWholeFile(Tolerance(), bytes, kMaxSettingsFileBytes)) return tolerances;
  std::size_t i = 0;
  ForEachLogLine(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                 [&](std::string_view line) {
                   const double v = ParseLeadingNumber(line);
                   if (i < tolerances.size() && v > 0 && v < 1e6) tolerances[i] = v;
                   ++i;
                 });
  return tolerances;
}

bool SettingsFiles::WriteTolerances(const std::array<double, 2>& tolerances) const {
  return AtomicWriteFile(Tolerance(), QStringLiteral("%1\r\n%2\r\n")
                                          .arg(tolerances[0], 0, 'g', 15)
                                          .arg(tolerances[1], 0, 'g', 15)
                                          .toLatin1());
}

}  // namespace qx770
