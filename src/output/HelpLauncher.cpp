#include "output/HelpLauncher.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

namespace qx770 {

namespace {

struct Openers {
  AppOpener open;
  AppChooser fallback;
};

Openers& Hooks() {
  static Openers hooks;
  return hooks;
}

// The desktop's default application. A missing file counts as a failure here
// because the desktop's opener only reports whether it could be started.
bool OpenWithDefault(const QString& file) {
  if (!QFileInfo(file).isFile()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// The desktop portal's "open with" chooser (OpenURI interface, OpenFile with
// "ask"), sent without waiting for an answer. No session bus, no portal or a
// file that cannot be opened: nothing happens.
void ChooseWithPortal(const QString& file) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
  QVariantMap options;
  options.insert(QStringLiteral("ask"), true);
  call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(fd)) << options;
  bus.send(call);
  ::close(fd);
}

}  // namespace

QString HelpFilePath(const QString& exeDir) { return exeDir + QStringLiteral("/Help/QX770_GView_ENG.chm"); }

void RunApp(const QString& verb, const QString& file, const QString& params, const QString& dir,
            int showCode) {
  Q_UNUSED(verb);
  Q_UNUSED(params);
  Q_UNUSED(dir);
  Q_UNUSED(showCode);
  const Openers& hooks = Hooks();
  const bool opened = hooks.open ? hooks.open(file) : OpenWithDefault(file);
  if (opened) return;
  if (hooks.fallback)
    hooks.fallback(file);
  else
    ChooseWithPortal(file);
}

void SetHelpOpenersForTest(AppOpener open, AppChooser fallback) {
  Hooks() = Openers{std::move(open), std::move(fallback)};
}

}  // namespace qx770
