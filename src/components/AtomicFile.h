#pragma once
// Settings files are replaced in one step through QSaveFile: the bytes go to
// a temporary file beside the target (an unnamed one where the system offers
// it), are flushed and synced to disk, and the temporary file is renamed over
// the target. A crash or a full disk leaves the old file, never a part.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qx770 {
// False, with the reason in error, when the file could not be replaced.
bool AtomicWriteFile(const QString& path, QByteArrayView bytes, QString* error = nullptr);
// Reads a whole file (up to maxBytes); false when it cannot be opened or read,
// is a folder, or is larger than maxBytes. out is left alone on failure.
bool ReadWholeFile(const QString& path, QByteArray& out, qint64 maxBytes, QString* error = nullptr);
}  // namespace qx770
