#include "output/ExcelExport.h"

#include <xlsxwriter.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <clocale>
#include <locale.h>

#include "components/Dialogs.h"
#include "components/GradientLabel.h"
#include "data/LogReader.h"
#include "output/WorkbookCells.h"

namespace qx770 {

QString ExcelColumnName(int n) {
  if (n <= 26) return QString(QChar(64 + n));
  return QString(QChar(64 + (n - 1) / 26)) + QChar(65 + (n - 1) % 26);
}

namespace {

const char* const kHeader[] = {"No.", "Date", "Time", "T.SV", "T.PV", "T.MV", "H.SV", "H.PV", "H.MV"};
constexpr qint64 kChunkBytes = 1 << 20;

WorkbookOpener& OpenerHook() {
  static WorkbookOpener hook;
  return hook;
}

bool OpenWithDesktop(const QString& xlsxPath) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(xlsxPath));
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// One worksheet written row by row in libxlsxwriter's constant-memory mode.
class SheetWriter {
 public:
  SheetWriter(const QString& xlsxPath, const QString& tmpDir)
      : path_(QFile::encodeName(xlsxPath).toStdString()),
        tmp_(QFile::encodeName(tmpDir).toStdString()) {
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmp_.data();
    options.use_zip64 = LXW_TRUE;
    book_ = workbook_new_opt(path_.c_str(), &options);
    if (!book_) return;
    sheet_ = workbook_add_worksheet(book_, "Graph Data");
    date_ = workbook_add_format(book_);
    format_set_num_format(date_, "yyyy-mm-dd");
    time_ = workbook_add_format(book_);
    format_set_num_format(time_, "hh:mm:ss");
  }
  ~SheetWriter() {
    if (book_) Close();
  }

  bool ok() const { return sheet_ != nullptr; }

  lxw_error WriteHeader() {
    for (lxw_col_t c = 0; c < std::size(kHeader); ++c) {
      if (lxw_error e = worksheet_write_string(sheet_, 0, c, kHeader[c], nullptr)) return e;
    }
    return LXW_NO_ERROR;
  }

  // Writes the fields of line into row (0-based). tooManyFields is set when
  // the line has a field past the last addressable column; the fields before
  // it are written.
  lxw_error WriteLine(lxw_row_t row, std::string_view line, bool& tooManyFields) {
    if (line.empty()) return LXW_NO_ERROR;
    lxw_col_t col = 0;
    std::size_t start = 0;
    while (true) {
      if (col >= kLastAddressableField) {
        tooManyFields = true;
        return LXW_NO_ERROR;
      }
      const std::size_t tab = line.find('\t', start);
      const std::string_view field =
          line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
      if (lxw_error e = WriteField(row, col, field)) return e;
      if (tab == std::string_view::npos) return LXW_NO_ERROR;
      start = tab + 1;
      ++col;
    }
  }

  lxw_error Close() {
    const lxw_error e = workbook_close(book_);
    book_ = nullptr;
    return e;
  }

 private:
  lxw_error WriteField(lxw_row_t row, lxw_col_t col, std::string_view field) {
    if (field.empty()) return LXW_NO_ERROR;
    double value = 0;
    if (ReadPlainNumber(field, value)) return worksheet_write_number(sheet_, row, col, value, nullptr);
    if (ReadIsoDate(field, value)) return worksheet_write_number(sheet_, row, col, value, date_);
    if (ReadClockTime(field, value)) return worksheet_write_number(sheet_, row, col, value, time_);
    ToUtf8(field, text_);
    return worksheet_write_string(sheet_, row, col, text_.c_str(), nullptr);
  }

