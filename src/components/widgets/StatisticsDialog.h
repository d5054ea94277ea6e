#pragma once
// "Statistics": the figures of the records in view, in two small tables (the
// series, then the two control loops, each with its tolerance), a
// "Tolerances..." button that changes the tolerances (ToleranceDialog), and a
// "Copy" button that puts the records' range and both tables on the
// clipboard as tab-separated text (a spreadsheet pastes it into cells).
// While it is open it takes the records of a followed log as they come
// (TakeRecords), and says in one line when the log shown was replaced by
// another (ShowReplaced), keeping what it shows.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "components/widgets/ReportFields.h"
#include "data/Statistics.h"
#include "data/StepAnalysis.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace qx770 {

// The records the figures cover: first..last (0-based) of total.
struct StatisticsRange {
  std::size_t first = 0, last = 0, total = 0;
};

// "Records 1 to 390 of 390": the range as the dialogs head it.
QString RangeText(const StatisticsRange& range);

// The range a dialog covers once its set holds total records: the whole set
// stays the whole set; a part keeps its records (those left of them when the
// set was read again shorter) and only its "of" grows. total > 0.
StatisticsRange RangeOfGrownSet(const StatisticsRange& shown, std::size_t total);

// Keeps a table's current cell, selection and scroll position over a refill
// of its cells, and its painting off meanwhile: the refill does not flicker.
class KeptTableView {
 public:
  explicit KeptTableView(QTableWidget* table);
  ~KeptTableView();
  KeptTableView(const KeptTableView&) = delete;
  KeptTableView& operator=(const KeptTableView&) = delete;

 private:
  QTableWidget* table_;
  int row_, column_, across_, down_;
  bool selected_;
};

// A table as text: the column headers and one list of cells a row (a row
// may hold fewer cells than there are columns: the rest are empty).
struct TextTable {
  QStringList header;
  std::vector<QStringList> rows;
};

// A table widget as tab-separated lines for the clipboard: its header (a
// header of two lines, a name over its unit, on one line), then one line a row.
QStringList TabLines(const QTableWidget* table);

// The two tables of the dialog, as text: the six series (minimum, maximum,
// mean, standard deviation), then the two loops (tolerance, largest
// deviation, share within, longest stretch outside and the time stamp it
// starts at; label gives the time stamp of record i).
std::array<TextTable, 2> StatisticsTables(const ViewStats& stats, const std::array<double, 2>& tolerances,
                                          const std::function<QString(std::size_t)>& label);

class StatisticsDialog : public QDialog {
  Q_OBJECT
 public:
  // compute: the figures for the given tolerances (temperature, humidity);
  // label: the time stamp of record i.
  StatisticsDialog(QWidget* parent, StatisticsRange range, std::function<ViewStats(std::array<double, 2>)> compute,
                   std::function<QString(std::size_t)> label, const StepTolerances& tolerances);

  const StepTolerances& Tolerances() const { return tolerances_; }
  const StatisticsRange& Range() const { return range_; }
  // The records of the set as it stands now: the range, the figures and
  // the time stamps are taken again, the focus and the tables' scroll and
  // current cells stay.
  void TakeRecords(StatisticsRange range, std::function<ViewStats(std::array<double, 2>)> compute,
                   std::function<QString(std::size_t)> label);
  // The log shown was replaced by another: note says so above the figures,
  // which stay as they are.
  void ShowReplaced(const QString& note);
  // The report's fields shown beside the tolerances in "Tolerances...".
  void SetReportFields(const ReportFields& fields) { fields_ = fields; }
  // What the clipboard gets: the range (first and last time stamp, count),
  // then each table as a header line and one line a row, a blank line between.
  QString TableText() const;
  QTableWidget* Table() const { return table_; }          // the six series
  QTableWidget* LoopTable() const { return loopTable_; }  // the two loops

 signals:
  // The user set new tolerances (all three: the dialog sets them together).
  void TolerancesChanged(const StepTolerances& tolerances);
  // The user changed the report's fields in "Tolerances...".
  void ReportFieldsChanged(const ReportFields& fields);

 private:
  void Recompute();
  void ShowRange();
  void btnCopy_Click();
  void btnTolerances_Click();

  StatisticsRange range_;
  std::function<ViewStats(std::array<double, 2>)> compute_;
  std::function<QString(std::size_t)> label_;
  StepTolerances tolerances_;
  ReportFields fields_;
  QPushButton* btnTolerances;
  QLabel* lblReplaced;  // shown once the log shown was replaced by another
  QLabel* lblRange;     // "Records 1 to 390 of 390"
  QLabel* lblTimes;     // "From <label> to <label>"
  QTableWidget* table_;
  QTableWidget* loopTable_;
};

}  // namespace qx770
