#pragma once
// The "Excel" button's work: the chosen .DAT log goes into a new workbook,
// one sheet "Graph Data", the header row "No.", "Date", ... "H.MV" and then
// line k of the log in row k + 1, field i in column ExcelColumnName(i + 1).
// The workbook is written as "<log name>.xlsx" into our export folder under
// the user's cache folder, so the spreadsheet's title bar names the log, and
// handed to the desktop's default opener (the user's spreadsheet program).
// Saving it somewhere is the user's affair there; exports older than a day
// are removed at the next start.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QDateTime;
class QWidget;

namespace qx770 {

class GradientLabel;

// A1-notation name of column n (from 1): A..Z, then two letters up to ZZ
// (702). From 703 on the first character runs past Z ("[A"), no address.
QString ExcelColumnName(int n);

// The last row a sheet holds; row 1 is the header, so that many lines - 1 fit.
inline constexpr std::int64_t kSheetRowLimit = 1048576;
// Fields beyond this one have no column address; such a line ends the export.
inline constexpr int kLastAddressableField = 702;

struct ExportResult {
  QString message;                  // what the user must learn; empty if nothing
  QString xlsxPath;                 // the workbook written; empty when none was
  std::int64_t linesWritten = 0;    // data lines that reached the sheet
  std::int64_t linesNotFitted = 0;  // lines past the sheet's last row
};

// Percent of the log read so far; called every few thousand lines.
using ExportProgress = std::function<void(int percent)>;

// Writes the workbook for the log at path into ExportFolder(), replacing an
// earlier export of the same name only when complete. An empty path returns
// at once with nothing done.
ExportResult ExportToExcel(const QString& path, const ExportProgress& progress = {});

// The workbook of a set joined from several logs, "<name>.xlsx": the logs
// at paths one after another in that order (the set's), under the one header
// row, and at the end of each row the name of its log, in column J ("File"),
// or after the last field of a line with more than nine.
ExportResult ExportJoinedToExcel(const QStringList& paths, const QString& name, const ExportProgress& progress = {});

// The folder of ours that holds the workbooks: "exports" in the cache folder.
QString ExportFolder();
// Removes the workbooks in ExportFolder() last written over a day before now.
inline constexpr qint64 kStaleExportSeconds = 24 * 60 * 60;
void RemoveStaleExports(const QDateTime& now);

// The click of "Excel": shows the banner with its progress over the window,
// writes the workbook (the window keeps repainting, user input waits), hides
// the banner whatever happened and shows the export's message if it has one.
// Then the desktop opens the workbook; when nothing can, a message says so
// and offers "Save As..." for a copy of it; a copy saved is named through
// report (the status bar), as a saved picture is.
using Report = std::function<void(const QString&)>;
void RunExcelExport(QWidget* parent, GradientLabel* banner, const QString& path, const Report& report = {});
// The same for a joined set's workbook (ExportJoinedToExcel).
void RunJoinedExcelExport(QWidget* parent, GradientLabel* banner, const QStringList& paths, const QString& name,
                          const Report& report = {});

}  // namespace qx770
