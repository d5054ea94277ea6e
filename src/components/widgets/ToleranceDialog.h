#pragma once
// "Tolerances": the one place where the user sets what "Statistics", "Steps"
// and the chart's tolerance band judge by: the allowed |PV - SV| of the
// temperature loop (°C) and of the humidity loop (%RH), and how far a ramp's
// achieved rate may lie from its programmed rate (% of it); and beside them
// the fields a lab fills in on a test report (test, chamber, specimen,
// operator), an optional longest settling time of a soak per loop, and
// which loops the verdict takes (a loop unticked is left
// out: listed as such, never judged). Every box has its mnemonic and Tab takes them in order. OK
// takes them, Esc or Cancel leaves them as they were.
#include <QDialog>
#include <array>
#include <iterator>
#include <optional>

#include "components/widgets/ReportFields.h"
#include "data/StepAnalysis.h"

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;

namespace qx770 {

class ToleranceDialog : public QDialog {
  Q_OBJECT
 public:
  ToleranceDialog(QWidget* parent, const StepTolerances& tolerances, const ReportFields& fields = {});
  StepTolerances Tolerances() const;
  // The fields given, the four standard ones as the boxes hold them.
  ReportFields Fields() const;

  QDoubleSpinBox* txtTolTemp;  // °C
  QDoubleSpinBox* txtTolHumi;  // %RH
  QDoubleSpinBox* txtTolRate;  // % of the programmed rate
  // The longest settling time of a soak per Loop, minutes; 0 reads "none":
  // no limit.
  std::array<QDoubleSpinBox*, 2> txtMaxSettling;
  // Whether each loop is in the verdict (by Loop); unticked: left out.
  std::array<QCheckBox*, 2> chkJudged;
  // Test, Chamber, Specimen, Operator (ReportFields::kStandard's order).
  std::array<QLineEdit*, std::size(ReportFields::kStandard)> txtField;

 private:
  ReportFields fields_;  // as given: the fields other than the four stay as they are
};

// What the user changed in the dialog: each part only when it changed.
struct ToleranceEdit {
  std::optional<StepTolerances> tolerances;
  std::optional<ReportFields> fields;
};

// Shows the dialog over parent: what was changed; nothing when the user
// cancelled or changed nothing.
ToleranceEdit EditTolerances(QWidget* parent, const StepTolerances& current, const ReportFields& fields = {});

// "± 2 °C, ± 5 %RH, rate ± 10 %": the tolerances in force, for a dialog's line;
// "; loops judged: temperature" after it when a loop is left out, and
// "; longest settling: temperature 10 min" when a limit is set.
QString ToleranceSummary(const StepTolerances& tolerances);

}  // namespace qx770
