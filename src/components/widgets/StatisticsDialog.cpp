/*
 * Shows the figures of a range of records in two tables, one per series and one per control loop,
 * and copies them as tab-separated text. The dialog holds no records: it calls compute_ with the
 * tolerance bands and label_ with a record index, both supplied by the owner. Recompute joins
 * these through StatisticsTables and Fill, and runs at construction, after a tolerance edit and
 * when TakeRecords brings a new range. Range, compute_ and label_ belong together and are replaced
 * together.
 */
#include "components/widgets/StatisticsDialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "components/widgets/ToleranceDialog.h"
#include "components/widgets/WindowParts.h"
#include "data/NumberFormat.h"

namespace qx770 {

namespace {

const char* const kColumns[] = {"Series", "Min", "Max", "Mean", "Std. dev."};
// These texts hold characters outside ASCII as UTF-8 bytes, so they have to be decoded with
// fromUtf8.
const char* const kLoopColumns[] = {"Loop",      "Tolerance ±",       "Largest deviation",
                                    "Within tolerance", "Longest stretch outside (records)", "Stretch starts"};
const char* const kLoopNames[] = {"TEMP. PV-SV (°C)", "HUMI. PV-SV (%RH)"};

// Numbers with "." whatever the locale, so that the copied table pastes the
// same everywhere; two decimals as the grids show them.
QString Number(double v) { return QString::fromStdString(FormatNumber(v, NumberStyle::Fixed(2))); }
QString Count(std::size_t n) { return QString::fromStdString(FormatCount(n)); }

void Put(QTableWidget* table, int row, int col, const QString& text) {
  table->setItem(row, col, new QTableWidgetItem(text));
}

void Fill(QTableWidget* table, const TextTable& text) {
  // Empty and missing cells get no item below, so old figures would stay visible without this.
  // Headers and table size are kept, and the table must already have enough rows for the text.
  table->clearContents();
  for (int r = 0; r < int(text.rows.size()); ++r)
    for (int c = 0; c < text.rows[r].size(); ++c)
      if (!text.rows[r][c].isEmpty()) Put(table, r, c, text.rows[r][c]);
  table->resizeColumnsToContents();
}

QStringList Header(const char* const* columns, int count) {
  QStringList header;
  for (int c = 0; c < count; ++c) header << QString::fromUtf8(columns[c]);
  return header;
}

QTableWidget* MakeTable(QWidget* parent, const char* const* columns, int count, int rows) {
  auto* table = new QTableWidget(rows, count, parent);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->setHorizontalHeaderLabels(Header(columns, count));
  return table;
}

}  // namespace

QString RangeText(const StatisticsRange& range) {
  // Indexes count from 0 and both ends are included: first 0, last 99, total 250 reads "Records 1
  // to 100 of 250".
  return QStringLiteral("Records %1 to %2 of %3").arg(Count(range.first + 1), Count(range.last + 1), Count(range.total));
}

StatisticsRange RangeOfGrownSet(const StatisticsRange& shown, std::size_t total) {
  // A range that covered everything goes on doing so: {0, 99, 100} with total 150 becomes {0, 149,
  // 150}. A part such as {20, 59, 100} stays 20 to 59, and is cut to 20 to 29 if only 30 records
  // are left. The total must be at least 1, since total - 1 would wrap around at zero.
  const bool whole = shown.first == 0 && shown.last + 1 >= shown.total;
  if (whole) return {0, total - 1, total};
  const std::size_t last = std::min(shown.last, total - 1);
  return {std::min(shown.first, last), last, total};
}

KeptTableView::KeptTableView(QTableWidget* table)
    : table_(table),
      row_(table->currentRow()),
      column_(table->currentColumn()),
      across_(table->horizontalScrollBar()->value()),
      down_(table->verticalScrollBar()->value()),
      selected_(table->selectionModel() && table->selectionModel()->hasSelection()) {
  // Painting stays off for the life of this object, so the emptied and refilled table is not seen
  // in between. The table has to outlive it.
  table_->setUpdatesEnabled(false);
}

KeptTableView::~KeptTableView() {
  // The cell is restored only if it still exists. With nothing selected before, NoUpdate brings
  // back the current cell without selecting it.
  if (row_ >= 0 && row_ < table_->rowCount() && column_ >= 0 && column_ < table_->columnCount())
    table_->setCurrentCell(row_, column_,
                           selected_ ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                     : QItemSelectionModel::NoUpdate);
  // The scroll values come after the current cell, because setting that can scroll the table.
  table_->horizontalScrollBar()->setValue(across_);
  table_->verticalScrollBar()->setValue(down_);
  table_->setUpdatesEnabled(true);
}

QStringList TabLines(const QTableWidget* table) {
  QStringList lines, header;
  // A line break in a heading would split the header line of the copied text, so it becomes a
  // space.
  for (int c = 0; c < table->columnCount(); ++c)
    header << table->horizontalHeaderItem(c)->text().replace(QLatin1Char('\n'), QLatin1Char(' '));
  lines << header.join(QLatin1Char('\t'));
  for (int r = 0; r < table->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c) {
      const QTableWidgetItem* item = table->item(r, c);
      // A cell without an item still adds an empty string, which keeps the later columns in their
      // place.
      cells << (item ? item->text() : QString());
    }
    lines << cells.join(QLatin1Char('\t'));
  }
  return lines;
}

