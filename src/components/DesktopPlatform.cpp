#include "components/DesktopPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QStringDecoder>
#include <cstdio>
#include <mutex>
#include <string>

#ifdef Q_OS_WIN
#define NOMINMAX
#include <windows.h>
#endif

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

namespace {
constexpr UINT kKoreanCodePage = 949;

// Characters of bytes, which must be valid CP949, appended to out.
bool AppendCp949(std::string_view bytes, QString& out) {
  if (bytes.empty()) return true;
  const int n = static_cast<int>(bytes.size());
  const int wide = MultiByteToWideChar(kKoreanCodePage, MB_ERR_INVALID_CHARS, bytes.data(), n, nullptr, 0);
  if (wide <= 0) return false;
  const qsizetype at = out.size();
  out.resize(at + wide);
  MultiByteToWideChar(kKoreanCodePage, MB_ERR_INVALID_CHARS, bytes.data(), n,
                      reinterpret_cast<wchar_t*>(out.data() + at), wide);
  return true;
}

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsTrailByte(unsigned char c) {
  return (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) || (c >= 0x81 && c <= 0xFE);
}
}  // namespace

QString DecodeLegacyCodePage(std::string_view bytes) {
  QString text;
  if (AppendCp949(bytes, text)) return text;
  // Not all valid: character by character, each one that is not CP949 a U+FFFD.
  text.clear();
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t length = c < 0x80 ? 1 : 0;
    if (IsLeadByte(c) && i + 1 < bytes.size() && IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) length = 2;
    if (length == 0 || !AppendCp949(bytes.substr(i, length), text)) text.append(QChar::ReplacementCharacter);
    i += length == 0 ? 1 : length;
  }
  return text;
}

namespace {
bool AnsiCodePageHolds(const QString& text) {
  if (text.isEmpty() || GetACP() == CP_UTF8) return true;
  BOOL lost = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(text.utf16()),
                                    static_cast<int>(text.size()), nullptr, 0, nullptr, &lost);
  return n > 0 && !lost;
}
}  // namespace

QString PathForAnsiPrograms(const QString& path) {
  const QString native = QDir::toNativeSeparators(path);
  if (AnsiCodePageHolds(native)) return native;
  const auto* wide = reinterpret_cast<const wchar_t*>(native.utf16());
  const DWORD size = GetShortPathNameW(wide, nullptr, 0);
  if (size == 0) return {};
  std::wstring shortPath(size, L'\0');
  const DWORD n = GetShortPathNameW(wide, shortPath.data(), size);
  if (n == 0 || n >= size) return {};
  const QString result = QString::fromWCharArray(shortPath.data(), static_cast<qsizetype>(n));
  return AnsiCodePageHolds(result) ? result : QString();
}

namespace {
bool Usable(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

// The console the program was started from, opened once; none when it was
// not started from one.
HANDLE ParentConsole() {
  static const HANDLE console = [] {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return INVALID_HANDLE_VALUE;
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  }();
  return console;
}

// Where a stream's text goes: the file or pipe it was redirected to, else
// the console.
HANDLE CommandLineHandle(CommandLineStream stream) {
  const HANDLE given = GetStdHandle(stream == CommandLineStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (Usable(given) && (GetConsoleMode(given, &mode) || GetFileType(given) == FILE_TYPE_DISK ||
                        GetFileType(given) == FILE_TYPE_PIPE))
    return given;
  const HANDLE console = ParentConsole();
  return Usable(console) ? console : given;
}
}  // namespace

void WriteToCommandLine(CommandLineStream stream, const QString& text) {
  std::fflush(stream == CommandLineStream::Output ? stdout : stderr);
  const HANDLE h = CommandLineHandle(stream);
  if (!Usable(h)) return;
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(h, &mode)) {
    WriteConsoleW(h, text.utf16(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const QByteArray utf8 = text.toUtf8();
  WriteFile(h, utf8.constData(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

OffscreenFonts SystemFontsForOffscreen() {
  OffscreenFonts fonts;
  wchar_t windows[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  if (n > 0 && n < MAX_PATH)
    fonts.folder = QString::fromWCharArray(windows, static_cast<qsizetype>(n)) + QStringLiteral("\\Fonts");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
    fonts.family = QString::fromWCharArray(metrics.lfMessageFont.lfFaceName);
  return fonts;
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

namespace {
QStringDecoder Cp949Decoder() {
  // "windows-949" is the full Unified Hangul Code; ICU's "CP949" alias lacks
  // its extension, so it comes second.
  for (const char* name : {"windows-949", "CP949", "EUC-KR"}) {
    QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
    if (decoder.isValid()) return decoder;
  }
  return QStringDecoder(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
}
}  // namespace

QString DecodeLegacyCodePage(std::string_view bytes) {
  // One decoder for every thread (the workbook is written off the GUI
  // thread), taken in turn; only text that is not UTF-8 comes here. Not one
  // per thread: a thread_local with a destructor is what the Windows build's
  // runtime cannot end a thread with (data/ParallelWork.h).
  // Never destroyed: a work thread may still decode past the end of main.
  static QStringDecoder& decoder = *new QStringDecoder(Cp949Decoder());
  static std::mutex& decoderInUse = *new std::mutex;
  // A lead byte at the very end would be held back as the start of a pair
  // that never comes; a closing LF makes the decoder give it up as invalid.
  QByteArray padded(bytes.data(), static_cast<qsizetype>(bytes.size()));
  padded.append('\n');
  const std::lock_guard lock(decoderInUse);
  QString text = decoder.decode(padded);
  decoder.resetState();
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

OffscreenFonts SystemFontsForOffscreen() { return {}; }

QString PathForAnsiPrograms(const QString& path) { return path; }

void WriteToCommandLine(CommandLineStream stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream == CommandLineStream::Output ? stdout : stderr);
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

int EndProgram(int status) {
#ifdef Q_OS_WIN
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), UINT(status));
#endif
  return status;
}

bool ChangeWatchesLetFoldersGo() {
#ifdef Q_OS_WIN
  return false;
#else
  return true;
#endif
}

}  // namespace qx770
