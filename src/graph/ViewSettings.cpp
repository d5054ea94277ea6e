/*
 * Carries a changed setting from a setter to memory, then to its file, then to the listeners of
 * its signal. The tolerance and field setters turn away an invalid value first; all three setters
 * share Hold for the rest.
 */
#include "graph/ViewSettings.h"

#include "data/ToleranceText.h"

namespace qx770 {

namespace {
// Holds value in held and writes it by write (into path); signals through
// changed when held was different.
template <class T, class Write, class Changed>
SettingChange Hold(T& held, const T& value, Write write, const QString& path, Changed changed) {
  // Compared before the assignment below, which would make the two equal and silence the signal.
  const bool different = !(held == value);
  // Must come before write: the setters' write lambdas save the member itself, not value.
  held = value;
  QString error;
  SettingChange change{true, {}};
  if (!write(&error)) change.notSaved = SettingsNotSaved(path, error);
  // Runs even when the write failed, since the new value holds in memory either way.
  if (different) changed(held);
  return change;
}
}  // namespace

// files_ is declared first, so it is ready when the other members read through it; files is moved
// from by then.
ViewSettings::ViewSettings(SettingsFiles files, QObject* parent)
    : QObject(parent),
      files_(std::move(files)),
      tolerances_(files_.ReadTolerances()),
      fields_(files_.ReadReportFields()),
      band_(files_.ReadToleranceBand()) {}

bool ViewSettings::Valid(const StepTolerances& tolerances) {
  for (const double t : {tolerances.band[0], tolerances.band[1], tolerances.ratePercent})
    if (!IsTolerance(t)) return false;
  // An unset limit passes. Limits are held in seconds but checked in minutes: 90 is tested as 1.5.
  for (const std::optional<double>& limit : tolerances.maxSettling)
    if (limit && !IsSettlingMinutes(*limit / 60)) return false;
  return true;
}

bool ViewSettings::Valid(const ReportFields& fields) { return FieldsFromFileText(FieldsFileText(fields)) == fields; }

SettingChange ViewSettings::SetTolerances(const StepTolerances& tolerances) {
  if (!Valid(tolerances)) return {};
  return Hold(
      tolerances_, tolerances, [this](QString* error) { return files_.WriteTolerances(tolerances_, error); },
      files_.Tolerance(), [this](const StepTolerances& held) { emit TolerancesChanged(held); });
}

SettingChange ViewSettings::SetFields(const ReportFields& fields) {
  if (!Valid(fields)) return {};
  return Hold(
      fields_, fields, [this](QString* error) { return files_.WriteReportFields(fields_, error); },
      files_.ReportFieldsFile(), [this](const ReportFields& held) { emit ReportFieldsChanged(held); });
}

SettingChange ViewSettings::SetToleranceBand(bool on) {
  return Hold(
      band_, on, [this](QString* error) { return files_.WriteToleranceBand(band_, error); }, files_.ToleranceBand(),
      [this](bool held) { emit ToleranceBandChanged(held); });
}

}  // namespace qx770
