/*
 * Lets the user edit the tolerances in three spin boxes and turns them into text for display.
 * EditTolerances runs the dialog modally and reads the boxes before and after, so the caller gets
 * a value only when OK was pressed and a box really changed. The caller's own tolerances are never
 * written to.
 */
#include "components/widgets/ToleranceDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLocale>

#include "data/NumberFormat.h"

namespace qx770 {

namespace {

QDoubleSpinBox* MakeTolerance(QWidget* parent, double value, const QString& unit, double step) {
  auto* box = new QDoubleSpinBox(parent);
  // The C locale keeps the decimal point a "." whatever the system's language.
  box->setLocale(QLocale::c());
  // Set before the value: a spin box clamps to the range in force, at first 0 to 99.99.
  box->setRange(0, 1000);
  box->setDecimals(2);
  box->setSingleStep(step);
  box->setPrefix(QStringLiteral("± "));
  box->setSuffix(QLatin1Char(' ') + unit);
  box->setValue(value);
  return box;
}

QString Number(double v) { return QString::fromStdString(FormatNumber(v)); }

}  // namespace

ToleranceDialog::ToleranceDialog(QWidget* parent, const StepTolerances& tolerances) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Tolerances"));
  auto* form = new QFormLayout(this);
  txtTolTemp = MakeTolerance(this, tolerances.band[0], QStringLiteral("°C"), 0.5);
  txtTolHumi = MakeTolerance(this, tolerances.band[1], QStringLiteral("%RH"), 0.5);
  txtTolRate = MakeTolerance(this, tolerances.ratePercent, QStringLiteral("%"), 1);
  form->addRow(QStringLiteral("Temperature tolerance"), txtTolTemp);
  form->addRow(QStringLiteral("Humidity tolerance"), txtTolHumi);
  form->addRow(QStringLiteral("Ramp rate tolerance"), txtTolRate);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  txtTolTemp->setFocus();
}

StepTolerances ToleranceDialog::Tolerances() const {
  StepTolerances t;
  t.band = {txtTolTemp->value(), txtTolHumi->value()};
  t.ratePercent = txtTolRate->value();
  return t;
}

std::optional<StepTolerances> EditTolerances(QWidget* parent, const StepTolerances& current) {
  ToleranceDialog dialog(parent, current);
  const StepTolerances shown = dialog.Tolerances();  // as the boxes round them
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const StepTolerances chosen = dialog.Tolerances();
  // Compared with the boxes' first reading, not with current: a band of 0.333 shows as 0.33, and
  // OK without an edit must not replace it by the rounded figure.
  if (chosen.band == shown.band && chosen.ratePercent == shown.ratePercent) return std::nullopt;
  return chosen;
}

QString ToleranceSummary(const StepTolerances& t) {
  // The "%" of "%RH" and the last one stay as text, since no digit follows them.
  return QStringLiteral("Tolerances: ± %1 °C, ± %2 %RH, rate ± %3 %")
      .arg(Number(t.band[0]), Number(t.band[1]), Number(t.ratePercent));
}

}  // namespace qx770
