#pragma once
// What the Qt layers ask of the operating system where Qt gives no common
// answer. Every branch on the system above the plain core lives in
// DesktopPlatform.cpp (the core's own are in data/Platform.cpp); callers stay
// the same on every system.
#include <QString>
#include <string_view>
#include <vector>

namespace qx770 {

// The data folder used when none is configured: "C:\QX770_DATA" on Windows,
// QX770_DATA in the home folder elsewhere (native separators).
QString DefaultDataFolder();

// True when this user can create files in folder. On Windows the folder's
// attributes say nothing about its permissions (Program Files is not
// read-only, yet a user cannot write there), so a file is tried.
bool CanCreateFilesIn(const QString& folder);

// A volume offered in the drive list: its caption and root path.
struct DriveEntry {
  QString caption;
  QString root;
};
// Windows: the drive letters ("C:", root "C:\"). Elsewhere: the file system
// root, the home folder's volume and removable media, each shown with its
// root path.
std::vector<DriveEntry> ListDrives();

// Text in the legacy (non-Unicode) code page the controller's PCs write in:
// CP949, the Korean Windows code page (through the system's own tables on
// Windows, whatever its ANSI code page; elsewhere through the toolkit's
// codecs, or Latin-1 where it has no CP949). A byte sequence that is not
// CP949 becomes U+FFFD. Safe on any thread.
QString DecodeLegacyCodePage(std::string_view bytes);

// The system's own fonts where Qt's offscreen platform needs to be told
// them. On Windows that platform draws only with the fonts of the folder
// QT_QPA_FONTDIR names, so the Windows Fonts folder (%WINDIR%\Fonts), and
// knows no system font to start from, so the one the windows platform gives
// a window (the system's message font). Both empty elsewhere, where it finds
// the system's fonts itself.
struct OffscreenFonts {
  QString folder;
  QString family;
};
OffscreenFonts SystemFontsForOffscreen();

// path as a program that reads its command line in the system's ANSI code
// page receives it intact (Windows' help viewer is one): the path itself when
// that code page holds it, else its short form (8.3 names) when that code page
// holds that; empty when no such form exists (short names are off on the
// volume). Native separators. Elsewhere the path as it is.
QString PathForAnsiPrograms(const QString& path);

// Text for the command line, to where the program's output (Output, stdout)
// or its messages (Error, stderr) go. A Windows program with windows has
// neither when started from a console window: it then writes to that console
// (attached to once). A console gets the text as Unicode; a file or a pipe
// gets UTF-8 on Windows, the local 8-bit encoding elsewhere.
enum class CommandLineStream { Output, Error };
void WriteToCommandLine(CommandLineStream stream, const QString& text);

// False where the program would need a display server and none is named
// (X11 or Wayland without DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM).
bool HasDisplay();

// The desktop's opener program when it is one whose exit status tells
// whether the file was opened (xdg-open); empty where the shell call of
// QDesktopServices itself reports the outcome (Windows, macOS).
QString DesktopOpenerProgram();

// False on Windows, where a change watch (QFileSystemWatcher) holds its
// folder open: a data folder deleted while watched stays behind, empty,
// until the watch lets go, so it never reads as gone; and the watch's own
// thread ends each time a watch is let go. There the once-a-second looks of
// the folder and of the followed log pick up changes alone.
bool ChangeWatchesLetFoldersGo();

// Ends the program with status once its windows and its application object
// are gone (everything worth keeping is written by then: settings when they
// change, the clipboard when the application object goes). On Windows the
// process ends at once, without the libraries' detach handlers: the mingw
// runtime's can wait for a lock that a thread ended by the process's exit
// still held, and the program then never ended after "Quit?" and "Yes".
// Elsewhere it returns status, for main to return.
int EndProgram(int status);

}  // namespace qx770
