#pragma once
// Every file the program writes (settings, pictures, printed PDFs, workbooks)
// is replaced in one step through QSaveFile: the bytes go to a part file
// beside the target (an unnamed one where the system offers it), are flushed
// and synced to disk, and the part file is renamed over the target. A crash,
// a full disk or a folder that refuses the file leaves the old file whole and
// no part behind.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QSaveFile;

namespace qx770 {
// False, with the reason in error, when the file could not be replaced.
bool AtomicWriteFile(const QString& path, QByteArrayView bytes, QString* error = nullptr);
// Copies the file from over target the same way; false with the reason otherwise.
bool CopyIntoPlace(const QString& from, const QString& target, QString* error = nullptr);
// Opens file (a QSaveFile on the target) for a writer that streams into it;
// the writer ends with commit() or cancelWriting(). False with the reason.
bool OpenForReplacing(QSaveFile& file, QString* error = nullptr);
// Reads a whole file (up to maxBytes); false when it cannot be opened or read,
// is a folder, or is larger than maxBytes. out is left alone on failure.
bool ReadWholeFile(const QString& path, QByteArray& out, qint64 maxBytes, QString* error = nullptr);
}  // namespace qx770
