#pragma once
// Files the program makes for the user (a printed PDF, a workbook) are made
// under a temporary name beside their target and put in place in one step
// when complete: a failure never leaves a damaged file, and a file that is
// replaced stays whole until the new one is ready.
#include <QString>

namespace qx770 {

// A free temporary name beside target ("<target>.XXXXXXXX.part"), the file
// created empty with the ordinary permissions; empty with the reason in error when the folder refuses it.
QString MakePartFile(const QString& target, QString* error);

// Renames part over target in one step; false with the reason otherwise.
bool MoveIntoPlace(const QString& part, const QString& target, QString* error);

// Copies from into a part file beside target, then moves it into place. The
// part file is removed on failure.
bool CopyIntoPlace(const QString& from, const QString& target, QString* error);

}  // namespace qx770
