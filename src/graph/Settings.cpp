#include "graph/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "data/AtomicFile.h"
#include "data/ParseLeadingNumber.h"
#include "data/LogReader.h"

namespace qx770 {

QString SettingsFilePath(const QString& exeDir, const char* name) {
  // Beside the executable, so a copy carries its settings along. An
  // installed executable's folder is not the user's to write: the user's
  // configuration folder then holds them, for reading and writing alike.
  QString folder = exeDir;
  if (!QFileInfo(exeDir).isWritable()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
  }
  QString dir = QDir::toNativeSeparators(folder);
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

std::optional<QString> ReadFolderConfig(const QString& exeDir) {
  std::string bytes;
  if (!ReadWholeFile(SettingsFilePath(exeDir, "Folder.CFG").toStdString(), bytes, kMaxSettingsFileBytes))
    return std::nullopt;
  std::optional<std::string> first;
  ForEachLogLine(bytes, [&first](std::string_view line) {
    if (!first) first = std::string(line);
  });
  if (!first) return std::nullopt;
  return QString::fromLocal8Bit(first->data(), static_cast<qsizetype>(first->size()));
}

bool WriteFolderConfig(const QString& exeDir, const QString& folder) {
  const QByteArray line = folder.toLocal8Bit() + "\r\n";
  return AtomicWriteFile(SettingsFilePath(exeDir, "Folder.CFG").toStdString(),
                         std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
}

std::array<double, 2> ReadTolerances(const QString& exeDir) {
  std::array<double, 2> tolerances = kDefaultTolerances;
  std::string bytes;
  if (!ReadWholeFile(SettingsFilePath(exeDir, "Tolerance.CFG").toStdString(), bytes, kMaxSettingsFileBytes))
    return tolerances;
  std::size_t i = 0;
  ForEachLogLine(bytes, [&](std::string_view line) {
    const double v = ParseLeadingNumber(line);
    if (i < tolerances.size() && v > 0 && v < 1e6) tolerances[i] = v;
    ++i;
  });
  return tolerances;
}

bool WriteTolerances(const QString& exeDir, const std::array<double, 2>& tolerances) {
  const std::string text = QStringLiteral("%1\r\n%2\r\n")
                               .arg(tolerances[0], 0, 'g', 15)
                               .arg(tolerances[1], 0, 'g', 15)
                               .toStdString();
  return AtomicWriteFile(SettingsFilePath(exeDir, "Tolerance.CFG").toStdString(), text);
}

}  // namespace qx770
