#include "output/ExcelExport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <string>
#include <string_view>
#include <thread>

#include "components/Dialogs.h"
#include "components/GradientLabel.h"
#include "components/TextDecoding.h"
#include "data/LogReader.h"
#include "output/WorkbookCells.h"
#include "output/XlsxWorkbook.h"

namespace qx770 {

QString ExcelColumnName(int n) {
  if (n <= 26) return QString(QChar(64 + n));
  return QString(QChar(64 + (n - 1) / 26)) + QChar(65 + (n - 1) % 26);
}

namespace {

const char* const kHeader[] = {"No.", "Date", "Time", "T.SV", "T.PV", "T.MV", "H.SV", "H.PV", "H.MV"};
constexpr qint64 kChunkBytes = 1 << 20;
// Above this log size the sheet's XML might pass 4 GB (a field turns into at
// most some 40 bytes of XML per byte), so its zip entry gets 64-bit sizes.
constexpr qint64 kLargeLogBytes = qint64(64) << 20;

WorkbookOpener& OpenerHook() {
  static WorkbookOpener hook;
  return hook;
}

bool OpenWithDesktop(const QString& xlsxPath) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(xlsxPath));
}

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

  // Why a line ended the export; the fields before the offending one are written.
  enum class Stop { None, TooManyFields, TextTooLong };

  // Writes the fields of line into row (0-based).
  Stop WriteLine(std::uint32_t row, std::string_view line) {
    if (line.empty()) return Stop::None;
    std::uint16_t col = 0;
    std::size_t start = 0;
    while (true) {
      if (col >= kLastAddressableField) return Stop::TooManyFields;
      const std::size_t tab = line.find('\t', start);
      const std::string_view field =
          line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
      if (!WriteField(row, col, field)) return Stop::TextTooLong;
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

// End of the last complete line in buf whose line end is known for sure: a CR
// at the very end may still be followed by an LF in the next chunk.
std::size_t CompleteLinesEnd(const std::string& buf) {
  if (buf.size() < 2) return 0;
  const std::size_t cr = buf.find_last_of('\r', buf.size() - 2);
  if (cr == std::string::npos) return 0;
  return buf[cr + 1] == '\n' ? cr + 2 : cr + 1;
}

// Streams the log through the line rule chunk by chunk, so that memory does
// not grow with the file. Returns false with the reason when a read fails.
bool ForEachFileLine(QFile& file, const std::function<void(std::string_view)>& onLine,
                     const ExportProgress& progress, QString& error) {
  const qint64 total = std::max<qint64>(file.size(), 1);
  qint64 done = 0;
  std::string buf;
  while (true) {
    const std::size_t kept = buf.size();
    buf.resize(kept + kChunkBytes);
    const qint64 n = file.read(buf.data() + kept, kChunkBytes);
    if (n < 0) {
      error = file.errorString();
      return false;
    }
    buf.resize(kept + static_cast<std::size_t>(n));
    done += n;
    const bool atEnd = n == 0;
    const std::size_t cut = atEnd ? buf.size() : CompleteLinesEnd(buf);
    if (cut > 0) ForEachLogLine(std::string_view(buf.data(), cut), onLine);
    buf.erase(0, cut);
    if (progress) progress(static_cast<int>(std::min<qint64>(done * 100 / total, 100)));
    if (atEnd) return true;
  }
}

QString WorkbookName(const QString& logPath) {
  const QString base = QFileInfo(logPath).completeBaseName();
  return (base.isEmpty() ? QStringLiteral("Graph Data") : base) + QStringLiteral(".xlsx");
}

struct SheetFill {
  std::int64_t lines = 0;
  std::int64_t notFitted = 0;
  std::int64_t stoppedAt = 0;  // line that could not go into the sheet
  SheetWriter::Stop stop = SheetWriter::Stop::None;
};

// Fills the sheet from the log; the log's read failure comes back in readError.
SheetFill FillSheet(SheetWriter& sheet, QFile& log, const ExportProgress& progress,
                    QString& readError) {
  SheetFill fill;
  auto onLine = [&](std::string_view line) {
    const std::int64_t k = ++fill.lines;
    if (fill.stoppedAt || !sheet.ok()) return;
    if (k >= kSheetRowLimit) {
      ++fill.notFitted;
      return;
    }
    fill.stop = sheet.WriteLine(static_cast<std::uint32_t>(k), line);
    if (fill.stop != SheetWriter::Stop::None) fill.stoppedAt = k;
  };
  if (!ForEachFileLine(log, onLine, progress, readError) && readError.isEmpty())
    readError = QStringLiteral("read error");
  return fill;
}

QString FillMessage(const SheetFill& fill, const QString& logPath) {
  if (fill.stop == SheetWriter::Stop::TooManyFields)
    return QStringLiteral("Line %1 of %2 has more than %3 fields; the export stopped there.")
        .arg(fill.stoppedAt).arg(Native(logPath)).arg(kLastAddressableField);
  if (fill.stop == SheetWriter::Stop::TextTooLong)
    return QStringLiteral("Line %1 of %2 has a field longer than the %3 characters a cell holds; "
                          "the export stopped there.")
        .arg(fill.stoppedAt).arg(Native(logPath)).arg(XlsxWorkbook::kMaxTextLength);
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

// Writes the workbook without opening it; safe to run off the GUI thread.
ExportResult WriteWorkbook(const QString& logPath, const ExportProgress& progress) {
  ExportResult result;
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/QX770_GView-XXXXXX"));
  if (!dir.isValid()) {
    result.message = QStringLiteral("No folder for the workbook could be made in %1: %2.")
                         .arg(Native(QDir::tempPath()), dir.errorString());
    return result;
  }
  result.xlsxPath = dir.filePath(WorkbookName(logPath));
  QFile log(logPath);
  SheetWriter sheet(result.xlsxPath, QFileInfo(logPath).size() > kLargeLogBytes);
  sheet.WriteHeader();
  if (sheet.ok() && !log.open(QIODevice::ReadOnly)) {
    result.message = QStringLiteral("The log file %1 could not be read: %2.")
                         .arg(Native(logPath), log.errorString());
  } else if (sheet.ok()) {
    QString readError;
    const SheetFill fill = FillSheet(sheet, log, progress, readError);
    result.linesWritten = std::min(fill.lines, kSheetRowLimit - 1);
    result.linesNotFitted = fill.notFitted;
    result.message = FillMessage(fill, logPath);
    if (!readError.isEmpty())
      AddLine(result.message, QStringLiteral("The log file %1 could not be read to its end: %2.")
                                  .arg(Native(logPath), readError));
  }
  if (!sheet.Close()) {
    result.message = QStringLiteral("The workbook %1 could not be written: %2.")
                         .arg(Native(result.xlsxPath), sheet.error());
    result.xlsxPath.clear();
    return result;  // dir removes itself
  }
  dir.setAutoRemove(false);
  return result;
}

// Hands the written workbook to the opener; on failure the folder goes.
void OpenWorkbook(ExportResult& result, const WorkbookOpener& opener) {
  if (result.xlsxPath.isEmpty()) return;
  const WorkbookOpener& open = opener ? opener : OpenerHook();
  result.opened = open ? open(result.xlsxPath) : OpenWithDesktop(result.xlsxPath);
  if (result.opened) return;
  AddLine(result.message, QStringLiteral("No spreadsheet program could open %1.")
                              .arg(Native(result.xlsxPath)));
  QDir(QFileInfo(result.xlsxPath).path()).removeRecursively();
  result.xlsxPath.clear();
}

}  // namespace

void SetWorkbookOpener(WorkbookOpener opener) { OpenerHook() = std::move(opener); }

ExportResult ExportToExcel(const QString& path, const ExportProgress& progress,
                           const WorkbookOpener& opener) {
  if (path.isEmpty()) return {};
  ExportResult result = WriteWorkbook(path, progress);
  OpenWorkbook(result, opener);
  return result;
}

void RunExcelExport(QWidget* parent, GradientLabel* banner, const QString& path) {
  if (path.isEmpty()) return;
  banner->SetProgress(0);
  banner->show();
  banner->raise();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The workbook is written on a helper thread so that the window keeps
  // repainting and the banner moves; user input waits until the export is
  // over. The sheet is compressed while the log is read, so the part of the
  // log read is the part of the work done.
  std::atomic<int> readPercent{0};
  std::atomic<bool> done{false};
  ExportResult result;
  std::thread worker([&] {
    result = WriteWorkbook(path, [&](int p) { readPercent = p; });
    done = true;
  });
  while (!done) {
    banner->SetProgress(std::min(readPercent.load(), 99));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  worker.join();
  OpenWorkbook(result, {});
  QApplication::restoreOverrideCursor();
  banner->hide();
  banner->SetProgress(-1);
  if (!result.message.isEmpty()) ShowMessage(parent, result.message);
}

}  // namespace qx770
