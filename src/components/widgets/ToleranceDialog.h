#pragma once
// "Tolerances": the one place where the user sets what "Statistics", "Steps"
// and the chart's tolerance band judge by: the allowed |PV - SV| of the
// temperature loop (°C) and of the humidity loop (%RH), and how far a ramp's
// achieved rate may lie from its programmed rate (% of it). OK takes them,
// Esc or Cancel leaves them as they were.
#include <QDialog>
#include <optional>

#include "data/StepAnalysis.h"

class QDoubleSpinBox;

namespace qx770 {

class ToleranceDialog : public QDialog {
  Q_OBJECT
 public:
  ToleranceDialog(QWidget* parent, const StepTolerances& tolerances);
  StepTolerances Tolerances() const;

  QDoubleSpinBox* txtTolTemp;  // °C
  QDoubleSpinBox* txtTolHumi;  // %RH
  QDoubleSpinBox* txtTolRate;  // % of the programmed rate
};

// Shows the dialog over parent: the tolerances taken, or nothing when the
// user cancelled or changed nothing.
std::optional<StepTolerances> EditTolerances(QWidget* parent, const StepTolerances& current);

// "± 2 °C, ± 5 %RH, rate ± 10 %": the tolerances in force, for a dialog's line.
QString ToleranceSummary(const StepTolerances& tolerances);

}  // namespace qx770