std::array<TextTable, 2> StatisticsTables(const ViewStats& stats, const std::array<double, 2>& tolerances,
                                          const std::function<QString(std::size_t)>& label) {
  std::array<TextTable, 2> tables{TextTable{Header(kColumns, int(std::size(kColumns))), {}},
                                  TextTable{Header(kLoopColumns, int(std::size(kLoopColumns))), {}}};
  for (int s = 0; s < kSeriesCount; ++s) {
    const SeriesStats& st = stats.series[s];
    QStringList row{QString::fromLatin1(kSeriesLegends[s])};
    // A series without values gets its name alone. The short row leaves its other cells blank,
    // where zeros would look like measurements.
    if (st.count > 0) row << Number(st.min) << Number(st.max) << Number(st.mean) << Number(st.stdDev);
    tables[0].rows.push_back(row);
  }
  // Per loop: its tolerance, the largest deviation, the share within, and the
  // longest stretch outside with the time stamp it starts at.
  for (int l = 0; l < 2; ++l) {
    const LoopStats& loop = stats.loops[l];
    QStringList row{QString::fromUtf8(kLoopNames[l]), Number(tolerances[l])};
    // With nothing compared there is no deviation or share to give, so the row ends after the
    // tolerance.
    if (loop.compared) {
      row << Number(loop.maxDeviation) << QString::fromStdString(FormatShare(loop.within, loop.compared))
          << Count(loop.longestOutside);
      // The start index is used only when some record was outside; otherwise it would point at a
      // stretch that does not exist.
      if (loop.longestOutside) row << label(loop.longestOutsideStart);
    }
    tables[1].rows.push_back(row);
  }
  return tables;
}

StatisticsDialog::StatisticsDialog(QWidget* parent, StatisticsRange range,
                                   std::function<ViewStats(std::array<double, 2>)> compute,
                                   std::function<QString(std::size_t)> label, const StepTolerances& tolerances)
    : QDialog(parent), range_(range), compute_(std::move(compute)), label_(std::move(label)), tolerances_(tolerances) {
  setWindowTitle(QStringLiteral("Statistics"));
  auto* layout = new QVBoxLayout(this);
  lblRange = new QLabel(this);
  lblTimes = new QLabel(this);
  lblReplaced = new QLabel(this);  // made last: the range stays the first label
  lblReplaced->hide();
  layout->addWidget(lblReplaced);
  layout->addWidget(lblRange);
  layout->addWidget(lblTimes);
  // Needs the labels made above and the label_ set in the initialiser list. Recompute further down
  // likewise needs both tables to exist.
  ShowRange();
  table_ = MakeTable(this, kColumns, int(std::size(kColumns)), kSeriesCount);
  loopTable_ = MakeTable(this, kLoopColumns, int(std::size(kLoopColumns)), 2);
  layout->addWidget(table_, 3);
  layout->addWidget(loopTable_, 1);
  btnTolerances = new QPushButton(QStringLiteral("&Tolerances..."), this);
  auto* copy = new QPushButton(QStringLiteral("Co&py"), this);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  layout->addLayout(ButtonRow({btnTolerances, copy, close}));
  TabThrough({table_, loopTable_, btnTolerances, copy, close});
  connect(btnTolerances, &QPushButton::clicked, this, &StatisticsDialog::btnTolerances_Click);
  connect(copy, &QPushButton::clicked, this, &StatisticsDialog::btnCopy_Click);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  Recompute();
  resize(860, 520);  // room for all rows and the time stamps
}

void StatisticsDialog::btnTolerances_Click() {
  const ToleranceEdit edit = EditTolerances(this, tolerances_, fields_);
  // Fields and tolerances come back separately, and either can be absent. New fields alone are
  // stored and announced without recomputing, since the figures do not depend on them.
  if (edit.fields) {
    fields_ = *edit.fields;
    emit ReportFieldsChanged(fields_);
  }
  if (!edit.tolerances) return;
  tolerances_ = *edit.tolerances;
  // Done before the signal, so whoever receives it finds the tables already showing the new
  // tolerances.
  Recompute();
  emit TolerancesChanged(tolerances_);
}

void StatisticsDialog::ShowRange() {
  lblRange->setText(RangeText(range_));
  lblTimes->setText(QStringLiteral("From %1 to %2").arg(label_(range_.first), label_(range_.last)));
}

void StatisticsDialog::TakeRecords(StatisticsRange range, std::function<ViewStats(std::array<double, 2>)> compute,
                                   std::function<QString(std::size_t)> label) {
  range_ = range;
  compute_ = std::move(compute);
  label_ = std::move(label);
  ShowRange();
  // Named objects, so they last to the end of the function: they save each table's position before
  // Recompute refills it and restore it afterwards. As temporaries they would restore too early.
  const KeptTableView keepSeries(table_), keepLoops(loopTable_);
  Recompute();
}

void StatisticsDialog::ShowReplaced(const QString& note) {
  lblReplaced->setText(note);
  lblReplaced->show();
}

void StatisticsDialog::Recompute() {
  // The same bands go into the calculation and the printed column, so the tolerance shown is the
  // one the figures were judged by.
  const std::array<TextTable, 2> tables = StatisticsTables(compute_(tolerances_.band), tolerances_.band, label_);
  Fill(table_, tables[0]);
  Fill(loopTable_, tables[1]);
}

QString StatisticsDialog::TableText() const {
  QStringList lines;
  // Both ends count, so records 20 to 59 give 40. The empty string at the end makes the blank line
  // before the first table.
  lines << QStringLiteral("First record\t") + label_(range_.first)
        << QStringLiteral("Last record\t") + label_(range_.last)
        << QStringLiteral("Records\t") + Count(range_.last - range_.first + 1) << QString();
  lines << TabLines(table_) << QString() << TabLines(loopTable_);
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void StatisticsDialog::btnCopy_Click() { QGuiApplication::clipboard()->setText(TableText()); }

}  // namespace qx770
