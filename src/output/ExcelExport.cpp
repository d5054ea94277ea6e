#include "output/ExcelExport.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "components/AtomicFile.h"
#include "components/BackgroundWork.h"
#include "components/widgets/Dialogs.h"
#include "components/widgets/GradientLabel.h"
#include "components/TextDecoding.h"
#include "data/LineChunks.h"
#include "data/LogReader.h"
#include "output/DesktopOpen.h"
#include "output/WorkbookCells.h"
#include "output/XlsxWorkbook.h"

namespace qx770 {

QString ExcelColumnName(int n) {
  if (n <= 26) return QString(QChar(64 + n));
  return QString(QChar(64 + (n - 1) / 26)) + QChar(65 + (n - 1) % 26);
}

namespace {

const char* const kHeader[] = {"No.", "Date", "Time", "T.SV", "T.PV", "T.MV", "H.SV", "H.PV", "H.MV"};
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
// Above this log size the sheet's XML might pass 4 GB (a field turns into at
// most some 40 bytes of XML per byte), so its zip entry gets 64-bit sizes.
constexpr qint64 kLargeLogBytes = qint64(64) << 20;

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// The "Graph Data" sheet, written row by row as the log is read.
class SheetWriter {
 public:
  SheetWriter(const QString& xlsxPath, bool large)
      : book_(xlsxPath, "Graph Data", large) {}

  bool ok() const { return book_.ok(); }
  QString error() const { return QString::fromStdString(book_.error()); }

  void WriteHeader() {
    for (std::uint16_t c = 0; c < std::size(kHeader); ++c) book_.Text(0, c, kHeader[c]);
  }
  // The column that names each row's log in a joined workbook.
  static constexpr std::uint16_t kFileColumn = std::size(kHeader);
  void WriteFileHeader() { book_.Text(0, kFileColumn, "File"); }
  // The log's name at the end of row, after the cols fields written there.
  void WriteFileName(std::uint32_t row, std::uint16_t cols, std::string_view name) {
    book_.Text(row, std::max(kFileColumn, cols), name);
  }

  // Why a line ended the export; the fields before the offending one are written.
  enum class Stop { None, TooManyFields, TextTooLong };

  // Writes the fields of line into row (0-based); cols gets the number of
  // columns the line takes.
  Stop WriteLine(std::uint32_t row, std::string_view line, std::uint16_t* cols = nullptr) {
    if (cols) *cols = 0;
    if (line.empty()) return Stop::None;
    std::uint16_t col = 0;
    std::size_t start = 0;
    while (true) {
      if (col >= kLastAddressableField) return Stop::TooManyFields;
      const std::size_t tab = line.find('\t', start);
      const std::string_view field =
          line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
      if (!WriteField(row, col, field)) return Stop::TextTooLong;
      if (cols) *cols = std::uint16_t(col + 1);
      if (tab == std::string_view::npos) return Stop::None;
      start = tab + 1;
      ++col;
    }
  }

  bool Close() { return book_.Close(); }

 private:
  // False when the field is a text too long for a cell.
  bool WriteField(std::uint32_t row, std::uint16_t col, std::string_view field) {
    if (field.empty()) return true;
    double value = 0;
    if (ReadPlainNumber(field, value)) book_.Number(row, col, value);
    else if (ReadIsoDate(field, value)) book_.Number(row, col, value, CellFormat::Date);
    else if (ReadClockTime(field, value)) book_.Number(row, col, value, CellFormat::Time);
    else {
      DecodeTextToUtf8(field, text_);
      return book_.Text(row, col, text_);
    }
    return true;
  }

