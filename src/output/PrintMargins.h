#pragma once
// The print panel both graph windows carry: the margin grid (millimetres,
// one row "Top", "Bottom", "Left", "Right") and the "&Print" sequence that
// hands the margins to the window's chart in inches and prints it in
// landscape.
#include <QLocale>
#include <QPageSize>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace qx770 {

class ChartComponent;
class GridComponent;

// The paper of every page the program lays out itself (a print without a
// printer, the test report): Letter where the locale measures in US units,
// A4 everywhere else. A printer's own dialog decides for the printer.
QPageSize::PageSizeId PaperForLocale(const QLocale& locale = QLocale());

// mm x 0.03937, unrounded (25.4 mm gives 0.999998 in).
double MillimetresToInches(double mm);

// One data row of four two-decimal number cells under the headers "Top",
// "Bottom", "Left", "Right", all 0.00 (the designed content).
void SetupMarginGrid(GridComponent& grid);

// What a print needs from its window besides the chart and the grid.
struct PrintJob {
  // The PDF a print without printer proposes: "<log name>.pdf" in the data folder.
  QString proposedPdfPath;
  // Tells the user where the chart went ("Chart saved as PDF: ...").
  std::function<void(const QString&)> report;
};

// "&Print": row 1, columns 1..4 become the top, bottom, left and right
// margins (ParseLeadingNumber, then MillimetresToInches), orientation 2
// (landscape), then the chart prints.
// - With a printer, the print dialog opens preset to that page set-up, and
//   what the user leaves in it (printer, copies, orientation, margins) prints.
// - With none, a Save dialog titled "No printer found" proposes the job's
//   PDF, adds ".pdf" when missing and asks before replacing a file; the PDF
//   (on PaperForLocale's paper) is written beside it first and put in
//   place when complete.
// Failures are shown in a message; a cancel does nothing.
void PrintChartWithMargins(QWidget* parent, ChartComponent& chart, GridComponent& margins,
                           const PrintJob& job = {});

// Replaces the choice of print target: prepare sets up the printer (for
// example a PDF output file) and returns false to cancel. An empty function
// restores the system's printer or the PDF route.
void SetPrintTargetHook(std::function<bool(QPrinter&)> prepare);

}  // namespace qx770
