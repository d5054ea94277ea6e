#include "components/widgets/StatisticsDialog.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qx770 {

namespace {

const char* const kColumns[] = {"Series", "Min", "Max", "Mean", "Std. dev."};
const char* const kLoopNames[] = {"TEMP. PV-SV (°C)", "HUMI. PV-SV (%)"};

// Numbers with "." whatever the locale, so that the copied table pastes the
// same everywhere; two decimals as the grids show them.
QString Number(double v) { return QString::number(v, 'f', 2); }

QDoubleSpinBox* MakeTolerance(QWidget* parent, double value, const QString& unit) {
  auto* box = new QDoubleSpinBox(parent);
  box->setLocale(QLocale::c());
  box->setRange(0, 1000);
  box->setDecimals(2);
  box->setSingleStep(0.5);
  box->setPrefix(QStringLiteral("± "));
  box->setSuffix(QLatin1Char(' ') + unit);
  box->setValue(value);
  return box;
}

}  // namespace

StatisticsDialog::StatisticsDialog(QWidget* parent, const QString& view,
                                   std::function<ViewStats(std::array<double, 2>)> compute,
                                   std::function<QString(std::size_t)> label, std::array<double, 2> tolerances)
    : QDialog(parent), compute_(std::move(compute)), label_(std::move(label)) {
  setWindowTitle(QStringLiteral("Statistics"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(view, this));
  auto* form = new QFormLayout;
  txtTolTemp = MakeTolerance(this, tolerances[0], QStringLiteral("°C"));
  txtTolHumi = MakeTolerance(this, tolerances[1], QStringLiteral("%"));
  form->addRow(QStringLiteral("Temperature tolerance"), txtTolTemp);
  form->addRow(QStringLiteral("Humidity tolerance"), txtTolHumi);
  layout->addLayout(form);
  table_ = new QTableWidget(this);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  layout->addWidget(table_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
  layout->addWidget(buttons);
  connect(copy, &QPushButton::clicked, this, &StatisticsDialog::btnCopy_Click);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  for (QDoubleSpinBox* box : {txtTolTemp, txtTolHumi})
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
      Recompute();
      emit TolerancesChanged(Tolerances());
    });
  Recompute();
  resize(780, 560);  // room for all twelve rows and the time stamps
}

std::array<double, 2> StatisticsDialog::Tolerances() const { return {txtTolTemp->value(), txtTolHumi->value()}; }

void StatisticsDialog::Recompute() { Fill(compute_(Tolerances())); }

void StatisticsDialog::Fill(const ViewStats& stats) {
  // Six series rows, then per loop: largest deviation, share within, longest
  // stretch outside with its start.
  table_->clear();
  table_->setColumnCount(int(std::size(kColumns)));
  table_->setRowCount(kSeriesCount + 2 * 3);
  QStringList header;
  for (const char* c : kColumns) header << QString::fromUtf8(c);
  table_->setHorizontalHeaderLabels(header);
  auto put = [this](int row, int col, const QString& text) { table_->setItem(row, col, new QTableWidgetItem(text)); };
  for (int s = 0; s < kSeriesCount; ++s) {
    const SeriesStats& st = stats.series[s];
    put(s, 0, QString::fromLatin1(kSeriesLegends[s]));
    if (st.count == 0) continue;
    put(s, 1, Number(st.min));
    put(s, 2, Number(st.max));
    put(s, 3, Number(st.mean));
    put(s, 4, Number(st.stdDev));
  }
  const std::array<double, 2> tol = Tolerances();
  for (int l = 0; l < 2; ++l) {
    const LoopStats& loop = stats.loops[l];
    const int row = kSeriesCount + 3 * l;
    const QString name = QString::fromUtf8(kLoopNames[l]);
    put(row, 0, name + QStringLiteral(": largest deviation"));
    put(row, 1, loop.compared ? Number(loop.maxDeviation) : QString());
    put(row + 1, 0, name + QStringLiteral(": within ± %1").arg(Number(tol[l])));
    put(row + 1, 1, loop.compared ? QString::number(100.0 * loop.ShareWithin(), 'f', 1) + QLatin1Char('%') : QString());
    put(row + 2, 0, name + QStringLiteral(": longest stretch outside"));
    put(row + 2, 1, QStringLiteral("%1 %2").arg(loop.longestOutside).arg(loop.longestOutside == 1 ? "record" : "records"));
    if (loop.longestOutside) put(row + 2, 2, QStringLiteral("from ") + label_(loop.longestOutsideStart));
  }
  table_->resizeColumnsToContents();
}

QString StatisticsDialog::TableText() const {
  QStringList lines;
  QStringList header;
  for (int c = 0; c < table_->columnCount(); ++c) header << table_->horizontalHeaderItem(c)->text();
  lines << header.join(QLatin1Char('\t'));
  for (int r = 0; r < table_->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < table_->columnCount(); ++c) {
      const QTableWidgetItem* item = table_->item(r, c);
      cells << (item ? item->text() : QString());
    }
    lines << cells.join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void StatisticsDialog::btnCopy_Click() { QGuiApplication::clipboard()->setText(TableText()); }

}  // namespace qx770
