/*
 * Edits step tolerances and report fields in a modal form and hands back just the parts the user
 * altered. The constructor turns the given values into boxes, Tolerances and Fields turn the boxes
 * back into values, and EditTolerances compares two such readings, one taken before the dialog
 * runs and one after OK. Settling limits are seconds in StepTolerances but minutes in the boxes,
 * so the conversions on the way in and out must match.
 */
#include "components/widgets/ToleranceDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>
#include <iterator>

#include "data/NumberFormat.h"
#include "data/ToleranceText.h"

namespace qx770 {

namespace {

// The order of the setters matters: the spin box clamps a value to its range and rounds it to its
// decimals as the value is set, so both stand before setValue. The C locale keeps the decimal
// point a dot whatever the system's language.
QDoubleSpinBox* MakeTolerance(QWidget* parent, double value, const QString& unit, double step,
                              double max = kMaxTolerance) {
  auto* box = new QDoubleSpinBox(parent);
  box->setLocale(QLocale::c());
  box->setRange(0, max);
  box->setDecimals(kToleranceDecimals);
  box->setSingleStep(step);
  box->setPrefix(QStringLiteral("± "));
  box->setSuffix(QLatin1Char(' ') + unit);
  box->setValue(value);
  return box;
}

QString Number(double v) { return QString::fromStdString(FormatNumber(v)); }

// The mnemonics: none on O or C, which OK and Cancel may take.
constexpr const char* kToleranceLabels[] = {"&Temperature tolerance", "&Humidity tolerance", "&Ramp rate tolerance"};
// The eleven mnemonics of the four label tables all differ; a letter used twice would make Alt
// with that letter just move the focus between its two boxes.
constexpr const char* kSettlingLabels[] = {"Lon&gest settling, temperature", "Longest settling, hum&idity"};
constexpr const char* kJudgedLabels[] = {"Te&mperature loop", "H&umidity loop"};
constexpr const char* kFieldLabels[] = {"T&est", "Cham&ber", "&Specimen", "O&perator"};
// This checks the number of labels, not their order: label i must name the field kStandard[i],
// since the two are paired by index.
static_assert(std::size(kFieldLabels) == std::size(ReportFields::kStandard));

// A row of form: the label with its mnemonic, which gives box the focus.
void AddRow(QFormLayout* form, const char* label, QWidget* box) {
  auto* text = new QLabel(QString::fromUtf8(label), form->parentWidget());
  text->setBuddy(box);
  form->addRow(text, box);
}

}  // namespace

ToleranceDialog::ToleranceDialog(QWidget* parent, const StepTolerances& tolerances, const ReportFields& fields)
    : QDialog(parent), fields_(fields) {
  setWindowTitle(QStringLiteral("Tolerances"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  // The form joins the dialog's layout before it gets rows, so that AddRow finds a parent for its
  // labels in form->parentWidget().
  layout->addLayout(form);
  txtTolTemp = MakeTolerance(this, tolerances.band[0], QStringLiteral("°C"), 0.5);
  txtTolHumi = MakeTolerance(this, tolerances.band[1], QStringLiteral("%RH"), 0.5);
  txtTolRate = MakeTolerance(this, tolerances.ratePercent, QStringLiteral("%"), 1);
  AddRow(form, kToleranceLabels[0], txtTolTemp);
  AddRow(form, kToleranceLabels[1], txtTolHumi);
  AddRow(form, kToleranceLabels[2], txtTolRate);
  for (std::size_t l = 0; l < txtMaxSettling.size(); ++l) {
    // A limit of 600 s shows as 10 min. No limit becomes 0, the box's minimum, where the special
    // text stands in place of the number.
    txtMaxSettling[l] = MakeTolerance(this, tolerances.maxSettling[l].value_or(0) / 60, QStringLiteral("min"), 1,
                                       kMaxSettlingMinutes);
    txtMaxSettling[l]->setPrefix(QString());
    txtMaxSettling[l]->setSpecialValueText(QStringLiteral("none"));
    AddRow(form, kSettlingLabels[l], txtMaxSettling[l]);
  }
  for (std::size_t l = 0; l < chkJudged.size(); ++l) {
    chkJudged[l] = new QCheckBox(QString::fromUtf8(kJudgedLabels[l]), this);
    chkJudged[l]->setChecked(tolerances.judged[l]);
    // One caption serves both check boxes: the second row has a null label.
    form->addRow(l == 0 ? new QLabel(QStringLiteral("In the verdict"), this) : nullptr, chkJudged[l]);
  }
  auto* group = new QGroupBox(QStringLiteral("On the test report"), this);
  auto* fieldForm = new QFormLayout(group);
  for (std::size_t i = 0; i < txtField.size(); ++i) {
    txtField[i] = new QLineEdit(fields.Value(QLatin1String(ReportFields::kStandard[i])), group);
    txtField[i]->setMinimumWidth(260);
    AddRow(fieldForm, kFieldLabels[i], txtField[i]);
  }
  layout->addWidget(group);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  txtTolTemp->setFocus();
}

StepTolerances ToleranceDialog::Tolerances() const {
  StepTolerances t;
  t.band = {txtTolTemp->value(), txtTolHumi->value()};
  t.ratePercent = txtTolRate->value();
  t.judged = {chkJudged[0]->isChecked(), chkJudged[1]->isChecked()};
  // A box at 0 leaves the optional empty; storing 0 would make it a limit of zero seconds, which
  // ToleranceSummary would list. 10 min is stored as 600.
  for (std::size_t l = 0; l < txtMaxSettling.size(); ++l)
    if (const double minutes = txtMaxSettling[l]->value(); minutes > 0) t.maxSettling[l] = minutes * 60;
  return t;
}

ReportFields ToleranceDialog::Fields() const {
  // Starting from the fields as given carries over those that have no box here.
  ReportFields fields = fields_;
  for (std::size_t i = 0; i < txtField.size(); ++i)
    fields.Set(QLatin1String(ReportFields::kStandard[i]), txtField[i]->text().trimmed());
  return fields;
}

ToleranceEdit EditTolerances(QWidget* parent, const StepTolerances& current, const ReportFields& fields) {
  ToleranceDialog dialog(parent, current, fields);
  // The later comparison is with this reading, not with current: a tolerance with more decimals
  // than its box, or a field with blanks at its end, would otherwise count as changed when the
  // user merely pressed OK.
  const StepTolerances shown = dialog.Tolerances();  // as the boxes round them
  const ReportFields shownFields = dialog.Fields();
  if (dialog.exec() != QDialog::Accepted) return {};
  ToleranceEdit edit;
  const StepTolerances chosen = dialog.Tolerances();
  if (chosen != shown) edit.tolerances = chosen;
  if (dialog.Fields() != shownFields) edit.fields = dialog.Fields();
  return edit;
}

QString ToleranceSummary(const StepTolerances& t) {
  QString text = QStringLiteral("Tolerances: ± %1 °C, ± %2 %RH, rate ± %3 %")
                     .arg(Number(t.band[0]), Number(t.band[1]), Number(t.ratePercent));
  // The loops are named just when the choice differs from that of a default StepTolerances.
  if (t.judged != StepTolerances{}.judged)
    text += QStringLiteral("; loops judged: %1").arg(QLatin1String(JudgedLoopsWord(t.judged)));
  // Limits of 600 s and 1800 s give "temperature 10 min, humidity 30 min"; a loop without a limit
  // is passed over.
  QStringList limits;
  for (std::size_t l = 0; l < t.maxSettling.size(); ++l)
    if (t.maxSettling[l])
      limits << QStringLiteral("%1 %2 min").arg(l == 0 ? QStringLiteral("temperature") : QStringLiteral("humidity"),
                                                Number(*t.maxSettling[l] / 60));
  if (!limits.isEmpty()) text += QStringLiteral("; longest settling: ") + limits.join(QStringLiteral(", "));
  return text;
}

}  // namespace qx770
