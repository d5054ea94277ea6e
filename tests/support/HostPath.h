#pragma once
// The tests read back what the program writes with tools of the machine that
// runs them: poppler (pdfinfo, pdftotext, pdftoppm, pdffonts) and python3
// with openpyxl. Cross-built for Windows, the tests run under wine and name
// their files by drive letter (C:/users/.../Temp/...), which those Linux
// tools do not know. HostPath gives such a tool the file's path as it knows
// it: wine's winepath translates the file's folder (once per folder). On
// Linux, and on a Windows without wine, the path stays as it is.
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QSysInfo>

namespace qx770::test {

inline QString HostPath(const QString& path) {
  if (QSysInfo::kernelType() != QLatin1String("winnt")) return path;
  static QHash<QString, QString> folders;  // a folder as the tests see it -> as the host's tools do
  const QFileInfo file(path);
  const QString folder = file.absolutePath();
  auto known = folders.constFind(folder);
  if (known == folders.constEnd()) {
    QProcess winepath;
    winepath.start(QStringLiteral("winepath"), {QStringLiteral("-u"), QDir::toNativeSeparators(folder)});
    const bool translated = winepath.waitForFinished(30000) && winepath.exitStatus() == QProcess::NormalExit &&
                            winepath.exitCode() == 0;
    const QString unixFolder = QString::fromUtf8(winepath.readAllStandardOutput()).trimmed();
    known = folders.insert(folder, translated && unixFolder.startsWith(QLatin1Char('/')) ? unixFolder : folder);
  }
  return *known + QLatin1Char('/') + file.fileName();
}

}  // namespace qx770::test