  XlsxWorkbook book_;
  std::string text_;
};

// Streams the log through the line rule piece by piece, so that memory does
// not grow with the file. Returns false with the reason when a read fails.
bool ForEachFileLine(QFile& file, const std::function<void(std::string_view)>& onLine,
                     const ExportProgress& progress, QString& error) {
  const qint64 total = std::max<qint64>(file.size(), 1);
  LineChunks chunks([&file](char* dst, std::size_t n) -> std::ptrdiff_t { return file.read(dst, qint64(n)); },
                    kChunkBytes);
  for (std::string_view lines; chunks.Next(lines);) {
    ForEachLogLine(lines, onLine);
    const qint64 done = static_cast<qint64>(chunks.BytesRead());
    if (progress) progress(static_cast<int>(std::min<qint64>(done * 100 / total, 100)));
  }
  if (!chunks.Failed()) return true;
  error = file.errorString();
  return false;
}

// No file chosen in the list: the path names the data folder itself.
bool NoLogChosen(const QString& logPath) { return QFileInfo(logPath).isDir(); }

// "<log name>.xlsx", or the sheet's name when no log was chosen.
QString WorkbookName(const QString& logPath) {
  const QString base = NoLogChosen(logPath) ? QString() : QFileInfo(logPath).completeBaseName();
  return (base.isEmpty() ? QStringLiteral("Graph Data") : base) + QStringLiteral(".xlsx");
}

struct SheetFill {
  std::int64_t lines = 0;
  std::int64_t notFitted = 0;
  std::int64_t stoppedAt = 0;  // line that could not go into the sheet
  SheetWriter::Stop stop = SheetWriter::Stop::None;
};

// Fills the sheet from the log, its line k in row rowsBefore + k (after the
// rows of logs before it in a joined workbook, which also names the log at
// the end of each row: fileName). The log's read failure comes back in
// readError.
SheetFill FillSheet(SheetWriter& sheet, QFile& log, const ExportProgress& progress, QString& readError,
                    std::int64_t rowsBefore = 0, const std::string& fileName = {}) {
  SheetFill fill;
  auto onLine = [&](std::string_view line) {
    const std::int64_t k = ++fill.lines;
    const std::int64_t row = rowsBefore + k;
    if (fill.stoppedAt || !sheet.ok()) return;
    if (row >= kSheetRowLimit) {
      ++fill.notFitted;
      return;
    }
    std::uint16_t cols = 0;
    fill.stop = sheet.WriteLine(static_cast<std::uint32_t>(row), line, &cols);
    if (fill.stop != SheetWriter::Stop::None) fill.stoppedAt = k;
    else if (!fileName.empty())
      sheet.WriteFileName(static_cast<std::uint32_t>(row), cols, fileName);
  };
  if (!ForEachFileLine(log, onLine, progress, readError) && readError.isEmpty())
    readError = QStringLiteral("read error");
  return fill;
}

QString FillMessage(const SheetFill& fill, const QString& logPath, bool joined) {
  if (fill.stop == SheetWriter::Stop::TooManyFields)
    return QStringLiteral("Line %1 of %2 has more than %3 fields; the export stopped there.")
        .arg(fill.stoppedAt).arg(Native(logPath)).arg(kLastAddressableField);
  if (fill.stop == SheetWriter::Stop::TextTooLong)
    return QStringLiteral("Line %1 of %2 has a field longer than the %3 characters a cell holds; "
                          "the export stopped there.")
        .arg(fill.stoppedAt).arg(Native(logPath)).arg(XlsxWorkbook::kMaxTextLength);
  if (fill.notFitted && joined)
    return QStringLiteral("A sheet holds %1 rows: %2 lines of %3 did not fit.")
        .arg(kSheetRowLimit)
        .arg(fill.notFitted)
        .arg(Native(logPath));
  if (fill.notFitted)
    return QStringLiteral("A sheet holds %1 rows: the first %2 lines of %3 were sent; "
                          "%4 lines did not fit.")
        .arg(kSheetRowLimit).arg(kSheetRowLimit - 1).arg(Native(logPath)).arg(fill.notFitted);
  return QString();
}

void AddLine(QString& message, const QString& line) {
  if (line.isEmpty()) return;
  if (!message.isEmpty()) message += QLatin1Char('\n');
  message += line;
}

// Fills the sheet from the log at logPath, after the lines of the logs
// before it (result's counts); a joined workbook names the log (fileName) at
// the end of each row. What the user must learn comes back; stopped tells
// that a line ended the export.
QString FillFromLog(SheetWriter& sheet, const QString& logPath, const ExportProgress& progress, ExportResult& result,
                    const std::string& fileName = {}, bool* stopped = nullptr) {
  // Only a regular file is read: opening a FIFO put in the log's place would
  // wait for a writer for ever.
  QFile log(logPath);
  const bool regular = QFileInfo(logPath).isFile();
  if (!regular || !log.open(QIODevice::ReadOnly))
    return QStringLiteral("The log file %1 could not be read: %2.")
        .arg(Native(logPath), regular ? log.errorString() : QStringLiteral("not a regular file"));
  QString readError;
  const std::int64_t before = result.linesWritten + result.linesNotFitted;
  const SheetFill fill = FillSheet(sheet, log, progress, readError, before, fileName);
  result.linesWritten += std::min(fill.lines, std::max<std::int64_t>(0, kSheetRowLimit - 1 - before));
  result.linesNotFitted += fill.notFitted;
  if (stopped) *stopped = fill.stop != SheetWriter::Stop::None;
  QString message = FillMessage(fill, logPath, !fileName.empty());
  if (!readError.isEmpty())
    AddLine(message,
            QStringLiteral("The log file %1 could not be read to its end: %2.").arg(Native(logPath), readError));
  return message;
}

// Writes the workbook `name` without opening it: the header, then what fill
// puts in; safe to run off the GUI thread. It replaces an earlier one in one
// step when complete, so a workbook of the same name still open in a
// spreadsheet program stays whole until then. logBytes: the size of what is
// sent.
ExportResult WriteWorkbookWith(const QString& name, qint64 logBytes,
                               const std::function<void(SheetWriter&, ExportResult&)>& fill) {
  ExportResult result;
  const QString folder = ExportFolder();
  if (!QDir().mkpath(folder)) {
    result.message = QStringLiteral("No workbook could be made in %1: the folder cannot be made.").arg(Native(folder));
    return result;
  }
  const QString target = folder + QLatin1Char('/') + name;
  SheetWriter sheet(target, logBytes > kLargeLogBytes);
  if (!sheet.ok()) {
    result.message = QStringLiteral("No workbook could be made in %1: %2.").arg(Native(folder), sheet.error());
    return result;
  }
  sheet.WriteHeader();
  fill(sheet, result);
  if (!sheet.Close()) {
    result.message = QStringLiteral("The workbook %1 could not be written: %2.").arg(Native(target), sheet.error());
    return result;
  }
  result.xlsxPath = target;
  return result;
}

ExportResult WriteWorkbook(const QString& logPath, const ExportProgress& progress) {
  return WriteWorkbookWith(WorkbookName(logPath), QFileInfo(logPath).size(), [&](SheetWriter& sheet, ExportResult& r) {
    if (!NoLogChosen(logPath)) r.message = FillFromLog(sheet, logPath, progress, r);
  });
}

// The logs one after another; progress by the bytes of all of them.
ExportResult WriteJoinedWorkbook(const QStringList& logPaths, const QString& name, const ExportProgress& progress) {
  qint64 total = 0;
  for (const QString& path : logPaths) total += QFileInfo(path).size();
  return WriteWorkbookWith(name + QStringLiteral(".xlsx"), total, [&](SheetWriter& sheet, ExportResult& r) {
    sheet.WriteFileHeader();
    qint64 done = 0;
    for (const QString& path : logPaths) {
      const qint64 size = QFileInfo(path).size();
      const ExportProgress partly = [&](int percent) {
        if (progress)
          progress(int(std::min<qint64>(100, (done + size * percent / 100) * 100 / std::max<qint64>(total, 1))));
      };
      bool stopped = false;
      AddLine(r.message, FillFromLog(sheet, path, partly, r, QFileInfo(path).fileName().toStdString(), &stopped));
      done += size;
      if (stopped) break;
    }
  });
}

// No program opened the workbook: say so (what: "The workbook of ..."), and
// offer to keep a copy, proposed as `proposed`.
void OfferWorkbookCopy(QWidget* parent, const QString& xlsxPath, const QString& what, const QString& proposed,
                       const QString& why, const Report& report) {
  const QString text = QStringLiteral(
                           "%1 is ready, but it could not be opened: %2.\n\n"
                           "Use \"Save As...\" to keep it, for example for a spreadsheet program elsewhere.")
                           .arg(what, why);
  if (!AskAction(parent, text, QStringLiteral("Save As..."))) return;
  const auto name =
      AskNewFileName(parent, {QStringLiteral("Save the workbook"), QStringLiteral("Excel workbook|*.xlsx"), proposed,
                              QStringLiteral("xlsx"), QString()});
  if (!name) return;
  QString error;
  if (!CopyIntoPlace(xlsxPath, *name, &error))
    ShowMessage(parent, QStringLiteral("The workbook could not be saved as %1: %2.").arg(Native(*name), error));
  else if (report)
    report(QStringLiteral("The workbook was saved as %1").arg(Native(*name)));
}

// The click of "Excel" for whatever write makes (it reports its progress):
// the banner, the workbook, its message, the desktop's opener, and when that
// fails the offer of a copy.
void RunExport(QWidget* parent, GradientLabel* banner, const std::function<ExportResult(const ExportProgress&)>& write,
               const QString& what, const QString& proposed, const Report& report) {
  banner->SetProgress(0);
  banner->show();
  banner->raise();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The workbook is written on a helper thread so that the window keeps
  // repainting and the banner moves; user input waits until the export is
  // over. The sheet is compressed while the log is read, so the part of the
  // log read is the part of the work done.
  const ExportResult result = RunBesideEventLoop(
      [&write](const WorkProgress& report) { return write([&report](int p) { report(p / 100.0); }); },
      [banner](double done, qint64) { banner->SetProgress(std::min(static_cast<int>(done * 100.0), 99)); },
      [&what](const QString& reason) {
        return ExportResult{QStringLiteral("%1 could not be written: %2").arg(what, reason)};
      });
  QApplication::restoreOverrideCursor();
  banner->hide();
  banner->SetProgress(-1);
  if (!result.message.isEmpty()) ShowMessage(parent, result.message);
  if (result.xlsxPath.isEmpty()) return;
  const QString xlsx = result.xlsxPath;
  OpenWithDesktop(xlsx, parent, [parent, xlsx, what, proposed, report](const QString& why) {
    OfferWorkbookCopy(parent, xlsx, what, proposed, why, report);
  });
}

}  // namespace

QString ExportFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/exports");
}

