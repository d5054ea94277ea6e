#pragma once
// The print panel both graph windows carry: the margin grid (millimetres,
// one row "Top", "Bottom", "Left", "Right") and the "&Print" sequence that
// hands the margins to the window's chart in inches and prints it in
// landscape.
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace qx770 {

class ChartComponent;
class GridComponent;

// mm x 0.03937, unrounded (25.4 mm gives 0.999998 in).
double MillimetresToInches(double mm);

// One data row of four two-decimal number cells under the headers "Top",
// "Bottom", "Left", "Right", all 0.00 (the designed content).
void SetupMarginGrid(GridComponent& grid);

// "&Print": row 1, columns 1..4 become the top, bottom, left and right
// margins (ParseLeadingNumber, then MillimetresToInches), orientation 2
// (landscape), then the chart prints. The target is the system's printer
// (print dialog preset with landscape and the margins) or, on a system with
// no printer, a PDF file the user names. A failure is shown in a message.
void PrintChartWithMargins(QWidget* parent, ChartComponent& chart, GridComponent& margins);

// Replaces the choice of print target: prepare sets up the printer (for
// example a PDF output file) and returns false to cancel. An empty function
// restores the system's printer or the PDF question.
void SetPrintTargetHook(std::function<bool(QPrinter&)> prepare);

}  // namespace qx770
