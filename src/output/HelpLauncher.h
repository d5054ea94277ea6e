#pragma once
// mdlAutoRunApp: opens a file with the desktop's default application and,
// when that fails, with the desktop's "open with" chooser. The "?" button
// opens the help file through it. No message of its own in any case.
#include <QString>
#include <functional>

namespace qx770 {

// The "?" button's file: exeDir + "/Help/QX770_GView_ENG.chm".
QString HelpFilePath(const QString& exeDir);

// Performs verb (the button uses "OPEN": the desktop's default opener) on
// file. The parameters, working directory and show code are carried for the
// callers' sake; the desktop's opener takes none of them.
void RunApp(const QString& verb, const QString& file, const QString& params, const QString& dir,
            int showCode);

// Replaces the opener (true when the file was handed to an application) and
// the fallback chooser; empty functions restore the desktop's.
using AppOpener = std::function<bool(const QString& file)>;
using AppChooser = std::function<void(const QString& file)>;
void SetHelpOpenersForTest(AppOpener open, AppChooser fallback);

}  // namespace qx770
