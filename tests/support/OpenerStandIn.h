#pragma once
// A stand-in for the desktop's opener (xdg-open) put first on PATH that
// records what it was asked to open and exits with the code the test chooses
// per file extension.
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <map>

#include "output/DesktopOpen.h"

namespace qx770::desktop {

class FakeOpener {
 public:
  // exitBySuffix: exit code per lower-case extension ("xlsx" -> 3); others exit 0.
  explicit FakeOpener(std::map<QString, int> exitBySuffix) : savedPath_(qgetenv("PATH")) {
    QString script = QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\ncase \"$1\" in\n").arg(LogPath());
    for (const auto& [suffix, code] : exitBySuffix)
      script += QStringLiteral("  *.%1) exit %2 ;;\n").arg(suffix).arg(code);
    script += QStringLiteral("esac\nexit 0\n");
    QFile file(dir_.filePath(QStringLiteral("xdg-open")));
    file.open(QIODevice::WriteOnly);
    file.write(script.toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", dir_.path().toLocal8Bit() + ':' + savedPath_);
  }
  ~FakeOpener() { qputenv("PATH", savedPath_); }

  // The files the opener was asked to open, in order.
  QStringList Opened() const {
    QFile log(LogPath());
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  // At least count files were handed to the opener, and every opener the
  // program started has ended and its outcome was dealt with: nothing more
  // follows (a wait for this needs no pause after it).
  bool Answered(qsizetype count) const { return Opened().size() >= count && OpenersRunning() == 0; }

 private:
  QString LogPath() const { return dir_.filePath(QStringLiteral("opened.txt")); }
  QTemporaryDir dir_;
  QByteArray savedPath_;
};

}  // namespace qx770::desktop
