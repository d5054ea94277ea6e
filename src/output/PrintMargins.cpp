/*
 * Turns the four margins typed in the grid into the chart's page set-up and sends the chart to one
 * of three targets: an installed hook, a PDF when the system lists no printer, or the printer
 * chosen in a dialog. PrintChartWithMargins drives it all: it reads the grid, loads margins and
 * orientation into the chart, applies them to one QPrinter and passes that same object down the
 * chosen route. Failures end in a message box, successes go to the job's report, and a cancelled
 * dialog ends the print silently.
 */
#include "output/PrintMargins.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include "components/AtomicFile.h"
#include "components/chart/ChartCodes.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/Dialogs.h"
#include "components/grid/GridComponent.h"
#include "data/ParseLeadingNumber.h"

namespace qx770 {

namespace {

// Indexed by grid column minus one, so the order must match the headers that SetupMarginGrid
// writes.
const PrintSide kSideOfColumn[] = {PrintSide::Top, PrintSide::Bottom, PrintSide::Left,
                                   PrintSide::Right};

// Returned by reference so that SetPrintTargetHook can assign to the one stored function; it is
// constructed on first use.
std::function<bool(QPrinter&)>& PrintTargetHook() {
  static std::function<bool(QPrinter&)> hook;
  return hook;
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// The report is optional: a default PrintJob leaves it empty, and calling an empty std::function
// would throw.
void Report(const PrintJob& job, const QString& text) {
  if (job.report) job.report(text);
}

void ShowPrintFailure(QWidget* parent, const QString& error) {
  ShowMessage(parent, QStringLiteral("The chart could not be printed: %1")
                          .arg(error.isEmpty() ? QStringLiteral("the printer refused the job.") : error));
}

// Prints into a temporary file first and puts the PDF in place in one step
// when complete, so a failed print never damages a PDF of the same name.
bool PrintToPdf(QWidget* parent, ChartComponent& chart, QPrinter& printer, const QString& pdf) {
  // The object removes its file when it goes out of scope, so each return below also cleans up.
  QTemporaryFile page(QDir::tempPath() + QStringLiteral("/qx770-print-XXXXXX.pdf"));
  QString error;
  if (!page.open()) {
    ShowPrintFailure(parent, QStringLiteral("No temporary file could be made: %1.").arg(page.errorString()));
    return false;
  }
  page.close();  // the printer writes it under its name
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(page.fileName());
  if (!chart.PrintOnPage(printer, &error)) {
    ShowPrintFailure(parent, error);
    return false;
  }
  // The target may lie on another volume than the temporary folder, where a plain rename would
  // fail; hence a copy.
  if (!CopyIntoPlace(page.fileName(), pdf, &error)) {
    ShowPrintFailure(parent, QStringLiteral("%1 cannot be written: %2.").arg(Native(pdf), error));
    return false;
  }
  return true;
}

// No printer on this system: the chart goes into a PDF the user names.
void PrintWithoutPrinter(QWidget* parent, ChartComponent& chart, QPrinter& printer, const PrintJob& job) {
  const auto pdf = AskNewFileName(
      parent, {QStringLiteral("No printer found: save the chart as a PDF file"), QStringLiteral("PDF files|*.pdf"),
               job.proposedPdfPath, QStringLiteral("pdf"), QString()});
  if (!pdf) return;
  printer.setPageSize(QPageSize(PaperForLocale()));  // the margins stay
  if (PrintToPdf(parent, chart, printer, *pdf))
    Report(job, QStringLiteral("No printer found: the chart was saved as %1").arg(Native(*pdf)));
}

// The system's printer through its dialog; the dialog's choices are final.
void PrintWithDialog(QWidget* parent, ChartComponent& chart, QPrinter& printer, const PrintJob& job) {
  // The dialog edits this printer object itself, so PrintOnPage below already sees the user's
  // choices.
  QPrintDialog dialog(&printer, parent);
  if (dialog.exec() != QDialog::Accepted) return;
  QString error;
  if (!chart.PrintOnPage(printer, &error)) {
    ShowPrintFailure(parent, error);
    return;
  }
  // A file name is set when the user chose to print to a file; the report then names that file
  // instead of the printer.
  Report(job, printer.outputFileName().isEmpty()
                  ? QStringLiteral("The chart was sent to %1").arg(printer.printerName())
                  : QStringLiteral("The chart was saved as %1").arg(Native(printer.outputFileName())));
}

// The margins as the user typed them, in the grid's own unit.
QString MarginsRefused(const QStringList& typed) {
  // The four texts go in through a single arg call, so a "%2" typed by the user is not taken for a
  // placeholder.
  return QStringLiteral(
             "the page margins (top %1 mm, bottom %2 mm, left %3 mm, right %4 mm) "
             "leave no room on the page.")
      .arg(typed.value(0), typed.value(1), typed.value(2), typed.value(3));
}

}  // namespace

// Only the US system selects Letter; a British locale, which Qt reports as ImperialUKSystem, gets
// A4.
QPageSize::PageSizeId PaperForLocale(const QLocale& locale) {
  return locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
}

double MillimetresToInches(double mm) { return mm * 0.03937; }

void SetupMarginGrid(GridComponent& grid) {
  grid.SetColCount(4);
  grid.SetRowCount(1);
  grid.SetHeaderRows({{QStringLiteral("Top"), QStringLiteral("Bottom"), QStringLiteral("Left"),
                       QStringLiteral("Right")}});
  // SetText writes to the current cell, so row and column are selected first.
  grid.SetRow(1);
  for (int col = 1; col <= 4; ++col) {
    grid.SetColumnKind(col, CellKind::Number2);
    grid.SetCol(col);
    grid.SetText(0.0);
  }
}

void SetPrintTargetHook(std::function<bool(QPrinter&)> prepare) {
  PrintTargetHook() = std::move(prepare);
}

void PrintChartWithMargins(QWidget* parent, ChartComponent& chart, GridComponent& margins,
                           const PrintJob& job) {
  QStringList typed;
  for (int col = 1; col <= 4; ++col) {
    margins.SetRow(1);
    margins.SetCol(col);
    typed << margins.Text();
    // With "20" in column 3, kSideOfColumn[2] is Left and the chart gets 20 x 0.03937 = 0.7874
    // inches.
    chart.SetPrintMargin(kSideOfColumn[col - 1],
                         MillimetresToInches(ParseLeadingNumber(margins.Text().toStdString())));
  }
  chart.SetPrintOrientation(kLandscape);

  QPrinter printer(QPrinter::HighResolution);
  QString error;
  // Runs before any target is chosen, so margins that leave no room are refused before a dialog
  // opens; the message quotes the typed texts, not the converted values.
  if (!chart.ApplyPageSetup(printer, &error)) {
    ShowPrintFailure(parent, MarginsRefused(typed));
    return;
  }
  // A hook replaces both the dialog and the PDF route; when it returns false, nothing prints and
  // no message appears.
  if (const auto& hook = PrintTargetHook()) {
    if (hook(printer) && !chart.PrintOnPage(printer, &error)) ShowPrintFailure(parent, error);
    return;
  }
  if (QPrinterInfo::availablePrinters().isEmpty())
    PrintWithoutPrinter(parent, chart, printer, job);
  else
    PrintWithDialog(parent, chart, printer, job);
}

}  // namespace qx770
