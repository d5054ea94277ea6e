#pragma once
// "Statistics": the figures of the records in view, in a small table, with
// the tolerances of the two loops and a "Copy" button that puts the table on
// the clipboard as tab-separated text (a spreadsheet pastes it into cells).
#include <QDialog>
#include <QString>
#include <array>
#include <functional>

#include "data/Statistics.h"

class QDoubleSpinBox;
class QLabel;
class QTableWidget;

namespace qx770 {

class StatisticsDialog : public QDialog {
  Q_OBJECT
 public:
  // compute: the figures for the given tolerances (temperature, humidity);
  // label: the time stamp of record i; view: what is in view, in words
  // ("records 1 to 3,600 of 3,600").
  StatisticsDialog(QWidget* parent, const QString& view, std::function<ViewStats(std::array<double, 2>)> compute,
                   std::function<QString(std::size_t)> label, std::array<double, 2> tolerances);

  std::array<double, 2> Tolerances() const;
  // The table as the clipboard gets it: a header line, then one line a row.
  QString TableText() const;
  QTableWidget* Table() const { return table_; }

 signals:
  void TolerancesChanged(std::array<double, 2> tolerances);

 private:
  void Recompute();
  void Fill(const ViewStats& stats);
  void btnCopy_Click();

  std::function<ViewStats(std::array<double, 2>)> compute_;
  std::function<QString(std::size_t)> label_;
  QDoubleSpinBox* txtTolTemp;
  QDoubleSpinBox* txtTolHumi;
  QTableWidget* table_;
};

}  // namespace qx770