  std::string path_, tmp_, text_;
  lxw_workbook* book_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format* date_ = nullptr;
  lxw_format* time_ = nullptr;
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
  std::int64_t stoppedAt = 0;  // line whose fields ran past the last column
  lxw_error error = LXW_NO_ERROR;
};

// Fills the sheet from the log; the log's read failure comes back in readError.
SheetFill FillSheet(SheetWriter& sheet, QFile& log, const ExportProgress& progress,
                    QString& readError) {
  SheetFill fill;
  auto onLine = [&](std::string_view line) {
    const std::int64_t k = ++fill.lines;
    if (fill.stoppedAt || fill.error) return;
    if (k >= kSheetRowLimit) {
      ++fill.notFitted;
      return;
    }
    bool tooMany = false;
    fill.error = sheet.WriteLine(static_cast<lxw_row_t>(k), line, tooMany);
    if (tooMany) fill.stoppedAt = k;
  };
  if (!ForEachFileLine(log, onLine, progress, readError) && readError.isEmpty())
    readError = QStringLiteral("read error");
  return fill;
}

QString FillMessage(const SheetFill& fill, const QString& logPath) {
  if (fill.error)
    return QStringLiteral("The export of %1 stopped at line %2: %3.")
        .arg(Native(logPath)).arg(fill.lines).arg(QString::fromUtf8(lxw_strerror(fill.error)));
  if (fill.stoppedAt)
    return QStringLiteral("Line %1 of %2 has more than %3 fields; the export stopped there.")
        .arg(fill.stoppedAt).arg(Native(logPath)).arg(kLastAddressableField);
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

// The workbook library formats numbers with the C library, which follows the
// locale the program runs in: under a comma-decimal locale it would write
// "25,3" into the sheet's XML and the workbook would not open. This thread
// formats numbers the C way while the guard lives.
class CNumericLocaleGuard {
 public:
#ifdef _WIN32
  CNumericLocaleGuard() : previous_(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)) {
    setlocale(LC_NUMERIC, "C");
  }
  ~CNumericLocaleGuard() { _configthreadlocale(previous_); }

 private:
  int previous_;
#else
  CNumericLocaleGuard() : c_(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE))) {
    if (c_) previous_ = uselocale(c_);
  }
  ~CNumericLocaleGuard() {
    if (!c_) return;
    uselocale(previous_);
    freelocale(c_);
  }

 private:
  locale_t c_;
  locale_t previous_ = LC_GLOBAL_LOCALE;
#endif
};

// Writes the workbook without opening it; safe to run off the GUI thread.
ExportResult WriteWorkbook(const QString& logPath, const ExportProgress& progress) {
  const CNumericLocaleGuard cNumbers;
  ExportResult result;
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/QX770_GView-XXXXXX"));
  if (!dir.isValid()) {
    result.message = QStringLiteral("No folder for the workbook could be made in %1: %2.")
                         .arg(Native(QDir::tempPath()), dir.errorString());
    return result;
  }
  result.xlsxPath = dir.filePath(WorkbookName(logPath));
  SheetWriter sheet(result.xlsxPath, dir.path());
  lxw_error error = sheet.ok() ? sheet.WriteHeader() : LXW_ERROR_MEMORY_MALLOC_FAILED;
  QFile log(logPath);
  if (!error && !log.open(QIODevice::ReadOnly)) {
    result.message = QStringLiteral("The log file %1 could not be read: %2.")
                         .arg(Native(logPath), log.errorString());
  } else if (!error) {
    QString readError;
    const SheetFill fill = FillSheet(sheet, log, progress, readError);
    result.linesWritten = std::min(fill.lines, kSheetRowLimit - 1);
    result.linesNotFitted = fill.notFitted;
    result.message = FillMessage(fill, logPath);
    if (!readError.isEmpty())
      AddLine(result.message, QStringLiteral("The log file %1 could not be read to its end: %2.")
                                  .arg(Native(logPath), readError));
  }
  if (sheet.ok()) {
    const lxw_error closeError = sheet.Close();
    if (!error) error = closeError;
  }
  if (error) {
    result.message = QStringLiteral("The workbook %1 could not be written: %2.")
                         .arg(Native(result.xlsxPath), QString::fromUtf8(lxw_strerror(error)));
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

namespace {

// The banner's percentage: reading the log fills the first half; the
// workbook's compression at the end, which reports nothing, fills the second
// half by time, taking as long as the reading as its estimate.
class BannerProgress {
 public:
  int Percent(int readPercent) {
    if (readPercent < 100) return readPercent / 2;
    if (!closing_.isValid()) {
      reading_ = started_.elapsed();
      closing_.start();
    }
    const double part = double(closing_.elapsed()) / std::max<qint64>(reading_, 1);
    return 50 + static_cast<int>(49 * std::min(part, 1.0));
  }

 private:
  QElapsedTimer started_ = Started();
  QElapsedTimer closing_;
  qint64 reading_ = 0;
  static QElapsedTimer Started() {
    QElapsedTimer t;
    t.start();
    return t;
  }
};

}  // namespace

void RunExcelExport(QWidget* parent, GradientLabel* banner, const QString& path) {
  if (path.isEmpty()) return;
  banner->SetProgress(0);
  banner->show();
  banner->raise();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The workbook is written on a helper thread so that the window keeps
  // repainting and the banner moves, also while the workbook is compressed at
  // its end; user input waits until the export is over.
  std::atomic<int> readPercent{0};
  std::atomic<bool> done{false};
  ExportResult result;
  std::thread worker([&] {
    result = WriteWorkbook(path, [&](int p) { readPercent = p; });
    done = true;
  });
  BannerProgress progress;
  while (!done) {
    banner->SetProgress(progress.Percent(readPercent));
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
