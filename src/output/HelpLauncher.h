#pragma once
// mdlAutoRunApp: opens a file with the desktop's default application and
// tells the caller when nothing could open it. The "?" button opens the
// compiled help file through it and, when that fails, the same help pages as
// HTML: in the default web browser, or in a help window of our own.
#include <QString>
#include <functional>

class QWidget;

namespace qx770 {

// The "?" button's file: exeDir + "/Help/QX770_GView_ENG.chm".
QString HelpFilePath(const QString& exeDir);
// The same pages as HTML, installed beside it: exeDir + "/Help/html/index.html".
QString HelpPagesPath(const QString& exeDir);

// Performs verb (the button uses "OPEN": the desktop's default opener) on
// file; returns at once. The parameters, working directory and show code are
// carried for the callers' sake; the desktop's opener takes none of them.
// The file goes by a path that programs reading the ANSI code page receive
// intact (PathForAnsiPrograms). When nothing opens the file, or it has no
// such path, onFailure runs (on the GUI thread) unless owner is gone by then.
void RunApp(const QString& verb, const QString& file, const QString& params, const QString& dir,
            int showCode, QWidget* owner, std::function<void()> onFailure);

// The help pages: the web browser first, our own help window when no browser
// opens them, a message when they are missing.
void ShowHelpPages(QWidget* owner, const QString& indexHtml);

}  // namespace qx770
