#include "components/widgets/StatisticsDialog.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "components/widgets/ToleranceDialog.h"
#include "data/NumberFormat.h"

namespace qx770 {

namespace {

const char* const kColumns[] = {"Series", "Min", "Max", "Mean", "Std. dev."};
const char* const kLoopColumns[] = {"Loop",      "Tolerance ±",       "Largest deviation",
                                    "Within tolerance", "Longest stretch outside (records)", "Stretch starts"};
const char* const kLoopNames[] = {"TEMP. PV-SV (°C)", "HUMI. PV-SV (%)"};

// Numbers with "." whatever the locale, so that the copied table pastes the
// same everywhere; two decimals as the grids show them.
QString Number(double v) { return QString::fromStdString(FormatNumber(v, NumberStyle::Fixed(2))); }
QString Count(std::size_t n) { return QString::fromStdString(FormatCount(n)); }

QTableWidget* MakeTable(QWidget* parent, const char* const* columns, int count, int rows) {
  auto* table = new QTableWidget(rows, count, parent);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  QStringList header;
  for (int c = 0; c < count; ++c) header << QString::fromUtf8(columns[c]);
  table->setHorizontalHeaderLabels(header);
  return table;
}

void Put(QTableWidget* table, int row, int col, const QString& text) {
  table->setItem(row, col, new QTableWidgetItem(text));
}

// A table as tab-separated lines: its header, then one line a row.
QStringList TabLines(const QTableWidget* table) {
  QStringList lines, header;
  for (int c = 0; c < table->columnCount(); ++c) header << table->horizontalHeaderItem(c)->text();
  lines << header.join(QLatin1Char('\t'));
  for (int r = 0; r < table->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c) {
      const QTableWidgetItem* item = table->item(r, c);
      cells << (item ? item->text() : QString());
    }
    lines << cells.join(QLatin1Char('\t'));
  }
  return lines;
}

}  // namespace

StatisticsDialog::StatisticsDialog(QWidget* parent, StatisticsRange range,
                                   std::function<ViewStats(std::array<double, 2>)> compute,
                                   std::function<QString(std::size_t)> label, const StepTolerances& tolerances)
    : QDialog(parent), range_(range), compute_(std::move(compute)), label_(std::move(label)), tolerances_(tolerances) {
  setWindowTitle(QStringLiteral("Statistics"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Records %1 to %2 of %3")
                                   .arg(Count(range.first + 1), Count(range.last + 1), Count(range.total)),
                               this));
  layout->addWidget(new QLabel(QStringLiteral("From %1 to %2").arg(label_(range.first), label_(range.last)), this));
  table_ = MakeTable(this, kColumns, int(std::size(kColumns)), kSeriesCount);
  loopTable_ = MakeTable(this, kLoopColumns, int(std::size(kLoopColumns)), 2);
  layout->addWidget(table_, 3);
  layout->addWidget(loopTable_, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  btnTolerances = buttons->addButton(QStringLiteral("Tolerances..."), QDialogButtonBox::ActionRole);
  QPushButton* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
  layout->addWidget(buttons);
  connect(btnTolerances, &QPushButton::clicked, this, &StatisticsDialog::btnTolerances_Click);
  connect(copy, &QPushButton::clicked, this, &StatisticsDialog::btnCopy_Click);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  Recompute();
  resize(860, 520);  // room for all rows and the time stamps
}

void StatisticsDialog::btnTolerances_Click() {
  const std::optional<StepTolerances> chosen = EditTolerances(this, tolerances_);
  if (!chosen) return;
  tolerances_ = *chosen;
  Recompute();
  emit TolerancesChanged(tolerances_);
}

void StatisticsDialog::Recompute() {
  const ViewStats stats = compute_(tolerances_.band);
  Fill(stats);
  FillLoops(stats);
}

void StatisticsDialog::Fill(const ViewStats& stats) {
  table_->clearContents();
  for (int s = 0; s < kSeriesCount; ++s) {
    const SeriesStats& st = stats.series[s];
    Put(table_, s, 0, QString::fromLatin1(kSeriesLegends[s]));
    if (st.count == 0) continue;
    Put(table_, s, 1, Number(st.min));
    Put(table_, s, 2, Number(st.max));
    Put(table_, s, 3, Number(st.mean));
    Put(table_, s, 4, Number(st.stdDev));
  }
  table_->resizeColumnsToContents();
}

// Per loop: its tolerance, the largest deviation, the share within, and the
// longest stretch outside with the time stamp it starts at.
void StatisticsDialog::FillLoops(const ViewStats& stats) {
  loopTable_->clearContents();
  const std::array<double, 2>& tol = tolerances_.band;
  for (int l = 0; l < 2; ++l) {
    const LoopStats& loop = stats.loops[l];
    Put(loopTable_, l, 0, QString::fromUtf8(kLoopNames[l]));
    Put(loopTable_, l, 1, Number(tol[l]));
    if (!loop.compared) continue;
    Put(loopTable_, l, 2, Number(loop.maxDeviation));
    Put(loopTable_, l, 3, QString::fromStdString(FormatShare(loop.within, loop.compared)));
    Put(loopTable_, l, 4, Count(loop.longestOutside));
    if (loop.longestOutside) Put(loopTable_, l, 5, label_(loop.longestOutsideStart));
  }
  loopTable_->resizeColumnsToContents();
}

QString StatisticsDialog::TableText() const {
  QStringList lines;
  lines << QStringLiteral("First record\t") + label_(range_.first)
        << QStringLiteral("Last record\t") + label_(range_.last)
        << QStringLiteral("Records\t") + Count(range_.last - range_.first + 1) << QString();
  lines << TabLines(table_) << QString() << TabLines(loopTable_);
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void StatisticsDialog::btnCopy_Click() { QGuiApplication::clipboard()->setText(TableText()); }

}  // namespace qx770
