#include "graph/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "components/AtomicFile.h"
#include "data/ParseLeadingNumber.h"
#include "data/LogReader.h"

namespace qx770 {

QString SettingsFolder(const QString& exeDir) {
  if (QFileInfo(exeDir).isWritable()) return exeDir;
  const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QDir().mkpath(config);
  return config;
}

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

std::array<double, 2> SettingsFiles::ReadTolerances() const {
  std::array<double, 2> tolerances = kDefaultTolerances;
  QByteArray bytes;
  if (!ReadWholeFile(Tolerance(), bytes, kMaxSettingsFileBytes)) return tolerances;
  std::size_t i = 0;
  ForEachLogLine(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                 [&](std::string_view line) {
                   const double v = ParseLeadingNumber(line);
                   // 0 is a tolerance like any other; a line with no number is none.
                   const bool number = line.find_first_of("0123456789") != std::string_view::npos;
                   if (i < tolerances.size() && number && v >= 0 && v < 1e6) tolerances[i] = v;
                   ++i;
                 });
  return tolerances;
}

bool SettingsFiles::WriteTolerances(const std::array<double, 2>& tolerances) const {
  return AtomicWriteFile(Tolerance(), QByteArray::fromStdString(FormatNumber(tolerances[0]) + "\r\n" +
                                                                FormatNumber(tolerances[1]) + "\r\n"));
}

}  // namespace qx770
