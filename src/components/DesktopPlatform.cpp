#include "components/DesktopPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>

namespace qx770 {

#ifdef Q_OS_WIN

QString DefaultDataFolder() { return QStringLiteral("C:\\QX770_DATA"); }

bool CanCreateFilesIn(const QString& folder) {
  QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("qx770-write-probe-XXXXXX")));
  return probe.open();
}

std::vector<DriveEntry> ListDrives() {
  std::vector<DriveEntry> drives;
  for (const QFileInfo& drive : QDir::drives()) {
    const QString root = QDir::toNativeSeparators(drive.absolutePath());
    drives.push_back({root.left(2), root});
  }
  return drives;
}

QStringDecoder LegacyCodePageDecoder() {
  return QStringDecoder(QStringConverter::System, QStringConverter::Flag::Stateless);
}

bool HasDisplay() { return true; }

QString DesktopOpenerProgram() { return {}; }

#else

QString DefaultDataFolder() { return QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/QX770_DATA")); }

bool CanCreateFilesIn(const QString& folder) {
  const QFileInfo info(folder);
  return info.isDir() && info.isWritable();
}

std::vector<DriveEntry> ListDrives() {
  std::vector<DriveEntry> drives;
  auto add = [&drives](const QString& root) {
    for (const DriveEntry& d : drives)
      if (d.root == root) return;
    drives.push_back({root, root});
  };
  add(QDir::rootPath());
  add(QStorageInfo(QDir::homePath()).rootPath());
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    if (volume.isValid() && volume.isReady() &&
        (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/")) ||
         root.startsWith(QLatin1String("/mnt/"))))
      add(root);
  }
  return drives;
}

QStringDecoder LegacyCodePageDecoder() {
  // "windows-949" is the full Unified Hangul Code; ICU's "CP949" alias lacks
  // its extension, so it comes second.
  for (const char* name : {"windows-949", "CP949", "EUC-KR"}) {
    QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
    if (decoder.isValid()) return decoder;
  }
  return QStringDecoder(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
}

bool HasDisplay() {
#ifdef Q_OS_MACOS
  return true;
#else
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#endif
}

QString DesktopOpenerProgram() {
#ifdef Q_OS_MACOS
  return {};
#else
  return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
#endif
}

#endif

}  // namespace qx770