void RemoveStaleExports(const QDateTime& now) {
  QDir folder(ExportFolder());
  const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  for (const QFileInfo& file : files)
    if (file.lastModified().secsTo(now) > kStaleExportSeconds) QFile::remove(file.absoluteFilePath());
}

ExportResult ExportToExcel(const QString& path, const ExportProgress& progress) {
  if (path.isEmpty()) return {};
  return WriteWorkbook(path, progress);
}

void RunExcelExport(QWidget* parent, GradientLabel* banner, const QString& path, const Report& report) {
  if (path.isEmpty()) return;
  const QString what = NoLogChosen(path) ? QStringLiteral("The workbook %1").arg(WorkbookName(path))
                                         : QStringLiteral("The workbook of %1").arg(QFileInfo(path).fileName());
  const QString logFolder = NoLogChosen(path) ? path : QFileInfo(path).absolutePath();
  RunExport(
      parent, banner, [&path](const ExportProgress& progress) { return WriteWorkbook(path, progress); }, what,
      QDir(logFolder).filePath(WorkbookName(path)), report);
}

ExportResult ExportJoinedToExcel(const QStringList& paths, const QString& name, const ExportProgress& progress) {
  if (paths.isEmpty()) return {};
  return WriteJoinedWorkbook(paths, name, progress);
}

void RunJoinedExcelExport(QWidget* parent, GradientLabel* banner, const QStringList& paths, const QString& name,
                          const Report& report) {
  if (paths.isEmpty()) return;
  RunExport(
      parent, banner, [&](const ExportProgress& progress) { return WriteJoinedWorkbook(paths, name, progress); },
      QStringLiteral("The workbook of the joined logs"),
      QDir(QFileInfo(paths.constFirst()).absolutePath()).filePath(name + QStringLiteral(".xlsx")), report);
}

}  // namespace qx770
