#include "output/PrintMargins.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "components/ChartComponent.h"
#include "components/Dialogs.h"
#include "components/GridComponent.h"
#include "data/ParseLeadingNumber.h"

namespace qx770 {

namespace {

const PrintSide kSideOfColumn[] = {PrintSide::Top, PrintSide::Bottom, PrintSide::Left,
                                   PrintSide::Right};

std::function<bool(QPrinter&)>& PrintTargetHook() {
  static std::function<bool(QPrinter&)> hook;
  return hook;
}

// The system's printer through its dialog, or a PDF file when there is none.
bool PrepareSystemTarget(QWidget* parent, QPrinter& printer) {
  if (!QPrinterInfo::defaultPrinter().isNull()) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  }
  const auto name = AskSaveFileName(parent, QStringLiteral("PDF FILES(*.PDF)|*.PDF"));
  if (!name) return false;
  printer.setOutputFileName(*name);
  printer.setOutputFormat(QPrinter::PdfFormat);
  return true;
}

}  // namespace

double MillimetresToInches(double mm) { return mm * 0.03937; }

void SetupMarginGrid(GridComponent& grid) {
  grid.SetColCount(4);
  grid.SetRowCount(1);
  grid.SetHeaderRows({{QStringLiteral("Top"), QStringLiteral("Bottom"), QStringLiteral("Left"),
                       QStringLiteral("Right")}});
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

void PrintChartWithMargins(QWidget* parent, ChartComponent& chart, GridComponent& margins) {
  double inches[4];
  for (int col = 1; col <= 4; ++col) {
    margins.SetRow(1);
    margins.SetCol(col);
    inches[col - 1] = MillimetresToInches(ParseLeadingNumber(margins.Text().toStdString()));
    chart.SetPrintMargin(kSideOfColumn[col - 1], inches[col - 1]);
  }
  chart.SetPrintOrientation(2);

  // The dialog opens on the page set-up the chart will use.
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setPageMargins(QMarginsF(inches[2], inches[0], inches[3], inches[1]), QPageLayout::Inch);
  const auto& hook = PrintTargetHook();
  if (!(hook ? hook(printer) : PrepareSystemTarget(parent, printer))) return;

  QString error;
  if (!chart.PrintChart(printer, &error)) {
    ShowMessage(parent, QStringLiteral("The chart could not be printed: %1")
                            .arg(error.isEmpty() ? QStringLiteral("the printer refused the job.")
                                                 : error));
  }
}

}  // namespace qx770
