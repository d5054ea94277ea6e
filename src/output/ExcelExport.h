#pragma once
// The "Excel" button's work: the chosen .DAT log goes into a new workbook,
// one sheet "Graph Data", the header row "No.", "Date", ... "H.MV" and then
// line k of the log in row k + 1, field i in column ExcelColumnName(i + 1).
// The workbook is written to a fresh temporary folder and handed to the
// desktop's default opener (the user's spreadsheet program), which shows it
// unsaved-by-us; saving it somewhere is the user's affair there.
#include <QString>
#include <cstdint>
#include <functional>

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
  bool opened = false;              // the workbook was written and handed over
  QString message;                  // what the user must learn; empty if nothing
  QString xlsxPath;                 // the workbook written (kept when opened)
  std::int64_t linesWritten = 0;    // data lines that reached the sheet
  std::int64_t linesNotFitted = 0;  // lines past the sheet's last row
};

// Percent of the log read so far; called every few thousand lines.
using ExportProgress = std::function<void(int percent)>;
// Opens the written workbook; false when nothing could open it.
using WorkbookOpener = std::function<bool(const QString& xlsxPath)>;

// Writes the workbook for the log at path and opens it. An empty path returns
// at once with nothing done. An empty opener uses the one set with
// SetWorkbookOpener, or the desktop's default opener.
ExportResult ExportToExcel(const QString& path, const ExportProgress& progress = {},
                           const WorkbookOpener& opener = {});

// Replaces the desktop's default opener (tests, or a window that wants its
// own); an empty function restores the default.
void SetWorkbookOpener(WorkbookOpener opener);

// The click of "Excel": shows the banner with its progress over the window,
// runs the export (the window keeps repainting, user input waits), hides the
// banner whatever happened and shows the export's message if it has one.
void RunExcelExport(QWidget* parent, GradientLabel* banner, const QString& path);

}  // namespace qx770
