#pragma once
// Opening a file with the desktop's default application, with the real
// outcome. QDesktopServices::openUrl reports success as soon as the desktop's
// opener has started, even when no application takes the file (a stock
// desktop without a spreadsheet program or a CHM viewer). So the opener
// (xdg-open) runs as a process of ours and its exit status decides.
#include <QString>
#include <functional>

class QObject;

namespace qx770 {

// An opener that is still running after this long is taken to have started
// the application: a plain xdg-open waits for the application it starts, and
// its exit status is then the application's, not the opener's.
inline constexpr int kOpenerVerdictMs = 10000;

// Called at most once, on the GUI thread, when the file could not be opened,
// with the reason in words. A success calls nothing. Nothing is called once
// context is gone. The call returns at once; the application it starts
// outlives the program.
using OpenFailed = std::function<void(const QString& why)>;
void OpenWithDesktop(const QString& file, QObject* context, OpenFailed onFailure);

// How many openers started by OpenWithDesktop have not yet ended and had
// their outcome dealt with (onFailure called or a success taken). At zero,
// nothing more follows from the openings asked for so far.
int OpenersRunning();

}  // namespace qx770
