#pragma once
// The help pages in a small window of our own, for desktops where neither a
// CHM viewer nor a web browser opens them. Links between the pages work;
// the window stays open beside the main window until closed. "Back" returns
// to the page before, "Contents" to the first page.
#include <QString>

class QWidget;

namespace qx770 {

// Shows indexHtml in the help window (one for the program, raised when it
// is already open).
void ShowHelpWindow(QWidget* parent, const QString& indexHtml);

}  // namespace qx770
